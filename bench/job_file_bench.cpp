// Reads and sorts a generated job file of many variable lines and prints the
// time it takes: job_file_bench [lines]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "job/job_file.h"
#include "platform/display.h"
#include "platform/file_system.h"

// Builds the file in memory as fixed-width rows, parses it into a Job and sorts that job's
// variables, reading a steady clock between the steps so that each gets its own figure. Generating
// the rows and setting up the Job stay outside the timed span.
int main(int argc, char** argv) {
  const int lines = argc > 1 ? std::atoi(argv[1]) : 100000;
  std::string file;
  unsigned seed = 12345;
  for (int i = 0; i < lines; ++i) {
    // Unsigned arithmetic wraps, and the fixed start gives the same rows on each run with the same
    // count.
    seed = seed * 1103515245u + 12345u;
    std::string name = "VAR" + std::to_string(seed % 20000);
    name.resize(16, ' ');
    std::string row = std::to_string(i % 50);
    // i % 50 has one or two digits, so the padding is 3 or 2 spaces and the subtraction cannot
    // wrap.
    row.insert(0, 4 - row.size(), ' ');
    file += name + row + "C" + "valore della variabile " + std::to_string(i) + "\r\n";
  }
  auto display = ormi::CreateStderrDisplay();
  auto files = ormi::CreateFileSystem();
  ormi::Reporter reporter(*display);
  ormi::Job job(reporter, *display, *files);
  const auto start = std::chrono::steady_clock::now();
  ormi::ParseJobFile(file, job);
  const auto parsed = std::chrono::steady_clock::now();
  job.variables.Sort();
  const auto sorted = std::chrono::steady_clock::now();
  auto ms = [](auto d) { return std::chrono::duration<double, std::milli>(d).count(); };
  std::printf("%d lines (%.1f MB): parse %.1f ms, sort %.1f ms, total %.1f ms\n", lines,
              file.size() / 1e6, ms(parsed - start), ms(sorted - parsed), ms(sorted - start));
  return 0;
}

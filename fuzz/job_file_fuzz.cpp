// The job-file reader on arbitrary bytes, then the sort and lookups over what
// it read.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "job/job_file.h"
#include "platform/display.h"
#include "platform/file_system.h"
#include "template/lookup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static auto display = ormi::CreateStderrDisplay();
  static auto files = ormi::CreateFileSystem();
  ormi::Reporter reporter(*display);
  ormi::Job job(reporter, *display, *files);
  ormi::ParseJobFile(std::string_view(reinterpret_cast<const char*>(data), size), job);
  job.variables.Sort();
  for (int i = 1; i <= job.variables.Count(); ++i) {
    // A stored name that ends in '-' cannot be referred to: the lookup drops it.
    if (job.variables[i].Name.back() == u'-') continue;
    const ormi::Lookup found = ormi::FindVariable(job.variables, job.variables[i].Name);
    if (found.entry == 0 || job.variables[found.entry].Name != job.variables[i].Name)
      __builtin_trap();
  }
  return 0;
}

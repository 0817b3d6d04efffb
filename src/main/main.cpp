// ormi <job parameter file> [#WORD | #SWRITER]
// ormi --batch < job list
// ormi --help | --version
#include <cstdio>
#include <string>
#include <vector>

#include "main/backends.h"
#include "main/batch.h"
#include "main/command_line.h"
#include "main/editor_detection.h"
#include "main/run_sequence.h"
#include "platform/command_line.h"
#include "platform/display.h"
#include "platform/file_system.h"
#include "platform/process.h"

int main(int argc, char** argv) {
  // A caller that stopped reading standard error, or a file-size limit, ends
  // a write, not the run: its step reports the failure and cleans up.
  ormi::IgnoreWriteSignals();
  std::vector<std::string> argument_list(argv + 1, argv + argc);
  auto files = ormi::CreateFileSystem();
  const ormi::CommandLineRequest request = ormi::ClassifyCommandLine(argument_list, *files);
  switch (request) {
    case ormi::CommandLineRequest::kHelp:
      std::fputs(ormi::HelpText().c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case ormi::CommandLineRequest::kVersion:
      std::fputs(ormi::VersionText().c_str(), stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    case ormi::CommandLineRequest::kUsage:
      std::fputs(ormi::UsageText().c_str(), stderr);
      return ormi::kExitUsage;
    case ormi::CommandLineRequest::kRunJob:
    case ormi::CommandLineRequest::kBatch:
      break;
  }
  auto display = ormi::CreateDisplay();
  ormi::RunServices services{*display, *files, ormi::CreateBackend, ormi::DetectEditor};
  if (request == ormi::CommandLineRequest::kBatch) {
    ormi::StandardBatchStreams streams;
    // Every job cleans up beside its outputs, mostly in the same folders.
    ormi::ReuseFolderListings(true);
    // Windows are shown one job at a time.
    return ormi::RunBatch(streams, services, ormi::DisplayAvailable() ? 1 : ormi::kBatchJobsAtOnce);
  }
  return ormi::RunOrmi(ormi::ProgramArguments(argc, argv), services);
}

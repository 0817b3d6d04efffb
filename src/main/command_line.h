// What the command line asks for before it is taken as a job. The calling
// application's convention (the job parameter file's path, then "#WORD" or
// "#SWRITER", taken as one text) leaves a few cases open, which ORMI answers
// as an ordinary command-line tool: "--help" and "--version" alone, and a
// command line with nothing on it, and "--batch" alone for many jobs in one
// process. A job file named "--help", "--version" or "--batch" in the working
// folder is still a job.
#pragma once

#include <string>
#include <vector>

#include "platform/file_system.h"

namespace ormi {

enum class CommandLineRequest {
  kRunJob,   // the arguments, joined by blanks, are a job's command line
  kHelp,     // the usage and a short help on standard output, status 0
  kVersion,  // the versions of ORMI and of what it finds, status 0
  kBatch,    // job command lines on standard input, one a line (main/batch.h)
  kUsage,    // nothing to run: the usage on standard error, status 2
};

CommandLineRequest ClassifyCommandLine(const std::vector<std::string>& arguments,
                                       FileSystem& files);

// The usage lines, and the help that --help prints after them.
std::string UsageText();
std::string HelpText();

// What --version prints: ORMI's version, the office found at run time and the
// versions of the libraries ORMI runs with.
std::string VersionText();

// The status a run that only printed the usage ends with.
inline constexpr int kExitUsage = 2;

}  // namespace ormi

// The spine of a run: initialise, take the command line, read the job file,
// call the chosen back-end's steps while the job has not failed (Job::Failed),
// show the message window, close the log.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "job/backend.h"
#include "job/job.h"

namespace ormi {

// Exit status of a run.
enum ExitStatus : int {
  kExitOk = 0,        // no message reported
  kExitError = 1,     // an "Errore - " message was reported
  kExitNoEditor = 2,  // no usable editor was found
};

// Builds the back-end for an editor kind ("WORD" or "SWRITER").
using BackendFactory = std::function<std::unique_ptr<Backend>(const std::u16string& kind, Job&)>;

struct RunServices {
  Display& display;
  FileSystem& files;
  BackendFactory backends;
  std::function<std::u16string()> detect_editor;
  Reporter::Clock clock = nullptr;
};

// Runs one job for the command-line argument text (the arguments joined by
// single blanks). `keep_office`: a batch's next job is a Writer job too, so
// a Writer job may leave its office running for it (RunState::KeepOffice).
int RunOrmi(const std::u16string& arguments, RunServices& services, bool keep_office = false);

}  // namespace ormi

// Everything one run shares: the job settings, the run state, the variables
// and table names read from the job file, and the services the run reports
// through. One Job exists per
// process; the back-ends and the template language hold a reference to it for
// the whole run.
#pragma once

#include <string>
#include <string_view>

#include "job/job_settings.h"
#include "job/reporter.h"
#include "job/run_state.h"
#include "job/variable_table.h"
#include "platform/diagnostics.h"
#include "platform/display.h"
#include "platform/file_system.h"

namespace ormi {

struct Job {
  Job(Reporter& reporter, Display& display, FileSystem& files)
      : reporter(reporter), display(display), files(files) {}

  JobSettings settings;
  RunState run;
  VariableTable variables;
  TableNameList table_names;

  Reporter& reporter;
  Display& display;
  FileSystem& files;  // the one file-system service of the run

  // Sets CurrentMessage to `text` and reports it.
  void Fail(std::u16string_view text) {
    run.CurrentMessage = text;
    reporter.ReportMessage(run.CurrentMessage);
  }
  // The same, with the cause's detail on standard error beside the message.
  void Fail(std::u16string_view text, std::string_view detail) {
    Fail(text);
    WriteDiagnostic(detail);
  }
  // True once a failure is in CurrentMessage: no later step runs.
  bool Failed() const { return !run.CurrentMessage.empty(); }
  // Zeroes the statistics, as every walk starts.
  void StartWalk() {
    run.ResolvedCount = 0;
    run.UnresolvedCount = 0;
    run.NotUsedCount = 0;
  }
};

}  // namespace ormi

// Everything one run shares: the job settings, the run state, the variables
// and table names read from the job file, the block state of the template
// language, and the services the run reports through. One Job exists per
// process; the back-ends and the template language hold a reference to it for
// the whole run.
#pragma once

#include <string>

#include "main/block_state.h"
#include "main/job_settings.h"
#include "main/reporter.h"
#include "main/run_state.h"
#include "main/variable_table.h"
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
  BlockState blocks;

  Reporter& reporter;
  Display& display;
  FileSystem& files;  // the one file-system service of the run

  // Sets CurrentMessage to `text` and reports it.
  void Fail(const std::u16string& text) {
    run.CurrentMessage = text;
    reporter.ReportMessage(run.CurrentMessage);
  }
  // Zeroes the statistics and the block state, as every walk starts.
  void StartWalk() {
    run.ResolvedCount = 0;
    run.UnresolvedCount = 0;
    run.NotUsedCount = 0;
    blocks.Reset();
  }
};

}  // namespace ormi

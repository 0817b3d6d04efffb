// Test support: one run's Job on in-memory services, for the tests of every
// layer that works on a Job: a display that records what it would show, a file
// system held in a map (platform/fakes.h), the reporter on that display, and
// the Job itself. The fixture owns them all; the Job lives as long as it.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "job/job.h"
#include "job/reporter.h"
#include "platform/fakes.h"

namespace ormi::testing {

struct JobFixture {
  FakeDisplay display;
  MemoryFileSystem files;
  Reporter reporter{display};
  Job job{reporter, display, files};

  // Adds variables to the table in the order given (sorted, as the table
  // keeps them after the job file is read).
  void Define(std::initializer_list<Variable> variables) {
    for (const Variable& v : variables) job.variables.Add(v);
  }
  // The lines the message window received, every message of the run while
  // no log is open.
  const std::vector<std::u16string>& Messages() const { return display.record.message_lines; }
};

}  // namespace ormi::testing

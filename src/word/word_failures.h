// How the Word steps handle failing document calls. Inside the open, print and
// close steps a failing call is noted and the step goes on until it tests the
// note at a fixed point. Elsewhere a failing call breaks off the step, and the
// step boundary (job/step_boundary.h) turns it into the step's message, so no
// exception leaves a step.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "docx/word_model.h"
#include "job/backend.h"
#include "job/job.h"
#include "job/step_boundary.h"

namespace ormi::word {

class NotedFailures {
 public:
  void Clear() { noted_ = false; }
  bool Any() const { return noted_; }
  // Runs `call`; a failure is noted instead of leaving the step.
  template <class Call>
  void Note(Call&& call) {
    try {
      call();
    } catch (const std::exception&) {
      noted_ = true;
    }
  }
  void NoteIf(bool failed) { noted_ = noted_ || failed; }

 private:
  bool noted_ = false;
};

}  // namespace ormi::word

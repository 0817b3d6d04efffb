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
  void Clear() {
    noted_ = false;
    detail_.clear();
  }
  bool Any() const { return noted_; }
  // What the first failing call said ("malformed XML in word/document.xml:
  // ..."), for standard error beside the step's message; empty when none said.
  const std::string& Detail() const { return detail_; }
  // Runs `call`; a failure is noted instead of leaving the step.
  template <class Call>
  void Note(Call&& call) {
    try {
      call();
    } catch (const std::exception& e) {
      if (!noted_) detail_ = e.what();
      noted_ = true;
    }
  }
  void NoteIf(bool failed) { noted_ = noted_ || failed; }

 private:
  bool noted_ = false;
  std::string detail_;
};

}  // namespace ormi::word

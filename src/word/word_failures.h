// How the Word steps handle failing document calls. Inside the open, print and
// close steps a failing call is noted and the step goes on until it tests the
// note at a fixed point. Elsewhere a failing call breaks off the step, and the
// step boundary turns it into the step's message, so no exception leaves a
// step.
#pragma once

#include <exception>
#include <string>
#include <string_view>

#include "docx/word_model.h"
#include "job/backend.h"
#include "job/job.h"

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

// Runs the body of a step. A failure that leaves it is reported as `message`
// through Job::Fail; true when the body ran to its end.
template <class Body>
bool RunStepBody(Job& job, std::u16string_view message, Body&& body) {
  try {
    body();
    return true;
  } catch (const std::exception&) {
  } catch (...) {
  }
  job.Fail(std::u16string(message));
  return false;
}

}  // namespace ormi::word

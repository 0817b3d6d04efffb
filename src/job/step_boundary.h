// The boundary of a back-end step: whatever a step's body lets out (an office
// or document call that failed, the standard library) ends the body there and
// becomes the step's message, so that no exception leaves a step. Both
// back-ends run each step's body through it.
#pragma once

#include <exception>
#include <string_view>

#include "job/job.h"

namespace ormi {

// Runs the body of a step. A failure that leaves it is reported as `message`
// through Job::Fail, with the exception's own text as its detail on standard
// error; true when the body ran to its end.
template <class Body>
bool RunStepBody(Job& job, std::u16string_view message, Body&& body) {
  try {
    body();
    return true;
  } catch (const std::exception& e) {
    job.Fail(message, e.what());
  } catch (...) {
    job.Fail(message);
  }
  return false;
}

}  // namespace ormi

// The back-ends of this program, by the editor names of the command line: the
// one place that knows both.
#pragma once

#include <memory>
#include <string>

#include "job/backend.h"
#include "job/job.h"

namespace ormi {

// The back-end for "WORD" or "SWRITER"; null for any other name.
std::unique_ptr<Backend> CreateBackend(const std::u16string& kind, Job& job);

}  // namespace ormi

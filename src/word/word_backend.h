// The Word back-end: the run steps on ORMI's own .docx engine.
#pragma once

#include <memory>

#include "job/backend.h"
#include "job/job.h"

namespace ormi {

std::unique_ptr<Backend> CreateWordBackend(Job& job);

}  // namespace ormi

// The Writer back-end: the four run steps on LibreOffice Writer through UNO.
#pragma once

#include <memory>

#include "job/backend.h"
#include "job/job.h"

namespace ormi {

std::unique_ptr<Backend> CreateWriterBackend(Job& job);

}  // namespace ormi

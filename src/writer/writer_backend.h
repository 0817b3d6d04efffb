// The Writer back-end: the four run steps on LibreOffice Writer through UNO.
#pragma once

#include <memory>

#include "main/backend.h"
#include "main/job.h"

namespace ormi {

std::unique_ptr<Backend> CreateWriterBackend(Job& job);

}  // namespace ormi

// The Writer back-end of a build without LibreOffice: the file checks and the
// copy are made as always, then no office can be started.
#include "writer/writer_backend.h"
#include "writer/writer_output_copy.h"

namespace ormi {

std::unique_ptr<Backend> CreateWriterBackend(Job& job) {
  return CreateOfficelessWriterBackend(job);
}

}  // namespace ormi

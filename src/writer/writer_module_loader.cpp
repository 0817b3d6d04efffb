// CreateWriterBackend() of the program: the Writer back-end and the UNO
// libraries it needs are loaded with the office module when a Writer run
// starts. Without the module a run goes as in a build without an office: it
// makes the file checks and the copy, then its open step fails.
#include "office/office_module.h"
#include "writer/writer_backend.h"
#include "writer/writer_output_copy.h"

namespace ormi {

std::unique_ptr<Backend> CreateWriterBackend(Job& job) {
  using Create = Backend* (*)(Job&);
  auto create = reinterpret_cast<Create>(FindOfficeModuleSymbol("ormi_create_writer_backend"));
  if (create == nullptr) return CreateOfficelessWriterBackend(job);
  return std::unique_ptr<Backend>(create(job));
}

}  // namespace ormi

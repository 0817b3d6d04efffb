// The office module's entry for the Writer back-end (see
// writer_module_loader.cpp).
#include "writer/writer_backend.h"

extern "C" ormi::Backend* ormi_create_writer_backend(ormi::Job& job) {
  return ormi::CreateWriterBackend(job).release();
}

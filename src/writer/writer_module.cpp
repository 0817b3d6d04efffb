// The entry of the Writer module (see writer_backend_loader.cpp).
#include "writer/writer_backend.h"

extern "C" ormi::Backend* ormi_create_writer_backend(ormi::Job& job) {
  return ormi::CreateWriterBackend(job).release();
}

// The entries of the Writer module (see writer_module_loader.cpp).
#include "writer/office_print.h"
#include "writer/writer_backend.h"

extern "C" ormi::Backend* ormi_create_writer_backend(ormi::Job& job) {
  return ormi::CreateWriterBackend(job).release();
}

extern "C" bool ormi_print_file_with_office(const std::u16string& path) {
  return ormi::PrintFileWithOffice(path);
}

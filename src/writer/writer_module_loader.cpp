// CreateWriterBackend() and PrintFileWithOffice() of the program: the Writer
// back-end, the office printing and the UNO libraries they need are loaded
// with the Writer module when a Writer run starts or a Word run prints.
// Without the module a run goes as in a build without an office: a Writer run
// makes the file checks and the copy, then its open step fails; printing fails.
#include "platform/module_loader.h"
#include "writer/office_print.h"
#include "writer/writer_backend.h"
#include "writer/writer_output_copy.h"

namespace ormi {
namespace {

constexpr char kWriterModule[] = "ormi_writer.so";

}  // namespace

std::unique_ptr<Backend> CreateWriterBackend(Job& job) {
  using Create = Backend* (*)(Job&);
  auto create =
      reinterpret_cast<Create>(FindModuleSymbol(kWriterModule, "ormi_create_writer_backend"));
  if (create == nullptr) return CreateOfficelessWriterBackend(job);
  return std::unique_ptr<Backend>(create(job));
}

bool PrintFileWithOffice(const std::u16string& path) {
  using Print = bool (*)(const std::u16string&);
  auto print =
      reinterpret_cast<Print>(FindModuleSymbol(kWriterModule, "ormi_print_file_with_office"));
  return print != nullptr && print(path);
}

}  // namespace ormi

// CreateWriterBackend() of the program: the Writer back-end and the UNO
// libraries it needs are loaded with the Writer module when a Writer run
// starts. Without the module the run goes as in a build without an office:
// the file checks and the copy, then an open step that fails.
#include "platform/module_loader.h"
#include "writer/writer_backend.h"
#include "writer/writer_output_copy.h"

namespace ormi {
namespace {

class MissingWriterBackend : public Backend {
 public:
  explicit MissingWriterBackend(Job& job) : job_(job) {}
  void Open() override {
    if (CopyTemplateToOutput(job_)) job_.Fail(u"Errore - Write non apre il documento");
  }
  void Walk() override { job_.run.RepeatWalk = false; }
  void Print() override {}
  void Close() override {}

 private:
  Job& job_;
};

}  // namespace

std::unique_ptr<Backend> CreateWriterBackend(Job& job) {
  using Create = Backend* (*)(Job&);
  auto create =
      reinterpret_cast<Create>(FindModuleSymbol("ormi_writer.so", "ormi_create_writer_backend"));
  if (create == nullptr) return std::make_unique<MissingWriterBackend>(job);
  return std::unique_ptr<Backend>(create(job));
}

}  // namespace ormi

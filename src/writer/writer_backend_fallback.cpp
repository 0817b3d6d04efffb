// The Writer back-end of a build without LibreOffice: the file checks and the
// copy are made as always, then no office can be started, so the open step
// fails with the message of an office that does not open the document.
#include "writer/writer_backend.h"
#include "writer/writer_output_copy.h"

namespace ormi {
namespace {

class WriterBackend : public Backend {
 public:
  explicit WriterBackend(Job& job) : job_(job) {}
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
  return std::make_unique<WriterBackend>(job);
}

}  // namespace ormi

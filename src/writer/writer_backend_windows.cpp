// The Writer back-end of the Windows program, until LibreOffice is driven
// there through its automation bridge: the file checks and the copy are made
// as always, then the open step fails as for an office that does not open the
// document.
#include "job/messages.h"
#include "job/output_copy.h"
#include "writer/writer_backend.h"

namespace ormi {
namespace {

class WindowsWriterBackend : public Backend {
 public:
  explicit WindowsWriterBackend(Job& job) : job_(job) {}
  void Open() override {
    if (CopyTemplateToOutput(job_)) job_.Fail(messages::kWriterCannotOpen);
  }
  void Walk() override { job_.run.RepeatWalk = false; }
  void Print() override {}
  void ExportPdf() override {}
  void Close() override {}

 private:
  Job& job_;
};

}  // namespace

std::unique_ptr<Backend> CreateWriterBackend(Job& job) {
  return std::make_unique<WindowsWriterBackend>(job);
}

}  // namespace ormi

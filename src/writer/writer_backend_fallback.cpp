// The Writer back-end of a build without LibreOffice: no office can be
// started, so every open fails with the message of an office that does not
// open the document.
#include "writer/writer_backend.h"

namespace ormi {
namespace {

class WriterBackend : public Backend {
 public:
  explicit WriterBackend(Job& job) : job_(job) {}
  void Open() override { job_.Fail(u"Errore - Write non apre il documento"); }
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

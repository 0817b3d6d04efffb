#include "writer/writer_backend.h"

namespace ormi {
namespace {

// Placeholder until the UNO client lands: every open fails cleanly.
class WriterBackend : public Backend {
 public:
  explicit WriterBackend(Job& job) : job_(job) {}
  void Open() override { job_.Fail(u"Errore - Write non apre il documento"); }
  void Walk() override {}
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

#include "word/word_backend.h"

namespace ormi {
namespace {

// Placeholder until the .docx engine lands: every open fails cleanly.
class WordBackend : public Backend {
 public:
  explicit WordBackend(Job& job) : job_(job) {}
  void Open() override { job_.Fail(u"Errore - Word non apre il documento"); }
  void Walk() override {}
  void Print() override {}
  void Close() override {}

 private:
  Job& job_;
};

}  // namespace

std::unique_ptr<Backend> CreateWordBackend(Job& job) { return std::make_unique<WordBackend>(job); }

}  // namespace ormi

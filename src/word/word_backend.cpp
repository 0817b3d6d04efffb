#include "word/word_backend.h"

#include "job/messages.h"
#include "word/word_backend_state.h"
#include "word/word_failures.h"
#include "word/word_lifecycle.h"
#include "word/word_pdf_export.h"
#include "word/word_walk.h"

namespace ormi {
namespace {

// The run steps on the back-end's one state. Each step is its own
// boundary: whatever a step lets out becomes that step's message.
class WordBackend : public Backend {
 public:
  explicit WordBackend(Job& job) : state_(job) {}

  void Open() override {
    RunStepBody(state_.job, messages::kWordCannotOpen, [&] { word::OpenWordDocument(state_); });
  }

  void Walk() override {
    if (state_.WalkBrokenOff || !state_.WordDocument) return;
    const bool whole =
        RunStepBody(state_.job, messages::kWalkFailed, [&] { word::WalkWordDocument(state_); });
    if (!whole) state_.WalkBrokenOff = true;
  }

  void Print() override {
    RunStepBody(state_.job, messages::kPrintFailed, [&] { word::PrintWordDocument(state_); });
  }

  void ExportPdf() override {
    RunStepBody(state_.job, messages::kPdfExportFailed,
                [&] { word::ExportWordDocumentAsPdf(state_); });
  }

  void Close() override {
    RunStepBody(state_.job, messages::kCloseFailed, [&] { word::CloseWordDocument(state_); });
  }

 private:
  word::WordBackendState state_;
};

}  // namespace

std::unique_ptr<Backend> CreateWordBackend(Job& job) { return std::make_unique<WordBackend>(job); }

}  // namespace ormi

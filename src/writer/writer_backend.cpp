// The Writer back-end: the run steps on LibreOffice Writer. No exception
// from the office leaves a step: a call that fails where the step has no
// message of its own ends the step with "Errore - Write non apre il
// documento" in the open, print and close steps, and with the message of a
// failed walk in the walk, and with its own message in the PDF export.
#include "writer/writer_backend.h"

#include "job/messages.h"
#include "writer/writer_session.h"

namespace ormi {
namespace {

class WriterBackend : public Backend {
 public:
  explicit WriterBackend(Job& job) : session_(job) {}
  // After a failed step the office still holds the document: it is closed
  // unsaved and the office asked to end, so that no lock or temporary file
  // stays behind; an office that does not end in time is ended by force.
  ~WriterBackend() override { EndOfficeAfterFailure(session_); }

  void Open() override {
    Guard([this] { OpenWriterDocument(session_); });
  }
  void Walk() override {
    session_.job.run.RepeatWalk = false;
    Guard([this] { WalkWriterDocument(session_); }, messages::kWalkFailed);
  }
  void Print() override {
    Guard([this] { PrintWriterDocument(session_); });
  }
  void ExportPdf() override {
    Guard([this] { ExportWriterDocumentAsPdf(session_); }, messages::kPdfExportFailed);
  }
  void Close() override {
    Guard([this] { CloseWriterDocument(session_); });
  }

 private:
  template <typename Step>
  void Guard(Step step, std::u16string_view message = messages::kWriterCannotOpen) {
    try {
      step();
    } catch (...) {
      session_.job.run.RepeatWalk = false;
      session_.job.Fail(message);
    }
  }

  WriterSession session_;
};

}  // namespace

std::unique_ptr<Backend> CreateWriterBackend(Job& job) {
  return std::make_unique<WriterBackend>(job);
}

}  // namespace ormi

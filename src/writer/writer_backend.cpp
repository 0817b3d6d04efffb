// The Writer back-end: the run steps on LibreOffice Writer. No exception
// from the office leaves a step: a call that fails where the step has no
// message of its own ends the step with "Errore - Write non apre il
// documento" in the open, print and close steps, and with the message of a
// failed walk in the walk, and with its own message in the PDF export.
#include "writer/writer_backend.h"

#include "job/messages.h"
#include "job/step_boundary.h"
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
    RunStep(messages::kWriterCannotOpen, [this] { OpenWriterDocument(session_); });
  }
  void Walk() override {
    session_.job.run.RepeatWalk = false;
    RunStep(messages::kWalkFailed, [this] { WalkWriterDocument(session_); });
  }
  void Print() override {
    RunStep(messages::kWriterCannotOpen, [this] { PrintWriterDocument(session_); });
  }
  void ExportPdf() override {
    RunStep(messages::kPdfExportFailed, [this] { ExportWriterDocumentAsPdf(session_); });
  }
  void Close() override {
    RunStep(messages::kWriterCannotOpen, [this] { CloseWriterDocument(session_); });
  }

 private:
  // A step broken off asks for no further walk.
  template <typename Body>
  void RunStep(std::u16string_view message, Body body) {
    if (!RunStepBody(session_.job, message, body)) session_.job.run.RepeatWalk = false;
  }

  WriterSession session_;
};

}  // namespace

std::unique_ptr<Backend> CreateWriterBackend(Job& job) {
  return std::make_unique<WriterBackend>(job);
}

}  // namespace ormi

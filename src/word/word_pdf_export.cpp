/*
 * Renders the open document into a temporary file and puts it at the PDF path only if each step
 * succeeded; failures are gathered and reported to the job once.
 */
#include "word/word_pdf_export.h"

#include <memory>

#include "job/messages.h"
#include "platform/file_replacement.h"
#include "word/word_failures.h"

namespace ormi::word {

void ExportWordDocumentAsPdf(WordBackendState& state) {
  Job& job = state.job;
  NotedFailures failures;
  failures.Clear();
  std::unique_ptr<FileReplacement> pdf =
      FileReplacement::Begin(job.settings.FilePdf, {job.settings.FileIn, job.settings.FileOut});
  failures.NoteIf(pdf == nullptr || !state.WordDocument.has_value());
  if (!failures.Any()) {
    failures.Note(
        [&] { state.WordDocument->ExportAsFixedFormat(pdf->TemporaryPath(), job.settings.PdfA); });
  }
  // Commit is not tried after an earlier failure, so a partial rendering is never put in place.
  failures.NoteIf(!failures.Any() && !pdf->Commit("%PDF-"));
  if (failures.Any()) job.Fail(messages::kPdfExportFailed, failures.Detail());
}

}  // namespace ormi::word

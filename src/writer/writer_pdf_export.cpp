// The PDF export step of the Writer back-end: the open document, as the walk
// left it, through the office's PDF filter into the PDF of the job.
#include <memory>

#include "job/backend.h"
#include "job/messages.h"
#include "office/uno_pdf.h"
#include "office/uno_url.h"
#include "platform/file_replacement.h"
#include "writer/writer_session.h"

namespace ormi {

void ExportWriterDocumentAsPdf(WriterSession& session) {
  Job& job = session.job;
  std::unique_ptr<FileReplacement> pdf =
      FileReplacement::Begin(job.settings.FilePdf, {job.settings.FileIn, job.settings.FileOut});
  std::optional<std::u16string> url;
  if (pdf) url = FileUrlFromPath(pdf->TemporaryPath());
  const bool exported = url && session.document.IsValid() &&
                        StoreAsPdf(session.document.Get(), *url, job.settings.PdfA) &&
                        pdf->Commit("%PDF-");
  if (!exported) job.Fail(messages::kPdfExportFailed);
}

}  // namespace ormi

// The steps every word-processor back-end offers the run sequence. A step
// reports a failure only by Job::Fail (CurrentMessage); no exception leaves a
// step. The run sequence calls a step only while the job has not failed
// (Job::Failed, CurrentMessage empty), with one exception: a failed PDF export
// still lets the document be saved and closed, since the PDF is made beside
// the output, not in its place.
#pragma once

namespace ormi {

class Backend {
 public:
  virtual ~Backend() = default;
  // Copies the template to the output path, opens it, writes the log header.
  virtual void Open() = 0;
  // Walks the whole document once and applies the template language.
  virtual void Walk() = 0;
  virtual void Print() = 0;
  // Exports the merged document to the PDF named by FilePdf (PDF/A-2b with
  // PdfA). The PDF is written beside its target and renamed over it, so the
  // target is either as it was or the whole new PDF.
  virtual void ExportPdf() = 0;
  // Saves and closes (or leaves open for the user), writes the log footer.
  virtual void Close() = 0;
};

}  // namespace ormi

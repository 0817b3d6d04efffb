#include "main/run_sequence.h"

#include <vector>

#include "job/job_file.h"
#include "job/messages.h"
#include "platform/text.h"

namespace ormi {
namespace {

// A template whose insertions keep bringing in new insertion directives would
// make the Writer walk repeat for ever; past this many walks the run goes on
// with the document as it is.
constexpr int kMaxWriterWalks = 100;

std::vector<std::u16string> SplitAtHash(const std::u16string& text) {
  std::vector<std::u16string> fields;
  std::size_t start = 0;
  for (;;) {
    std::size_t hash = text.find(u'#', start);
    if (hash == std::u16string::npos) {
      fields.push_back(text.substr(start));
      return fields;
    }
    fields.push_back(text.substr(start, hash - start));
    start = hash + 1;
  }
}

void RepeatWriterWalk(Job& job, Backend& backend) {
  job.run.RepeatWalk = true;
  for (int walks = 0; job.run.RepeatWalk && walks < kMaxWriterWalks; ++walks) {
    backend.Walk();
  }
}

void RunBackend(Job& job, Backend& backend, bool writer) {
  if (!job.Failed()) backend.Open();
  if (!job.Failed()) {
    if (!writer || job.settings.OoNoShape) {
      backend.Walk();
      backend.Walk();
    } else {
      RepeatWriterWalk(job, backend);
    }
  }
  if (!job.Failed() && job.settings.Print) backend.Print();
  // A failed export leaves the merged document to be saved as usual.
  const bool merged = !job.Failed();
  if (merged && !job.settings.FilePdf.empty()) backend.ExportPdf();
  if (merged) backend.Close();
}

}  // namespace

int RunOrmi(const std::u16string& arguments, RunServices& services) {
  Reporter reporter(services.display, services.clock);
  Job job(reporter, services.display, services.files);

  const std::vector<std::u16string> fields = SplitAtHash(Trim(arguments));
  job.run.JobFilePath = Trim(fields[0]);
  job.run.EditorKind.clear();
  if (fields.size() == 2) {
    job.run.EditorKind = Trim(fields[1]);
  } else {
    job.run.EditorKind = services.detect_editor();
  }
  job.run.CurrentMessage.clear();

  ReadJobParameterFile(job);

  bool editor_found = false;
  const std::u16string& kind = job.run.EditorKind;
  if (kind == u"WORD" || kind == u"SWRITER") {
    if (std::unique_ptr<Backend> backend = services.backends(kind, job)) {
      editor_found = true;
      RunBackend(job, *backend, kind == u"SWRITER");
    }
  }
  if (!editor_found) services.display.ShowWarningBox(std::u16string(messages::kNoEditorWarning));

  if (reporter.MessageWindowLoaded()) reporter.ShowMessageWindow();
  reporter.CloseLog();

  if (!editor_found) return kExitNoEditor;
  return reporter.ErrorReported() ? kExitError : kExitOk;
}

}  // namespace ormi

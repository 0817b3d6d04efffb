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

// Runs one back-end step; false when the step let a failure out (the system
// refusing memory or a thread where the step does not look for it). That
// failure is reported as `message`, so that the run still ends in order: the
// log closed, the office ended, the temporary files removed.
template <class Step>
bool RunStep(Job& job, std::u16string_view message, Step&& step) {
  try {
    step();
    return true;
  } catch (...) {
  }
  try {
    job.Fail(message);
  } catch (...) {
  }
  return false;
}

void RepeatWriterWalk(Job& job, Backend& backend) {
  job.run.RepeatWalk = true;
  for (int walks = 0; job.run.RepeatWalk && walks < kMaxWriterWalks; ++walks) {
    backend.Walk();
  }
}

// False when a step let a failure out.
bool RunBackend(Job& job, Backend& backend, bool writer) {
  bool whole = true;
  auto step = [&](auto&& body) {
    if (whole && !job.Failed()) whole = RunStep(job, messages::kWalkFailed, body);
  };
  step([&] { backend.Open(); });
  step([&] {
    if (!writer || job.settings.OoNoShape) {
      backend.Walk();
      backend.Walk();
    } else {
      RepeatWriterWalk(job, backend);
    }
  });
  if (job.settings.Print) step([&] { backend.Print(); });
  // A failed export leaves the merged document to be saved as usual.
  const bool merged = whole && !job.Failed();
  if (merged && !job.settings.FilePdf.empty()) {
    RunStep(job, messages::kPdfExportFailed, [&] { backend.ExportPdf(); });
  }
  if (merged) whole = RunStep(job, messages::kWalkFailed, [&] { backend.Close(); });
  return whole;
}

}  // namespace

int RunOrmi(const std::u16string& arguments, RunServices& services, bool keep_office) {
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
  job.run.KeepOffice = keep_office;

  ReadJobParameterFile(job);

  bool editor_found = false;
  bool whole = true;
  const std::u16string& kind = job.run.EditorKind;
  if (kind == u"WORD" || kind == u"SWRITER") {
    std::unique_ptr<Backend> backend;
    whole = RunStep(job, messages::kWalkFailed, [&] { backend = services.backends(kind, job); });
    if (backend) {
      editor_found = true;
      whole = RunBackend(job, *backend, kind == u"SWRITER");
    }
  }
  if (!editor_found) services.display.ShowWarningBox(std::u16string(messages::kNoEditorWarning));

  if (reporter.MessageWindowLoaded()) reporter.ShowMessageWindow();
  reporter.CloseLog();

  if (!editor_found) return kExitNoEditor;
  return reporter.ErrorReported() || !whole ? kExitError : kExitOk;
}

}  // namespace ormi

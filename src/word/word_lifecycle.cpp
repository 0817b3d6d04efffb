#include "word/word_lifecycle.h"

#include <exception>

#include "job/messages.h"
#include "job/output_copy.h"
#include "platform/desktop.h"
#include "platform/file_system.h"
#include "platform/text.h"
#include "word/word_failures.h"

namespace ormi::word {
namespace {

// Hands the merged document to the user while FileOut keeps the copy of the
// template: the document is saved, its merged file copied to a temporary .docx
// that the desktop opens, and the template copied over FileOut again. Failures
// are ignored, as a document left open for the user reports none.
void HandOverMergedCopy(WordBackendState& state) {
  Job& job = state.job;
  try {
    const std::optional<std::u16string> merged = CreateTemporaryDocx(job.settings.FileOut);
    if (!merged) return;
    state.WordDocument->Save();
    const bool copied = state.files.CopyFile(job.settings.FileOut, *merged).Ok();
    state.files.CopyFile(job.settings.FileIn, job.settings.FileOut);
    if (copied) HandOverToDesktop(*merged);
  } catch (const std::exception&) {
  }
}

// True when nothing in the run reaches the output other than through the
// run's files, so that the template's copy may wait there for the save: no
// PDF (its target is told from the output on disk), no document handed to
// the desktop, and no value that may name the output for an insertion (an
// inserted file is read from disk).
bool CopyMayWait(const Job& job) {
  const JobSettings& settings = job.settings;
  if (!settings.FilePdf.empty() || (settings.WordOpen && settings.Visible)) return false;
  const std::u16string name =
      ToUpper(Utf16FromUtf8(FileNameOf(NativePath(Trim(settings.FileOut)))));
  if (name.empty()) return false;
  for (int i = 1; i <= job.variables.Count(); ++i) {
    if (ToUpper(job.variables[i].Value).find(name) != std::u16string::npos) return false;
  }
  return true;
}

}  // namespace

void OpenWordDocument(WordBackendState& state) {
  Job& job = state.job;
  JobSettings& settings = job.settings;
  NotedFailures failures;
  failures.Clear();

  if (CopyMayWait(job)) state.files.StageCopyTo(Trim(settings.FileOut));
  if (!CopyTemplateToOutput(job, state.files)) return;

  failures.Note([&] { state.WordApplication = std::make_unique<Application>(state.files); });
  failures.NoteIf(state.WordApplication == nullptr);
  if (state.WordApplication) {
    failures.Note([&] { state.WordDocument = state.WordApplication->Open(settings.FileOut); });
  }
  failures.NoteIf(!state.WordDocument.has_value());
  if (failures.Any()) return job.Fail(messages::kWordCannotOpen, failures.Detail());

  const bool prepared = RunStepBody(job, messages::kWordCannotOpen, [&] {
    Application& application = *state.WordApplication;
    Document& document = *state.WordDocument;
    document.Activate();
    application.SetVisible(settings.Visible);
    job.run.WordVersion = application.Version();
    state.SavedGrammarChecked = document.GrammarChecked();
    state.SavedSpellingChecked = document.SpellingChecked();
    document.SetGrammarChecked(false);
    document.SetSpellingChecked(false);
  });
  if (!prepared) return;
  job.reporter.WriteLogHeader(settings, job.run);
}

void PrintWordDocument(WordBackendState& state) {
  NotedFailures failures;
  failures.Clear();
  failures.NoteIf(!state.WordDocument.has_value());
  if (state.WordDocument) failures.Note([&] { state.WordDocument->PrintOut(false); });
  if (failures.Any()) state.job.Fail(messages::kPrintFailed, failures.Detail());
}

void CloseWordDocument(WordBackendState& state) {
  Job& job = state.job;
  const JobSettings& settings = job.settings;
  NotedFailures failures;
  failures.Clear();
  if (!state.WordDocument) return job.Fail(messages::kCloseFailed);
  Document& document = *state.WordDocument;

  failures.Note([&] { document.SetGrammarChecked(state.SavedGrammarChecked); });
  failures.Note([&] { document.SetSpellingChecked(state.SavedSpellingChecked); });

  if (settings.WordOpen && settings.Visible) {
    // The document stays with the user.
    if (settings.WordSave) {
      failures.Note([&] { document.Save(); });
      if (failures.Any()) return job.Fail(messages::kSaveFailed, failures.Detail());
      HandOverToDesktop(settings.FileOut);
    } else {
      HandOverMergedCopy(state);
    }
  } else {
    failures.Note([&] { document.Close(kSaveChanges, kOriginalDocumentFormat); });
    if (failures.Any()) return job.Fail(messages::kCloseFailed, failures.Detail());
    failures.Note([&] { state.WordApplication->Quit(); });
    if (failures.Any()) return job.Fail(messages::kWordNotClosed, failures.Detail());
  }

  job.display.RunPendingEvents();

  state.CurrentRange.reset();
  state.CurrentParagraph.reset();
  state.WordDocument.reset();
  state.WordApplication.reset();
  job.reporter.WriteLogFooter(job.run);
}

}  // namespace ormi::word

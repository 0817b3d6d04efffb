// The three Writer steps around the walk: open (file checks, copy, a private
// office, load), print, and close (store, close, terminate, or leave the
// document open for the user).
#include <chrono>
#include <com/sun/star/text/XTextDocument.hpp>

#include "job/messages.h"
#include "job/output_copy.h"
#include "office/office_location.h"
#include "office/uno_print.h"
#include "office/uno_url.h"
#include "platform/display.h"
#include "platform/file_system.h"
#include "platform/text.h"
#include "writer/writer_output_copy.h"
#include "writer/writer_session.h"

namespace ormi {
namespace {

// How long the office may take to accept the first connection.
constexpr std::chrono::seconds kOfficeStartTimeout{30};

bool LeftOpenForUser(const WriterSession& session) {
  return session.job.settings.WordOpen && session.visible;
}

// Ends the office, and when it did not end by itself (it was killed, or had
// to be ended by force) removes the lock and temporary files it left beside
// the output. True when the office agreed to terminate.
bool EndOffice(WriterSession& session) {
  bool terminated = session.office->Terminate();
  const OfficeProcess* process = session.office->Process();
  if (process != nullptr && !process->ExitedCleanly()) {
    RemoveEndedOfficeLeftovers(NativePath(session.job.settings.FileOut), process->ProfileUrl(),
                               process->Pid(), process->StartTime());
  }
  session.office.reset();
  return terminated;
}

}  // namespace

void OpenWriterDocument(WriterSession& session) {
  Job& job = session.job;
  JobSettings& settings = job.settings;

  if (!CopyTemplateToOutput(job)) return;
  RemoveStaleOfficeLock(NativePath(settings.FileOut));

  // Without a display to show them on, the office runs headless and the job
  // goes on as if no windows had been asked for.
  session.visible = settings.Visible && DisplayAvailable();
  OfficeStartOptions options;
  options.program_dir = FindOfficeProgramDir();
  options.visible = session.visible;
  options.may_outlive_ormi = LeftOpenForUser(session);
  session.office = UnoOffice::Start(options, kOfficeStartTimeout);
  if (!session.office) return job.Fail(messages::kWriterCannotOpen);

  std::optional<std::u16string> url = FileUrlFromPath(settings.FileOut);
  if (!url) return job.Fail(messages::kWriterCannotOpen);
  try {
    PropertyList arguments;
    if (!session.visible)
      arguments = MakePropertyList({MakePropertyValue("Hidden", css::uno::Any(true))});
    session.document = UnoDocument::Load(session.office->Desktop(), *url, arguments);
  } catch (...) {
    return job.Fail(messages::kWriterCannotOpen);
  }
  try {
    // Only a text document can be walked.
    css::uno::Reference<css::text::XTextDocument> text(session.document.Get(), css::uno::UNO_QUERY);
    if (!text.is()) return job.Fail(messages::kWriterCannotOpen);
    session.view_cursor = session.document.ViewCursor();
  } catch (...) {
    return job.Fail(messages::kWriterCannotOpen);
  }
  job.reporter.WriteLogHeader(job.settings, job.run);
}

void PrintWriterDocument(WriterSession& session) {
  if (!PrintDocument(session.document.Get())) session.job.Fail(messages::kPrintFailed);
}

void CloseWriterDocument(WriterSession& session) {
  Job& job = session.job;
  if (!LeftOpenForUser(session)) {
    bool failed = false;
    try {
      session.document.Store();
    } catch (...) {
      failed = true;
    }
    try {
      session.document.Close(true);
    } catch (...) {
      failed = true;
    }
    if (failed) return job.Fail(messages::kCloseFailed);
    session.current_element.Release();
    session.view_cursor = UnoViewCursor();
    session.document.Release();
    if (!EndOffice(session)) return job.Fail(messages::kWriterNotClosed);
  } else {
    if (job.settings.WordSave) {
      try {
        session.document.Store();
      } catch (...) {
        return job.Fail(messages::kSaveFailed);
      }
    }
    session.office->LeaveRunning();
    session.view_cursor = UnoViewCursor();
    session.document.Release();
    session.office.reset();
  }
  session.current_element.Release();
  session.document.Release();
  job.reporter.WriteLogFooter(job.run);
}

void EndOfficeAfterFailure(WriterSession& session) {
  if (!session.office) return;
  session.current_element.Release();
  session.view_cursor = UnoViewCursor();
  try {
    OfficeWatchdog watchdog(session.office->Pid(), std::chrono::seconds(15));
    if (session.document.IsValid()) session.document.Close(true);
  } catch (...) {
  }
  session.document.Release();
  EndOffice(session);
}

}  // namespace ormi

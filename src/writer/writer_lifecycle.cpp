// The three Writer steps around the walk: open (file checks, copy, a private
// office, load), print, and close (store, close, terminate, or leave the
// document open for the user).
#include <chrono>
#include <com/sun/star/container/XEnumeration.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/text/XTextDocument.hpp>

#include "job/messages.h"
#include "job/output_copy.h"
#include "office/office_location.h"
#include "office/uno_print.h"
#include "office/uno_url.h"
#include "platform/display.h"
#include "platform/file_system.h"
#include "platform/module_loader.h"
#include "platform/text.h"
#include "writer/writer_output_copy.h"
#include "writer/writer_session.h"

namespace ormi {
namespace {

// How long the office may take to accept the first connection.
constexpr std::chrono::seconds kOfficeStartTimeout{30};
// Jobs of a batch one office serves before it is started afresh. A new office
// costs a batch about a second (its start, the first load's set-up, the end
// of the one before); a kept one grows by some 20 MB over its first 400
// letters, most of it in the first 60, with the same descriptors, threads and
// temporary files throughout.
constexpr int kJobsPerKeptOffice = 500;
int jobs_on_kept_office = 0;

bool LeftOpenForUser(const WriterSession& session) {
  return session.job.settings.WordOpen && session.visible;
}

// The empty hidden document that keeps a kept office running: the office
// ends by itself when its last document closes. Opened once for the office,
// before the first job's document closes, and never touched by a job, it
// stays open for as long as the office is kept.
UnoDocument& KeptOfficePlaceholder() {
  static UnoDocument placeholder;
  return placeholder;
}

// The hidden frame a kept office's last job took its document out of, empty,
// which the next job loads its document into: a new frame and its window
// cost the office a quarter of a letter's load (the docking areas of its
// tool bars are made through a service that looks up the office's own
// library by address, a millisecond each). Null when there is none.
css::uno::Reference<css::frame::XFrame>& KeptOfficeFrame() {
  static css::uno::Reference<css::frame::XFrame> frame;
  return frame;
}

// Ends the office, and when it did not end by itself (it was killed, or had
// to be ended by force) removes the lock and temporary files it left beside
// the output. True when the office agreed to terminate.
bool EndOffice(WriterSession& session) {
  // A kept office's placeholder, if this is that office, closes with it.
  KeptOfficePlaceholder().Release();
  KeptOfficeFrame().clear();
  bool terminated = session.office->Terminate();
  const OfficeProcess* process = session.office->Process();
  if (process != nullptr && !process->ExitedCleanly()) {
    RemoveEndedOfficeLeftovers(NativePath(session.job.settings.FileOut), process->ProfileUrl(),
                               process->Pid(), process->StartTime());
  }
  session.office.reset();
  return terminated;
}

void EndKeptOffice(std::unique_ptr<UnoOffice> office) {
  try {
    if (KeptOfficePlaceholder().IsValid()) KeptOfficePlaceholder().Close(true);
  } catch (...) {
  }
  KeptOfficePlaceholder().Release();
  KeptOfficeFrame().clear();
  jobs_on_kept_office = 0;
  if (office) office->Terminate();
}

// The office a batch kept, when this run may use it: headless, not yet past
// its bound of jobs, and holding no document but its placeholder. Otherwise
// it is ended, and null.
std::unique_ptr<UnoOffice> TakeKeptOffice(bool visible, bool may_outlive_ormi) {
  std::unique_ptr<UnoOffice> office = std::move(KeptOffice());
  if (!office) return nullptr;
  bool usable = !visible && !may_outlive_ormi && jobs_on_kept_office < kJobsPerKeptOffice &&
                KeptOfficePlaceholder().IsValid();
  if (usable) {
    try {
      auto components = office->Desktop()->getComponents()->createEnumeration();
      int open = 0;
      while (components->hasMoreElements()) {
        components->nextElement();
        ++open;
      }
      usable = open == 1;
    } catch (...) {
      usable = false;
    }
  }
  if (usable) return office;
  EndKeptOffice(std::move(office));
  return nullptr;
}

// Keeps the office for the next job of a batch: the placeholder, unless the
// office has it already, opens before the job's document closes.
bool KeepOffice(WriterSession& session) {
  if (KeptOfficePlaceholder().IsValid()) return true;
  try {
    KeptOfficePlaceholder() =
        UnoDocument::Load(session.office->Desktop(), u"private:factory/swriter",
                          MakePropertyList({MakePropertyValue("Hidden", css::uno::Any(true))}));
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

std::unique_ptr<UnoOffice>& KeptOffice() {
  static std::unique_ptr<UnoOffice> office;
  return office;
}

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
  // The walk component, when it is installed beside the module.
  const std::string walk_registration = FindModuleFile("ormi_walk.rdb");
  if (!walk_registration.empty()) {
    if (std::optional<std::u16string> url = FileUrlFromPath(Utf16FromUtf8(walk_registration)))
      options.services_url = Utf8FromUtf16(*url);
  }
  session.office_chosen = true;
  session.office = TakeKeptOffice(options.visible, options.may_outlive_ormi);
  css::uno::Reference<css::frame::XFrame> frame;
  if (session.office) std::swap(frame, KeptOfficeFrame());
  if (!session.office) {
    jobs_on_kept_office = 0;
    session.office = UnoOffice::Start(options, kOfficeStartTimeout);
  }
  if (!session.office) return job.Fail(messages::kWriterCannotOpen);

  std::optional<std::u16string> url = FileUrlFromPath(settings.FileOut);
  if (!url) return job.Fail(messages::kWriterCannotOpen);
  // The walk holds the layout unless the view follows it ("&UPDATE").
  if (!settings.Update) session.layout_watch = UnoLayoutWatch::Start(session.office->Context());
  try {
    PropertyList arguments;
    if (!session.visible)
      arguments = MakePropertyList({MakePropertyValue("Hidden", css::uno::Any(true))});
    // Into the empty frame of a kept office, when it has one; a frame that
    // cannot take the document stays with the office, and a new one is tried.
    if (frame.is()) {
      try {
        session.document = UnoDocument::LoadIntoFrame(frame, *url, arguments);
      } catch (...) {
      }
    }
    if (!session.document.IsValid())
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
  // The printout is laid out in full, and so is then the saved document.
  try {
    session.document.ReleaseLayout();
  } catch (...) {
  }
  if (!PrintDocument(session.document.Get())) session.job.Fail(messages::kPrintFailed);
}

void CloseWriterDocument(WriterSession& session) {
  Job& job = session.job;
  session.layout_watch.Stop();
  if (!LeftOpenForUser(session)) {
    bool failed = false;
    try {
      session.document.StoreThenHoldLayout();
    } catch (...) {
      failed = true;
    }
    // A batch keeps the office for its next Writer job, unless this job
    // pasted: the clipboard holds its content, and only a new office has an
    // empty one.
    const bool keep = !failed && job.run.KeepOffice && !session.pasted && !job.settings.Print &&
                      KeepOffice(session);
    // The frame stays with the kept office, empty, for the next job.
    css::uno::Reference<css::frame::XFrame> frame;
    if (keep) {
      try {
        frame = session.document.DetachFromFrame();
      } catch (...) {
      }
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
    if (keep) {
      ++jobs_on_kept_office;
      KeptOfficeFrame() = frame;
      KeptOffice() = std::move(session.office);
    } else if (!EndOffice(session)) {
      return job.Fail(messages::kWriterNotClosed);
    }
  } else {
    bool saved = true;
    if (job.settings.WordSave) {
      try {
        session.document.Store();
      } catch (...) {
        saved = false;
      }
    }
    // The user's view lays the document out from here on.
    try {
      session.document.ReleaseLayout();
    } catch (...) {
    }
    if (!saved) return job.Fail(messages::kSaveFailed);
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
  // A job that failed before its open step came to the office leaves none
  // kept for a later one.
  if (!session.office_chosen && KeptOffice()) EndKeptOffice(std::move(KeptOffice()));
  if (!session.office) return;
  KeptOfficePlaceholder().Release();
  KeptOfficeFrame().clear();
  session.layout_watch.Stop();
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

/*
 * Routes each message of a run to one of two places, chosen at the moment it arrives: the log if
 * it is open, otherwise a window created on first need. Log text passes through one writer that
 * encodes it, ends the line and absorbs failures. The header and footer go through the same writer
 * and do nothing without a log, so the log must be opened before them and closed after.
 */
#include "job/reporter.h"

#include <string>

#include "job/job_settings.h"
#include "job/messages.h"
#include "job/run_state.h"
#include "platform/clock.h"
#include "platform/diagnostics.h"
#include "platform/file_system.h"
#include "platform/text.h"

namespace ormi {
namespace {

std::u16string Labelled(std::u16string_view label, std::u16string_view value) {
  std::u16string line(label);
  line += value;
  return line;
}

// "*** <what> <date and time> ***"
std::u16string Stamped(std::u16string_view opening, std::u16string_view stamp) {
  return Labelled(opening, stamp) + std::u16string(messages::kLogStampClosing);
}

}  // namespace

// An empty clock is replaced by the system time; a test can pass a fixed one.
Reporter::Reporter(Display& display, Clock clock)
    : display_(display), clock_(clock ? std::move(clock) : [] { return std::time(nullptr); }) {}

Reporter::~Reporter() { CloseLog(); }

FileStatus Reporter::OpenLog(FileSystem& files, const std::u16string& path, bool append) {
  // The earlier log is closed first, so after a failed open no log is open and messages go to the
  // window.
  CloseLog();
  OpenedAppendFile opened = files.OpenForAppend(path, !append);
  if (!opened.file) return FileStatus::Failed(std::move(opened.error));
  log_ = std::move(opened.file);
  // Each log opened gets its own first-loss diagnostic.
  log_write_failed_ = false;
  return {};
}

void Reporter::CloseLog() { log_.reset(); }

void Reporter::WriteLogLine(std::u16string_view line) {
  if (!log_) return;
  std::string bytes = Cp1252FromUtf16(line);
  bytes += "\r\n";
  // A failing log write loses the line, never the run.
  if (FileStatus written = log_->Append(bytes); !written && !log_write_failed_) {
    // Set on the first loss, so later losses in the same log stay silent.
    log_write_failed_ = true;
    WriteDiagnostic(written.error);
  }
}

void Reporter::ReportMessage(const std::u16string& text) {
  // Noted before the destination is chosen, so the flag holds even if the log then loses the line.
  if (text.starts_with(messages::kErrorPrefix)) error_reported_ = true;
  if (LogOpen()) {
    WriteLogLine(text);
    return;
  }
  if (!window_) window_ = display_.CreateMessageWindow();
  // CR LF (or a lone CR or LF) starts a new line on the window.
  std::size_t start = 0;
  // The loop runs one step past the end to print the last line, which has no break after it. An
  // empty text therefore prints one empty line.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != u'\r' && text[i] != u'\n') continue;
    window_->PrintLine(text.substr(start, i - start));
    // Skips the LF of a CR LF pair, which would otherwise print an extra empty line. For "a\r\nb",
    // i = 1 prints "a" and moves to 2, start becomes 3, and i = 4 prints "b".
    if (i + 1 < text.size() && text[i] == u'\r' && text[i + 1] == u'\n') ++i;
    start = i + 1;
  }
}

void Reporter::WriteLogHeader(const JobSettings& settings, const RunState& run) {
  if (!LogOpen()) return;
  using namespace messages;
  WriteLogLine(kLogBlankLine);
  WriteLogLine(kLogTitle);
  WriteLogLine(kLogTitleRule);
  WriteLogLine(Labelled(kLogIdentLabel, settings.Ident));
  WriteLogLine(Labelled(kLogInputLabel, settings.FileIn));
  WriteLogLine(Labelled(kLogOutputLabel, settings.FileOut));
  WriteLogLine(Labelled(kLogWordVersionLabel, run.WordVersion));
  WriteLogLine(Stamped(kLogStartOpening, FormatGeneralDateTime(clock_())));
}

void Reporter::WriteLogFooter(const RunState& run) {
  if (!LogOpen()) return;
  using namespace messages;
  auto number = [](int n) { return Utf16FromUtf8(std::to_string(n)); };
  WriteLogLine(Stamped(kLogEndOpening, FormatGeneralDateTime(clock_())));
  WriteLogLine(kLogCountersHeading);
  WriteLogLine(Labelled(kLogResolvedLabel, number(run.ResolvedCount)));
  WriteLogLine(Labelled(kLogUnresolvedLabel, number(run.UnresolvedCount)));
  WriteLogLine(Labelled(kLogNotUsedLabel, number(run.NotUsedCount)));
  WriteLogLine(kLogBlankLine);
}

void Reporter::ShowMessageWindow() {
  if (window_) window_->ShowModal();
}

}  // namespace ormi

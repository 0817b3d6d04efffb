#include "job/reporter.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "job/job_settings.h"
#include "job/messages.h"
#include "job/run_state.h"
#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/text.h"

namespace ormi {
namespace {

// Writes the whole buffer; the log line goes out in one write so that a line
// is either in the file or not.
void WriteFully(int fd, const std::string& bytes) {
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a failing log write loses the line, never the run
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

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

Reporter::Reporter(Display& display, Clock clock)
    : display_(display), clock_(clock ? std::move(clock) : [] { return std::time(nullptr); }) {}

Reporter::~Reporter() { CloseLog(); }

bool Reporter::OpenLog(const std::u16string& path, bool append) {
  CloseLog();
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
  int fd = ::open(NativePath(path).c_str(), flags, 0666);
  if (fd < 0) return false;
  log_fd_ = fd;
  return true;
}

void Reporter::CloseLog() {
  if (log_fd_ >= 0) {
    ::close(log_fd_);
    log_fd_ = -1;
  }
}

void Reporter::WriteLogLine(std::u16string_view line) {
  if (log_fd_ < 0) return;
  std::string bytes = Cp1252FromUtf16(line);
  bytes += "\r\n";
  WriteFully(log_fd_, bytes);
}

void Reporter::ReportMessage(const std::u16string& text) {
  if (text.starts_with(messages::kErrorPrefix)) error_reported_ = true;
  if (LogOpen()) {
    WriteLogLine(text);
    return;
  }
  if (!window_) window_ = display_.CreateMessageWindow();
  // CR LF (or a lone CR or LF) starts a new line on the window.
  std::size_t start = 0;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && text[i] != u'\r' && text[i] != u'\n') continue;
    window_->PrintLine(text.substr(start, i - start));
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

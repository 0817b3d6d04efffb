// Where the messages of a run go: the processing log while it is open,
// otherwise the message window, which is loaded hidden on the first message and
// shown modally at the end of the run. The reporter owns the log file (opened
// through the run's file service) and the message window; the display it draws
// on must outlive it.
#pragma once

#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/display.h"
#include "platform/file_system.h"

namespace ormi {

struct JobSettings;
struct RunState;

class Reporter {
 public:
  using Clock = std::function<std::time_t()>;

  explicit Reporter(Display& display, Clock clock = nullptr);
  ~Reporter();
  Reporter(const Reporter&) = delete;
  Reporter& operator=(const Reporter&) = delete;

  // Opens the log for writing from the start (created or emptied) or for
  // appending (created when missing); the reason when it cannot be opened.
  FileStatus OpenLog(FileSystem& files, const std::u16string& path, bool append);
  bool LogOpen() const { return log_ != nullptr; }
  void CloseLog();

  // One message: a line of the log (CR LF inside make several lines), or
  // lines on the message window. Never fails: a line the log does not take is
  // lost, and the first such loss of a log is told on standard error.
  void ReportMessage(const std::u16string& text);

  void WriteLogHeader(const JobSettings& settings, const RunState& run);
  void WriteLogFooter(const RunState& run);

  bool MessageWindowLoaded() const { return window_ != nullptr; }
  // Shows the message window modally, when it was loaded.
  void ShowMessageWindow();

  // True once any "Errore - " message has been reported.
  bool ErrorReported() const { return error_reported_; }

 private:
  void WriteLogLine(std::u16string_view line);

  Display& display_;
  Clock clock_;
  std::unique_ptr<AppendFile> log_;
  bool log_write_failed_ = false;
  std::unique_ptr<MessageWindow> window_;
  bool error_reported_ = false;
};

}  // namespace ormi

// The display used where no window can be opened: text goes to standard error
// and nothing waits.
#include <cstdio>

#include "platform/display.h"
#include "platform/text.h"

namespace ormi {
namespace {

// A line that cannot be written (no one reads standard error any more) is
// given up, as written: the run goes on to its end.
void WriteLine(const std::u16string& line) {
  std::string bytes = Utf8FromUtf16(line);
  bytes.push_back('\n');
  std::fwrite(bytes.data(), 1, bytes.size(), stderr);
  std::fflush(stderr);
  std::clearerr(stderr);
}

class StderrMessageWindow : public MessageWindow {
 public:
  void PrintLine(const std::u16string& line) override { WriteLine(line); }
  void ShowModal() override {}
};

class NoProgressWindow : public ProgressWindow {
 public:
  void SetCaption(const std::u16string&) override {}
  void Show() override {}
  void UpdateProgress(float, bool) override {}
  void Close() override {}
};

class StderrDisplay : public Display {
 public:
  std::unique_ptr<MessageWindow> CreateMessageWindow() override {
    return std::make_unique<StderrMessageWindow>();
  }
  std::unique_ptr<ProgressWindow> CreateProgressWindow() override {
    return std::make_unique<NoProgressWindow>();
  }
  void ShowWarningBox(const std::u16string& text) override { WriteLine(text); }
  void RunPendingEvents() override {}
};

}  // namespace

std::unique_ptr<Display> CreateStderrDisplay() { return std::make_unique<StderrDisplay>(); }

}  // namespace ormi

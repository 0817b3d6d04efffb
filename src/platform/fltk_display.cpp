#include "platform/fltk_display.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace ormi {
namespace {

class FltkDisplay : public Display {
 public:
  std::unique_ptr<MessageWindow> CreateMessageWindow() override {
    return CreateFltkMessageWindow();
  }
  std::unique_ptr<ProgressWindow> CreateProgressWindow() override {
    return CreateFltkProgressWindow();
  }
  void ShowWarningBox(const std::u16string& text) override {
    // Echoed like the message window's lines, for the script that started the run.
    CreateStderrDisplay()->ShowWarningBox(text);
    ShowFltkWarningBox(text);
  }
  void RunPendingEvents() override { Fl::check(); }
};

}  // namespace

std::unique_ptr<Display> CreateFltkDisplay() {
  // FLTK ends the process when it cannot open its display, so open it here
  // first and hand it over; a run without a display must never stop or wait.
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return nullptr;
  // A busy server can turn a connection away for a moment (the accept queue
  // is full); try a few times, a third of a second at most, before running
  // without windows.
  ::Display* x_display = XOpenDisplay(nullptr);
  for (int wait_ms = 10; x_display == nullptr && wait_ms <= 160; wait_ms *= 2) {
    std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
    x_display = XOpenDisplay(nullptr);
  }
  if (x_display == nullptr) return nullptr;
  fl_open_display(x_display);
  return std::make_unique<FltkDisplay>();
}

}  // namespace ormi

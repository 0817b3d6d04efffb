// Opens the windows of a run one at a time on the current X display, for the
// window tests, which take screenshots and click on them.
//
//   ormi_window_probe message LINE...   print the lines, show the message window
//                                       modally; "closed" once it is closed
//   ormi_window_probe warning TEXT      show the warning box; "closed" after it
//   ormi_window_probe progress          read commands from standard input:
//       caption TEXT | show | update FRACTION 0|1 | events | close | quit
//     and answer "ok" to each once its drawing has reached the server.
// Each window, once shown, is announced as "window 0xID".
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>

#include "platform/display.h"
#include "platform/text.h"

namespace {

void Announce(Fl_Window* window) {
  std::printf("window 0x%lx\n", static_cast<unsigned long>(fl_xid(window)));
  std::fflush(stdout);
}

// Announces the first shown window as soon as the modal loop runs.
void AnnounceWhenShown(void*) {
  for (Fl_Window* window = Fl::first_window(); window; window = Fl::next_window(window)) {
    if (window->shown()) {
      Announce(window);
      return;
    }
  }
  Fl::repeat_timeout(0.01, AnnounceWhenShown);
}

void Say(const char* text) {
  std::puts(text);
  std::fflush(stdout);
}

int RunProgress(ormi::Display& display) {
  std::unique_ptr<ormi::ProgressWindow> window = display.CreateProgressWindow();
  std::string line;
  while (std::getline(std::cin, line)) {
    std::istringstream words(line);
    std::string command;
    words >> command;
    if (command == "caption") {
      std::string text;
      std::getline(words >> std::ws, text);
      window->SetCaption(ormi::Utf16FromUtf8(text));
    } else if (command == "show") {
      window->Show();
      display.RunPendingEvents();
      Announce(Fl::first_window());
    } else if (command == "update") {
      float fraction = 0;
      int final = 0;
      words >> fraction >> final;
      window->UpdateProgress(fraction, final != 0);
      display.RunPendingEvents();
    } else if (command == "events") {
      display.RunPendingEvents();
    } else if (command == "close") {
      window->Close();
      display.RunPendingEvents();
    } else if (command == "quit") {
      break;
    } else {
      std::fprintf(stderr, "unknown command: %s\n", line.c_str());
      return 2;
    }
    XSync(fl_display, False);
    Say("ok");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: ormi_window_probe message|warning|progress ...\n");
    return 2;
  }
  std::unique_ptr<ormi::Display> display = ormi::CreateDisplay();
  if (fl_display == nullptr) {
    std::fprintf(stderr, "no X display\n");
    return 3;
  }
  const std::string mode = argv[1];
  if (mode == "message") {
    std::unique_ptr<ormi::MessageWindow> window = display->CreateMessageWindow();
    for (int i = 2; i < argc; ++i) window->PrintLine(ormi::Utf16FromUtf8(argv[i]));
    Fl::add_timeout(0, AnnounceWhenShown);
    window->ShowModal();
    Say("closed");
    return 0;
  }
  if (mode == "warning" && argc == 3) {
    Fl::add_timeout(0, AnnounceWhenShown);
    display->ShowWarningBox(ormi::Utf16FromUtf8(argv[2]));
    Say("closed");
    return 0;
  }
  if (mode == "progress") return RunProgress(*display);
  std::fprintf(stderr, "unknown mode: %s\n", mode.c_str());
  return 2;
}

// The display seam: the two windows and the warning box of a run, and the
// running of pending window events. The run sequence and the back-ends only
// talk to these interfaces; CreateDisplay() picks the real window system when
// a display can be opened and otherwise a version that writes to standard
// error and never waits.
#pragma once

#include <memory>
#include <string>

namespace ormi {

// The message window: lines printed from the top left while hidden, shown
// modally at the end of the run until the user clicks it.
class MessageWindow {
 public:
  virtual ~MessageWindow() = default;
  // Prints one line of text (no line breaks inside) and moves to the next line.
  virtual void PrintLine(const std::u16string& line) = 0;
  // Shows the window and waits until it is closed.
  virtual void ShowModal() = 0;
};

// The progress window shown while the Writer back-end replaces text in the
// whole document.
class ProgressWindow {
 public:
  virtual ~ProgressWindow() = default;
  virtual void SetCaption(const std::u16string& caption) = 0;
  // Shows the window without waiting.
  virtual void Show() = 0;
  // Redraws the bar for `fraction` (0 to 1); `final` marks the last update.
  virtual void UpdateProgress(float fraction, bool final) = 0;
  virtual void Close() = 0;
};

class Display {
 public:
  virtual ~Display() = default;
  virtual std::unique_ptr<MessageWindow> CreateMessageWindow() = 0;
  virtual std::unique_ptr<ProgressWindow> CreateProgressWindow() = 0;
  // A modal box with `text` and one OK button, titled with the program's name.
  virtual void ShowWarningBox(const std::u16string& text) = 0;
  // Lets pending window events run once.
  virtual void RunPendingEvents() = 0;
};

// The display of this run: the window system when one can be opened,
// otherwise a display that writes to standard error.
std::unique_ptr<Display> CreateDisplay();
// A display that never opens a window: text goes to standard error.
std::unique_ptr<Display> CreateStderrDisplay();

// True when a window system display can be reached by a program started now.
bool DisplayAvailable();

// The window library the display module runs with ("FLTK 1.3.8"), or empty
// when the module cannot be loaded. Needs no display.
std::string WindowLibraryVersion();

}  // namespace ormi

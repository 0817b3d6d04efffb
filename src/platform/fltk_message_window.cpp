// The message window frmWk on FLTK: an ordinary resizable window that keeps
// every line printed on it and draws them from the top left on each repaint,
// so lines printed while it is hidden are there when it is shown. Lines below
// the bottom edge are simply not seen. A click anywhere closes it. Every line
// also goes to standard error, for the terminal or script that started the run.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <string>
#include <vector>

#include "platform/fltk_display.h"
#include "platform/progress_layout.h"
#include "platform/text.h"

namespace ormi {
namespace {

// System colour 6 (window frame) and 14 (highlighted text) of the classic scheme.
constexpr Fl_Color kMessageBackground = FL_BLACK;
constexpr Fl_Color kMessageText = FL_WHITE;

class MessageForm : public Fl_Window {
 public:
  MessageForm()
      : Fl_Window(PixelsFromTwips(kMessageWindowWidth), PixelsFromTwips(kMessageWindowHeight),
                  kMessageWindowCaption) {
    color(kMessageBackground);
    resizable(this);
    end();
  }

  void AddLine(std::string utf8) {
    lines_.push_back(std::move(utf8));
    redraw();
  }

  int handle(int event) override {
    switch (event) {
      case FL_PUSH:
        return 1;  // take the press so that the release comes here too
      case FL_RELEASE:
        hide();
        return 1;
      default:
        return Fl_Window::handle(event);
    }
  }

  void draw() override {
    fl_color(color());
    fl_rectf(0, 0, w(), h());
    fl_font(FL_HELVETICA, kFormFontSize);
    fl_color(kMessageText);
    const int line_height = fl_height();
    int top = 0;
    for (const std::string& line : lines_) {
      if (top >= h()) break;
      fl_draw(line.c_str(), 0, top + line_height - fl_descent());
      top += line_height;
    }
  }

 private:
  std::vector<std::string> lines_;
};

class FltkMessageWindow : public MessageWindow {
 public:
  FltkMessageWindow() : echo_(CreateStderrDisplay()->CreateMessageWindow()) {}

  void PrintLine(const std::u16string& line) override {
    echo_->PrintLine(line);
    form_.AddLine(Utf8FromUtf16(line));
  }

  void ShowModal() override {
    form_.set_modal();
    form_.show();
    while (form_.shown()) Fl::wait();
  }

 private:
  std::unique_ptr<MessageWindow> echo_;
  MessageForm form_;
};

}  // namespace

std::unique_ptr<MessageWindow> CreateFltkMessageWindow() {
  return std::make_unique<FltkMessageWindow>();
}

}  // namespace ormi

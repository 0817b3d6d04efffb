// The warning box on FLTK: the program's name as title, the text on one line,
// one OK button below it and no icon, centred on the screen and modal until
// dismissed (OK, Enter, Escape or the window manager's close).
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <string>

#include "platform/fltk_display.h"
#include "platform/text.h"

namespace ormi {
namespace {

// The text as it stands: a widget label would take "@" and "&" as markup.
class PlainText : public Fl_Widget {
 public:
  PlainText(int x, int y, int w, int h, std::string utf8)
      : Fl_Widget(x, y, w, h), text_(std::move(utf8)) {}

  void draw() override {
    fl_font(FL_HELVETICA, kFormFontSize);
    fl_color(FL_BLACK);
    fl_draw(text_.c_str(), x(), y() + fl_height() - fl_descent());
  }

 private:
  std::string text_;
};

}  // namespace

void ShowFltkWarningBox(const std::u16string& text) {
  const std::string utf8 = Utf8FromUtf16(text);
  fl_font(FL_HELVETICA, kFormFontSize);
  int text_w = 0, text_h = 0;
  fl_measure(utf8.c_str(), text_w, text_h, 0);
  const int margin = kWarningBoxMargin;
  const int w = std::max(text_w, kWarningButtonWidth) + 2 * margin;
  const int h = 3 * margin + text_h + kWarningButtonHeight;

  Fl_Window window(w, h, kWarningBoxTitle);
  PlainText message(margin, margin, text_w, text_h, utf8);
  Fl_Button ok((w - kWarningButtonWidth) / 2, h - margin - kWarningButtonHeight,
               kWarningButtonWidth, kWarningButtonHeight, "OK");
  ok.labelsize(kFormFontSize);
  ok.shortcut(FL_Enter);
  ok.callback([](Fl_Widget* button, void*) { button->window()->hide(); });
  window.end();
  window.position((Fl::w() - w) / 2, (Fl::h() - h) / 2);
  window.set_modal();
  window.show();
  while (window.shown()) Fl::wait();
}

}  // namespace ormi

// The progress window frmElab on FLTK: a borderless, fixed-size window
// centred on the screen with a single-line frame, the caption label lblElab
// and the progress box picStatus. The box keeps the state of its last update
// and draws it again on every repaint, so the bar survives being covered.
//
// One update draws, inside the box's sunken edge: the area cleared to white,
// the centred label in dark blue, then a rectangle over the covered part of the
// bar in dark blue with the X "equiv" (not-xor) function, which turns white
// into dark blue and dark blue into white and leaves the label readable on
// both sides of the edge.
#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <algorithm>
#include <string>

#include "platform/fltk_display.h"
#include "platform/progress_layout.h"
#include "platform/text.h"

namespace ormi {
namespace {

const Fl_Color kBarColour = fl_rgb_color(0, 0, 128);  // &H800000
const Fl_Color kBarBackground = fl_rgb_color(255, 255, 255);
const Fl_Color kFaceColour = fl_rgb_color(192, 192, 192);  // button face, classic scheme
const Fl_Color kShadowColour = fl_rgb_color(128, 128, 128);
const Fl_Color kDarkShadowColour = fl_rgb_color(0, 0, 0);
const Fl_Color kLightColour = fl_rgb_color(223, 223, 223);
const Fl_Color kHighlightColour = fl_rgb_color(255, 255, 255);
constexpr int kEdge = 2;  // the sunken client edge of the box

class CaptionLabel : public Fl_Widget {
 public:
  CaptionLabel(int x, int y, int w, int h)
      : Fl_Widget(x, y, w, h), text_(kProgressDefaultCaption) {}

  void SetText(std::string utf8) {
    text_ = std::move(utf8);
    redraw();
  }

  void draw() override {
    fl_color(kFaceColour);
    fl_rectf(x(), y(), w(), h());
    fl_push_clip(x(), y(), w(), h());
    fl_font(FL_HELVETICA_BOLD, kProgressLabelFontSize);
    fl_color(FL_BLACK);
    fl_draw(text_.c_str(), x(), y() + fl_height() - fl_descent());
    fl_pop_clip();
  }

 private:
  std::string text_;
};

class ProgressBox : public Fl_Widget {
 public:
  ProgressBox(int x, int y)
      : Fl_Widget(x, y, PixelsFromTwips(kProgressBoxWidth), PixelsFromTwips(kProgressBoxHeight)) {}

  void Update(float fraction, bool final) {
    fl_font(FL_HELVETICA, kFormFontSize);
    layout_ = LayoutProgressBar(fraction, final, [](const std::u16string& label) {
      const std::string utf8 = Utf8FromUtf16(label);
      return TextSize{fl_width(utf8.c_str()) * kTwipsPerPixel,
                      static_cast<double>(fl_height()) * kTwipsPerPixel};
    });
    updated_ = true;
    redraw();
  }

  void draw() override {
    DrawEdge();
    const int inner_x = x() + kEdge, inner_y = y() + kEdge;
    const int inner_w = w() - 2 * kEdge, inner_h = h() - 2 * kEdge;
    fl_push_clip(inner_x, inner_y, inner_w, inner_h);
    fl_color(updated_ ? kBarBackground : kFaceColour);
    fl_rectf(inner_x, inner_y, inner_w, inner_h);
    if (updated_) {
      const int label_x = inner_x + PixelsFromTwips(layout_.label_x);
      const int label_y = inner_y + PixelsFromTwips(layout_.label_y);
      fl_font(FL_HELVETICA, kFormFontSize);
      fl_color(kBarColour);
      fl_draw(Utf8FromUtf16(layout_.label).c_str(), label_x, label_y + fl_height() - fl_descent());
      const int covered = PixelsFromTwips(layout_.covered_width);
      if (covered > 0) {
        // Drawn through FLTK's own GC so that its clip applies.
        fl_color(kBarColour);
        XSetFunction(fl_display, fl_gc, GXequiv);
        fl_rectf(inner_x, inner_y, std::min(covered, inner_w), PixelsFromTwips(kProgressBoxHeight));
        XSetFunction(fl_display, fl_gc, GXcopy);
      }
    }
    fl_pop_clip();
  }

 private:
  void DrawEdge() {
    const int l = x(), t = y(), r = x() + w() - 1, b = y() + h() - 1;
    fl_color(kShadowColour);
    fl_xyline(l, t, r - 1);
    fl_yxline(l, t, b - 1);
    fl_color(kHighlightColour);
    fl_xyline(l, b, r);
    fl_yxline(r, t, b);
    fl_color(kDarkShadowColour);
    fl_xyline(l + 1, t + 1, r - 2);
    fl_yxline(l + 1, t + 1, b - 2);
    fl_color(kLightColour);
    fl_xyline(l + 1, b - 1, r - 1);
    fl_yxline(r - 1, t + 1, b - 1);
  }

  ProgressBarLayout layout_;
  bool updated_ = false;
};

// The window's client area sits inside a one-pixel frame.
class ProgressForm : public Fl_Window {
 public:
  ProgressForm()
      : Fl_Window(PixelsFromTwips(kProgressWindowWidth) + 2,
                  PixelsFromTwips(kProgressWindowHeight) + 2),
        label_(1 + PixelsFromTwips(kProgressLabelLeft), 1 + PixelsFromTwips(kProgressLabelTop),
               PixelsFromTwips(kProgressLabelWidth), PixelsFromTwips(kProgressLabelHeight)),
        box_(1 + PixelsFromTwips(kProgressBoxLeft), 1 + PixelsFromTwips(kProgressBoxTop)) {
    end();
    clear_border();
    color(kFaceColour);
    callback([](Fl_Widget*, void*) {});  // not closed by the user
    position((Fl::w() - w()) / 2, (Fl::h() - h()) / 2);
  }

  CaptionLabel& label() { return label_; }
  ProgressBox& box() { return box_; }

  void draw() override {
    fl_color(color());
    fl_rectf(0, 0, w(), h());
    fl_color(FL_BLACK);
    fl_rect(0, 0, w(), h());
    draw_children();
  }

  int handle(int event) override {
    // No control of the window reacts to input; closing it is the caller's.
    if (event == FL_SHORTCUT || event == FL_KEYBOARD) return 1;
    return Fl_Window::handle(event);
  }

 private:
  CaptionLabel label_;
  ProgressBox box_;
};

class FltkProgressWindow : public ProgressWindow {
 public:
  void SetCaption(const std::u16string& caption) override {
    form_.label().SetText(Utf8FromUtf16(caption));
  }

  void Show() override {
    form_.show();
    form_.wait_for_expose();
    Fl::flush();
  }

  void UpdateProgress(float fraction, bool final) override {
    form_.box().Update(fraction, final);
    Fl::flush();
  }

  void Close() override {
    form_.hide();
    Fl::flush();
  }

 private:
  ProgressForm form_;
};

}  // namespace

std::unique_ptr<ProgressWindow> CreateFltkProgressWindow() {
  return std::make_unique<FltkProgressWindow>();
}

}  // namespace ormi

// The display on the X window system, drawn with FLTK. Internal to the
// platform folder: the rest of the program reaches it only through
// CreateDisplay(). Window sizes and positions come from the twip layouts of
// the forms at 15 twips per pixel.
#pragma once

#include <memory>
#include <string>

#include "platform/display.h"

namespace ormi {

// Text on the forms: the default sans-serif face at about 8 point.
inline constexpr int kFormFontSize = 11;

// The message window frmWk.
inline constexpr char kMessageWindowCaption[] = "Messaggi di elaborazione";
inline constexpr int kMessageWindowWidth = 4680;   // twips: 312 pixels
inline constexpr int kMessageWindowHeight = 3195;  // twips: 213 pixels

// The progress window frmElab and its two controls.
inline constexpr int kProgressWindowWidth = 5730;  // twips: 382 pixels
inline constexpr int kProgressWindowHeight = 705;  // twips: 47 pixels
inline constexpr int kProgressLabelLeft = 60, kProgressLabelTop = 30;
inline constexpr int kProgressLabelWidth = 5595, kProgressLabelHeight = 195;
inline constexpr int kProgressBoxLeft = 60, kProgressBoxTop = 270;
inline constexpr int kProgressLabelFontSize = 13;  // 9.75 point bold
inline constexpr char kProgressDefaultCaption[] = "Elaborazione...";

// The warning box: the program's name as title, the text, one OK button.
inline constexpr char kWarningBoxTitle[] = "ormi";
inline constexpr int kWarningBoxMargin = 12;
inline constexpr int kWarningButtonWidth = 75;
inline constexpr int kWarningButtonHeight = 23;

// Opens the X display named by the environment; null when there is none or it
// cannot be opened.
std::unique_ptr<Display> CreateFltkDisplay();

std::unique_ptr<MessageWindow> CreateFltkMessageWindow();
std::unique_ptr<ProgressWindow> CreateFltkProgressWindow();
void ShowFltkWarningBox(const std::u16string& text);

}  // namespace ormi

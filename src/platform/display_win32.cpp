// The Windows display, drawn with Win32: the message window frmWk (a client
// area of 312 x 213 pixels, black, the lines printed on it in white from the
// top left, closed by a click) and the warning box (the system's message box,
// OK only, no icon, the program's name as title). Where no window can be
// created (a service, a scheduled task without a desktop, Wine without an X
// display), every run writes them to standard error and nothing waits.
// Every line of the message window and the warning's text also go to
// standard error, as on Linux.
// The progress window belongs to the Writer back-end, which does not run on
// Windows: it is never shown.
#include <windows.h>

#include <string>
#include <vector>

#include "platform/display.h"
#include "platform/fltk_display.h"  // the forms' layouts, shared with the X windows
#include "platform/progress_layout.h"

namespace ormi {
namespace {

constexpr wchar_t kMessageClass[] = L"OrmiFrmWk";
constexpr wchar_t kMessageCaption[] = L"Messaggi di elaborazione";
constexpr wchar_t kWarningTitle[] = L"ormi";

std::wstring Wide(const std::u16string& text) { return std::wstring(text.begin(), text.end()); }

// The lines of one message window, kept for each repaint.
struct MessageLines {
  std::vector<std::wstring> lines;
};

LRESULT CALLBACK MessageProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      RECT client;
      GetClientRect(window, &client);
      FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
      HGDIOBJ old_font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
      SetTextColor(dc, RGB(255, 255, 255));
      SetBkMode(dc, TRANSPARENT);
      TEXTMETRICW metrics;
      GetTextMetricsW(dc, &metrics);
      const auto* lines =
          reinterpret_cast<const MessageLines*>(GetWindowLongPtrW(window, GWLP_USERDATA));
      int top = 0;
      if (lines) {
        for (const std::wstring& line : lines->lines) {
          if (top >= client.bottom) break;
          TextOutW(dc, 0, top, line.data(), static_cast<int>(line.size()));
          top += metrics.tmHeight;
        }
      }
      SelectObject(dc, old_font);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_ERASEBKGND:
      return 1;  // the whole client area is painted black on WM_PAINT
    case WM_LBUTTONUP:
      DestroyWindow(window);
      return 0;
    default:
      return DefWindowProcW(window, message, wparam, lparam);
  }
}

bool RegisterMessageClass() {
  static const bool registered = [] {
    WNDCLASSEXW window_class = {};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = MessageProc;
    window_class.hInstance = GetModuleHandleW(nullptr);
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    window_class.lpszClassName = kMessageClass;
    return RegisterClassExW(&window_class) != 0;
  }();
  return registered;
}

// A hidden message window of the right client size, or null when none can be
// created.
HWND CreateMessageForm(MessageLines* lines) {
  if (!RegisterMessageClass()) return nullptr;
  const DWORD style = WS_OVERLAPPEDWINDOW;
  RECT frame = {0, 0, PixelsFromTwips(kMessageWindowWidth), PixelsFromTwips(kMessageWindowHeight)};
  AdjustWindowRectEx(&frame, style, FALSE, 0);
  HWND window = CreateWindowExW(0, kMessageClass, kMessageCaption, style, CW_USEDEFAULT,
                                CW_USEDEFAULT, frame.right - frame.left, frame.bottom - frame.top,
                                nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
  if (window) SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(lines));
  return window;
}

class Win32MessageWindow : public MessageWindow {
 public:
  explicit Win32MessageWindow(std::unique_ptr<MessageWindow> echo) : echo_(std::move(echo)) {
    window_ = CreateMessageForm(&lines_);
  }
  ~Win32MessageWindow() override {
    if (window_ && IsWindow(window_)) DestroyWindow(window_);
  }

  void PrintLine(const std::u16string& line) override {
    echo_->PrintLine(line);
    lines_.lines.push_back(Wide(line));
    if (window_) InvalidateRect(window_, nullptr, FALSE);
  }

  void ShowModal() override {
    if (!window_) return;
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
    MSG message;
    while (IsWindow(window_) && GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    window_ = nullptr;
  }

 private:
  std::unique_ptr<MessageWindow> echo_;
  MessageLines lines_;
  HWND window_ = nullptr;
};

class Win32Display : public Display {
 public:
  std::unique_ptr<MessageWindow> CreateMessageWindow() override {
    return std::make_unique<Win32MessageWindow>(CreateStderrDisplay()->CreateMessageWindow());
  }
  std::unique_ptr<ProgressWindow> CreateProgressWindow() override {
    // The progress window belongs to the Writer back-end, which does not run here.
    return CreateStderrDisplay()->CreateProgressWindow();
  }
  void ShowWarningBox(const std::u16string& text) override {
    // The text also goes to standard error, as the message window's lines do.
    // Without an icon flag the box has none; MB_SETFOREGROUND brings it up
    // above the calling application's windows.
    CreateStderrDisplay()->ShowWarningBox(text);
    MessageBoxW(nullptr, Wide(text).c_str(), kWarningTitle, MB_OK | MB_SETFOREGROUND);
  }
  void RunPendingEvents() override {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
};

}  // namespace

// A window can be drawn when one can be created: a window station without a
// desktop, or Wine without an X display, refuses it.
bool DisplayAvailable() {
  MessageLines none;
  HWND probe = CreateMessageForm(&none);
  if (!probe) return false;
  DestroyWindow(probe);
  return true;
}

std::unique_ptr<Display> CreateDisplay() {
  if (!DisplayAvailable()) return CreateStderrDisplay();
  return std::make_unique<Win32Display>();
}

// No window library: the windows are the system's own.
std::string WindowLibraryVersion() { return {}; }

}  // namespace ormi

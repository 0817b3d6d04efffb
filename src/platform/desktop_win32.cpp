#include <windows.h>
// After windows.h, which they build on.
#include <objbase.h>
#include <shellapi.h>

#include <string>

#include "platform/desktop.h"
#include "platform/temporary_files.h"
#include "platform/text.h"
#include "platform/win32_file.h"

namespace ormi {

void HandOverToDesktop(const std::u16string& path) {
  const std::wstring file = win32::Wide(path);
  // The shell's verbs may be COM objects of their own.
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"open";
  info.lpFile = file.c_str();
  info.nShow = SW_SHOWNORMAL;
  ShellExecuteExW(&info);
  if (SUCCEEDED(com)) CoUninitialize();
}

bool PrintWithDesktop(const std::u16string& path, int timeout_seconds) {
  const std::wstring file = win32::Wide(path);
  const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
  SHELLEXECUTEINFOW info{};
  info.cbSize = sizeof info;
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_NOASYNC | SEE_MASK_FLAG_NO_UI;
  info.lpVerb = L"print";
  info.lpFile = file.c_str();
  info.nShow = SW_HIDE;
  bool printed = ShellExecuteExW(&info) != 0;
  if (printed && info.hProcess != nullptr) {
    // The printing program is waited for: the document it prints is removed
    // after this returns.
    DWORD status = 1;
    printed = WaitForSingleObject(info.hProcess, static_cast<DWORD>(timeout_seconds) * 1000) ==
                  WAIT_OBJECT_0 &&
              GetExitCodeProcess(info.hProcess, &status) && status == 0;
    CloseHandle(info.hProcess);
  }
  if (SUCCEEDED(com)) CoUninitialize();
  return printed;
}

std::optional<std::u16string> CreateTemporaryDocx(const std::u16string& like) {
  // The stem of `like`: after its last separator, before its last dot.
  std::u16string stem = like.substr(like.find_last_of(u"\\/:") + 1);
  const std::size_t dot = stem.rfind(u'.');
  if (dot != std::u16string::npos && dot > 0) stem.resize(dot);
  if (stem.empty()) stem = u"documento";
  return CreateTemporaryFile(stem, u".docx");
}

}  // namespace ormi

/*
 * Finds the running binary and other programs through the wide Windows calls, converting paths
 * from UTF-8 on the way in and back on the way out.
 */
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/program_files.h"
#include "platform/text.h"
#include "platform/win32_file.h"

namespace ormi {
namespace {

// A wchar_t is 16 bits on Windows, so the text is viewed as UTF-16 units without a copy.
std::string Utf8(const wchar_t* text, std::size_t length) {
  return Utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}

}  // namespace

std::string RealPath(const std::string& path) {
  // No access right is asked for and all sharing is allowed, so a file in use can still be opened.
  // The backup flag is needed to open folders.
  win32::Handle file(CreateFileW(win32::Wide(path).c_str(), 0,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!file.Valid()) return {};
  std::wstring real(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(file.Get(), real.data(),
                                              static_cast<DWORD>(real.size()), VOLUME_NAME_DOS);
    if (n == 0) return {};
    // On success the count leaves out the final zero, so it is below the buffer size; otherwise it
    // is the size needed, and the call is repeated.
    if (n < real.size()) {
      real.resize(n);
      break;
    }
    real.resize(n + 1);
  }
  // "\\?\C:\..." for a drive, "\\?\UNC\server\..." for a share.
  std::wstring_view text(real);
  // "\\?\UNC\server\share" loses its first 8 characters and gets two backslashes back:
  // "\\server\share".
  if (text.starts_with(L"\\\\?\\UNC\\")) return "\\\\" + Utf8(real.data() + 8, real.size() - 8);
  if (text.starts_with(L"\\\\?\\")) text.remove_prefix(4);
  return Utf8(text.data(), text.size());
}

std::string FolderOfRunningBinary() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return {};
    if (n < path.size()) {
      path.resize(n);
      break;
    }
    // A path that does not fit is cut and the count equals the buffer size, which does not tell
    // the length needed, hence the doubling.
    path.resize(path.size() * 2);
  }
  const std::size_t separator = path.find_last_of(L"\\/");
  return separator == std::wstring::npos ? std::string() : Utf8(path.data(), separator);
}

bool IsExecutableFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(win32::Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// PATH's folders are separated by ';' on Windows; a program named without an
// extension is its .exe.
std::string FindProgramOnPath(const std::string& name, const std::string& path_variable) {
  std::string_view folders(path_variable);
  while (!folders.empty()) {
    const std::size_t separator = folders.find(';');
    std::string_view folder = folders.substr(0, separator);
    folders =
        separator == std::string_view::npos ? std::string_view() : folders.substr(separator + 1);
    // An empty entry would make the candidate "\name", at the root of the current drive.
    if (folder.empty()) continue;
    // Both spellings are tried in one folder before the next, so folder order outranks the
    // extension.
    for (const char* extension : {"", ".exe"}) {
      const std::string candidate = std::string(folder) + "\\" + name + extension;
      if (IsExecutableFile(candidate)) return RealPath(candidate);
    }
  }
  return {};
}

}  // namespace ormi

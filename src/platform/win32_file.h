// Helpers of the Win32 file service, shared by its files in this folder and
// used nowhere else.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace ormi::win32 {

// The program's UTF-16 (or UTF-8 native path) as the wide-character calls
// take it: wchar_t is UTF-16 on Windows.
std::wstring Wide(std::u16string_view text);
std::wstring Wide(const std::string& utf8);

// A file handle closed when it goes.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() { Close(); }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool Valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE Get() const { return handle_; }
  bool Close() {
    if (!Valid()) return true;
    const bool closed = CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }

 private:
  HANDLE handle_;
};

// Six letters and digits at random, for names of files made exclusively.
std::string RandomLetters();

// The temporary file of TemporaryPatternBeside(target) (a native path),
// created exclusively for writing; its name is left in `name`.
HANDLE CreateTemporaryBeside(const std::string& target, std::wstring& name);

// True when `other`, or both paths, name the file open as `a` (the same file
// under another name too).
bool SameFile(HANDLE a, const std::wstring& other);
bool SameFile(const std::wstring& a, const std::wstring& b);

// True for an existing file (not a folder) with the read-only attribute.
bool ReadOnly(const std::wstring& path);

// Moves `from` over `to`, replacing it, and returns once the move is on disk;
// a read-only `to` is refused (ERROR_ACCESS_DENIED).
bool ReplaceWith(const std::wstring& from, const std::wstring& to);

}  // namespace ormi::win32

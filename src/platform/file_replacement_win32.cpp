/*
 * Puts a file filled by another writer in the place of a target with Win32 calls. Begin refuses a
 * target without a file name or one that is a kept file, and creates a temporary file whose path
 * is stored both as UTF-8 and as UTF-16. Commit reopens it by name, checks, flushes and closes it,
 * and then hands both paths to win32::ReplaceWith. Until that succeeds committed_ stays false, and
 * the destructor deletes the temporary file.
 */
#include <windows.h>

#include <string>

#include "platform/file_replacement.h"
#include "platform/file_system.h"
#include "platform/text.h"
#include "platform/win32_file.h"

namespace ormi {

using win32::Handle;
using win32::Wide;

FileReplacement::FileReplacement(std::string target, std::string temporary)
    : target_(std::move(target)),
      temporary_(std::move(temporary)),
      temporary_path_(Utf16FromUtf8(temporary_)) {}

FileReplacement::~FileReplacement() {
  if (!committed_) DeleteFileW(Wide(temporary_).c_str());
}

std::unique_ptr<FileReplacement> FileReplacement::Begin(
    const std::u16string& target, std::initializer_list<std::u16string> kept) {
  const std::string native = NativePath(target);
  if (native.empty() || native.back() == '/' || native.back() == '\\') return nullptr;
  for (const std::u16string& file : kept) {
    if (win32::SameFile(Wide(target), Wide(file))) return nullptr;
  }
  RemoveStaleTemporaries(native);
  std::wstring temporary;
  if (!Handle(win32::CreateTemporaryBeside(native, temporary)).Valid()) return nullptr;
  // wchar_t and char16_t are both 16 bits here, so the units are copied one to one.
  const std::u16string name(temporary.begin(), temporary.end());
  return std::unique_ptr<FileReplacement>(new FileReplacement(native, Utf8FromUtf16(name)));
}

bool FileReplacement::Commit(std::string_view signature) {
  if (committed_) return false;
  // The writer may have replaced the temporary file rather than filled it:
  // it is opened again by name, and must still be a regular file, no link.
  const std::wstring temporary = Wide(temporary_);
  bool ok = false;
  {
    // Share mode 0 makes the open fail while the writer still has the file open, and
    // FlushFileBuffers needs the write access.
    Handle file(CreateFileW(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                            OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    ok = file.Valid() && GetFileType(file.Get()) == FILE_TYPE_DISK &&
         GetFileInformationByHandle(file.Get(), &info) &&
         (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) == 0;
    std::string leading(signature.size(), '\0');
    DWORD n = 0;
    ok =
        ok && ReadFile(file.Get(), leading.data(), static_cast<DWORD>(leading.size()), &n, nullptr);
    ok = ok && leading.substr(0, n) == signature;
    ok = ok && FlushFileBuffers(file.Get());
    // Closed before the replacement, as this handle shares the file with nobody; Close comes first
    // in the expression, so a failed check does not skip it.
    ok = file.Close() && ok;
  }
  ok = ok && win32::ReplaceWith(temporary, Wide(target_));
  if (!ok) return false;
  committed_ = true;
  return true;
}

}  // namespace ormi

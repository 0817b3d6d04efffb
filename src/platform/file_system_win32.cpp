// The file service on Win32: wide-character calls throughout, paths converted
// from the program's UTF-16 as they are; a file written whole beside its
// target and moved over it with write-through, so that the target is never
// half written.
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>

#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/text.h"
#include "platform/win32_file.h"

namespace ormi {

namespace win32 {

std::wstring Wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }
std::wstring Wide(const std::string& utf8) { return Wide(Utf16FromUtf8(utf8)); }

std::string RandomLetters() {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 random{std::random_device{}()};
  std::string letters(6, ' ');
  for (char& letter : letters) letter = kLetters[random() % (sizeof kLetters - 1)];
  return letters;
}

HANDLE CreateTemporaryBeside(const std::string& target, std::wstring& name) {
  const std::string pattern = TemporaryPatternBeside(target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = Wide(pattern.substr(0, pattern.size() - 6) + RandomLetters());
    HANDLE file = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

bool SameFile(HANDLE a, const std::wstring& other) {
  Handle b(CreateFileW(other.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!b.Valid()) return false;
  BY_HANDLE_FILE_INFORMATION x, y;
  return GetFileInformationByHandle(a, &x) && GetFileInformationByHandle(b.Get(), &y) &&
         x.dwVolumeSerialNumber == y.dwVolumeSerialNumber && x.nFileIndexHigh == y.nFileIndexHigh &&
         x.nFileIndexLow == y.nFileIndexLow;
}

bool SameFile(const std::wstring& a, const std::wstring& b) {
  Handle first(CreateFileW(a.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  return first.Valid() && SameFile(first.Get(), b);
}

bool ReadOnly(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0 &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// A read-only target is refused as Windows refuses it; Wine would move over
// it, and under a user that may write anything open it for writing too.
bool ReplaceWith(const std::wstring& from, const std::wstring& to) {
  if (ReadOnly(to)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return false;
  }
  return MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}

}  // namespace win32

namespace {

using win32::Handle;
using win32::RandomLetters;
using win32::Wide;

// "<path>: <the system's reason for `error`>". The common failures are told
// in the C library's words, as on Linux ("No such file or directory"); the
// rest in the system's own.
std::string Reason(const std::string& path, DWORD error) {
  int code = 0;
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH:
      code = ENOENT;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
      code = EACCES;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      code = ENOSPC;
      break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      code = EEXIST;
      break;
    case ERROR_WRITE_PROTECT:
      code = EROFS;
      break;
  }
  if (code != 0) return path + ": " + std::strerror(code);
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::u16string reason = n > 0 ? std::u16string(reinterpret_cast<char16_t*>(text), n)
                                : u"error " + Utf16FromUtf8(std::to_string(error));
  if (text != nullptr) LocalFree(text);
  while (!reason.empty() && (reason.back() == u'\n' || reason.back() == u'\r' ||
                             reason.back() == u' ' || reason.back() == u'.')) {
    reason.pop_back();
  }
  return path + ": " + Utf8FromUtf16(reason);
}

std::string LastReason(const std::string& path) { return Reason(path, GetLastError()); }

HANDLE OpenForReading(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

FileStatus WriteAll(HANDLE file, std::string_view bytes, const std::string& path) {
  while (!bytes.empty()) {
    const DWORD piece = bytes.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(bytes.size());
    DWORD written = 0;
    if (!::WriteFile(file, bytes.data(), piece, &written, nullptr))
      return FileStatus::Failed(LastReason(path));
    if (written == 0) return FileStatus::Failed(Reason(path, ERROR_WRITE_FAULT));
    bytes.remove_prefix(written);
  }
  return {};
}

bool IsRegularFile(HANDLE file) {
  BY_HANDLE_FILE_INFORMATION info;
  return GetFileType(file) == FILE_TYPE_DISK && GetFileInformationByHandle(file, &info) &&
         (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

// Writes what `fill` puts into a temporary file beside `target`, flushes it
// and moves it over `target`; the temporary file is removed on failure.
template <class Fill>
FileStatus ReplaceThrough(const std::string& target, Fill&& fill) {
  RemoveStaleTemporaries(target);
  std::wstring temp;
  Handle out(win32::CreateTemporaryBeside(target, temp));
  if (!out.Valid()) return FileStatus::Failed(LastReason(target));
  FileStatus status = fill(out.Get());
  if (status && !FlushFileBuffers(out.Get())) status = FileStatus::Failed(LastReason(target));
  if (!out.Close() && status) status = FileStatus::Failed(LastReason(target));
  if (status && !win32::ReplaceWith(temp, Wide(target)))
    status = FileStatus::Failed(LastReason(target));
  if (!status) DeleteFileW(temp.c_str());
  return status;
}

// One byte far past any log's end that every ORMI run appending to the same
// file locks around its write: the system appends each write of an
// append-only handle at the end as a whole, and Wine's emulation of it does
// not, so the lock keeps the lines whole there too.
constexpr DWORD kAppendLockHigh = 0x7fff0000;

class Win32AppendFile : public AppendFile {
 public:
  Win32AppendFile(HANDLE file, std::string path) : file_(file), path_(std::move(path)) {}
  FileStatus Append(std::string_view bytes) override {
    OVERLAPPED at{};
    at.OffsetHigh = kAppendLockHigh;
    const bool locked = LockFileEx(file_.Get(), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at);
    DWORD written = 0;
    const bool ok =
        ::WriteFile(file_.Get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    const DWORD error = GetLastError();
    if (locked) UnlockFileEx(file_.Get(), 0, 1, 0, &at);
    if (!ok) return FileStatus::Failed(Reason(path_, error));
    if (written != bytes.size()) return FileStatus::Failed(Reason(path_, ERROR_DISK_FULL));
    return {};
  }

 private:
  Handle file_;
  std::string path_;
};

class Win32FileSystem : public FileSystem {
 public:
  bool FileExists(const std::u16string& path) override {
    if (path.empty()) return false;
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  }

  bool SameFile(const std::u16string& a, const std::u16string& b) override {
    return !a.empty() && !b.empty() && win32::SameFile(Wide(a), Wide(b));
  }

  FileContent ReadFile(const std::u16string& path, std::uint64_t max_size) override {
    const std::string native = NativePath(path);
    FileContent content;
    const DWORD attributes = GetFileAttributesW(Wide(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      content.error = native + ": not a regular file";
      return content;
    }
    Handle file(OpenForReading(Wide(path)));
    if (!file.Valid()) {
      content.error = LastReason(native);
      return content;
    }
    LARGE_INTEGER size;
    if (!IsRegularFile(file.Get()) || !GetFileSizeEx(file.Get(), &size)) {
      content.error = native + ": not a regular file";
      return content;
    }
    if (static_cast<std::uint64_t>(size.QuadPart) > max_size) {
      content.error = native + ": larger than " + std::to_string(max_size) + " bytes";
      return content;
    }
    // The file's size and one byte more, so that the end shows without a
    // second buffer; a file still growing makes the string double, up to the
    // limit and one byte past it.
    const std::uint64_t cap = max_size == kAnySize ? kAnySize : max_size + 1;
    std::string& bytes = content.bytes;
    bytes.resize(static_cast<std::size_t>(size.QuadPart) + 1);
    std::size_t used = 0;
    for (;;) {
      if (used == bytes.size()) {
        if (bytes.size() >= cap) {
          content.error = native + ": larger than " + std::to_string(max_size) + " bytes";
          bytes.clear();
          return content;
        }
        bytes.resize(static_cast<std::size_t>(
            std::min<std::uint64_t>(std::max<std::size_t>(bytes.size() * 2, 4096), cap)));
      }
      const std::size_t room = bytes.size() - used;
      DWORD n = 0;
      if (!::ReadFile(file.Get(), bytes.data() + used,
                      room > (1u << 30) ? (1u << 30) : static_cast<DWORD>(room), &n, nullptr)) {
        content.error = LastReason(native);
        bytes.clear();
        return content;
      }
      if (n == 0) break;
      used += n;
    }
    bytes.resize(used);
    return content;
  }

  FileStatus WriteFile(const std::u16string& path, std::string_view bytes) override {
    const std::string target = NativePath(path);
    return ReplaceThrough(target, [&](HANDLE out) { return WriteAll(out, bytes, target); });
  }

  FileStatus CopyFile(const std::u16string& from, const std::u16string& to) override {
    const std::string source = NativePath(from);
    const std::string target = NativePath(to);
    Handle in(OpenForReading(Wide(from)));
    if (!in.Valid()) return FileStatus::Failed(LastReason(source));
    if (!IsRegularFile(in.Get())) return FileStatus::Failed(source + ": not a regular file");
    // A file is not copied onto itself: the template would then be the
    // document that the run changes.
    if (win32::SameFile(in.Get(), Wide(to))) {
      return FileStatus::Failed(target + ": the same file as " + source);
    }
    return ReplaceThrough(target, [&](HANDLE out) {
      std::string buffer(1 << 16, '\0');
      for (;;) {
        DWORD n = 0;
        if (!::ReadFile(in.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr)) {
          return FileStatus::Failed(LastReason(source));
        }
        if (n == 0) return FileStatus{};
        if (FileStatus status = WriteAll(out, std::string_view(buffer.data(), n), target);
            !status) {
          return status;
        }
      }
    });
  }

  OpenedAppendFile OpenForAppend(const std::u16string& path, bool truncate) override {
    const std::wstring wide = Wide(path);
    const std::string native = NativePath(path);
    if (win32::ReadOnly(wide)) return {nullptr, Reason(native, ERROR_ACCESS_DENIED)};
    // Other runs may read and append to the same log meanwhile: the handle
    // only appends, emptied first or not, so that every write lands at the
    // end and none over another run's lines.
    constexpr DWORD kShare = FILE_SHARE_READ | FILE_SHARE_WRITE;
    HANDLE file = CreateFileW(wide.c_str(), FILE_APPEND_DATA | SYNCHRONIZE, kShare, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return {nullptr, LastReason(native)};
    auto log = std::make_unique<Win32AppendFile>(file, native);
    if (truncate && GetFileType(file) == FILE_TYPE_DISK) {
      // Emptied through a handle of its own, which may write anywhere; a
      // device (NUL) has nothing to empty.
      Handle emptying(CreateFileW(wide.c_str(), GENERIC_WRITE, kShare, nullptr, TRUNCATE_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
      if (!emptying.Valid()) return {nullptr, LastReason(native)};
    }
    return {std::move(log), {}};
  }
};

// A left-over temporary file is removed only this long after its last write.
constexpr std::int64_t kStaleSeconds = 10 * 60;

std::int64_t SecondsSince(const FILETIME& time) {
  FILETIME now_file;
  GetSystemTimeAsFileTime(&now_file);
  ULARGE_INTEGER now{{now_file.dwLowDateTime, now_file.dwHighDateTime}};
  ULARGE_INTEGER then{{time.dwLowDateTime, time.dwHighDateTime}};
  return (static_cast<std::int64_t>(now.QuadPart) - static_cast<std::int64_t>(then.QuadPart)) /
         10000000;
}

std::size_t LastSeparator(const std::string& path) { return path.find_last_of("/\\"); }

}  // namespace

std::unique_ptr<FileSystem> CreateFileSystem() { return std::make_unique<Win32FileSystem>(); }

// UTF-8 between the program's parts; the calls above take it back to UTF-16.
std::string NativePath(const std::u16string& path) { return Utf8FromUtf16(path); }

std::string FileNameOf(const std::string& path) {
  return path.substr(path.find_last_of("/\\:") + 1);
}

std::string TemporaryPatternBeside(const std::string& target) {
  const std::size_t separator = LastSeparator(target);
  const std::string folder = separator == std::string::npos ? "." : target.substr(0, separator);
  const std::string name = separator == std::string::npos ? target : target.substr(separator + 1);
  return folder + "\\." + name + ".ormi-" + std::to_string(GetCurrentProcessId()) + "-XXXXXX";
}

// The search asks the system for the target's temporaries by name: no
// listing of the whole folder to reuse.
void ReuseFolderListings(bool) {}

void RemoveStaleTemporaries(const std::string& target) {
  const std::size_t separator = LastSeparator(target);
  const std::string folder = separator == std::string::npos ? "." : target.substr(0, separator);
  const std::string name = separator == std::string::npos ? target : target.substr(separator + 1);
  const std::string prefix = "." + name + ".ormi-";
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(Wide(folder + "\\" + prefix + "*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
    const std::string file = Utf8FromUtf16(reinterpret_cast<const char16_t*>(found.cFileName));
    if (file.size() <= prefix.size() || file.compare(0, prefix.size(), prefix) != 0) continue;
    // "<pid>-XXXXXX": the writer's process id, then six random characters.
    const std::string rest = file.substr(prefix.size());
    const std::size_t dash = rest.find('-');
    if (dash == 0 || dash == std::string::npos || rest.size() != dash + 7 || dash > 9) continue;
    if (rest.find_first_not_of("0123456789") != dash) continue;
    const ProcessId pid = std::stoll(rest.substr(0, dash));
    if (pid == ThisProcessId() || ProcessAlive(pid)) continue;
    if (SecondsSince(found.ftLastWriteTime) < kStaleSeconds) continue;
    DeleteFileW(Wide(folder + "\\" + file).c_str());
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

}  // namespace ormi

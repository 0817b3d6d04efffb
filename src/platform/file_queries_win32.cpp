/*
 * Answers the file, folder, host and environment queries with Win32 calls. Paths come in as UTF-8
 * and go through win32::Wide to the wide functions; names come back through Utf8. AbsolutePath and
 * EnvironmentValue call the system twice, first for the size and then to fill a string of that
 * size. Failures become nullopt, false or an empty result.
 */
#include <windows.h>

#include <string>
#include <string_view>

#include "platform/file_queries.h"
#include "platform/text.h"
#include "platform/win32_file.h"

namespace ormi {
namespace {

// The cast holds because wchar_t is a 16-bit UTF-16 unit on Windows; length counts units, not
// bytes.
std::string Utf8(const wchar_t* text, std::size_t length) {
  return Utf8FromUtf16(std::u16string_view(reinterpret_cast<const char16_t*>(text), length));
}

// 100-nanosecond intervals between 1601-01-01 and the epoch.
constexpr std::int64_t kEpochIn100ns = 116444736000000000LL;

}  // namespace

std::optional<std::uint64_t> FileSize(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(win32::Wide(path).c_str(), GetFileExInfoStandard, &data)) {
    return std::nullopt;
  }
  // The high half is widened before the shift, which would not fit 32 bits: high 1 and low 5 give
  // 4294967301.
  return (std::uint64_t{data.nFileSizeHigh} << 32) | data.nFileSizeLow;
}

std::optional<EntryFacts> FactsOfEntry(const std::string& path) {
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(win32::Wide(path).c_str(), GetFileExInfoStandard, &data)) {
    return std::nullopt;
  }
  EntryFacts facts;
  facts.regular =
      (data.dwFileAttributes &
       (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE)) == 0;
  // A user's files are those in the folders they can write; Windows has no
  // owner to compare here.
  facts.owned_by_this_user = true;
  const std::int64_t since_1601 =
      static_cast<std::int64_t>((std::uint64_t{data.ftLastWriteTime.dwHighDateTime} << 32) |
                                data.ftLastWriteTime.dwLowDateTime);
  const std::int64_t since_epoch = since_1601 - kEpochIn100ns;
  // Ten million intervals make a second: 15000000 gives 1 second and, from the remainder 5000000,
  // 500000000 nanoseconds.
  facts.modified_seconds = since_epoch / 10000000;
  facts.modified_nanoseconds = (since_epoch % 10000000) * 100;
  return facts;
}

std::vector<std::string> FolderEntryNames(const std::string& folder) {
  std::vector<std::string> names;
  std::string pattern = folder.empty() ? std::string(".") : folder;
  if (pattern.back() != '\\' && pattern.back() != '/') pattern += '\\';
  pattern += '*';
  WIN32_FIND_DATAW entry{};
  HANDLE find = FindFirstFileW(win32::Wide(pattern).c_str(), &entry);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring_view name(entry.cFileName);
    if (name != L"." && name != L"..") names.push_back(Utf8(name.data(), name.size()));
  } while (FindNextFileW(find, &entry));
  FindClose(find);
  return names;
}

bool CreateFolderPath(const std::string& path) {
  const std::wstring wide = win32::Wide(path);
  // Each folder from the top down; those that exist stay.
  for (std::size_t at = wide.find_first_of(L"\\/", 3); at != std::wstring::npos;
       at = wide.find_first_of(L"\\/", at + 1)) {
    // The search starts at index 3, past a drive root such as C:\, so for C:\a\b the first folder
    // made is C:\a. Results are not looked at, since an existing folder makes the call fail too;
    // the attributes at the end decide.
    CreateDirectoryW(wide.substr(0, at).c_str(), nullptr);
  }
  CreateDirectoryW(wide.c_str(), nullptr);
  const DWORD attributes = GetFileAttributesW(wide.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool RemoveFile(const std::string& path) { return DeleteFileW(win32::Wide(path).c_str()) != 0; }

std::optional<std::string> AbsolutePath(const std::string& path) {
  const std::wstring wide = win32::Wide(path);
  const DWORD n = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (n == 0) return std::nullopt;
  std::wstring full(n, L'\0');
  const DWORD written = GetFullPathNameW(wide.c_str(), n, full.data(), nullptr);
  // n counts the terminating zero and written does not, so success means written is below n; n or
  // more means the path grew between the calls.
  if (written == 0 || written >= n) return std::nullopt;
  return Utf8(full.data(), written);
}

std::string HostName() {
  wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
  DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
  if (!GetComputerNameW(name, &size)) return {};
  return Utf8(name, size);
}

std::optional<std::string> EnvironmentValue(const char* name) {
  const std::wstring wide = win32::Wide(std::string(name));
  const DWORD n = GetEnvironmentVariableW(wide.c_str(), nullptr, 0);
  // An unset variable gives 0, an empty one gives 1 for its terminating zero, which keeps the two
  // apart.
  if (n == 0) return std::nullopt;
  std::wstring value(n, L'\0');
  const DWORD written = GetEnvironmentVariableW(wide.c_str(), value.data(), n);
  if (written >= n) return std::nullopt;
  return Utf8(value.data(), written);
}

}  // namespace ormi

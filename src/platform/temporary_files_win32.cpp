/*
 * Makes private folders and files in the user's temporary folder and removes folders whose process
 * has ended. The process id stands in a private folder's name, where MakerOf finds it again;
 * ProcessAlive then decides whether the folder is a leftover. Names are drawn at random and tried
 * until one is new, since the create calls fail on a name already taken. Paths stay UTF-16 and go
 * through Wide for the system calls.
 */
#include <windows.h>

#include <string>

#include "platform/process.h"
#include "platform/temporary_files.h"
#include "platform/text.h"
#include "platform/win32_file.h"

namespace ormi {
namespace {

using win32::Wide;

std::u16string Prefix(std::u16string_view kind) { return u"ormi-" + std::u16string(kind) + u"-"; }

std::u16string FromWide(const wchar_t* text) {
  // wchar_t has 16 bits on Windows, so only the type changes; the text ends at the first zero.
  return std::u16string(reinterpret_cast<const char16_t*>(text));
}

std::u16string PidText() { return Utf16FromUtf8(std::to_string(GetCurrentProcessId())); }

// The process id in "<prefix><pid>-XXXXXX", or 0 when the name is not of that
// form.
DWORD MakerOf(const std::u16string& name, const std::u16string& prefix) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
  const std::u16string rest = name.substr(prefix.size());
  const std::size_t dash = rest.find(u'-');
  // "4711-a1B2c3" has its dash at 4 and 11 units, 4 + 7. At most nine digits pass, so the result
  // of stoul fits a DWORD.
  if (dash == 0 || dash == std::u16string::npos || dash > 9 || rest.size() != dash + 7) return 0;
  for (std::size_t i = 0; i < dash; ++i) {
    if (rest[i] < u'0' || rest[i] > u'9') return 0;
  }
  return static_cast<DWORD>(std::stoul(Utf8FromUtf16(rest.substr(0, dash))));
}

}  // namespace

ProcessId PrivateFolderMaker(std::u16string_view name, std::u16string_view kind) {
  return MakerOf(std::u16string(name), Prefix(kind));
}

// Windows has no limit of open handles to keep one back from.
ReservedDescriptor::ReservedDescriptor() = default;
bool ReservedDescriptor::Held() const { return true; }
void ReservedDescriptor::Release() {}

// The user's temporary folder (TMP, TEMP, else the profile's), without its
// final separator.
std::u16string TemporaryFolder() {
  wchar_t folder[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, folder);
  // A length above MAX_PATH is the size the buffer would need, and the buffer then holds no path.
  if (length == 0 || length > MAX_PATH) return u"C:\\Windows\\Temp";
  // Separators are cut only while more than three units remain, so "C:\" keeps the one that makes
  // it a root.
  std::u16string text(reinterpret_cast<const char16_t*>(folder), length);
  while (text.size() > 3 && (text.back() == u'\\' || text.back() == u'/')) text.pop_back();
  return text;
}

// A folder made by this user is for this user alone: its access comes from the
// user's own profile (the temporary folder's inherited rights).
std::optional<std::u16string> CreatePrivateFolder(std::u16string_view kind) {
  const std::u16string base = TemporaryFolder() + u"\\" + Prefix(kind) + PidText() + u"-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::u16string folder = base + Utf16FromUtf8(win32::RandomLetters());
    if (CreateDirectoryW(Wide(folder).c_str(), nullptr)) return folder;
    // Only a taken name is worth another try; any other error ends the attempts at once.
    if (GetLastError() != ERROR_ALREADY_EXISTS) return std::nullopt;
  }
  return std::nullopt;
}

std::vector<std::u16string> AbandonedPrivateFolders(std::u16string_view kind) {
  const std::u16string prefix = Prefix(kind);
  const std::u16string root = TemporaryFolder();
  std::vector<std::u16string> folders;
  WIN32_FIND_DATAW found;
  // The pattern narrows the search to this kind; MakerOf still checks the rest of the name.
  HANDLE search = FindFirstFileW(Wide(root + u"\\" + prefix + u"*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return folders;
  do {
    const std::u16string name = FromWide(found.cFileName);
    const DWORD maker = MakerOf(name, prefix);
    if (maker == 0 || maker == GetCurrentProcessId() || ProcessAlive(maker)) {
      // continue in a do loop goes to its condition, so FindNextFileW still runs.
      continue;
    }
    if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
        (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
      continue;
    }
    folders.push_back(root + u"\\" + name);
  } while (FindNextFileW(search, &found));
  FindClose(search);
  return folders;
}

void RemoveAbandonedPrivateFolders(std::u16string_view kind) {
  for (const std::u16string& folder : AbandonedPrivateFolders(kind)) RemoveFolderTree(folder);
}

// Links (reparse points) inside are removed themselves, never entered.
void RemoveFolderTree(const std::u16string& folder) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW(Wide(folder + u"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::u16string name = FromWide(found.cFileName);
      if (name == u"." || name == u"..") continue;
      const std::u16string path = folder + u"\\" + name;
      const bool link = (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        // For a link, RemoveDirectoryW removes the link and leaves its target.
        if (!link) RemoveFolderTree(path);
        RemoveDirectoryW(Wide(path).c_str());
      } else {
        // DeleteFileW refuses a read-only file, so the attribute is cleared first.
        SetFileAttributesW(Wide(path).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(Wide(path).c_str());
      }
    } while (FindNextFileW(search, &found));
    // The search holds the folder open and would keep it from being removed below.
    FindClose(search);
  }
  RemoveDirectoryW(Wide(folder).c_str());
}

std::optional<std::u16string> CreateTemporaryFile(std::u16string_view stem,
                                                  std::u16string_view extension) {
  const std::u16string base = TemporaryFolder() + u"\\" + std::u16string(stem) + u"-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::u16string name =
        base + Utf16FromUtf8(win32::RandomLetters()) + std::u16string(extension);
    // CREATE_NEW fails when the file exists, so a valid handle means that this call made it.
    win32::Handle file(CreateFileW(Wide(name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_NORMAL, nullptr));
    if (file.Valid()) return name;
    if (GetLastError() != ERROR_FILE_EXISTS) return std::nullopt;
  }
  return std::nullopt;
}

}  // namespace ormi

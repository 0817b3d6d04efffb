/*
 * Makes private folders and files in the temporary folder and clears away what ended processes
 * left there. CreatePrivateFolder writes the process id into the folder's name and MakerOf reads
 * it back, so the name alone ties a folder to its process. AbandonedPrivateFolders lists the
 * folders of one kind whose maker no longer runs, and RemoveAbandonedPrivateFolders hands each to
 * RemoveFolderTree. Paths are UTF-8 inside and UTF-16 at the interface.
 */
#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "platform/process.h"
#include "platform/temporary_files.h"
#include "platform/text.h"

namespace ormi {
namespace {

std::string Prefix(std::u16string_view kind) { return "ormi-" + Utf8FromUtf16(kind) + "-"; }

std::string NativeTemporaryFolder() {
  std::error_code error;
  const std::filesystem::path folder = std::filesystem::temp_directory_path(error);
  return error || folder.empty() ? std::string("/tmp") : folder.string();
}

// The process id in "<prefix><pid>-XXXXXX", or 0 when the name is not of that
// form.
ProcessId MakerOf(const std::string& name, const std::string& prefix) {
  if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
  const std::string rest = name.substr(prefix.size());
  const std::size_t dash = rest.find('-');
  // Nine digits at most keep std::stoll from overflowing, and the 7 is the dash with six
  // characters after it. In "ormi-print-4711-a1B2c3" the rest is "4711-a1B2c3": dash is 4 and the
  // size 11.
  if (dash == 0 || dash == std::string::npos || dash > 9 || rest.size() != dash + 7) return 0;
  if (rest.find_first_not_of("0123456789") != dash) return 0;
  return std::stoll(rest.substr(0, dash));
}

}  // namespace

ProcessId PrivateFolderMaker(std::u16string_view name, std::u16string_view kind) {
  return MakerOf(Utf8FromUtf16(name), Prefix(kind));
}

ReservedDescriptor::ReservedDescriptor()
    : descriptor_(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}

bool ReservedDescriptor::Held() const { return descriptor_ >= 0; }

void ReservedDescriptor::Release() {
  if (descriptor_ >= 0) ::close(descriptor_);
  // The -1 makes a second call do nothing and Held give false.
  descriptor_ = -1;
}

std::u16string TemporaryFolder() { return Utf16FromUtf8(NativeTemporaryFolder()); }

std::optional<std::u16string> CreatePrivateFolder(std::u16string_view kind) {
  std::string pattern =
      NativeTemporaryFolder() + "/" + Prefix(kind) + std::to_string(::getpid()) + "-XXXXXX";
  // mkdtemp fills in the X's in the string itself and makes the folder with mode 0700.
  if (::mkdtemp(pattern.data()) == nullptr) return std::nullopt;
  return Utf16FromUtf8(pattern);
}

std::vector<std::u16string> AbandonedPrivateFolders(std::u16string_view kind) {
  const std::string prefix = Prefix(kind);
  const std::string root = NativeTemporaryFolder();
  std::vector<std::u16string> folders;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(root, error)) {
    const std::string name = entry.path().filename().string();
    const ProcessId maker = MakerOf(name, prefix);
    if (maker <= 0 || maker == ThisProcessId() || ProcessAlive(maker)) continue;
    // is_directory follows links, so a link to a folder passes it and needs the second test.
    if (!entry.is_directory(error) || entry.is_symlink(error)) continue;
    folders.push_back(Utf16FromUtf8(entry.path().string()));
  }
  return folders;
}

void RemoveAbandonedPrivateFolders(std::u16string_view kind) {
  for (const std::u16string& folder : AbandonedPrivateFolders(kind)) RemoveFolderTree(folder);
}

namespace {

// One descriptor open at a time: each folder's names are read and its
// descriptor closed before its subfolders are entered, so that the removal
// works at the edge of the descriptor limit.
void RemoveNativeTree(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(dir)) {
      const std::string_view name = entry->d_name;
      // The name is copied because the next readdir may overwrite the entry.
      if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
  }
  for (const std::string& name : names) {
    const std::string path = folder + "/" + name;
    struct stat st;
    // lstat looks at a link itself, so a link to a folder is unlinked and its target left alone.
    if (::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
      RemoveNativeTree(path);
    } else {
      ::unlink(path.c_str());
    }
  }
  ::rmdir(folder.c_str());
}

}  // namespace

void RemoveFolderTree(const std::u16string& folder) { RemoveNativeTree(Utf8FromUtf16(folder)); }

std::optional<std::u16string> CreateTemporaryFile(std::u16string_view stem,
                                                  std::u16string_view extension) {
  const std::string suffix = Utf8FromUtf16(extension);
  std::string name = NativeTemporaryFolder() + "/" + Utf8FromUtf16(stem) + "-XXXXXX" + suffix;
  // The suffix length tells mkostemps where the X's end, as 5 for ".docx".
  const int fd = ::mkostemps(name.data(), static_cast<int>(suffix.size()), O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  ::close(fd);
  return Utf16FromUtf8(name);
}

}  // namespace ormi

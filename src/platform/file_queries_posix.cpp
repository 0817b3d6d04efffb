/*
 * Answers questions about files, folders, the host and the environment with POSIX calls and
 * std::filesystem. The functions share no state and can be called in any order. Failure comes back
 * as nullopt, false or an empty result, so a caller of FolderEntryNames cannot tell an unreadable
 * folder from an empty one.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "platform/file_queries.h"

namespace ormi {

std::optional<std::uint64_t> FileSize(const std::string& path) {
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(path, error);
  if (error) return std::nullopt;
  return size;
}

std::optional<EntryFacts> FactsOfEntry(const std::string& path) {
  struct stat status {};
  // lstat looks at the link itself, so a symbolic link is not regular here, while FileSize follows
  // it.
  if (lstat(path.c_str(), &status) != 0) return std::nullopt;
  EntryFacts facts;
  facts.regular = S_ISREG(status.st_mode);
  facts.local_socket = S_ISSOCK(status.st_mode);
  facts.owned_by_this_user = status.st_uid == geteuid();
  facts.modified_seconds = status.st_mtim.tv_sec;
  facts.modified_nanoseconds = status.st_mtim.tv_nsec;
  return facts;
}

std::vector<std::string> FolderEntryNames(const std::string& folder) {
  std::vector<std::string> names;
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    if (name != "." && name != "..") names.push_back(name);
  }
  closedir(dir);
  return names;
}

bool CreateFolderPath(const std::string& path) {
  std::error_code error;
  std::filesystem::create_directories(path, error);
  // create_directories returns false for a folder that was there before, so the answer comes from
  // this second look.
  return std::filesystem::is_directory(path, error);
}

bool RemoveFile(const std::string& path) { return unlink(path.c_str()) == 0; }

std::optional<std::string> AbsolutePath(const std::string& path) {
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) return std::nullopt;
  return absolute.lexically_normal().string();
}

std::string HostName() {
  char name[256] = {};
  // The last byte is held back and stays zero, so that even a name that fills the rest is
  // terminated.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}

std::optional<std::string> EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace ormi

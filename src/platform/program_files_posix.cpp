/*
 * Resolves paths with realpath and builds two lookups on it: the folder of the running binary,
 * from the link /proc/self/exe, and the first executable match on a PATH value. Failed lookups
 * give empty text.
 */
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>

#include "platform/program_files.h"

namespace ormi {

std::string RealPath(const std::string& path) {
  // Given a null buffer, realpath allocates the result, which must be freed here once copied.
  char* resolved = ::realpath(path.c_str(), nullptr);
  if (resolved == nullptr) return {};
  std::string text(resolved);
  ::free(resolved);
  return text;
}

std::string FolderOfRunningBinary() {
  std::string binary = RealPath("/proc/self/exe");
  std::size_t slash = binary.rfind('/');
  return slash == std::string::npos ? std::string() : binary.substr(0, slash);
}

bool IsExecutableFile(const std::string& path) {
  struct stat st;
  // Folders pass the X_OK test when they may be entered, so the regular-file test is what keeps
  // them out.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string FindProgramOnPath(const std::string& name, const std::string& path_variable) {
  std::string_view folders(path_variable);
  while (!folders.empty()) {
    std::size_t colon = folders.find(':');
    std::string_view folder = folders.substr(0, colon);
    folders = colon == std::string_view::npos ? std::string_view() : folders.substr(colon + 1);
    // An empty entry would mean the working folder: never a place to run an
    // office from.
    if (folder.empty()) continue;
    std::string candidate = std::string(folder) + "/" + name;
    if (IsExecutableFile(candidate)) return RealPath(candidate);
  }
  return {};
}

}  // namespace ormi

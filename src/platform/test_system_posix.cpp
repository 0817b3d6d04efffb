/*
 * Supplies the POSIX side of the test helpers: folders, environment variables, process ids and
 * links.
 */
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/test_system.h"

namespace ormi::testing {

const char* const kTemporaryFolderVariable = "TMPDIR";

std::string NewTestFolder(std::string_view kind) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / ("ormi-" + std::string(kind) + "-XXXXXX")).string();
  return ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

void SetEnvironmentValue(const char* name, const char* value) {
  if (value != nullptr) {
    ::setenv(name, value, 1);
  } else {
    ::unsetenv(name);
  }
}

long EndedProcessId() {
  const pid_t child = fork();
  // _exit leaves the parent's buffered output and exit handlers alone.
  if (child == 0) _exit(0);
  int status;
  // Until it is waited for, an ended child keeps its id as a zombie, so the wait comes before the
  // id is returned.
  waitpid(child, &status, 0);
  return child;
}

long ThisProcessId() { return getpid(); }

bool MakeSymbolicLink(const std::string& target, const std::string& link) {
  return ::symlink(target.c_str(), link.c_str()) == 0;
}

}  // namespace ormi::testing

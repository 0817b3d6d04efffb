/*
 * Starts xdg-open in a detached grandchild process and creates temporary documents named after
 * another file's stem; printing through the desktop is always refused here.
 */
#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/desktop.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "platform/temporary_files.h"
#include "platform/text.h"

namespace ormi {

void HandOverToDesktop(const std::u16string& path) {
  // Converted before the first fork, so the opener's process only reads a finished string.
  const std::string native = NativePath(path);
  // Two forks, so that the opener belongs to no one and leaves no zombie.
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    if (::fork() == 0) {
      RestoreWriteSignals();
      const int null_device = ::open("/dev/null", O_RDWR);
      if (null_device >= 0) {
        ::dup2(null_device, STDIN_FILENO);
        ::dup2(null_device, STDOUT_FILENO);
        ::dup2(null_device, STDERR_FILENO);
      }
      ::execlp("xdg-open", "xdg-open", native.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::_exit(0);
  }
  // The middle child exits right after its own fork, so this wait does not last as long as the
  // opener.
  if (child > 0) ::waitpid(child, nullptr, 0);
}

bool PrintWithDesktop(const std::u16string&, int) { return false; }

std::optional<std::u16string> CreateTemporaryDocx(const std::u16string& like) {
  // Only the last extension goes: "/x/a.b.docx" gives "a.b".
  std::string stem = std::filesystem::path(NativePath(like)).stem().string();
  if (stem.empty()) stem = "documento";
  return CreateTemporaryFile(Utf16FromUtf8(stem), u".docx");
}

}  // namespace ormi

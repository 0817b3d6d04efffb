// The Windows program starts no program of its own yet: LibreOffice is driven
// there through its automation bridge, which is not built (the Writer
// back-end's open step fails with its message, office/CMakeLists.txt). So
// nothing is started here, and nothing is left to end.
#include <windows.h>

#include "platform/child_process.h"
#include "platform/win32_file.h"

namespace ormi {
namespace {

class WindowsProcesses : public ProcessStarter {
 public:
  std::unique_ptr<ChildProcess> Start(const ChildStart&) override { return nullptr; }
};

}  // namespace

ProcessStarter& SystemProcesses() {
  static WindowsProcesses processes;
  return processes;
}

bool ProgramRunnable(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(win32::Wide(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

void KillProcessGroup(ProcessId) {}

}  // namespace ormi

#include <windows.h>

#include "platform/process.h"

namespace ormi {

bool ProcessAlive(pid_t pid) {
  if (pid <= 0) return false;
  HANDLE process =
      OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  // A process that exists but may not be opened still runs.
  if (process == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
  CloseHandle(process);
  return running;
}

// Windows raises no signal on a write: a write to a closed pipe or past a
// quota fails, and the writer handles it.
void IgnoreWriteSignals() {}
void RestoreWriteSignals() {}

}  // namespace ormi

#include <windows.h>

#include "platform/process.h"
#include "platform/text.h"

namespace ormi {

ProcessId ThisProcessId() { return GetCurrentProcessId(); }

// Windows names users by security identifiers, not numbers.
std::uint32_t ThisUserId() { return 0; }

std::string ThisUserName() {
  wchar_t name[257];
  DWORD size = 257;
  if (!GetUserNameW(name, &size) || size == 0) return {};
  return Utf8FromUtf16(std::u16string(reinterpret_cast<const char16_t*>(name), size - 1));
}

bool ProcessAlive(ProcessId process) {
  if (process <= 0 || process > MAXDWORD) return false;
  HANDLE handle = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE,
                              static_cast<DWORD>(process));
  // A process that exists but may not be opened still runs.
  if (handle == nullptr) return GetLastError() == ERROR_ACCESS_DENIED;
  const bool running = WaitForSingleObject(handle, 0) == WAIT_TIMEOUT;
  CloseHandle(handle);
  return running;
}

// Another process's command line is not read on Windows (the private office
// is not driven there yet): any process may hold the argument.
bool ProcessRunningWith(const std::string&) { return true; }

// Windows lists no local sockets by path.
std::vector<std::string> BoundLocalSockets(const std::string&) { return {}; }
std::vector<std::string> LocalSocketsHeldBy(ProcessId, const std::string&) { return {}; }

// Windows raises no signal on a write: a write to a closed pipe or past a
// quota fails, and the writer handles it.
void IgnoreWriteSignals() {}
void RestoreWriteSignals() {}

}  // namespace ormi

// ormi_launch.exe: starts the command line in the environment variable
// ORMI_LAUNCH_COMMAND_LINE exactly as written there, waits for it and ends
// with its exit status. Wine builds a Windows program's command line from its
// Unix arguments, one blank between them; the tests start ORMI through this
// program to give it any command line (runs of blanks, quotes, tabs).
#include <windows.h>

#include <string>

int main() {
  const DWORD size = GetEnvironmentVariableW(L"ORMI_LAUNCH_COMMAND_LINE", nullptr, 0);
  if (size == 0) return 125;
  std::wstring command(size, L'\0');
  GetEnvironmentVariableW(L"ORMI_LAUNCH_COMMAND_LINE", command.data(), size);
  command.resize(size - 1);
  SetEnvironmentVariableW(L"ORMI_LAUNCH_COMMAND_LINE", nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    return 126;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 127;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

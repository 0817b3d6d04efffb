// ormi_launch.exe: starts the command line in the environment variable
// ORMI_LAUNCH_COMMAND_LINE exactly as written there, waits for it and ends
// with its exit status. Wine builds a Windows program's command line from its
// Unix arguments, one blank between them; the tests start ORMI through this
// program to give it any command line (runs of blanks, quotes, tabs). With
// ORMI_LAUNCH_PID_FILE set, the started program's Windows process id is
// written to that file once it runs, for a test that needs a live process.
// With ORMI_LAUNCH_WAIT_ALL set, the program runs in a job object and the wait
// goes on until every process of the job (it and all the processes it started,
// which join the job) has ended: an uninstaller that starts a copy of itself
// and ends at once is waited for until that copy has ended too.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::wstring TakeVariable(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  GetEnvironmentVariableW(name, value.data(), size);
  value.resize(size - 1);
  SetEnvironmentVariableW(name, nullptr);
  return value;
}

}  // namespace

int main() {
  const std::wstring pid_file = TakeVariable(L"ORMI_LAUNCH_PID_FILE");
  const bool wait_all = !TakeVariable(L"ORMI_LAUNCH_WAIT_ALL").empty();
  const DWORD size = GetEnvironmentVariableW(L"ORMI_LAUNCH_COMMAND_LINE", nullptr, 0);
  if (size == 0) return 125;
  std::wstring command(size, L'\0');
  GetEnvironmentVariableW(L"ORMI_LAUNCH_COMMAND_LINE", command.data(), size);
  command.resize(size - 1);
  SetEnvironmentVariableW(L"ORMI_LAUNCH_COMMAND_LINE", nullptr);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  HANDLE job = nullptr;
  HANDLE port = nullptr;
  if (wait_all) {
    job = CreateJobObjectW(nullptr, nullptr);
    port = CreateIoCompletionPort(INVALID_HANDLE_VALUE, nullptr, 0, 1);
    JOBOBJECT_ASSOCIATE_COMPLETION_PORT association{};
    association.CompletionKey = job;
    association.CompletionPort = port;
    if (!job || !port ||
        !SetInformationJobObject(job, JobObjectAssociateCompletionPortInformation, &association,
                                 sizeof association)) {
      return 123;
    }
  }
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE,
                      wait_all ? CREATE_SUSPENDED : 0, nullptr, nullptr, &startup, &process)) {
    return 126;
  }
  if (wait_all) {
    if (!AssignProcessToJobObject(job, process.hProcess)) {
      TerminateProcess(process.hProcess, 123);
      return 123;
    }
    ResumeThread(process.hThread);
  }
  if (!pid_file.empty()) {
    FILE* file = _wfopen(pid_file.c_str(), L"wb");
    if (!file) return 124;
    std::fprintf(file, "%lu\n", static_cast<unsigned long>(process.dwProcessId));
    std::fclose(file);
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 127;
  GetExitCodeProcess(process.hProcess, &status);
  if (wait_all) {
    DWORD message = 0;
    ULONG_PTR key = 0;
    LPOVERLAPPED detail = nullptr;
    while (GetQueuedCompletionStatus(port, &message, &key, &detail, INFINITE) &&
           message != JOB_OBJECT_MSG_ACTIVE_PROCESS_ZERO) {
    }
    CloseHandle(port);
    CloseHandle(job);
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

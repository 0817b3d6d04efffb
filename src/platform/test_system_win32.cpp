#include <windows.h>

#include <filesystem>
#include <random>
#include <string>

#include "platform/test_system.h"

namespace ormi::testing {

const char* const kTemporaryFolderVariable = "TMP";

std::string NewTestFolder(std::string_view kind) {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  static std::mt19937 random{std::random_device{}()};
  std::error_code error;
  const std::filesystem::path root = std::filesystem::temp_directory_path(error);
  if (error) return {};
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = "ormi-" + std::string(kind) + "-";
    for (int i = 0; i < 6; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
    const std::filesystem::path folder = root / name;
    // Made here, not found: a folder of that name already there is another's.
    if (std::filesystem::create_directory(folder, error)) {
      const std::u8string text = folder.u8string();
      return std::string(text.begin(), text.end());
    }
    if (error) return {};
  }
  return {};
}

void SetEnvironmentValue(const char* name, const char* value) {
  // Both the C library's copy, which getenv reads, and the process's.
  _putenv_s(name, value != nullptr ? value : "");
  SetEnvironmentVariableA(name, value);
}

// A copy of this program started suspended and ended before it ran.
long EndedProcessId() {
  wchar_t program[MAX_PATH];
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program, nullptr, nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr, nullptr,
                      &startup, &process)) {
    return 0;
  }
  TerminateProcess(process.hProcess, 0);
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return static_cast<long>(process.dwProcessId);
}

long ThisProcessId() { return static_cast<long>(GetCurrentProcessId()); }

bool MakeSymbolicLink(const std::string& target, const std::string& link) {
  const std::u8string from(link.begin(), link.end()), to(target.begin(), target.end());
  const std::wstring made = std::filesystem::path(from).wstring();
  // Wine answers success and makes nothing: the link must be there.
  return CreateSymbolicLinkW(made.c_str(), std::filesystem::path(to).wstring().c_str(),
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) != 0 &&
         GetFileAttributesW(made.c_str()) != INVALID_FILE_ATTRIBUTES;
}

}  // namespace ormi::testing

// ormi_verb_recorder.exe: the program the Wine tests register for the shell's
// "open" and "print" verbs of .docx files. It writes its command line (UTF-16)
// to the file named by ORMI_VERB_RECORD, copies the document it was given (its
// last argument) beside it as <record>.docx, and ends with the status in
// ORMI_VERB_STATUS (0 when unset).
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <string>

namespace {

std::wstring Variable(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  GetEnvironmentVariableW(name, value.data(), size);
  value.resize(size - 1);
  return value;
}

}  // namespace

int main() {
  const std::wstring record = Variable(L"ORMI_VERB_RECORD");
  if (record.empty()) return 125;
  const wchar_t* line = GetCommandLineW();
  HANDLE file = CreateFileW(record.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 124;
  DWORD written = 0;
  WriteFile(file, line, static_cast<DWORD>(lstrlenW(line) * sizeof(wchar_t)), &written, nullptr);
  CloseHandle(file);
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(line, &count);
  if (arguments != nullptr && count > 1) {
    CopyFileW(arguments[count - 1], (record + L".docx").c_str(), FALSE);
  }
  const std::wstring status = Variable(L"ORMI_VERB_STATUS");
  return status.empty() ? 0 : _wtoi(status.c_str());
}

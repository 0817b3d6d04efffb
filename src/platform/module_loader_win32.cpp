/*
 * Looks up module symbols and files in the running binary's folder alone.
 */
#include <windows.h>

#include <string>

#include "platform/module_loader.h"
#include "platform/program_files.h"
#include "platform/win32_file.h"

namespace ormi {

// The altered search path makes Windows look for the module's own DLLs starting in the module's
// folder.
void* FindModuleSymbol(const char* module, const char* symbol) {
  const std::string folder = FolderOfRunningBinary();
  if (folder.empty()) return nullptr;
  // Never freed: objects made by the module live until the process ends.
  HMODULE handle = LoadLibraryExW(win32::Wide(folder + "\\" + module).c_str(), nullptr,
                                  LOAD_WITH_ALTERED_SEARCH_PATH);
  if (handle == nullptr) return nullptr;
  return reinterpret_cast<void*>(GetProcAddress(handle, symbol));
}

std::string FindModuleFile(const char* file) {
  const std::string folder = FolderOfRunningBinary();
  // With an empty folder the path would become "\name", at the root of the current drive.
  if (folder.empty()) return {};
  const std::string path = folder + "\\" + file;
  if (GetFileAttributesW(win32::Wide(path).c_str()) == INVALID_FILE_ATTRIBUTES) return {};
  return path;
}

}  // namespace ormi

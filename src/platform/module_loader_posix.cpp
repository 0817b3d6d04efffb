#include <dlfcn.h>
#include <unistd.h>

#include <string>

#include "platform/module_loader.h"
#include "platform/program_files.h"

namespace ormi {

void* FindModuleSymbol(const char* module, const char* symbol) {
  const std::string binary_folder = FolderOfRunningBinary();
  if (binary_folder.empty()) return nullptr;
  // Beside the binary (a build folder), then in the library folder of the
  // prefix it is installed in (<prefix>/bin/ormi, <prefix>/lib/ormi/).
  const std::string folders[] = {binary_folder, binary_folder + "/../lib/ormi"};
  for (const std::string& folder : folders) {
    // Never closed: objects made by the module live until the process ends.
    void* handle = dlopen((folder + "/" + module).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) continue;
    if (void* address = dlsym(handle, symbol)) return address;
  }
  return nullptr;
}

std::string FindModuleFile(const char* file) {
  const std::string binary_folder = FolderOfRunningBinary();
  if (binary_folder.empty()) return {};
  for (const std::string& folder : {binary_folder, binary_folder + "/../lib/ormi"}) {
    const std::string path = folder + "/" + file;
    if (access(path.c_str(), R_OK) == 0) return path;
  }
  return {};
}

bool LoadLibraryForModules(const std::string& path) {
  // Never closed, like the modules that use it.
  return dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL) != nullptr;
}

}  // namespace ormi

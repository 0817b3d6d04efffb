/*
 * Finds a symbol in a shared module looked for first beside the running binary, then in
 * ORMI_MODULE_DIR.
 */
#include "platform/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <string>

namespace ormi {
namespace {

std::string FolderOfRunningBinary() {
  char path[PATH_MAX];
  // readlink() writes no terminator, so the string is built from the returned length.
  ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return {};
  std::string text(path, static_cast<std::size_t>(n));
  std::size_t slash = text.rfind('/');
  return slash == std::string::npos ? std::string() : text.substr(0, slash);
}

}  // namespace

void* FindModuleSymbol(const char* module, const char* symbol) {
  std::string folders[] = {FolderOfRunningBinary(), ORMI_MODULE_DIR};
  for (const std::string& folder : folders) {
    if (folder.empty()) continue;
    // Never closed: objects made by the module live until the process ends.
    void* handle = dlopen((folder + "/" + module).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) continue;
    // A module that loads but lacks the symbol does not end the search: the next folder is tried.
    if (void* address = dlsym(handle, symbol)) return address;
  }
  return nullptr;
}

}  // namespace ormi

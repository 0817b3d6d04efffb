#include "office/office_location.h"
#include "office/office_module.h"
#include "platform/module_loader.h"

namespace ormi {

void* FindOfficeModuleSymbol(const char* symbol) {
  const std::string program_dir = FindOfficeProgramDir();
  if (program_dir.empty()) return nullptr;
  // The libraries the module's own code calls; each finds the rest of the
  // office's libraries beside itself.
  for (const char* library :
       {"libuno_sal.so.3", "libuno_cppu.so.3", "libuno_cppuhelpergcc3.so.3"}) {
    if (!LoadLibraryForModules(program_dir + "/" + library)) return nullptr;
  }
  return FindModuleSymbol(kOfficeModule, symbol);
}

}  // namespace ormi

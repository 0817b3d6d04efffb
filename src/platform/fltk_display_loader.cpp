// CreateFltkDisplay() of the program: the FLTK and X11 libraries are loaded
// with the display module, and only when the environment names a display.
#include <cstdlib>

#include "platform/fltk_display.h"
#include "platform/module_loader.h"

namespace ormi {

std::unique_ptr<Display> CreateFltkDisplay() {
  const char* name = std::getenv("DISPLAY");
  if (name == nullptr || *name == '\0') return nullptr;
  using Create = Display* (*)();
  auto create =
      reinterpret_cast<Create>(FindModuleSymbol("ormi_display.so", "ormi_create_fltk_display"));
  if (create == nullptr) return nullptr;
  return std::unique_ptr<Display>(create());
}

}  // namespace ormi

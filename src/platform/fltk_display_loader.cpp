// CreateFltkDisplay() and WindowLibraryVersion() of the program: the FLTK and
// X11 libraries are loaded with the display module, for windows only when the
// environment names a display.
#include <cstdlib>

#include "platform/display.h"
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

std::string WindowLibraryVersion() {
  using Version = int (*)();
  auto version =
      reinterpret_cast<Version>(FindModuleSymbol("ormi_display.so", "ormi_window_library_version"));
  if (version == nullptr) return {};
  int number = version();  // 10308 for 1.3.8
  return "FLTK " + std::to_string(number / 10000) + "." + std::to_string(number / 100 % 100) + "." +
         std::to_string(number % 100);
}

}  // namespace ormi

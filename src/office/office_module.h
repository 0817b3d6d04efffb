// The module that holds everything that needs the office's UNO libraries: the
// office printing of this folder and the Writer back-end. It is built beside
// the binary and loaded by the first run that needs it (module_loader.h), so
// that other runs never map the UNO libraries.
//
// The module names no UNO library and carries no library path: the UNO
// libraries of the office found at run time (office_location.h) are loaded
// first, from its program folder, and resolve the module's UNO symbols. So the
// module works with the office of the machine it runs on, wherever that lives.
#pragma once

namespace ormi {

inline constexpr char kOfficeModule[] = "ormi_writer.so";

// The address of `symbol` in the office module, with the UNO libraries of the
// office found at run time loaded under it; null when no office is installed,
// its libraries do not load, or the module cannot be found or lacks the symbol.
void* FindOfficeModuleSymbol(const char* symbol);

}  // namespace ormi

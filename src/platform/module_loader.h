// Parts of the program that need large libraries (the office's UNO client, the
// window system) are built as modules beside the `ormi` binary and loaded only
// by the runs that use them, so a run that needs neither maps neither. A
// module is looked for beside the running binary (a build folder), then in the
// library folder of the prefix the binary is installed in: <prefix>/lib/ormi/
// for <prefix>/bin/ormi. No folder of the machine that built it is compiled in.
#pragma once

#include <string>

namespace ormi {

// The address of `symbol` in the module file `module` ("ormi_writer.so"),
// loaded on first use and kept for the life of the process; null when the
// module cannot be found or loaded or lacks the symbol.
void* FindModuleSymbol(const char* module, const char* symbol);

// The path of the file `file` where modules are looked for (beside the
// binary, then <prefix>/lib/ormi/), or empty when it is in neither.
std::string FindModuleFile(const char* file);

// Loads the shared library at `path` for the modules loaded after it: its
// symbols resolve theirs, and a module that names it finds it loaded already.
// Kept for the life of the process; false when it cannot be loaded.
bool LoadLibraryForModules(const std::string& path);

}  // namespace ormi

// Parts of the program that need large libraries (the office's UNO client, the
// window system) are built as modules beside the `ormi` binary and loaded only
// by the runs that use them, so a run that needs neither maps neither. A
// module is looked for beside the running binary, then in the build folder.
#pragma once

namespace ormi {

// The address of `symbol` in the module file `module` ("ormi_writer.so"),
// loaded on first use and kept for the life of the process; null when the
// module cannot be found or loaded or lacks the symbol.
void* FindModuleSymbol(const char* module, const char* symbol);

}  // namespace ormi

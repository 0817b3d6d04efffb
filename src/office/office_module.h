// The module that holds everything that needs the office's UNO libraries: the
// office printing of this folder and the Writer back-end. It is built beside
// the binary and loaded by the first run that needs it (module_loader.h), so
// that other runs never map the UNO libraries.
#pragma once

namespace ormi {

inline constexpr char kOfficeModule[] = "ormi_writer.so";

}  // namespace ormi

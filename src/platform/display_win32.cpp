// The Windows display: until the message window and the warning box are drawn
// with Win32, every run writes them to standard error and nothing waits, as a
// run without a window station does.
#include "platform/display.h"

namespace ormi {

std::unique_ptr<Display> CreateDisplay() { return CreateStderrDisplay(); }

bool DisplayAvailable() { return false; }

// No window library: the windows will be the system's own.
std::string WindowLibraryVersion() { return {}; }

}  // namespace ormi

#include "platform/display.h"

namespace ormi {

// Until the window system lands, every run reports on standard error.
std::unique_ptr<Display> CreateDisplay() { return CreateStderrDisplay(); }

}  // namespace ormi

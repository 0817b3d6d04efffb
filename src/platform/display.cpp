/*
 * Prefers the FLTK display and falls back to standard error.
 */
#include "platform/display.h"

#include "platform/fltk_display.h"

namespace ormi {

std::unique_ptr<Display> CreateDisplay() {
  if (auto display = CreateFltkDisplay()) return display;
  return CreateStderrDisplay();
}

}  // namespace ormi

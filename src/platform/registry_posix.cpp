/*
 * Answers every registry query with empty text, whatever is asked.
 */
#include "platform/registry.h"

namespace ormi {

std::u16string QueryRegistryValue(RegistryRoot, const std::string&, const std::string&) {
  return {};
}

}  // namespace ormi

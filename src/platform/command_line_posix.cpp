/*
 * Builds the whole argument text in UTF-8 first, then converts it to UTF-16 once.
 */
#include "platform/command_line.h"
#include "platform/text.h"

namespace ormi {

std::u16string ProgramArguments(int argc, char** argv) {
  std::string arguments;
  for (int i = 1; i < argc; ++i) {
    if (i > 1) arguments.push_back(' ');
    arguments += argv[i];
  }
  return Utf16FromUtf8(arguments);
}

}  // namespace ormi

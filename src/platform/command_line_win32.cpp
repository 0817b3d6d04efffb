#include <windows.h>

#include "platform/command_line.h"

namespace ormi {

std::u16string ProgramArguments(int, char**) {
  const auto* line = reinterpret_cast<const char16_t*>(GetCommandLineW());
  std::u16string_view text(line);
  // The program's name ends at its closing quote when it starts with one, and
  // otherwise at the first blank or tab; the blanks and tabs after it part it
  // from the arguments.
  std::size_t end = 0;
  if (!text.empty() && text[0] == u'"') {
    end = text.find(u'"', 1);
    end = end == std::u16string_view::npos ? text.size() : end + 1;
  } else {
    end = text.find_first_of(u" \t");
    if (end == std::u16string_view::npos) end = text.size();
  }
  while (end < text.size() && (text[end] == u' ' || text[end] == u'\t')) ++end;
  return std::u16string(text.substr(end));
}

}  // namespace ormi

#include "platform/diagnostics.h"

#include <cstdio>
#include <string>

namespace ormi {

std::string DiagnosticLine(std::string_view detail) {
  if (detail.empty()) return {};
  std::string line(kDiagnosticPrefix);
  // A name from a document may hold any byte: no control character reaches the
  // terminal.
  for (char c : detail) {
    const auto byte = static_cast<unsigned char>(c);
    line.push_back(byte < 0x20 || byte == 0x7f ? ' ' : c);
  }
  line.push_back('\n');
  return line;
}

void WriteDiagnostic(std::string_view detail) {
  const std::string line = DiagnosticLine(detail);
  if (line.empty()) return;
  // Standard error is unbuffered: the line goes out whole, after whatever the
  // message window wrote there before it.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace ormi

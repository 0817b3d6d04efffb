#include "platform/diagnostics.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace ormi {

std::string DiagnosticLine(std::string_view detail) {
  if (detail.empty()) return {};
  std::string line(kDiagnosticPrefix);
  for (char c : detail) line.push_back(c == '\n' || c == '\r' ? ' ' : c);
  line.push_back('\n');
  return line;
}

void WriteDiagnostic(std::string_view detail) {
  const std::string line = DiagnosticLine(detail);
  if (line.empty()) return;
  // Standard error is unbuffered: the line goes out whole, after whatever the
  // message window wrote there before it.
  while (::write(STDERR_FILENO, line.data(), line.size()) < 0 && errno == EINTR) {
  }
}

}  // namespace ormi

// The detail of a failure, for whoever reads standard error: the run's own
// message stays as the log and the message window show it, and what the engine
// or the file service said about the cause goes beside it on one line of its
// own, "ormi: <detail>" (say "ormi: /x/out.docx: No space left on device").
#pragma once

#include <string>
#include <string_view>

namespace ormi {

inline constexpr std::string_view kDiagnosticPrefix = "ormi: ";

// "ormi: <detail>" as one line, its line breaks and other control characters
// made blanks; nothing for an empty detail.
std::string DiagnosticLine(std::string_view detail);

// Writes DiagnosticLine(detail) to standard error in one write. Never fails.
void WriteDiagnostic(std::string_view detail);

}  // namespace ormi

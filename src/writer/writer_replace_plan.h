// Which references the document-wide replacement replaces. The search hands
// over every candidate: an "&" and the text up to the next "&" of its
// paragraph (the closing "&" left out, so that it can open the next
// candidate). A candidate is replaced when its name, letter case ignored, is
// a variable whose name does not begin with "CNT", unless its opening "&" is
// the closing "&" of the candidate replaced just before it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "job/variable_table.h"

namespace ormi {

// The search for the candidates: an "&" and the text up to (not including)
// the next "&" of the paragraph. The closing "&" is left out of the match so
// that it can open the next candidate: in "Rossi & Figli &CITTA&" both
// "& Figli " and "&CITTA" are met.
inline constexpr char16_t kReplacementCandidatePattern[] = u"&[^&]+(?=&)";

// For each candidate (its text, "&" first), the variable table entry whose
// value replaces it, or 0. `follows_previous(k)` tells whether candidate k
// starts where candidate k - 1 ends; it is asked only when needed.
std::vector<int> PlanReplacements(const VariableTable& variables,
                                  const std::vector<std::u16string>& candidates,
                                  const std::function<bool(std::size_t)>& follows_previous);

}  // namespace ormi

// The reference scan: &NAME& references in a paragraph's text.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace ormi {

struct ReferenceSpan {
  std::size_t open = 0;   // index of the opening '&'
  std::size_t close = 0;  // index of the closing '&'
  std::size_t NameStart() const { return open + 1; }
  std::size_t NameLength() const { return close - open - 1; }
};

// One step of the scan. `from` is the index where the search for the opening
// '&' starts (0 for a new paragraph); the caller keeps it between steps, and
// the step moves it past an '&' that is followed by a blank (ordinary text, as
// in "Rossi & Figli"). Returns nothing when no further reference exists.
std::optional<ReferenceSpan> NextReference(std::u16string_view text, std::size_t& from);

// Bounds on the substitutions of one paragraph. A value that holds its own
// reference would otherwise be replaced for ever; past either bound the rest of
// the paragraph stays as it is. The references of a paragraph, and the
// characters its substitutions may add, are both far beyond what a template
// has, and small enough that a runaway paragraph costs a second at most.
inline constexpr int kMaxReferencesPerParagraph = 2000;
inline constexpr std::size_t kMaxParagraphGrowth = 1u << 20;

// The substitutions a paragraph may have: every reference it was written with,
// and kMaxReferencesPerParagraph more for references its values bring in.
int ReferenceBudget(std::u16string_view text);

}  // namespace ormi

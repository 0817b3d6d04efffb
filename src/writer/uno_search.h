// Searching the whole document the way the office's own find-and-replace
// does: body text, table cells, text frames (text boxes included), headers and
// footers.
#pragma once

#include <string>
#include <vector>

#include "writer/uno_document.h"

namespace ormi {

struct UnoFoundText {
  UnoTextRange range;
  std::u16string text;
};

// Every match of the regular expression `pattern` in the document, in the
// office's search order, letter case ignored.
std::vector<UnoFoundText> FindAllInDocument(const UnoDocument& document,
                                            const std::u16string& pattern);

// True when `after` starts exactly where `before` ends, in the same text.
bool DirectlyFollows(const UnoTextRange& before, const UnoTextRange& after);

// Replaces the text of `range` together with the `extra` characters that
// follow it by `replacement`, which takes the formatting of the range's first
// character; the formatting around is kept.
void ReplaceRangeAndFollowing(const UnoTextRange& range, int extra,
                              const std::u16string& replacement);

// Replaces the `length` characters (at least one) that begin `skip`
// characters after the position `at` by `replacement`, which takes the
// formatting of the first of them.
void ReplaceCharacters(const css::uno::Reference<css::text::XTextRange>& at, std::size_t skip,
                       std::size_t length, const std::u16string& replacement);

}  // namespace ormi

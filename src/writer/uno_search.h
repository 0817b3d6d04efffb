// Searching the whole document the way the office's own find-and-replace
// does: body text, table cells, text frames (text boxes included), headers and
// footers.
#pragma once

#include <com/sun/star/text/XTextCursor.hpp>
#include <optional>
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

// The paragraphs and tables of the body text that hold an "&" in their text,
// in document order, each once: a paragraph for a match in the body's own
// text, the body's table for a match in one of its cells (nested tables
// included). One search over the document and a few calls for each paragraph
// with an "&", none for the others. Nothing when the matches do not account
// for every "&" of the body's text as the office gives it whole (a field, a
// note's label or anything else that the search does not reach shows one):
// the caller then visits every element.
std::optional<std::vector<UnoTextElement>> BodyElementsWithAmpersand(const UnoDocument& document,
                                                                     const UnoText& body);

// True when `after` starts exactly where `before` ends, in the same text.
bool DirectlyFollows(const UnoTextRange& before, const UnoTextRange& after);

// Replaces the text of `range` together with the `extra` characters that
// follow it by `replacement`, which takes the formatting of the range's first
// character; the formatting around is kept.
void ReplaceRangeAndFollowing(const UnoTextRange& range, int extra,
                              const std::u16string& replacement);

// Replaces, with `cursor` (one of the text of `at`), the `length` characters
// (at least one) that begin `skip` characters after the position `at` by
// `replacement`, which takes the
// formatting of the first of them. `formatted_as_before` tells that the
// character before them is formatted as the first one (a plain text piece
// holds them all and begins before them), which makes it one change.
void ReplaceCharacters(const css::uno::Reference<css::text::XTextCursor>& cursor,
                       const css::uno::Reference<css::text::XTextRange>& at, std::size_t skip,
                       std::size_t length, const std::u16string& replacement,
                       bool formatted_as_before);

}  // namespace ormi

// The document walk: every paragraph of the main text, of the text boxes and
// of each section's primary header and footer, in that order, each handed to
// ProcessWordParagraph, which tells references, CNT rows, directives and plain
// text apart.
#pragma once

#include <string>
#include <string_view>

#include "word/word_backend_state.h"

namespace ormi::word {

void WalkWordDocument(WordBackendState& state);
// Works on state.CurrentRange.
void ProcessWordParagraph(WordBackendState& state);

// True when "CNT" occurs in ToUpper(text): such a paragraph with a reference
// goes to the table handler.
bool ContainsCntInUpperCase(std::u16string_view text);

// A paragraph's text without its final paragraph mark, or without the
// end-of-cell mark "\r\a" of a cell's last paragraph.
std::u16string_view WithoutParagraphMark(std::u16string_view text);

}  // namespace ormi::word

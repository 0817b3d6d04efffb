// Writing a paragraph's substituted text back into the office document:
// only the characters of each reference change, where the paragraph's pieces
// allow it. Used by the walk of the Writer back-end and by the walk component
// that runs inside the office.
#pragma once

#include <string>
#include <vector>

#include "writer/uno_text.h"
#include "writer/writer_substitution.h"

namespace ormi {

// Writes the references SubstituteInText replaced in the paragraph, whose
// text was `original`, by changing only their characters.
void WriteSubstitution(const UnoTextElement& paragraph, const std::u16string& original,
                       const std::u16string& result, const std::vector<TextEdit>& edits);

}  // namespace ormi

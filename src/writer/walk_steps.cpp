/*
 * Edits the document per element: a paragraph's references are replaced in memory, then written
 * back from the collected edits.
 */
#include "writer/walk_steps.h"

#include "job/run_state.h"
#include "platform/text.h"
#include "template/render.h"
#include "writer/uno_paragraph_write.h"
#include "writer/writer_substitution.h"

namespace ormi {

// An empty text or a lone "&" gives false, as compare() shortens the range instead of throwing.
bool IsDirectiveText(const std::u16string& text) { return text.compare(0, 2, u"&&") == 0; }

void SubstituteParagraph(const VariableTable& variables, RunState& run,
                         const UnoTextElement& paragraph, std::u16string text) {
  // Kept because the write takes the text both before and after substitution.
  const std::u16string original = text;
  std::vector<TextEdit> edits;
  SubstituteInText(variables, run, text, 0, nullptr, &edits);
  WriteSubstitution(paragraph, original, text, edits);
}

void DisposeElement(const UnoTextElement& element) {
  try {
    element.Dispose();
  } catch (...) {
    element.SetString(u"");
  }
}

void ReplaceCandidate(const VariableTable& variables, const UnoFoundText& candidate, int entry) {
  // Entries count from 1; the component skips candidates whose entry is 0.
  const Variable& variable = variables[entry];
  ReplaceRangeAndFollowing(candidate.range, 1,
                           WriterText(RenderValue(variable, ToUpper(variable.Name))));
}

}  // namespace ormi

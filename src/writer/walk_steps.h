// The steps of the Writer walk that both the walk in ORMI and the walk
// component inside the office (walk_component.cpp) make, so that the two
// make them alike; and the steps of the calls between the two.
#pragma once

#include <cstdint>
#include <string>

#include "job/variable_table.h"
#include "writer/uno_search.h"
#include "writer/uno_text.h"

namespace ormi {

struct RunState;

// A directive paragraph's text begins with "&&".
bool IsDirectiveText(const std::u16string& text);

// The references of the paragraph, whose text is `text`, replaced and counted
// in `run`. (The paragraph was made black with the rest of its text, at once.)
void SubstituteParagraph(const VariableTable& variables, RunState& run,
                         const UnoTextElement& paragraph, std::u16string text);

// Removes an element the walk visits. The last paragraph of a text cannot
// go; it is emptied instead.
void DisposeElement(const UnoTextElement& element);

// One candidate of the document-wide replacement replaced by the value of the
// variable table's entry `entry` (PlanReplacements), with its closing "&".
void ReplaceCandidate(const VariableTable& variables, const UnoFoundText& candidate, int entry);

// The steps of the walk component's action "Run", in the order given; each is
// three numbers: the step and its two arguments. K is the index of one of
// the elements the action "Search" found.
enum WalkStep : std::int32_t {
  // From, To: the references of the found paragraphs [From, To) replaced.
  kWalkSubstitute = 1,
  // K: the found element K removed (DisposeElement).
  kWalkDispose = 2,
  // K: answers the text of the found paragraph K.
  kWalkText = 3,
  // K, Dispose: the found element K left a false block open; the body's
  // elements after it are gone through in turn from there (K removed first
  // when Dispose is 1), each removed up to the next directive paragraph,
  // which is answered (its text and the paragraph), or the body's end.
  kWalkFalseBlockFrom = 4,
  // Dispose: the false block goes on after the directive answered last
  // (removed first when Dispose is 1), as kWalkFalseBlockFrom.
  kWalkFalseBlockGoOn = 5,
  // Dispose: the directive answered last closed the false block (it is
  // removed when Dispose is 1); answers whether the body goes on after it.
  kWalkFalseBlockEnd = 6,
  // Answers the number of tables of the body.
  kWalkBodyTableCount = 7,
};

}  // namespace ormi

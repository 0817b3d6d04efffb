#include "writer/uno_paragraph_write.h"

#include <optional>

#include "writer/uno_search.h"

namespace ormi {
namespace {

// The plain-text piece of the paragraph that holds the characters of `edit`,
// or nothing when they reach into something else: a field or the anchor of a
// note, which show a text of their own, or a frame or a mark within them.
const UnoTextPortion* PortionHolding(const std::vector<UnoTextPortion>& portions,
                                     const std::vector<std::size_t>& starts,
                                     const ParagraphEdit& edit) {
  const UnoTextPortion* holder = nullptr;
  const std::size_t end = edit.start + edit.length;
  for (std::size_t k = 0; k < portions.size(); ++k) {
    const std::size_t from = starts[k];
    const std::size_t to = from + portions[k].text.size();
    if (portions[k].is_text) {
      if (holder == nullptr && from <= edit.start && edit.start < to) holder = &portions[k];
    } else if ((from < end && to > edit.start && to > from) || (from > edit.start && from < end)) {
      return nullptr;
    }
  }
  return holder;
}

}  // namespace

void WriteSubstitution(const UnoTextElement& paragraph, const std::u16string& original,
                       const std::u16string& result, const std::vector<TextEdit>& edits) {
  if (result == original) return;
  std::optional<std::vector<ParagraphEdit>> plan = PlanParagraphEdits(original, result, edits);
  if (plan) {
    // A paragraph of one plain piece (the common case) is told without
    // reading its pieces' texts: it is the paragraph's own.
    std::vector<UnoTextPortion> portions = paragraph.Portions(false);
    if (portions.size() == 1 && portions[0].is_text) {
      portions[0].text = original;
    } else {
      portions = paragraph.Portions(true);
    }
    std::vector<std::size_t> starts;
    std::u16string shown;
    for (const UnoTextPortion& portion : portions) {
      starts.push_back(shown.size());
      shown += portion.text;
    }
    // Where each edit begins: its piece, how far into it, and whether the
    // piece holds the whole edit and a character before it.
    struct Place {
      const UnoTextPortion* portion;
      std::size_t offset;
      bool formatted_as_before;
    };
    std::vector<Place> places;
    for (const ParagraphEdit& edit : *plan) {
      const UnoTextPortion* holder =
          shown == original ? PortionHolding(portions, starts, edit) : nullptr;
      if (holder == nullptr) {
        plan.reset();
        break;
      }
      const std::size_t from = starts[holder - portions.data()];
      places.push_back(
          {holder, edit.start - from,
           edit.start > from && edit.start + edit.length <= from + holder->text.size()});
    }
    if (plan) {
      // From the last to the first, so that each change leaves the places of
      // those before it where they were.
      // One cursor for the paragraph, and each piece's start asked once.
      css::uno::Reference<css::text::XTextCursor> cursor =
          portions[0].range->getText()->createTextCursor();
      std::vector<css::uno::Reference<css::text::XTextRange>> piece_starts(portions.size());
      for (std::size_t k = plan->size(); k-- > 0;) {
        const ParagraphEdit& edit = (*plan)[k];
        auto& start = piece_starts[static_cast<std::size_t>(places[k].portion - portions.data())];
        if (!start.is()) start = places[k].portion->range->getStart();
        ReplaceCharacters(cursor, start, places[k].offset, edit.length, edit.text,
                          places[k].formatted_as_before);
      }
      return;
    }
  }
  // References that reach into a field or a note's anchor, as the office
  // shows them: the paragraph is written whole.
  paragraph.SetString(result);
}

}  // namespace ormi

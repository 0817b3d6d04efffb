// One pass of the Writer walk: the body in document order (directives, false
// blocks, substitution, tables), then, when the pass inserted nothing, the
// header of the page style "Standard" and the document-wide replacement.
#include "writer/uno_search.h"
#include "writer/writer_session.h"
#include "writer/writer_substitution.h"

namespace ormi {
namespace {

constexpr sal_Int32 kBlack = 0;

bool IsDirectiveText(const std::u16string& text) { return text.compare(0, 2, u"&&") == 0; }

// References replaced. (The paragraph's text was made black with the rest of
// its text, at once.)
void SubstituteParagraph(WriterSession& session, const UnoTextElement& paragraph,
                         std::u16string text) {
  const std::u16string original = text;
  std::vector<TextEdit> edits;
  SubstituteInText(session.job, text, 0, nullptr, &edits);
  WriteSubstitution(paragraph, original, text, edits);
}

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

// Removes the element the walk is visiting. The last paragraph of a text
// cannot go; it is emptied instead.
void DisposeElement(const UnoTextElement& element) {
  try {
    element.Dispose();
  } catch (...) {
    element.SetString(u"");
  }
}

void WalkHeader(WriterSession& session, const UnoText& header) {
  header.SetCharColor(kBlack);
  UnoTextEnumeration elements = header.Enumerate();
  while (elements.HasMoreElements()) {
    session.current_element = elements.NextElement();
    if (session.current_element.IsParagraph()) {
      SubstituteParagraph(session, session.current_element, session.current_element.GetString());
    } else {
      ProcessWriterTable(session, false);
    }
  }
}

}  // namespace

void WriteSubstitution(const UnoTextElement& paragraph, const std::u16string& original,
                       const std::u16string& result, const std::vector<TextEdit>& edits) {
  if (result == original) return;
  std::optional<std::vector<ParagraphEdit>> plan = PlanParagraphEdits(original, result, edits);
  if (plan) {
    const std::vector<UnoTextPortion> portions = paragraph.Portions();
    std::vector<std::size_t> starts;
    std::u16string shown;
    for (const UnoTextPortion& portion : portions) {
      starts.push_back(shown.size());
      shown += portion.text;
    }
    std::vector<std::pair<const UnoTextPortion*, std::size_t>> places;
    for (const ParagraphEdit& edit : *plan) {
      const UnoTextPortion* holder =
          shown == original ? PortionHolding(portions, starts, edit) : nullptr;
      if (holder == nullptr) {
        plan.reset();
        break;
      }
      places.emplace_back(holder, edit.start - starts[holder - portions.data()]);
    }
    if (plan) {
      // From the last to the first, so that each change leaves the places of
      // those before it where they were.
      for (std::size_t k = plan->size(); k-- > 0;) {
        const ParagraphEdit& edit = (*plan)[k];
        ReplaceCharacters(places[k].first->range->getStart(), places[k].second, edit.length,
                          edit.text);
      }
      return;
    }
  }
  // References that reach into a field or a note's anchor, as the office
  // shows them: the paragraph is written whole.
  paragraph.SetString(result);
}

void WalkWriterDocument(WriterSession& session) {
  Job& job = session.job;
  job.StartWalk();
  session.blocks.Reset();
  job.run.RepeatWalk = false;
  ++session.walks;
  session.insertions_this_walk = 0;
  session.inserted_bytes_this_walk = 0;

  // Every paragraph the walk keeps and substitutes ends up in black text:
  // one call for the whole body rather than one for each paragraph.
  // With "&UPDATE" the view follows the walk, so its layout is not held.
  UnoDocument::BatchEdit batch(session.document, !job.settings.Update);
  UnoText body = session.document.BodyText();
  body.SetCharColor(kBlack);
  UnoTextEnumeration elements = body.Enumerate();
  session.dispose_current = false;
  while (elements.HasMoreElements()) {
    job.display.RunPendingEvents();
    session.current_element = elements.NextElement();
    const UnoTextElement& element = session.current_element;
    bool is_paragraph = element.IsParagraph();
    bool is_directive = false;
    std::u16string text;
    if (is_paragraph) {
      if (job.settings.Update) {
        session.view_cursor.GotoRange(element.Start(), false);
        session.view_cursor.GotoRange(element.End(), true);
      }
      text = element.GetString();
      if (IsDirectiveText(text)) {
        is_directive = true;
        DispatchWriterDirective(session, element, text);
      }
    }
    if (!is_directive) {
      if (session.blocks.InFalseBlock()) {
        session.dispose_current = true;
      } else if (is_paragraph) {
        SubstituteParagraph(session, element, std::move(text));
      } else {
        ProcessWriterTable(session, job.settings.OoEvaluateCmdCell);
      }
    }
    if (session.dispose_current) {
      DisposeElement(session.current_element);
      session.dispose_current = false;
    }
  }

  if (!job.run.RepeatWalk) {
    std::optional<UnoText> header;
    try {
      header = session.document.StandardHeaderText();
    } catch (...) {
      // No header on the standard page style: nothing to walk there.
    }
    if (header) WalkHeader(session, *header);
    if (!job.settings.OoNoShape) ReplaceAllVariables(session);
  }
  session.view_cursor.GotoStart(false);
}

}  // namespace ormi

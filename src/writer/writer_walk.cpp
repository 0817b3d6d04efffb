// One pass of the Writer walk: the body in document order (directives, false
// blocks, substitution, tables), then, when the pass inserted nothing, the
// header of the page style "Standard" and the document-wide replacement.
#include <algorithm>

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

// The visit of one body element, the current one: a directive paragraph is
// dispatched, an element of a false block marked for removal, a paragraph
// substituted, a table handed to the table handler.
void VisitBodyElement(WriterSession& session) {
  Job& job = session.job;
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
}

// Removes the current element when its visit asked for it.
void EndBodyElement(WriterSession& session) {
  if (session.dispose_current) {
    DisposeElement(session.current_element);
    session.dispose_current = false;
  }
}

// Every element of the body in turn.
void WalkEveryBodyElement(WriterSession& session, const UnoText& body) {
  UnoTextEnumeration elements = body.Enumerate();
  while (elements.HasMoreElements()) {
    session.job.display.RunPendingEvents();
    session.current_element = elements.NextElement();
    VisitBodyElement(session);
    EndBodyElement(session);
  }
}

// The elements that can need work (`candidates`: those with an "&" in their
// text, in document order), stepping over the others, which hold no
// directive and no reference: the visit of such a paragraph would change
// nothing, as long as no false block is open, and that of such a table only
// its colour, which is reset once the walk is over (the table handler on the
// tables of the body that are left and were not visited). From an element
// that leaves a false block open, every element is visited in turn up to the
// end of that block.
void WalkCandidates(WriterSession& session, const UnoText& body,
                    const std::vector<UnoTextElement>& candidates) {
  std::vector<UnoTextElement> visited_tables;
  auto visit = [&] {
    if (!session.current_element.IsParagraph()) visited_tables.push_back(session.current_element);
    VisitBodyElement(session);
  };
  std::size_t next = 0;
  while (next < candidates.size()) {
    session.job.display.RunPendingEvents();
    session.current_element = candidates[next++];
    visit();
    if (!session.blocks.InFalseBlock()) {
      EndBodyElement(session);
      continue;
    }
    // Made while the element is still there, it goes on from the element.
    std::optional<UnoTextEnumeration> rest;
    if (session.current_element.IsParagraph()) {
      rest.emplace(body.EnumerateFrom(session.current_element));
      rest->NextElement();
    } else {
      // A table that a directive of its cells left in a false block: the
      // body is enumerated up to it.
      rest.emplace(body.Enumerate());
      while (rest->HasMoreElements() && !rest->NextElement().SameAs(session.current_element)) {
      }
    }
    EndBodyElement(session);
    while (session.blocks.InFalseBlock() && rest->HasMoreElements()) {
      session.job.display.RunPendingEvents();
      session.current_element = rest->NextElement();
      if (next < candidates.size() && session.current_element.SameAs(candidates[next])) ++next;
      visit();
      EndBodyElement(session);
    }
    // The block reached the end of the body: nothing is left. (The last
    // paragraph of an enumeration from a paragraph on is an object of its
    // own, which no candidate is the same as.)
    if (!rest->HasMoreElements()) break;
  }
  for (const UnoTextElement& table : session.document.BodyTables()) {
    if (std::any_of(visited_tables.begin(), visited_tables.end(),
                    [&](const UnoTextElement& t) { return t.SameAs(table); }))
      continue;
    session.current_element = table;
    ProcessWriterTable(session, false);
  }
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
  session.dispose_current = false;
  // With "&UPDATE" the view's selection follows every paragraph, and with
  // declared table names every table needs a look at its first cell.
  std::optional<std::vector<UnoTextElement>> candidates;
  if (!job.settings.Update && job.table_names.Count() == 0)
    candidates = BodyElementsWithAmpersand(session.document, body);
  if (candidates) {
    WalkCandidates(session, body, *candidates);
  } else {
    WalkEveryBodyElement(session, body);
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

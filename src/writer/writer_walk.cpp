// One pass of the Writer walk: the body in document order (directives, false
// blocks, substitution, tables), then, when the pass inserted nothing, the
// header of the page style "Standard" and the document-wide replacement.
// With the walk component, the office makes what follows from each visit
// (writer_walk_office.h); the visits stay here, in the same order.
#include <algorithm>
#include <chrono>
#include <utility>

#include "platform/process.h"
#include "writer/uno_search.h"
#include "writer/walk_steps.h"
#include "writer/writer_session.h"
#include "writer/writer_walk_office.h"

namespace ormi {
namespace {

constexpr sal_Int32 kBlack = 0;
// How long the walk waits for the office to lay the loaded document out
// before it holds the layout (a 50,000-paragraph document takes some seconds).
constexpr std::chrono::seconds kLayoutWait{30};

void SubstituteParagraph(WriterSession& session, const UnoTextElement& paragraph,
                         std::u16string text) {
  SubstituteParagraph(session.job.variables, session.job.run, paragraph, std::move(text));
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

// The tables of the body that the walk stepped over: the table handler resets
// their colour, which is all their visit would have changed.
void VisitTablesLeft(WriterSession& session, const std::vector<UnoTextElement>& visited_tables) {
  for (const UnoTextElement& table : session.document.BodyTables()) {
    if (std::any_of(visited_tables.begin(), visited_tables.end(),
                    [&](const UnoTextElement& t) { return t.SameAs(table); }))
      continue;
    session.current_element = table;
    ProcessWriterTable(session, false);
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
  VisitTablesLeft(session, visited_tables);
}

// WalkCandidates() with the walk component. The candidates come with their
// kinds. No false block is open between two visits here: a stretch of plain
// paragraphs is substituted inside the office, and the visit of a directive
// paragraph asks the office for its text. From an element that leaves a
// false block open, the office removes every element up to the next
// directive paragraph and hands that directive back for its visit, until the
// block is closed. The walk's own calls in the document (a table's visit, an
// insertion) come after the office's waiting steps.
void WalkCandidatesInOffice(WriterSession& session, const std::vector<UnoTextElement>& candidates,
                            const std::vector<int>& kinds, InOfficeWalk& in_office) {
  std::vector<UnoTextElement> visited_tables;
  auto take_dispose = [&] { return std::exchange(session.dispose_current, false); };
  std::size_t next = 0;
  while (next < candidates.size()) {
    session.job.display.RunPendingEvents();
    if (kinds[next] == 0) {
      std::size_t end = next;
      while (end < candidates.size() && kinds[end] == 0) ++end;
      in_office.Substitute(next, end);
      next = end;
      continue;
    }
    const std::size_t k = next++;
    session.current_element = candidates[k];
    if (kinds[k] == 1) {
      // VisitBodyElement() of a paragraph, outside a false block.
      std::u16string text = in_office.Text(k);
      if (IsDirectiveText(text)) {
        DispatchWriterDirective(session, session.current_element, text);
      } else {
        in_office.Substitute(k, k + 1);
      }
    } else {
      in_office.Flush();
      visited_tables.push_back(session.current_element);
      ProcessWriterTable(session, session.job.settings.OoEvaluateCmdCell);
    }
    if (!session.blocks.InFalseBlock()) {
      if (take_dispose()) in_office.Dispose(k);
      continue;
    }
    InOfficeWalk::FalseBlockStop stop = in_office.FalseBlockFrom(k, take_dispose());
    bool body_goes_on = true;
    for (;;) {
      next = stop.next;
      if (!stop.directive) {
        body_goes_on = false;
        break;
      }
      session.job.display.RunPendingEvents();
      session.current_element = stop.paragraph;
      DispatchWriterDirective(session, session.current_element, stop.text);
      if (!session.blocks.InFalseBlock()) {
        body_goes_on = in_office.FalseBlockEnd(take_dispose());
        break;
      }
      stop = in_office.FalseBlockGoOn(take_dispose());
    }
    // The block reached the end of the body: nothing is left.
    if (!body_goes_on) break;
  }
  if (in_office.BodyTableCount() == 0) return;
  VisitTablesLeft(session, visited_tables);
}

}  // namespace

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
  // The hold begins once the office has laid the loaded document out (the
  // open step watches for that unless the layout is not held; later walks
  // find the hold in place). A report that does not come in time leaves the
  // walk as it would be without the wait.
  const ProcessId office = session.office ? session.office->Pid() : -1;
  session.layout_watch.WaitUntilLaidOut(session.document, kLayoutWait,
                                        [office] { return ProcessAlive(office); });
  UnoDocument::BatchEdit batch(session.document, !job.settings.Update);
  session.dispose_current = false;
  // With "&UPDATE" the view's selection follows every paragraph, and with
  // declared table names every table needs a look at its first cell.
  std::optional<InOfficeWalk> in_office;
  if (!job.settings.Update && job.table_names.Count() == 0)
    in_office = InOfficeWalk::Create(session, job.run);
  std::optional<std::vector<UnoTextElement>> candidates;
  std::vector<int> kinds;
  if (in_office) {
    // The office makes the body black.
    candidates = in_office->Search(session.document, job.variables, kinds);
    if (candidates) {
      WalkCandidatesInOffice(session, *candidates, kinds, *in_office);
    } else {
      WalkEveryBodyElement(session, session.document.BodyText());
    }
  } else {
    UnoText body = session.document.BodyText();
    body.SetCharColor(kBlack);
    if (!job.settings.Update && job.table_names.Count() == 0)
      candidates = BodyElementsWithAmpersand(session.document, body);
    if (candidates) {
      WalkCandidates(session, body, *candidates);
    } else {
      WalkEveryBodyElement(session, body);
    }
  }

  if (!job.run.RepeatWalk) {
    // Inside the office unless the header holds a table.
    if (!in_office || !in_office->WalkHeader(session.document)) {
      std::optional<UnoText> header;
      try {
        header = session.document.StandardHeaderText();
      } catch (...) {
        // No header on the standard page style: nothing to walk there.
      }
      if (header) WalkHeader(session, *header);
    }
    if (!job.settings.OoNoShape) ReplaceAllVariables(session, in_office ? &*in_office : nullptr);
  }
  session.view_cursor.GotoStart(false);
}

}  // namespace ormi

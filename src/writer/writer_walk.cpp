// One pass of the Writer walk: the body in document order (directives, false
// blocks, substitution, tables), then, when the pass inserted nothing, the
// header of the page style "Standard" and the document-wide replacement.
#include <algorithm>
#include <com/sun/star/beans/NamedValue.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/task/XJob.hpp>
#include <com/sun/star/uno/Sequence.hxx>

#include "office/uno_string.h"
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

// The walk component inside the office (walk_component.cpp), when the office
// has it: the search and the substitution of plain paragraphs are done there,
// one call for many paragraphs.
class InOfficeWalk {
 public:
  static std::optional<InOfficeWalk> Create(const WriterSession& session) {
    if (!session.office) return std::nullopt;
    const css::uno::Reference<css::uno::XComponentContext>& context = session.office->Context();
    if (!context.is()) return std::nullopt;
    css::uno::Reference<css::task::XJob> job;
    try {
      job.set(context->getServiceManager()->createInstanceWithContext(ORMI_WALK_SERVICE, context),
              css::uno::UNO_QUERY);
    } catch (const css::uno::Exception&) {
      return std::nullopt;
    }
    if (!job.is()) return std::nullopt;
    InOfficeWalk walk;
    walk.job_ = job;
    const VariableTable& variables = session.job.variables;
    const sal_Int32 count = variables.Count();
    css::uno::Sequence<rtl::OUString> names(count), values(count);
    css::uno::Sequence<sal_Int32> rows(count);
    std::u16string types;
    for (int i = 1; i <= count; ++i) {
      names[i - 1] = ToOUString(variables[i].Name);
      values[i - 1] = ToOUString(variables[i].Value);
      rows[i - 1] = variables[i].Row;
      types.push_back(variables[i].Type);
    }
    walk.Call({Named("Action", css::uno::Any(rtl::OUString("Variables"))),
               Named("Names", css::uno::Any(names)), Named("Values", css::uno::Any(values)),
               Named("Rows", css::uno::Any(rows)),
               Named("Types", css::uno::Any(ToOUString(types)))});
    return walk;
  }

  // BodyElementsWithAmpersand() inside the office, with each element's kind:
  // 0 a paragraph without a directive, 1 a directive paragraph, 2 a table.
  std::optional<std::vector<UnoTextElement>> Search(const UnoDocument& document,
                                                    std::vector<int>& kinds) {
    css::uno::Any found = Call({Named("Action", css::uno::Any(rtl::OUString("Search"))),
                                Named("Document", css::uno::Any(document.Get()))});
    css::uno::Sequence<css::uno::Any> parts;
    if (!(found >>= parts) || parts.getLength() != 3) return std::nullopt;
    css::uno::Sequence<css::uno::Reference<css::text::XTextRange>> paragraphs;
    css::uno::Sequence<css::uno::Reference<css::uno::XInterface>> tables;
    css::uno::Sequence<sal_Int16> kind_list;
    parts[0] >>= paragraphs;
    parts[1] >>= tables;
    parts[2] >>= kind_list;
    std::vector<UnoTextElement> elements;
    kinds.clear();
    for (sal_Int32 i = 0; i < kind_list.getLength(); ++i) {
      kinds.push_back(kind_list[i]);
      elements.push_back(kind_list[i] == 2 ? UnoTextElement(tables[i])
                                           : UnoTextElement(paragraphs[i]));
    }
    return elements;
  }

  // The references of the found paragraphs [from, to), all of kind 0.
  void Substitute(std::size_t from, std::size_t to, RunState& run) {
    css::uno::Any counts_any = Call({Named("Action", css::uno::Any(rtl::OUString("Substitute"))),
                                     Named("From", css::uno::Any(static_cast<sal_Int32>(from))),
                                     Named("To", css::uno::Any(static_cast<sal_Int32>(to)))});
    css::uno::Sequence<sal_Int32> counts;
    if ((counts_any >>= counts) && counts.getLength() == 2) {
      run.ResolvedCount += counts[0];
      run.UnresolvedCount += counts[1];
    }
  }

 private:
  static css::beans::NamedValue Named(const char* name, const css::uno::Any& value) {
    return css::beans::NamedValue(rtl::OUString::createFromAscii(name), value);
  }
  css::uno::Any Call(std::initializer_list<css::beans::NamedValue> arguments) {
    css::uno::Sequence<css::beans::NamedValue> sequence(static_cast<sal_Int32>(arguments.size()));
    sal_Int32 i = 0;
    for (const css::beans::NamedValue& argument : arguments) sequence[i++] = argument;
    return job_->execute(sequence);
  }

  css::uno::Reference<css::task::XJob> job_;
};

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
                    const std::vector<UnoTextElement>& candidates, InOfficeWalk* in_office,
                    const std::vector<int>& kinds) {
  std::vector<UnoTextElement> visited_tables;
  auto visit = [&] {
    if (!session.current_element.IsParagraph()) visited_tables.push_back(session.current_element);
    VisitBodyElement(session);
  };
  std::size_t next = 0;
  while (next < candidates.size()) {
    session.job.display.RunPendingEvents();
    // No false block is open here: a stretch of plain paragraphs is
    // substituted inside the office, in one call.
    if (in_office != nullptr && kinds[next] == 0) {
      std::size_t end = next;
      while (end < candidates.size() && kinds[end] == 0) ++end;
      in_office->Substitute(next, end, session.job.run);
      next = end;
      continue;
    }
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
  std::optional<InOfficeWalk> in_office;
  std::vector<int> kinds;
  if (!job.settings.Update && job.table_names.Count() == 0) {
    in_office = InOfficeWalk::Create(session);
    candidates = in_office ? in_office->Search(session.document, kinds)
                           : BodyElementsWithAmpersand(session.document, body);
  }
  if (candidates) {
    WalkCandidates(session, body, *candidates, in_office ? &*in_office : nullptr, kinds);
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

// One pass of the Writer walk: the body in document order (directives, false
// blocks, substitution, tables), then, when the pass inserted nothing, the
// header of the page style "Standard" and the document-wide replacement.
#include "writer/writer_session.h"
#include "writer/writer_substitution.h"

namespace ormi {
namespace {

constexpr sal_Int32 kBlack = 0;

bool IsDirectiveText(const std::u16string& text) { return text.compare(0, 2, u"&&") == 0; }

// References replaced; the paragraph is written back only when its text
// changed. (Its text was made black with the rest of its text, at once.)
void SubstituteParagraph(WriterSession& session, const UnoTextElement& paragraph,
                         std::u16string text) {
  std::u16string original = text;
  SubstituteInText(session.job, text, 0, nullptr);
  if (text != original) paragraph.SetString(text);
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

void WalkWriterDocument(WriterSession& session) {
  Job& job = session.job;
  job.StartWalk();
  session.blocks.Reset();
  job.run.RepeatWalk = false;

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

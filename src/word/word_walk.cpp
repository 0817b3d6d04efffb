#include "word/word_walk.h"

#include "platform/text.h"
#include "template/directive.h"
#include "word/word_directive_host.h"
#include "word/word_substitution.h"
#include "word/word_table_rows.h"

namespace ormi::word {
namespace {

enum class Selecting { kYes, kNo };

void VisitParagraph(WordBackendState& state, Paragraph paragraph, Selecting selecting) {
  state.CurrentParagraph = std::move(paragraph);
  state.CurrentRange = state.CurrentParagraph->GetRange();
  if (selecting == Selecting::kYes && state.job.settings.Update) state.CurrentRange->Select();
  ProcessWordParagraph(state);
}

void VisitStory(WordBackendState& state, ParagraphCursor paragraphs) {
  while (std::optional<Paragraph> paragraph = paragraphs.Next()) {
    VisitParagraph(state, std::move(*paragraph), Selecting::kYes);
  }
}

// Headers and footers are never selected, and are left alone once a
// directive has failed.
void VisitHeaderOrFooter(WordBackendState& state, ParagraphCursor paragraphs) {
  while (std::optional<Paragraph> paragraph = paragraphs.Next()) {
    if (state.job.Failed()) return;
    VisitParagraph(state, std::move(*paragraph), Selecting::kNo);
  }
}

// Plain text in a dropped branch goes; in a table the whole table goes.
void RemoveIfInFalseBlock(WordBackendState& state) {
  if (!state.blocks.InFalseBlock()) return;
  Range& range = *state.CurrentRange;
  if (range.Information(kWithInTable)) {
    range.Tables(1).Delete();
  } else {
    range.Delete();
  }
}

}  // namespace

bool ContainsCntInUpperCase(std::u16string_view text) {
  // Only 'c' and 'C' upper-case to 'C' (and so for 'N' and 'T'): setting the
  // 0x20 bit folds exactly those two onto the lower-case letter, so the
  // upper-case copy of the text is not needed.
  auto folds_to = [](char16_t c, char16_t lower) { return (c | 0x20) == lower; };
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    if (folds_to(text[i], u'c') && folds_to(text[i + 1], u'n') && folds_to(text[i + 2], u't')) {
      return true;
    }
  }
  return false;
}

std::u16string_view WithoutParagraphMark(std::u16string_view text) {
  if (text.ends_with(u"\r\a")) return text.substr(0, text.size() - 2);
  if (text.ends_with(u'\r')) return text.substr(0, text.size() - 1);
  return text;
}

void WalkWordDocument(WordBackendState& state) {
  Job& job = state.job;
  Application& application = *state.WordApplication;
  Document& document = *state.WordDocument;

  job.StartWalk();
  state.blocks.Reset();
  state.InsertionsThisWalk = 0;
  state.InsertedBytesThisWalk = 0;
  application.SetScreenUpdating(job.settings.Update);

  VisitStory(state, document.Paragraphs());

  for (int i = 1; i <= document.ShapeCount(); ++i) {
    const Shape shape = document.Shapes(i);
    if (shape.Type() == kShapeTextBox) VisitStory(state, shape.TextFrameTextRange().Paragraphs());
  }

  const int sections = document.SectionCount();
  for (int i = 1; i <= sections; ++i) {
    const Section section = document.Sections(i);
    VisitHeaderOrFooter(state, section.HeaderRange(kHeaderFooterPrimary).Paragraphs());
    VisitHeaderOrFooter(state, section.FooterRange(kHeaderFooterPrimary).Paragraphs());
  }

  if (job.Failed()) return;

  Selection& selection = application.GetSelection();
  selection.WholeStory();
  selection.SetFontColorIndex(kColorAutomatic);
  selection.MoveUp(kUnitLine, 1);
  application.SetScreenUpdating(true);
}

void ProcessWordParagraph(WordBackendState& state) {
  std::u16string text = state.CurrentRange->Text();
  const std::size_t first = FindUnit(text, u'&');
  const bool opens_reference =
      first != std::u16string::npos && (first + 1 == text.size() || text[first + 1] != u' ');

  if (opens_reference) {
    if (first + 1 < text.size() && text[first + 1] == u'&') {
      WordDirectiveHost host(state);
      DispatchDirective(state.job, state.blocks, host, WithoutParagraphMark(text));
      return;
    }
    if (FindUnit(text, u'&', first + 2) != std::u16string::npos) {
      // A CNT paragraph outside a table is no template row: its references
      // are replaced like any other.
      if (ContainsCntInUpperCase(text) && state.CurrentRange->Information(kWithInTable)) {
        ExpandWordTableRows(state);
      } else {
        SubstituteWordReferences(state, std::move(text));
      }
      return;
    }
    // An opening '&' without a closing one is plain text.
  }
  RemoveIfInFalseBlock(state);
}

}  // namespace ormi::word

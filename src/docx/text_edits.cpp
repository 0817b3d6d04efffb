// Changes to text and its formatting: setting a range's text, Find.Execute,
// run properties, automatic colour and cell shading.
#include <algorithm>
#include <optional>

#include "docx/automatic_colour.h"
#include "docx/document_state.h"
#include "docx/wordml.h"
#include "platform/text.h"

namespace ormi::word::engine {
namespace {

// Every carriage return or line feed becomes one vertical tab, a CR LF pair counting as a single
// break, and tab, vertical tab and form feed pass through. Other control characters are dropped,
// as are U+FFFE and U+FFFF, which XML 1.0 does not allow. So "a\r\nb" followed by U+0001 and "c"
// gives "a\vbc".
std::u16string NormalizeInsertText(std::u16string_view text) {
  std::u16string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    if (c == u'\r' || c == u'\n') {
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
      out.push_back(u'\v');
    } else if (c >= 0x20 || c == u'\t' || c == u'\v' || c == u'\f') {
      if (c != 0xFFFE && c != 0xFFFF) out.push_back(c);
    }
  }
  return out;
}

// True when NormalizeInsertText would return `text` unchanged.
bool IsInsertableAsIs(std::u16string_view text) {
  for (char16_t c : text) {
    // CR and LF fail this test as well, since they lie below 0x20 and NormalizeInsertText rewrites
    // them.
    if (c < 0x20 ? c != u'\t' && c != u'\v' && c != u'\f' : c >= 0xFFFE) return false;
  }
  return true;
}

}  // namespace

void DocumentState::SetText(RangeState& range, std::u16string_view raw) {
  Check(range);
  Edited();
  // Trailing paragraph and end-of-cell marks are stripped so that text in the form Range::Text
  // reports can be written back without adding paragraphs: "C\r\a" leaves "C", and "A\rB\r\a"
  // leaves "A\rB".
  std::u16string_view text = raw;
  while (!text.empty() && (text.back() == u'\a' || text.back() == u'\r')) text.remove_suffix(1);
  // A span stays inside its paragraph, so returns within the text become line breaks here instead
  // of new paragraphs.
  if (range.kind == RangeKind::kSpan) {
    std::u16string clean = NormalizeInsertText(text);
    ReplaceSpan(range.node, range.span_start, range.span_end, clean);
    // The end is taken from the cleaned text, which can be shorter than what was passed in:
    // "a\r\nb" is four units going in and three coming out.
    range.span_end = range.span_start + clean.size();
    Touch(range.part, range.node);
    return;
  }
  // Paragraphs: one per carriage return. A single line that needs no
  // normalizing, the common case, is written as it stands.
  std::vector<std::u16string> lines;
  // On the short path `lines` stays empty, so the loop that adds further paragraphs does not run.
  std::u16string_view first_line = text;
  if (text.find(u'\r') != std::u16string_view::npos || !IsInsertableAsIs(text)) {
    std::size_t start = 0;
    for (;;) {
      std::size_t cr = text.find(u'\r', start);
      std::u16string_view line =
          text.substr(start, cr == std::u16string_view::npos ? cr : cr - start);
      // Splitting at the carriage return leaves the line feed of a CR LF pair at the front of the
      // next line, where it would turn into a line break. "a\r\nb" gives the lines "a" and "b",
      // while "a\nb" stays one line, "a\vb".
      if (!line.empty() && line.front() == u'\n') line.remove_prefix(1);
      lines.push_back(NormalizeInsertText(line));
      if (cr == std::u16string_view::npos) break;
      start = cr + 1;
    }
    // This view points into `lines`, which must not grow after this.
    first_line = lines[0];
  }
  pugi::xml_node first;
  pugi::xml_node container;
  if (range.kind == RangeKind::kParagraph) {
    first = range.node;
  } else if (range.kind == RangeKind::kPoint) {
    container = range.node;
    // A point has no text of its own, so a new paragraph is put at its position to receive the
    // first line.
    first = NewParagraphLike(container, range.before, {});
    Inserted(container, range.before, first);
  } else if (range.kind == RangeKind::kStory || range.kind == RangeKind::kCell) {
    container = range.node;
    if (!container) throw WordError("this story has no text");
    if (range.kind == RangeKind::kCell) PrefetchContent(container);
    // Refused before anything is removed, so the failing call leaves the body's content in place.
    if (Is(container, "w:body")) throw WordError("the main text cannot be replaced");
    // Nodes are collected first and removed after the walk, because removing one during it would
    // break the step to its next sibling. The first paragraph is kept for its formatting, and
    // elements not named here, such as the cell's properties, stay.
    std::vector<pugi::xml_node> doomed;
    for (pugi::xml_node c = container.first_child(); c; c = c.next_sibling()) {
      if (c.type() != pugi::node_element) continue;
      const char* n = c.name();  // read once: a cell holds mostly its properties and a paragraph
      if (SameName(n, "w:p")) {
        if (first) {
          doomed.push_back(c);
        } else {
          first = c;
        }
      } else if (SameName(n, "w:tbl") || SameName(n, "w:sdt") || SameName(n, "w:customXml")) {
        doomed.push_back(c);
      }
    }
    for (pugi::xml_node c : doomed) Remove(range.part, c);
    // A container that held just a table, for example, has no paragraph left to write into.
    if (!first) first = container.append_child("w:p");
  } else {
    throw WordError("this range has no text to set");
  }
  ContentReplaced();
  // The paragraphs written share their place in the story, a cell's paragraph
  // that of its cell.
  const StoryPlace place = range.kind == RangeKind::kCell ? PlaceOfCell(container) : PlaceOf(first);
  SetParagraphText(first, first_line, place.deleted);
  pugi::xml_node last = first;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    // Copying the first paragraph gives each further line its formatting, and inserting after
    // `last` keeps the lines in order.
    pugi::xml_node p = last.parent().insert_copy_after(first, last);
    // A copied section break would end another section at every added line.
    if (pugi::xml_node sect = Child(Child(p, "w:pPr"), "w:sectPr"))
      sect.parent().remove_child(sect);
    SetParagraphText(p, lines[i], place.deleted);
    last = p;
  }
  Touch(range.part, place);
}

bool DocumentState::FindExecute(RangeState& range, std::u16string_view find,
                                std::u16string_view replace) {
  Check(range);
  if (find.empty()) return false;
  std::u16string normalized;
  std::u16string_view clean = replace;
  if (!IsInsertableAsIs(replace)) {
    normalized = NormalizeInsertText(replace);
    clean = normalized;
  }
  // Searches one paragraph's text on its own, so a match cannot run across a paragraph mark. On
  // success the range itself is narrowed to the replacement.
  auto replace_in = [&](pugi::xml_node p) {
    ParagraphText& read = TextOf(p);
    const std::u16string& text = read.text;
    std::size_t start = 0, end = text.size();
    if (range.kind == RangeKind::kSpan) {
      // The stored offsets are clamped because the paragraph may have become shorter than the span
      // recorded.
      start = std::min(range.span_start, text.size());
      end = std::min(range.span_end, text.size());
    }
    std::size_t pos = FindText(text, find, start);
    // The match must end inside the span as well: with a span from 2 to 5, a three-character match
    // at 3 ends at 6 and is refused.
    if (pos == std::u16string::npos || pos + find.size() > end) return false;
    const bool current = ReplaceSpan(p, read, pos, pos + find.size(), clean);
    Touch(range.part, p);
    if (current) text_of_.Validate(edits_, p);  // brought up to date with the change
    range.kind = RangeKind::kSpan;
    range.node = p;
    range.span_start = pos;
    // Replacing "bb" in "abbc" with "xyz" leaves a span from 1 to 4, so a further search on this
    // range sees "xyz" alone.
    range.span_end = pos + clean.size();
    return true;
  };
  // A paragraph or a span within one, the common case, needs no list.
  if ((range.kind == RangeKind::kParagraph || range.kind == RangeKind::kSpan) && range.node) {
    return replace_in(range.node);
  }
  for (pugi::xml_node p : ParagraphsOf(range)) {
    if (replace_in(p)) return true;
  }
  return false;
}

// This can change the tree. For a span, runs are split at both ends so that formatting does not
// spill onto neighbouring text: in a run "abcdef" with a span from 2 to 4, the run returned holds
// "cd".
std::vector<pugi::xml_node> DocumentState::RunsOf(RangeState& range) {
  std::vector<pugi::xml_node> runs;
  if (range.kind == RangeKind::kSpan) {
    SplitRunsAt(range.node, range.span_end);
    SplitRunsAt(range.node, range.span_start);
    runs = RunsWithin(range.node, range.span_start, range.span_end);
  } else {
    for (pugi::xml_node p : ParagraphsOf(range)) {
      for (pugi::xml_node run : AllRuns(p)) runs.push_back(run);
    }
  }
  return runs;
}

void DocumentState::SetRunProperty(RangeState& range, const char* name, const char* value) {
  Check(range);
  Edited();
  // WholeStoryColourAuto skips its walk of the main text while this flag is unset and the styles
  // pass on no colours.
  if (SameName(name, "w:color")) main_may_hold_colour_ = true;
  std::vector<pugi::xml_node> runs = RunsOf(range);
  for (pugi::xml_node run : runs) {
    pugi::xml_node rpr = RunProperties(run);
    // A null value removes the property, so the run falls back to what it inherits.
    if (value == nullptr) {
      if (pugi::xml_node c = Child(rpr, name)) rpr.remove_child(c);
      continue;
    }
    pugi::xml_node prop = PropertyChild(rpr, name);
    SetVal(prop, value);
    // w:bCs is the bold setting for complex-script text and is kept in step with w:b.
    if (SameName(name, "w:b")) SetVal(PropertyChild(rpr, "w:bCs"), value);
  }
  if (!runs.empty()) Touch(range.part, runs.front());
}

void DocumentState::WholeStoryColourAuto() {
  CheckOpen();
  RangeState& sel = selection_;
  // A story coloured again with no change since gives the same tree: the
  // colours written are automatic, and nothing else can have moved.
  const bool whole_story = sel.kind == RangeKind::kStory && IsLive(sel.node);
  if (whole_story && coloured_.HoldsFor(edits_, sel.node)) return;
  Edited();
  std::optional<AutomaticColour> colour;
  try {
    Part* styles = package_.RelatedPart(*main_, "styles");
    colour.emplace(styles ? package_.Xml(*styles).document_element() : pugi::xml_node());
  } catch (const WordError&) {
    colour.emplace(AutomaticColour::Unknown());  // unreadable styles: colour every run
  }
  if (whole_story) {
    // With no colour to inherit, only a w:color of a run's own can change.
    if (sel.part != main_ || main_may_hold_colour_ || colour->InheritsColours()) {
      colour->ApplyToStory(sel.node);
      if (sel.part == main_) main_may_hold_colour_ = true;
    }
    Touch(sel.part, sel.node);
    coloured_.Validate(edits_, sel.node);
    return;
  }
  Check(sel);
  std::vector<pugi::xml_node> runs = RunsOf(sel);
  for (pugi::xml_node run : runs) colour->ApplyToRun(run);
  if (sel.part == main_) main_may_hold_colour_ = true;
  if (!runs.empty()) Touch(sel.part, runs.front());
}

void DocumentState::ClearShading(RangeState& cell) {
  Check(cell);
  Edited();
  pugi::xml_node tc = cell.node;
  pugi::xml_node tcpr = Child(tc, "w:tcPr");
  // The schema wants w:tcPr ahead of the cell's content.
  if (!tcpr) tcpr = tc.prepend_child("w:tcPr");
  pugi::xml_node shd = PropertyChild(tcpr, "w:shd");
  // Theme attributes take precedence over w:fill and w:color, so any left behind would keep the
  // old colour showing.
  for (const char* drop : {"w:themeFill", "w:themeFillShade", "w:themeFillTint", "w:themeColor",
                           "w:themeShade", "w:themeTint"}) {
    shd.remove_attribute(drop);
  }
  SetVal(shd, "clear");
  for (const char* name : {"w:color", "w:fill"}) {
    pugi::xml_attribute a = shd.attribute(name);
    if (!a) a = shd.append_attribute(name);
    a.set_value("auto");
  }
  Touch(cell.part, tc);
}

}  // namespace ormi::word::engine

// The text of a range as Word reports it, with paragraph and end-of-cell
// marks.
#include <algorithm>

#include "docx/document_state.h"
#include "docx/wordml.h"

namespace ormi::word::engine {
namespace {

// The paragraph mark after a paragraph's text: the end-of-cell mark for the
// last paragraph of a cell.
const char16_t* MarkOf(pugi::xml_node p) {
  if (Is(p.parent(), "w:tc") && !NextElement(p)) return u"\r\a";
  return u"\r";
}

}  // namespace

std::vector<pugi::xml_node> DocumentState::ParagraphsOf(const RangeState& range) {
  std::vector<pugi::xml_node> out;
  if (range.kind == RangeKind::kPoint || !range.node) return out;
  if (range.kind == RangeKind::kParagraph || range.kind == RangeKind::kSpan) {
    out.push_back(range.node);
    return out;
  }
  RangeState walk = range;
  walk.at = range.node;
  walk.at_visited = false;
  walk.cursor_live = {};
  while (std::optional<pugi::xml_node> p = Next(walk)) out.push_back(*p);
  return out;
}

ParagraphText& DocumentState::TextOf(pugi::xml_node p) {
  return text_of_.Get(edits_, p, [&](ParagraphText& text) { ReadParagraph(p, text); });
}

std::u16string DocumentState::Text(const RangeState& range) {
  Check(range);
  if (range.kind == RangeKind::kSpan) {
    const std::u16string& text = TextOf(range.node).text;
    std::size_t start = std::min(range.span_start, text.size());
    std::size_t end = std::min(range.span_end, text.size());
    return text.substr(start, end - start);
  }
  if (range.kind == RangeKind::kParagraph) {
    const std::u16string& text = TextOf(range.node).text;
    const char16_t* mark = MarkOf(range.node);
    std::u16string out;
    out.reserve(text.size() + 2);
    out += text;
    out += mark;
    return out;
  }
  std::u16string out;
  for (pugi::xml_node p : ParagraphsOf(range)) {
    out += TextOf(p).text;
    out += MarkOf(p);
  }
  return out;
}

}  // namespace ormi::word::engine

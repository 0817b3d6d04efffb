// Range.Delete, Table.Delete and Row.Delete: what goes, and the paragraph
// that stays where a story, cell or section needs one.
#include <algorithm>
#include <string_view>
#include <utility>

#include "docx/document_state.h"
#include "docx/wordml.h"

namespace ormi::word::engine {
namespace {

int IntAttribute(pugi::xml_node node, const char* name, int fallback) {
  pugi::xml_attribute a = node.attribute(name);
  return a ? a.as_int(fallback) : fallback;
}

// (first grid column, cell) for each cell of a row.
std::vector<std::pair<int, pugi::xml_node>> GridCells(pugi::xml_node row) {
  std::vector<std::pair<int, pugi::xml_node>> out;
  int column = IntAttribute(Child(Child(row, "w:trPr"), "w:gridBefore"), "w:val", 0);
  for (pugi::xml_node cell : CellsOf(row)) {
    out.emplace_back(column, cell);
    column += std::max(1, IntAttribute(Child(Child(cell, "w:tcPr"), "w:gridSpan"), "w:val", 1));
  }
  return out;
}

void ClearParagraphContent(pugi::xml_node p) {
  for (pugi::xml_node c = p.first_child(); c;) {
    pugi::xml_node next = c.next_sibling();
    if (c.type() == pugi::node_element && !Is(c, "w:pPr") && !Is(c, "w:bookmarkStart") &&
        !Is(c, "w:bookmarkEnd")) {
      p.remove_child(c);
    }
    c = next;
  }
}

bool IsBlock(pugi::xml_node node) {
  return Is(node, "w:p") || Is(node, "w:tbl") || Is(node, "w:sdt") || Is(node, "w:customXml");
}

// True when `block` cannot go without a paragraph taking its place: a story,
// cell or content control must end with a paragraph (custom XML or a content
// control is not one, even if it holds some), and two tables must not become
// one. Bookmark ends, section properties and the like between blocks count
// for nothing.
bool NeedsParagraphInPlaceOf(pugi::xml_node block) {
  pugi::xml_node prev = PreviousElement(block);
  while (prev && !IsBlock(prev)) prev = PreviousElement(prev);
  pugi::xml_node next = NextElement(block);
  while (next && !IsBlock(next)) next = NextElement(next);
  return (!next && !Is(prev, "w:p")) || (Is(prev, "w:tbl") && Is(next, "w:tbl"));
}

}  // namespace

void DocumentState::DeleteParagraph(RangeState& range, pugi::xml_node p) {
  Edited();
  pugi::xml_node parent = p.parent();
  pugi::xml_node next = NextElement(p);
  const bool keep =
      static_cast<bool>(Child(Child(p, "w:pPr"), "w:sectPr")) || NeedsParagraphInPlaceOf(p);
  if (keep) {
    ContentReplaced();
    ClearParagraphContent(p);
    Touch(range.part, p);
    range.kind = RangeKind::kPoint;
    range.node = parent;
    range.before = p;
    return;
  }
  Remove(range.part, p);
  range.kind = RangeKind::kPoint;
  range.node = parent;
  range.before = next;
}

void DocumentState::DeleteTable(Part* part, pugi::xml_node table) {
  Edited();
  if (NeedsParagraphInPlaceOf(table)) NewParagraphLike(table.parent(), table, {});
  Remove(part, table);
}

void DocumentState::DeleteRow(Part* part, pugi::xml_node row) {
  Edited();
  pugi::xml_node table = Is(row.parent(), "w:tbl") ? row.parent() : EnclosingInStory(row, "w:tbl");
  std::vector<pugi::xml_node> rows = RowsOf(table);
  if (rows.size() <= 1) {
    DeleteTable(part, table);
    return;
  }
  // A vertical merge that started in this row starts in the next one instead.
  auto it = std::find(rows.begin(), rows.end(), row);
  if (it != rows.end() && it + 1 != rows.end()) {
    auto below = GridCells(*(it + 1));
    for (auto [column, cell] : GridCells(row)) {
      pugi::xml_node merge = Child(Child(cell, "w:tcPr"), "w:vMerge");
      if (!merge || std::string_view(merge.attribute("w:val").value()) != "restart") continue;
      for (auto [c2, cell2] : below) {
        pugi::xml_node merge2 = Child(Child(cell2, "w:tcPr"), "w:vMerge");
        if (c2 == column && merge2 &&
            std::string_view(merge2.attribute("w:val").value()) != "restart") {
          SetVal(merge2, "restart");
        }
      }
    }
  }
  Remove(part, row);
}

void DocumentState::DeleteRange(RangeState& range) {
  Check(range);
  Edited();
  switch (range.kind) {
    case RangeKind::kParagraph:
      DeleteParagraph(range, range.node);
      break;
    case RangeKind::kSpan:
      ReplaceSpan(range.node, range.span_start, range.span_end, u"");
      range.span_end = range.span_start;
      Touch(range.part, range.node);
      break;
    case RangeKind::kTable:
      DeleteTable(range.part, range.node);
      break;
    case RangeKind::kRow:
      DeleteRow(range.part, range.node);
      break;
    case RangeKind::kPoint:
      break;
    case RangeKind::kStory:
    case RangeKind::kCell:
      if (!range.node) break;
      if (Is(range.node, "w:body")) {
        // The whole main text: every block goes but the section breaks.
        for (pugi::xml_node p : ParagraphsOf(range)) {
          if (!IsLive(p)) continue;
          RangeState one = range;
          one.kind = RangeKind::kParagraph;
          one.node = p;
          DeleteParagraph(one, p);
        }
        for (pugi::xml_node c = FirstElement(body_); c;) {
          pugi::xml_node next = NextElement(c);
          if (Is(c, "w:tbl")) DeleteTable(range.part, c);
          c = next;
        }
      } else {
        SetText(range, u"");
      }
      break;
    default:
      throw WordError("this range cannot be deleted");
  }
}

}  // namespace ormi::word::engine

#include "docx/document_state.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "docx/automatic_colour.h"
#include "docx/paragraph_text.h"
#include "docx/wordml.h"
#include "platform/text.h"

namespace ormi::word::engine {
namespace {

constexpr const char* kOfficeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
constexpr const char* kSettings =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings";

// The stories beside the main text, by the type of their relationship.
bool IsOtherStory(std::string_view type) {
  constexpr std::string_view kBase =
      "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
  if (!type.starts_with(kBase)) return false;
  type.remove_prefix(kBase.size());
  return type == "header" || type == "footer" || type == "footnotes" || type == "endnotes" ||
         type == "comments";
}

bool IsAncestorOrSelf(pugi::xml_node ancestor, pugi::xml_node node) {
  for (pugi::xml_node up = node; up; up = up.parent()) {
    if (up == ancestor) return true;
  }
  return false;
}

// Elements of a row or table reached through content controls and custom XML.
void CollectChildren(pugi::xml_node parent, const char* name, std::vector<pugi::xml_node>& out) {
  for (pugi::xml_node c = FirstElement(parent); c; c = NextElement(c)) {
    if (Is(c, name)) {
      out.push_back(c);
    } else if (Is(c, "w:sdt")) {
      CollectChildren(Child(c, "w:sdtContent"), name, out);
    } else if (Is(c, "w:customXml") || Is(c, "w:sdtContent")) {
      CollectChildren(c, name, out);
    }
  }
}

std::vector<pugi::xml_node> RowsOf(pugi::xml_node table) {
  std::vector<pugi::xml_node> rows;
  CollectChildren(table, "w:tr", rows);
  return rows;
}

std::vector<pugi::xml_node> CellsOf(pugi::xml_node row) {
  std::vector<pugi::xml_node> cells;
  CollectChildren(row, "w:tc", cells);
  return cells;
}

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
    if (c < 0x20 ? c != u'\t' && c != u'\v' && c != u'\f' : c >= 0xFFFE) return false;
  }
  return true;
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

// The paragraph mark after a paragraph's text: the end-of-cell mark for the
// last paragraph of a cell.
const char16_t* MarkOf(pugi::xml_node p) {
  if (Is(p.parent(), "w:tc") && !NextElement(p)) return u"\r\a";
  return u"\r";
}

// The last element child named `name`: the body's w:sectPr, looked for from
// the end where it stands rather than past every paragraph.
pugi::xml_node LastChild(pugi::xml_node node, const char* name) {
  for (pugi::xml_node c = node.last_child(); c; c = c.previous_sibling()) {
    if (Is(c, name)) return c;
  }
  return {};
}

// What the main text as stored can hold, told by the names of its start
// tags: it spares the whole-story passes a walk of a text that holds nothing
// they look for. Unknown, everything may be there.
struct StoredNames {
  bool shapes = true;
  bool colour = true;
  std::size_t sections = 2;  // w:sectPr elements, counted up to 2
};

StoredNames NamesIn(std::string_view text) {
  std::vector<std::string_view> names(std::begin(kShapeElements), std::end(kShapeElements));
  const std::size_t shapes = names.size();
  names.push_back("w:color");
  names.push_back("w:sectPr");
  const std::vector<std::size_t> tags = ElementTags(text, names, 2);
  StoredNames stored;
  stored.shapes =
      std::any_of(tags.begin(), tags.begin() + shapes, [](std::size_t n) { return n > 0; });
  stored.colour = tags[shapes] > 0;
  stored.sections = tags[shapes + 1];
  return stored;
}

}  // namespace

DocumentState::DocumentState(std::string file_path, std::string bytes)
    : path(std::move(file_path)), package(std::move(bytes)) {
  // Word opens no package without readable content types.
  Part* types = package.FindPart("[Content_Types].xml");
  if (types == nullptr) throw WordError("not a package: no content types");
  package.Xml(*types);
  std::string main_name = "word/document.xml";
  Part root;
  for (const Relationship& rel : package.Relationships(root)) {
    if (rel.type == kOfficeDocument && !rel.external) {
      main_name = Package::ResolveTarget("", rel.target);
      break;
    }
  }
  main = package.FindPart(main_name);
  if (main == nullptr) main = package.FindPart("word/document.xml");
  if (main == nullptr) throw WordError("not a Word document: no main document part");
  StoredNames stored;
  pugi::xml_node document =
      package.Xml(*main, [&](std::string_view text) { stored = NamesIn(text); }).document_element();
  body = Child(document, "w:body");
  if (!Is(document, "w:document") || !body) throw WordError("not a Word document: no body");
  main_may_hold_shapes = stored.shapes;
  main_may_hold_colour = stored.colour;
  // The one w:sectPr, if any, is the body's own: no paragraph ends a section.
  main_may_hold_paragraph_sections =
      !(stored.sections == 0 || (stored.sections == 1 && LastChild(body, "w:sectPr")));
  for (const Relationship& rel : package.Relationships(*main)) {
    if (rel.type != kSettings || rel.external) continue;
    if (Part* settings = package.FindPart(Package::ResolveTarget(main->name, rel.target))) {
      pugi::xml_node proof = Child(package.Xml(*settings).document_element(), "w:proofState");
      spelling_original = std::string_view(proof.attribute("w:spelling").value()) == "clean";
      grammar_original = std::string_view(proof.attribute("w:grammar").value()) == "clean";
    }
  }
  spelling_checked = spelling_original;
  grammar_checked = grammar_original;
  selection.part = main;
  selection.kind = RangeKind::kPoint;
  selection.node = body;
  selection.before = FirstElement(body);
}

std::shared_ptr<RangeState> DocumentState::NewState(Part* part, RangeKind kind,
                                                    pugi::xml_node node) {
  auto state = std::make_shared<RangeState>();
  state->doc = shared_from_this();
  state->part = part;
  state->kind = kind;
  state->node = node;
  return state;
}

std::shared_ptr<RangeState> DocumentState::NewLiveState(Part* part, RangeKind kind,
                                                        pugi::xml_node node) {
  std::shared_ptr<RangeState> state = NewState(part, kind, node);
  state->live = node;
  state->live_at = structure_generation;
  return state;
}

void DocumentState::CheckOpen() const {
  if (closed) throw WordError("the document is closed");
}

void DocumentState::Check(const RangeState& state) const {
  CheckOpen();
  // An empty header, or a shape without a text frame.
  if ((state.kind == RangeKind::kStory || state.kind == RangeKind::kShape) && !state.node) return;
  if (state.live == state.node && state.live_at == structure_generation) return;
  if (!IsLive(state.node)) throw WordError("the content of this range has been deleted");
  state.live = state.node;
  state.live_at = structure_generation;
}

long DocumentState::NextId() {
  if (next_id < 0) {
    long max = 0;
    struct Walker : pugi::xml_tree_walker {
      long* max;
      bool for_each(pugi::xml_node& node) override {
        if (node.type() != pugi::node_element) return true;
        for (const char* name : {"w:id", "id"}) {
          pugi::xml_attribute a = node.attribute(name);
          if (a) {
            long v = std::strtol(a.value(), nullptr, 10);
            if (v > *max && v < 0x7FFFFFF0L) *max = v;
          }
        }
        return true;
      }
    } walker;
    walker.max = &max;
    package.Xml(*main).traverse(walker);
    // Drawing and revision ids are the document's, not a story's: the other
    // stories' count too. One that cannot be read is written back as it was.
    for (const Relationship& rel : package.Relationships(*main)) {
      if (rel.external || !IsOtherStory(rel.type)) continue;
      Part* story = package.FindPart(Package::ResolveTarget(main->name, rel.target));
      if (story == nullptr || story == main) continue;
      try {
        package.Xml(*story).traverse(walker);
      } catch (const WordError&) {
      }
    }
    next_id = max + 1;
  }
  return next_id++;
}

DocumentState::StoryPlace DocumentState::PlaceOf(pugi::xml_node node) {
  // The walk up stops at the story's root, above which there is neither a
  // deletion nor a text box, unless that root is a text box's: then the
  // mc:Choice above tells whether it has a VML copy to bring up to date when
  // saving.
  StoryPlace place;
  pugi::xml_node box;
  for (pugi::xml_node up = node; up; up = up.parent()) {
    const char* n = up.name();
    if (!box) {
      if (IsStoryRootName(n)) {
        if (!SameName(n, "w:txbxContent")) break;
        box = up;
      } else if (SameName(n, "w:del") && up != node) {
        place.deleted = true;
      }
    } else if (SameName(n, "mc:Choice")) {
      place.box = box;
      break;
    }
  }
  return place;
}

const DocumentState::StoryPlace& DocumentState::PlaceOfCell(pugi::xml_node cell) {
  // A cell is neither a deletion nor a story's root: its place is that of
  // anything in its row, found by the same walk from the row up.
  pugi::xml_node row = cell.parent();
  if (placed_generation != structure_generation || placed_row != row) {
    row_place = PlaceOf(cell);
    placed_row = row;
    placed_generation = structure_generation;
  }
  return row_place;
}

void DocumentState::Touch(Part* part, const StoryPlace& place) {
  Edited();
  part->dirty = true;
  if (place.box && std::find(edited_text_boxes.begin(), edited_text_boxes.end(), place.box) ==
                       edited_text_boxes.end()) {
    edited_text_boxes.push_back(place.box);
  }
}

// ---- cursors ----

std::shared_ptr<RangeState> DocumentState::NewCursor(const RangeState& range) {
  Check(range);
  auto cursor = std::make_shared<RangeState>(range);
  cursor->doc = shared_from_this();
  if (range.kind == RangeKind::kSpan) cursor->kind = RangeKind::kParagraph;
  if (range.kind == RangeKind::kPoint) cursor->node = {};
  cursor->at = cursor->node;
  cursor->at_visited = false;
  cursor->cursor_live_at = -1;
  std::erase_if(cursors, [](const std::weak_ptr<RangeState>& w) { return w.expired(); });
  cursors.push_back(cursor);
  return cursor;
}

std::optional<pugi::xml_node> DocumentState::Next(RangeState& cursor) {
  CheckOpen();
  pugi::xml_node root = cursor.node;
  pugi::xml_node n = cursor.at;
  bool visited = cursor.at_visited;
  const bool known_live = cursor.cursor_live_at == structure_generation;
  if (!root || !n || (!known_live && (!IsLive(root) || !IsLive(n)))) {
    cursor.at = {};
    return std::nullopt;
  }
  // The walk steps through every child, not only elements: text, comments
  // and the like are passed over as content without paragraphs, which saves
  // asking each sibling's type (a call into the library). Each node's name
  // is read once.
  for (;;) {
    if (!visited) {
      const char* name = n.name();
      const bool paragraph = SameName(name, "w:p");
      if (paragraph && n.type() == pugi::node_element) {
        cursor.at = n;
        cursor.at_visited = true;
        cursor.cursor_live_at = structure_generation;
        return n;
      }
      if (n == root || (!paragraph && IsBlockContainer(n, name))) {
        if (pugi::xml_node child = n.first_child()) {
          n = child;
          continue;
        }
      }
      visited = true;
    } else {
      if (n == root) break;
      if (pugi::xml_node next = n.next_sibling()) {
        n = next;
        visited = false;
        continue;
      }
      n = n.parent();
      if (!n) break;
    }
  }
  cursor.at = {};
  return std::nullopt;
}

void DocumentState::Remove(Part* part, pugi::xml_node node, pugi::xml_node replacement) {
  Restructured();
  pugi::xml_node parent = node.parent();
  for (const std::weak_ptr<RangeState>& weak : cursors) {
    std::shared_ptr<RangeState> c = weak.lock();
    if (!c || !c->at) continue;
    if (IsAncestorOrSelf(node, c->node)) {
      c->at = {};
    } else if (IsAncestorOrSelf(node, c->at)) {
      if (replacement) {
        c->at = replacement;
        c->at_visited = false;
      } else if (pugi::xml_node next = NextElement(node)) {
        c->at = next;
        c->at_visited = false;
      } else {
        c->at = parent;
        c->at_visited = true;
      }
    }
  }
  Bury(part->graveyard, node);
  Touch(part, parent);
}

void DocumentState::Inserted(pugi::xml_node parent, pugi::xml_node before, pugi::xml_node first) {
  Restructured();
  for (const std::weak_ptr<RangeState>& weak : cursors) {
    std::shared_ptr<RangeState> c = weak.lock();
    if (!c || !c->at) continue;
    if ((before && c->at == before && !c->at_visited) ||
        (!before && c->at == parent && c->at_visited)) {
      c->at = first;
      c->at_visited = false;
    }
  }
}

// ---- text ----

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
  walk.cursor_live_at = -1;
  while (std::optional<pugi::xml_node> p = Next(walk)) out.push_back(*p);
  return out;
}

ParagraphText& DocumentState::TextOf(pugi::xml_node p) {
  if (text_of != p || !p) {
    ReadParagraph(p, text_of_cache);
    text_of = p;
  }
  return text_of_cache;
}

std::u16string DocumentState::Text(const RangeState& range) {
  Check(range);
  if (range.kind == RangeKind::kSpan) {
    const std::u16string& text = TextOf(range.node).text;
    std::size_t start = std::min(range.start, text.size());
    std::size_t end = std::min(range.end, text.size());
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

// ---- deletion ----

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
      ReplaceSpan(range.node, range.start, range.end, u"");
      range.end = range.start;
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
        for (pugi::xml_node c = FirstElement(body); c;) {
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

// ---- rows ----

void DocumentState::InsertRows(int count) {
  CheckOpen();
  Edited();
  if (count <= 0) return;
  RangeState& sel = selection;
  if (!IsLive(sel.node)) throw WordError("nothing is selected");
  pugi::xml_node row;
  if (sel.kind == RangeKind::kRow) {
    row = sel.node;
  } else if (sel.kind == RangeKind::kTable) {
    std::vector<pugi::xml_node> rows = RowsOf(sel.node);
    if (!rows.empty()) row = rows.back();
  } else {
    row = Is(sel.node, "w:tr") ? sel.node : EnclosingInStory(sel.node, "w:tr");
  }
  if (!row) throw WordError("the selection is not in a table");
  Restructured();
  // The first copy is emptied as below; the others are copies of it, which
  // come out the same with less to copy and nothing to empty. Only their ids
  // are renumbered again, when the emptied copy kept any.
  pugi::xml_node after = row;
  pugi::xml_node emptied;
  bool emptied_has_ids = false;
  for (int i = 0; i < count; ++i) {
    pugi::xml_node copy = row.parent().insert_copy_after(emptied ? emptied : row, after);
    after = copy;
    if (emptied) {
      if (emptied_has_ids) RenumberCopiedIds(copy);
      continue;
    }
    emptied = copy;
    for (pugi::xml_node cell : CellsOf(copy)) {
      pugi::xml_node first;
      for (pugi::xml_node c = FirstElement(cell); c;) {
        pugi::xml_node next = NextElement(c);
        if (Is(c, "w:p") && !first) {
          first = c;
        } else if (!Is(c, "w:tcPr")) {
          cell.remove_child(c);
        }
        c = next;
      }
      if (!first) first = cell.append_child("w:p");
      SetParagraphText(first, u"");
      for (pugi::xml_node c = first.first_child(); c;) {
        pugi::xml_node next = c.next_sibling();
        if (Is(c, "w:bookmarkStart") || Is(c, "w:bookmarkEnd")) first.remove_child(c);
        c = next;
      }
    }
    emptied_has_ids = RenumberCopiedIds(copy);
  }
  Touch(sel.part, row);
}

bool DocumentState::RenumberCopiedIds(pugi::xml_node copy) {
  std::vector<std::pair<std::string, long>> bookmarks;
  struct Walker : pugi::xml_tree_walker {
    DocumentState* doc;
    std::vector<std::pair<std::string, long>>* bookmarks;
    bool renumbered = false;
    bool for_each(pugi::xml_node& node) override {
      if (node.type() != pugi::node_element) return true;
      node.remove_attribute("w14:paraId");
      node.remove_attribute("w14:textId");
      const char* name = node.name();
      if (SameName(name, "wp:docPr")) {
        node.attribute("id").set_value(doc->NextId());
        renumbered = true;
        return true;
      }
      pugi::xml_attribute id = node.attribute("w:id");
      if (!id || std::strncmp(name, "w:", 2) != 0) return true;
      if (SameName(name, "w:bookmarkStart") || SameName(name, "w:bookmarkEnd")) {
        std::string old = id.value();
        auto it = std::find_if(bookmarks->begin(), bookmarks->end(),
                               [&](const auto& b) { return b.first == old; });
        long fresh;
        if (it == bookmarks->end()) {
          fresh = doc->NextId();
          bookmarks->emplace_back(old, fresh);
        } else {
          fresh = it->second;
        }
        id.set_value(fresh);
        renumbered = true;
      } else if (std::strstr(name, "comment") == nullptr &&
                 std::strstr(name, "Reference") == nullptr && !SameName(name, "w:sdtPr")) {
        id.set_value(doc->NextId());
        renumbered = true;
      }
      return true;
    }
  } walker;
  walker.doc = this;
  walker.bookmarks = &bookmarks;
  pugi::xml_node start = copy;
  walker.for_each(start);
  copy.traverse(walker);
  return walker.renumbered;
}

// ---- text edits ----

void DocumentState::SetText(RangeState& range, std::u16string_view raw) {
  Check(range);
  Edited();
  std::u16string_view text = raw;
  while (!text.empty() && (text.back() == u'\a' || text.back() == u'\r')) text.remove_suffix(1);
  if (range.kind == RangeKind::kSpan) {
    std::u16string clean = NormalizeInsertText(text);
    ReplaceSpan(range.node, range.start, range.end, clean);
    range.end = range.start + clean.size();
    Touch(range.part, range.node);
    return;
  }
  // Paragraphs: one per carriage return. A single line that needs no
  // normalizing, the common case, is written as it stands.
  std::vector<std::u16string> lines;
  std::u16string_view first_line = text;
  if (text.find(u'\r') != std::u16string_view::npos || !IsInsertableAsIs(text)) {
    std::size_t start = 0;
    for (;;) {
      std::size_t cr = text.find(u'\r', start);
      std::u16string_view line =
          text.substr(start, cr == std::u16string_view::npos ? cr : cr - start);
      if (!line.empty() && line.front() == u'\n') line.remove_prefix(1);
      lines.push_back(NormalizeInsertText(line));
      if (cr == std::u16string_view::npos) break;
      start = cr + 1;
    }
    first_line = lines[0];
  }
  pugi::xml_node first;
  pugi::xml_node container;
  if (range.kind == RangeKind::kParagraph) {
    first = range.node;
  } else if (range.kind == RangeKind::kPoint) {
    container = range.node;
    first = NewParagraphLike(container, range.before, {});
    Inserted(container, range.before, first);
  } else if (range.kind == RangeKind::kStory || range.kind == RangeKind::kCell) {
    container = range.node;
    if (!container) throw WordError("this story has no text");
    if (Is(container, "w:body")) throw WordError("the main text cannot be replaced");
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
    pugi::xml_node p = last.parent().insert_copy_after(first, last);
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
  auto replace_in = [&](pugi::xml_node p) {
    ParagraphText& read = TextOf(p);
    const std::u16string& text = read.text;
    std::size_t start = 0, end = text.size();
    if (range.kind == RangeKind::kSpan) {
      start = std::min(range.start, text.size());
      end = std::min(range.end, text.size());
    }
    std::size_t pos = FindText(text, find, start);
    if (pos == std::u16string::npos || pos + find.size() > end) return false;
    const bool current = ReplaceSpan(p, read, pos, pos + find.size(), clean);
    Touch(range.part, p);
    if (current) text_of = p;  // the cache was updated with the change
    range.kind = RangeKind::kSpan;
    range.node = p;
    range.start = pos;
    range.end = pos + clean.size();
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

std::vector<pugi::xml_node> DocumentState::RunsOf(RangeState& range) {
  std::vector<pugi::xml_node> runs;
  if (range.kind == RangeKind::kSpan) {
    SplitRunsAt(range.node, range.end);
    SplitRunsAt(range.node, range.start);
    runs = RunsWithin(range.node, range.start, range.end);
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
  if (SameName(name, "w:color")) main_may_hold_colour = true;
  std::vector<pugi::xml_node> runs = RunsOf(range);
  for (pugi::xml_node run : runs) {
    pugi::xml_node rpr = RunProperties(run);
    if (value == nullptr) {
      if (pugi::xml_node c = Child(rpr, name)) rpr.remove_child(c);
      continue;
    }
    pugi::xml_node prop = PropertyChild(rpr, name);
    SetVal(prop, value);
    if (SameName(name, "w:b")) SetVal(PropertyChild(rpr, "w:bCs"), value);
  }
  if (!runs.empty()) Touch(range.part, runs.front());
}

void DocumentState::WholeStoryColorAuto() {
  CheckOpen();
  RangeState& sel = selection;
  // A story coloured again with no change since gives the same tree: the
  // colours written are automatic, and nothing else can have moved.
  const bool whole_story = sel.kind == RangeKind::kStory && IsLive(sel.node);
  if (whole_story && sel.node == coloured_story && edits == coloured_at) return;
  Edited();
  std::optional<AutomaticColour> colour;
  try {
    Part* styles = package.RelatedPart(*main, "styles");
    colour.emplace(styles ? package.Xml(*styles).document_element() : pugi::xml_node());
  } catch (const WordError&) {
    colour.emplace(AutomaticColour::Unknown());  // unreadable styles: colour every run
  }
  if (whole_story) {
    // With no colour to inherit, only a w:color of a run's own can change.
    if (sel.part != main || main_may_hold_colour || colour->InheritsColours()) {
      colour->ApplyToStory(sel.node);
      if (sel.part == main) main_may_hold_colour = true;
    }
    Touch(sel.part, sel.node);
    coloured_story = sel.node;
    coloured_at = edits;
    return;
  }
  Check(sel);
  std::vector<pugi::xml_node> runs = RunsOf(sel);
  for (pugi::xml_node run : runs) colour->ApplyToRun(run);
  if (sel.part == main) main_may_hold_colour = true;
  if (!runs.empty()) Touch(sel.part, runs.front());
}

void DocumentState::ClearShading(RangeState& cell) {
  Check(cell);
  Edited();
  pugi::xml_node tc = cell.node;
  pugi::xml_node tcpr = Child(tc, "w:tcPr");
  if (!tcpr) tcpr = tc.prepend_child("w:tcPr");
  pugi::xml_node shd = PropertyChild(tcpr, "w:shd");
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

// ---- tables ----

int DocumentState::RowNumber(pugi::xml_node row) {
  pugi::xml_node table = EnclosingInStory(row, "w:tbl");
  std::vector<pugi::xml_node> rows = RowsOf(table);
  auto it = std::find(rows.begin(), rows.end(), row);
  return it == rows.end() ? -1 : static_cast<int>(it - rows.begin()) + 1;
}

int DocumentState::CellCount(pugi::xml_node row) { return static_cast<int>(CellsOf(row).size()); }

int DocumentState::CellNumber(pugi::xml_node cell) {
  std::vector<pugi::xml_node> cells = CellsOf(EnclosingInStory(cell, "w:tr"));
  auto it = std::find(cells.begin(), cells.end(), cell);
  return it == cells.end() ? -1 : static_cast<int>(it - cells.begin()) + 1;
}

const std::vector<pugi::xml_node>& DocumentState::RowsOfTable(pugi::xml_node table) {
  if (rows_generation != structure_generation || rows_table != table) {
    rows_of_table = RowsOf(table);
    rows_table = table;
    rows_generation = structure_generation;
  }
  return rows_of_table;
}

const std::vector<pugi::xml_node>& DocumentState::CellsOfRow(pugi::xml_node row) {
  if (cells_generation != structure_generation || cells_row != row) {
    cells_of_row.clear();
    CollectChildren(row, "w:tc", cells_of_row);
    cells_row = row;
    cells_generation = structure_generation;
  }
  return cells_of_row;
}

pugi::xml_node DocumentState::CellAt(pugi::xml_node table, int row, int column) {
  const std::vector<pugi::xml_node>& rows = RowsOfTable(table);
  if (row < 1 || row > static_cast<int>(rows.size())) throw WordError("no such table row");
  const std::vector<pugi::xml_node>& cells = CellsOfRow(rows[row - 1]);
  if (column < 1 || column > static_cast<int>(cells.size())) throw WordError("no such table cell");
  return cells[column - 1];
}

pugi::xml_node DocumentState::LastRow(pugi::xml_node table) {
  std::vector<pugi::xml_node> rows = RowsOf(table);
  return rows.empty() ? pugi::xml_node() : rows.back();
}

// ---- stories ----

const std::vector<ShapeInfo>& DocumentState::Shapes() {
  CheckOpen();
  if (shapes_at != shape_changes) {
    if (main_may_hold_shapes) {
      shapes = ListShapes(body);
    } else {
      shapes.clear();
    }
    shapes_at = shape_changes;
  }
  return shapes;
}

std::vector<pugi::xml_node> DocumentState::SectionProperties() {
  CheckOpen();
  // Section breaks come and go only with whole paragraphs.
  if (sections_generation == structure_generation) return sections;
  std::vector<pugi::xml_node>& out = sections;
  out.clear();
  if (!main_may_hold_paragraph_sections) {
    pugi::xml_node last = LastChild(body, "w:sectPr");
    out.push_back(last ? last : body);
    sections_generation = structure_generation;
    return out;
  }
  struct Walker {
    std::vector<pugi::xml_node>& out;
    void Walk(pugi::xml_node parent) {
      for (pugi::xml_node c = FirstElement(parent); c; c = NextElement(c)) {
        if (Is(c, "w:p")) {
          if (pugi::xml_node s = Child(Child(c, "w:pPr"), "w:sectPr")) out.push_back(s);
        } else if (Is(c, "w:sdt")) {
          Walk(Child(c, "w:sdtContent"));
        } else if (Is(c, "w:customXml")) {
          Walk(c);
        }
      }
    }
  } walker{out};
  walker.Walk(body);
  if (pugi::xml_node last = Child(body, "w:sectPr")) out.push_back(last);
  if (out.empty()) out.push_back(body);  // a body without section properties: one section
  sections_generation = structure_generation;
  return out;
}

std::shared_ptr<RangeState> DocumentState::HeaderFooter(int section, bool header) {
  std::vector<pugi::xml_node> sections = SectionProperties();
  if (section < 1 || section > static_cast<int>(sections.size())) {
    throw WordError("no such section");
  }
  const char* ref_name = header ? "w:headerReference" : "w:footerReference";
  std::vector<Relationship> rels = package.Relationships(*main);
  // A section without its own primary header or footer shows the previous one's.
  for (int i = section - 1; i >= 0; --i) {
    for (pugi::xml_node ref = Child(sections[i], ref_name); ref; ref = NextElement(ref)) {
      if (!Is(ref, ref_name) || std::string_view(ref.attribute("w:type").value()) != "default") {
        continue;
      }
      std::string id = ref.attribute("r:id").value();
      for (const Relationship& rel : rels) {
        if (rel.id != id || rel.external) continue;
        Part* part = package.FindPart(Package::ResolveTarget(main->name, rel.target));
        if (part == nullptr) break;
        pugi::xml_node root = package.Xml(*part).document_element();
        return NewState(part, RangeKind::kStory, root);
      }
    }
  }
  return NewState(main, RangeKind::kStory, {});
}

// ---- save ----

void DocumentState::Save() { WriteFileAtomically(path, Serialize()); }

std::string DocumentState::Serialize() {
  CheckOpen();
  Restructured();
  // Word reads the DrawingML text box, older readers its VML copy: both get
  // the edited content.
  for (pugi::xml_node box : edited_text_boxes) {
    if (!IsLive(box)) continue;
    pugi::xml_node choice = box;
    while (choice && !Is(choice, "mc:Choice")) choice = choice.parent();
    if (!choice) continue;
    pugi::xml_node fallback = Child(choice.parent(), "mc:Fallback");
    struct Finder {
      static pugi::xml_node Find(pugi::xml_node n) {
        for (pugi::xml_node c = FirstElement(n); c; c = NextElement(c)) {
          if (Is(c, "w:txbxContent")) return c;
          if (pugi::xml_node f = Find(c)) return f;
        }
        return {};
      }
    };
    pugi::xml_node twin = Finder::Find(fallback);
    if (!twin) continue;
    while (pugi::xml_node c = twin.first_child()) twin.remove_child(c);
    for (pugi::xml_node c = box.first_child(); c; c = c.next_sibling()) twin.append_copy(c);
    main->dirty = true;
  }
  if (spelling_checked != spelling_original || grammar_checked != grammar_original) {
    for (const Relationship& rel : package.Relationships(*main)) {
      if (rel.type != kSettings || rel.external) continue;
      Part* settings = package.FindPart(Package::ResolveTarget(main->name, rel.target));
      if (settings == nullptr) break;
      pugi::xml_node root = package.Xml(*settings).document_element();
      pugi::xml_node proof = Child(root, "w:proofState");
      if (!proof) {
        pugi::xml_node zoom = Child(root, "w:zoom");
        proof = zoom ? root.insert_child_after("w:proofState", zoom)
                     : root.prepend_child("w:proofState");
      }
      auto set = [&](const char* name, bool clean) {
        pugi::xml_attribute a = proof.attribute(name);
        if (!a) a = proof.append_attribute(name);
        a.set_value(clean ? "clean" : "dirty");
      };
      set("w:spelling", spelling_checked);
      set("w:grammar", grammar_checked);
      settings->dirty = true;
      spelling_original = spelling_checked;
      grammar_original = grammar_checked;
    }
  }
  return package.Save();
}

}  // namespace ormi::word::engine

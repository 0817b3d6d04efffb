// Selection.InsertRows: emptied copies of the selected row, and the fresh ids
// every copy into the main part needs.
#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "docx/document_state.h"
#include "docx/wordml.h"

namespace ormi::word::engine {

void DocumentState::InsertRows(int count) {
  CheckOpen();
  Edited();
  if (count <= 0) return;
  RangeState& sel = selection_;
  if (!IsLive(sel.node)) throw WordError("nothing is selected");
  pugi::xml_node row;
  if (sel.kind == RangeKind::kRow) {
    row = sel.node;
  } else if (sel.kind == RangeKind::kTable) {
    // A selected table grows at its end, with its last row as the pattern. A table without rows
    // leaves the row null and ends in the exception below.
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
    // Insertion follows the latest copy, so the copies line up below the source: for a count of 3
    // the first is made from the source row, the other two from the emptied copy.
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
      // A table cell must hold a paragraph, so one with none directly under it gets a new, empty
      // one.
      if (!first) first = cell.append_child("w:p");
      SetParagraphText(first, u"");
      // SetParagraphText leaves bookmarks in place, so without this loop the new row would repeat
      // the names of those in the source paragraph.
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
      // Dropping these ids does not count as renumbering: a copy made from the emptied row no
      // longer has them.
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
        // Both ends of a bookmark must keep a common id: the first mark met with an old id draws a
        // fresh number, and the other mark with that id finds it in the list.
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
        // Comment marks and note references are left out because their id points to an entry in
        // another part. A revision mark such as w:ins takes the next free number.
        id.set_value(doc->NextId());
        renumbered = true;
      }
      return true;
    }
  } walker;
  walker.doc = this;
  walker.bookmarks = &bookmarks;
  pugi::xml_node start = copy;
  // The traversal visits only what lies below the node, so the copied element itself is handled
  // first.
  walker.for_each(start);
  copy.traverse(walker);
  return walker.renumbered;
}

}  // namespace ormi::word::engine

// Paragraph cursors: the walk of a story in document order, and how removals
// and insertions move the cursors they touch.
#include <algorithm>

#include "docx/document_state.h"
#include "docx/wordml.h"

namespace ormi::word::engine {
namespace {

// Climbs from `node` through its parents. A null `node` gives false, so a cursor without a root
// never counts as lying in a removed subtree.
bool IsAncestorOrSelf(pugi::xml_node ancestor, pugi::xml_node node) {
  for (pugi::xml_node up = node; up; up = up.parent()) {
    if (up == ancestor) return true;
  }
  return false;
}

}  // namespace

// The copy is registered by weak pointer so that Remove and Inserted can move it; expired entries
// are dropped here, at each new cursor.
std::shared_ptr<RangeState> DocumentState::NewCursor(const RangeState& range) {
  Check(range);
  auto cursor = std::make_shared<RangeState>(range);
  cursor->doc = shared_from_this();
  // A span is walked as its whole paragraph; a point loses its node, so its first Next ends at
  // once.
  if (range.kind == RangeKind::kSpan) cursor->kind = RangeKind::kParagraph;
  if (range.kind == RangeKind::kPoint) cursor->node = {};
  cursor->at = cursor->node;
  cursor->at_visited = false;
  cursor->cursor_live = {};
  std::erase_if(cursors_, [](const std::weak_ptr<RangeState>& w) { return w.expired(); });
  cursors_.push_back(cursor);
  return cursor;
}

// `at` with `at_visited` false means the node is still to be examined; true means its subtree is
// done and the walk goes on to its sibling or parent.
std::optional<pugi::xml_node> DocumentState::Next(RangeState& cursor) {
  CheckOpen();
  pugi::xml_node root = cursor.node;
  pugi::xml_node n = cursor.at;
  bool visited = cursor.at_visited;
  const bool known_live = cursor.cursor_live.HoldsFor(structure_generation_, n);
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
        PrefetchContent(n);
        cursor.at = n;
        cursor.at_visited = true;
        cursor.cursor_live.Validate(structure_generation_, n);
        return n;
      }
      // The root is entered whatever its kind. A paragraph below it is returned but not entered,
      // so paragraphs nested inside it are passed over.
      if (n == root || (!paragraph && IsBlockContainer(n, name))) {
        if (pugi::xml_node child = n.first_child()) {
          n = child;
          continue;
        }
      }
      visited = true;
    } else {
      // Tested before the sibling step, or the walk would run on past the range.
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

// Cursors move before Bury, while the node's parent and siblings can still be read.
void DocumentState::Remove(Part* part, pugi::xml_node node, pugi::xml_node replacement) {
  Restructured();
  pugi::xml_node parent = node.parent();
  for (const std::weak_ptr<RangeState>& weak : cursors_) {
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
        // Nothing follows, so the parent counts as done: after a cell's last paragraph goes, the
        // walk resumes beyond the cell.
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
  for (const std::weak_ptr<RangeState>& weak : cursors_) {
    std::shared_ptr<RangeState> c = weak.lock();
    if (!c || !c->at) continue;
    // These are the resting places Remove leaves. With p2 removed from p1, p2, p3, the cursor
    // waits unvisited at p3; a paragraph inserted before p3 would be missed unless the cursor
    // moved back to it.
    if ((before && c->at == before && !c->at_visited) ||
        (!before && c->at == parent && c->at_visited)) {
      c->at = first;
      c->at_visited = false;
    }
  }
}

}  // namespace ormi::word::engine

// Small WordprocessingML helpers shared by the engine: element names, children
// placed in schema order (Word rejects properties out of order), run
// properties, and the liveness test of a node (removed content is parked in
// its part's graveyard so that handles to it never dangle).
#pragma once

#include <cstring>
#include <pugixml.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace ormi::word::engine {

// True for equal element names, compared here rather than by a call to
// strcmp: names are short and mostly differ right after their common prefix.
inline bool SameName(const char* a, const char* b) {
  for (; *a == *b; ++a, ++b) {
    if (*a == '\0') return true;
  }
  return false;
}

// True for an element named `name`; the type test comes last, as it is a call
// into the library.
inline bool Is(pugi::xml_node node, const char* name) {
  return SameName(node.name(), name) && node.type() == pugi::node_element;
}
// The first element child named `name`.
pugi::xml_node Child(pugi::xml_node node, const char* name);
pugi::xml_node FirstElement(pugi::xml_node node);
pugi::xml_node NextElement(pugi::xml_node node);
pugi::xml_node PreviousElement(pugi::xml_node node);
pugi::xml_node LastElement(pugi::xml_node node);

// The child `name` of a property element (w:rPr, w:pPr, w:tcPr), created at
// its place in the schema order when missing.
pugi::xml_node PropertyChild(pugi::xml_node props, const char* name);
// The run's w:rPr, created as its first child when missing.
pugi::xml_node RunProperties(pugi::xml_node run);
pugi::xml_node ParagraphProperties(pugi::xml_node paragraph);
void SetVal(pugi::xml_node node, const char* value);

// True while the node is attached below the root element of its document.
bool IsLive(pugi::xml_node node);
// Detaches `node` into the graveyard of its document (created on first use).
void Bury(pugi::xml_node& graveyard, pugi::xml_node node);

// Elements between the story and its paragraphs that a walk enters.
bool IsBlockContainer(pugi::xml_node node);
// The same, given node.name().
bool IsBlockContainer(pugi::xml_node node, const char* name);
// True for the name of a story's root element: w:body, w:hdr, w:ftr, and
// w:txbxContent, a text box's story.
bool IsStoryRootName(const char* name);
// The nearest ancestor named `name`, not looking past a text box or story.
pugi::xml_node EnclosingInStory(pugi::xml_node node, const char* name);

// The elements named `name` among the children of `parent` and of the
// content controls and custom XML in it: the rows of a table, the cells of a
// row.
void CollectChildren(pugi::xml_node parent, const char* name, std::vector<pugi::xml_node>& out);
std::vector<pugi::xml_node> RowsOf(pugi::xml_node table);
std::vector<pugi::xml_node> CellsOf(pugi::xml_node row);
// The last element child named `name`: the body's w:sectPr, looked for from
// the end where it stands rather than past every paragraph.
pugi::xml_node LastChild(pugi::xml_node node, const char* name);

pugi::xml_node NewParagraphLike(pugi::xml_node parent, pugi::xml_node before, pugi::xml_node model);

// Asks for the memory of `node`'s content (a paragraph, a cell) before it is
// read, and reads the node that follows it in the document. The parser and a
// copy make nodes in document order, each after the one before, and the
// parser leaves names and values in its buffer in the same order: a node's
// content lies between its own node and the next one, and its markup between
// their names. Read node after node, each a miss, the content waits for each
// in turn; asked for at once, the misses overlap. Where the order does not
// hold (content added later) a short span is asked for, at no cost but the
// asking.
void PrefetchContent(pugi::xml_node node);

}  // namespace ormi::word::engine

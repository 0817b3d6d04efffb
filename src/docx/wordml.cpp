/*
 * Finds, creates and moves WordprocessingML elements in a pugixml tree, telling them apart by
 * their prefixed names. Lookups give a null node when nothing matches, and pugixml accepts calls
 * on a null node, so results are passed on without a test. New property children get their place
 * from rank tables built once from the order lists. Removed nodes move below a second top-level
 * element, and the liveness test relies on that element standing after the document's root. The
 * name tests decide which elements a walk enters and where a climb to an ancestor stops.
 */
#include "docx/wordml.h"

#include <cstring>
#include <initializer_list>
#include <string_view>
#include <unordered_map>

namespace ormi::word::engine {
namespace {

// A paragraph mark's properties open with its revision marks.
const char* const kRunOrder[] = {"w:ins",
                                 "w:del",
                                 "w:moveFrom",
                                 "w:moveTo",
                                 "w:rStyle",
                                 "w:rFonts",
                                 "w:b",
                                 "w:bCs",
                                 "w:i",
                                 "w:iCs",
                                 "w:caps",
                                 "w:smallCaps",
                                 "w:strike",
                                 "w:dstrike",
                                 "w:outline",
                                 "w:shadow",
                                 "w:emboss",
                                 "w:imprint",
                                 "w:noProof",
                                 "w:snapToGrid",
                                 "w:vanish",
                                 "w:webHidden",
                                 "w:color",
                                 "w:spacing",
                                 "w:w",
                                 "w:kern",
                                 "w:position",
                                 "w:sz",
                                 "w:szCs",
                                 "w:highlight",
                                 "w:u",
                                 "w:effect",
                                 "w:bdr",
                                 "w:shd",
                                 "w:fitText",
                                 "w:vertAlign",
                                 "w:rtl",
                                 "w:cs",
                                 "w:em",
                                 "w:lang",
                                 "w:eastAsianLayout",
                                 "w:specVanish",
                                 "w:oMath",
                                 nullptr};
// A name's position is its rank, and the closing null ends the loop that reads the list, so a new
// name goes at its schema place before the null. Ranks hold within one list only: w:spacing is 21
// here and 23 in kRunOrder.
const char* const kParagraphOrder[] = {"w:pStyle",
                                       "w:keepNext",
                                       "w:keepLines",
                                       "w:pageBreakBefore",
                                       "w:framePr",
                                       "w:widowControl",
                                       "w:numPr",
                                       "w:suppressLineNumbers",
                                       "w:pBdr",
                                       "w:shd",
                                       "w:tabs",
                                       "w:suppressAutoHyphens",
                                       "w:kinsoku",
                                       "w:wordWrap",
                                       "w:overflowPunct",
                                       "w:topLinePunct",
                                       "w:autoSpaceDE",
                                       "w:autoSpaceDN",
                                       "w:bidi",
                                       "w:adjustRightInd",
                                       "w:snapToGrid",
                                       "w:spacing",
                                       "w:ind",
                                       "w:contextualSpacing",
                                       "w:mirrorIndents",
                                       "w:suppressOverlap",
                                       "w:jc",
                                       "w:textDirection",
                                       "w:textAlignment",
                                       "w:textboxTightWrap",
                                       "w:outlineLvl",
                                       "w:divId",
                                       "w:cnfStyle",
                                       "w:rPr",
                                       "w:sectPr",
                                       "w:pPrChange",
                                       nullptr};
// Cells have an order of their own: w:cnfStyle comes first here, but near the end of
// kParagraphOrder.
const char* const kCellOrder[] = {"w:cnfStyle",  "w:tcW",           "w:gridSpan",  "w:hMerge",
                                  "w:vMerge",    "w:tcBorders",     "w:shd",       "w:noWrap",
                                  "w:tcMar",     "w:textDirection", "w:tcFitText", "w:vAlign",
                                  "w:hideMark",  "w:headers",       "w:cellIns",   "w:cellDel",
                                  "w:cellMerge", "w:tcPrChange",    nullptr};

// The rank of each name of one schema order, looked up by hash.
class Ranks {
 public:
  explicit Ranks(const char* const* order) {
    // The keys are views of string literals, which outlive the map, so neither building it nor
    // looking a name up copies a string.
    for (int i = 0; order[i] != nullptr; ++i) ranks_.emplace(order[i], i);
  }
  int Of(std::string_view name) const {
    auto it = ranks_.find(name);
    // 1000 lies above every listed rank, so a known property is placed before an unknown one, and
    // an unknown one is appended.
    return it == ranks_.end() ? 1000 : it->second;  // unknown children stay at the end
  }

 private:
  std::unordered_map<std::string_view, int> ranks_;
};

int OrderOf(const char* const* order, const char* name) {
  // Built on the first call, which C++ makes safe between threads. The list is recognised by its
  // address, and anything but the paragraph and cell lists gets the run ranks: a further list
  // needs a table and a case here.
  static const Ranks run(kRunOrder), paragraph(kParagraphOrder), cell(kCellOrder);
  const Ranks& ranks = order == kParagraphOrder ? paragraph : order == kCellOrder ? cell : run;
  return ranks.Of(name);
}

}  // namespace

// Looks at direct children only; a null `node` has none and gives a null result.
pugi::xml_node Child(pugi::xml_node node, const char* name) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (Is(c, name)) return c;
  }
  return {};
}

// The element walkers step over text, comments and other nodes that are not elements, such as
// whitespace kept between tags.
pugi::xml_node FirstElement(pugi::xml_node node) {
  for (pugi::xml_node c = node.first_child(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element) return c;
  }
  return {};
}

pugi::xml_node NextElement(pugi::xml_node node) {
  for (pugi::xml_node c = node.next_sibling(); c; c = c.next_sibling()) {
    if (c.type() == pugi::node_element) return c;
  }
  return {};
}

pugi::xml_node PreviousElement(pugi::xml_node node) {
  for (pugi::xml_node c = node.previous_sibling(); c; c = c.previous_sibling()) {
    if (c.type() == pugi::node_element) return c;
  }
  return {};
}

pugi::xml_node LastElement(pugi::xml_node node) {
  for (pugi::xml_node c = node.last_child(); c; c = c.previous_sibling()) {
    if (c.type() == pugi::node_element) return c;
  }
  return {};
}

// The new child goes before the first element of higher rank. With w:b (6) and w:sz (27) present,
// w:color (22) passes w:b and is inserted before w:sz; with no higher rank it is appended. An
// existing child is returned where it stands, even out of order.
pugi::xml_node PropertyChild(pugi::xml_node props, const char* name) {
  if (pugi::xml_node existing = Child(props, name)) return existing;
  // The default also serves the w:rPr inside a w:pPr, the properties of the paragraph mark.
  const char* const* order = kRunOrder;
  if (Is(props, "w:pPr")) order = kParagraphOrder;
  if (Is(props, "w:tcPr")) order = kCellOrder;
  int rank = OrderOf(order, name);
  for (pugi::xml_node c = FirstElement(props); c; c = NextElement(c)) {
    if (OrderOf(order, c.name()) > rank) return props.insert_child_before(name, c);
  }
  return props.append_child(name);
}

pugi::xml_node RunProperties(pugi::xml_node run) {
  if (pugi::xml_node rpr = Child(run, "w:rPr")) return rpr;
  // The schema wants the properties ahead of the run's content, hence prepended rather than
  // appended.
  return run.prepend_child("w:rPr");
}

pugi::xml_node ParagraphProperties(pugi::xml_node paragraph) {
  if (pugi::xml_node ppr = Child(paragraph, "w:pPr")) return ppr;
  return paragraph.prepend_child("w:pPr");
}

// An equal value is left alone, which spares pugixml a rewrite of the string. A missing attribute
// is added first, so an empty `value` still leaves a w:val on the element.
void SetVal(pugi::xml_node node, const char* value) {
  pugi::xml_attribute val = node.attribute("w:val");
  if (!val) val = node.append_attribute("w:val");
  if (std::strcmp(val.value(), value) != 0) val.set_value(value);
}

// Climbs to the document node and remembers the top-level element passed on the way. Only the
// first such element is the real root, so a node below the graveyard gives false, as do a null
// node and the document node itself. The root element counts as live. The cost grows with the
// depth of the node.
bool IsLive(pugi::xml_node node) {
  if (!node) return false;
  pugi::xml_node last = node;
  for (pugi::xml_node up = node.parent(); up; up = up.parent()) {
    if (up.type() == pugi::node_document) return last == FirstElement(up);
    last = up;
  }
  return false;
}

void Bury(pugi::xml_node& graveyard, pugi::xml_node node) {
  if (!graveyard) {
    pugi::xml_node doc = node.root();
    // Appended, so that it stands after the root element; placed before it, it would be taken for
    // the root by IsLive and reverse its answers.
    graveyard = doc.append_child("ormi-removed");
  }
  // A move keeps the node's memory, where a copy and removal would leave old handles dangling.
  // pugixml moves nodes only within one document, so each document needs its own `graveyard`.
  graveyard.append_move(node);
}

bool IsStoryRootName(const char* n) {
  // Tested left to right, so the empty name of a text or null node stops at the first character
  // and n[2] is read only after "w:".
  if (n[0] != 'w' || n[1] != ':') return false;
  switch (n[2]) {
    case 't':
      return SameName(n + 2, "txbxContent");
    case 'b':
      return SameName(n + 2, "body");
    case 'h':
      return SameName(n + 2, "hdr");
    case 'f':
      return SameName(n + 2, "ftr");
    default:
      return false;
  }
}

bool IsBlockContainer(pugi::xml_node node) { return IsBlockContainer(node, node.name()); }

// Among the revision marks only w:ins and w:moveTo are named, so a walk does not enter the content
// of w:del or w:moveFrom.
bool IsBlockContainer(pugi::xml_node node, const char* n) {
  if (n[0] != 'w' || n[1] != ':') return false;
  const char* local = n + 2;
  // Dispatched on the first letter: a walk asks this of every node between
  // its paragraphs (a cell's properties, a table's rows and cells).
  bool named = false;
  switch (local[0]) {
    case 't':
      // Whole names are compared, so w:tblPr, w:trPr and w:tcPr share the letter but are turned
      // down.
      named = SameName(local, "tbl") || SameName(local, "tr") || SameName(local, "tc") ||
              SameName(local, "txbxContent");
      break;
    case 's':
      named =
          SameName(local, "sdt") || SameName(local, "sdtContent") || SameName(local, "smartTag");
      break;
    case 'c':
      named = SameName(local, "customXml");
      break;
    case 'i':
      named = SameName(local, "ins");
      break;
    case 'm':
      named = SameName(local, "moveTo");
      break;
    case 'b':
      named = SameName(local, "body");
      break;
    case 'h':
      named = SameName(local, "hdr");
      break;
    case 'f':
      named = SameName(local, "ftr");
      break;
    default:
      break;
  }
  return named && node.type() == pugi::node_element;
}

pugi::xml_node EnclosingInStory(pugi::xml_node node, const char* name) {
  for (pugi::xml_node up = node.parent(); up; up = up.parent()) {
    // Each ancestor's name is read once; only an element has one.
    const char* n = up.name();
    // Tested before the story root, so a search for w:body itself succeeds. For a paragraph in a
    // text box inside a table cell, a search for w:tc stops at w:txbxContent and gives a null
    // node, not the outer cell.
    if (SameName(n, name)) return up;
    if (IsStoryRootName(n)) break;
  }
  return {};
}

// A null `before` puts the paragraph at the very end of `parent`; a null `model`, or one without
// w:pPr, gives a paragraph without properties.
pugi::xml_node NewParagraphLike(pugi::xml_node parent, pugi::xml_node before,
                                pugi::xml_node model) {
  pugi::xml_node p =
      before ? parent.insert_child_before("w:p", before) : parent.append_child("w:p");
  if (model) {
    if (pugi::xml_node ppr = Child(model, "w:pPr")) {
      pugi::xml_node copy = p.append_copy(ppr);
      // A w:sectPr in a paragraph's properties ends a section there, so a copied one would add a
      // section break.
      if (pugi::xml_node sect = Child(copy, "w:sectPr")) copy.remove_child(sect);
    }
  }
  return p;
}

void PrefetchContent(pugi::xml_node node) {
  constexpr std::ptrdiff_t kLine = 64, kMost = 8192, kShort = 1024;
  auto span = [&](const char* begin, const char* end) {
    // Covers a missing end, a next node lying earlier in memory and one too far off. A distance of
    // 10000 bytes asks for the first 1024 only, 16 lines; the most asked for is 128 lines. The
    // guess may run past the block, which is harmless as a prefetch does not fault.
    if (end <= begin || end - begin > kMost) end = begin + kShort;
    for (const char* at = begin; at < end; at += kLine) __builtin_prefetch(at);
  };
  // The next node in the document outside this one: the last paragraph of a
  // cell is followed by the next cell.
  pugi::xml_node after = node.next_sibling();
  // From the last paragraph of a row's last cell this climbs past the cell and the row to the next
  // row.
  for (pugi::xml_node up = node.parent(); !after && up; up = up.parent()) after = up.next_sibling();
  span(reinterpret_cast<const char*>(node.internal_object()),
       reinterpret_cast<const char*>(after.internal_object()));
  // A null node's name is a constant empty string outside the parser's buffer, so a null pointer
  // is passed instead and the short span is used.
  span(node.name(), after ? after.name() : nullptr);
}

// Adds to `out` in document order without clearing it. A match is not searched further, so the
// rows of a table nested in a cell are not mixed with those of the outer one.
void CollectChildren(pugi::xml_node parent, const char* name, std::vector<pugi::xml_node>& out) {
  for (pugi::xml_node c = FirstElement(parent); c; c = NextElement(c)) {
    if (Is(c, name)) {
      out.push_back(c);
    } else if (Is(c, "w:sdt")) {
      // Goes straight to the content, past the control's properties; without a w:sdtContent the
      // null node adds nothing.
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

// Counts elements, not grid columns: a cell with a w:gridSpan of 3 is one entry, so an index here
// can differ from the column.
std::vector<pugi::xml_node> CellsOf(pugi::xml_node row) {
  std::vector<pugi::xml_node> cells;
  CollectChildren(row, "w:tc", cells);
  return cells;
}

pugi::xml_node LastChild(pugi::xml_node node, const char* name) {
  for (pugi::xml_node c = node.last_child(); c; c = c.previous_sibling()) {
    if (Is(c, name)) return c;
  }
  return {};
}

}  // namespace ormi::word::engine

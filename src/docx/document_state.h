// The state behind the object-model handles: one open package, its main
// story, the selection, the live paragraph cursors. A RangeState names a
// story, paragraph, span within a paragraph, insertion point, table, row or
// cell by its XML node; removed nodes move to their part's graveyard, so a
// handle to deleted content is detected by IsLive instead of dangling.
// Cursors hold their position as (node, visited-or-not) and are moved by every
// removal and insertion that touches it.
//
// DocumentState's members are defined one concept a file: opening, handles
// and places here (document_state.cpp), then cursors.cpp, range_text.cpp,
// deletion.cpp, row_insertion.cpp, text_edits.cpp, table_geometry.cpp,
// stories.cpp, insert_file.cpp and document_save.cpp. What it works out from
// the tree is kept in Cached values, each valid for a generation of one of
// three counters: structure (rows, cells, sections may have changed), shapes
// (a shape may have come or gone) and edits (any change).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <pugixml.hpp>
#include <string>
#include <variant>
#include <vector>

#include "docx/cached.h"
#include "docx/package.h"
#include "docx/paragraph_text.h"
#include "docx/shape_list.h"
#include "docx/word_model.h"

namespace ormi::word::engine {

inline constexpr const char* kSettingsRelationship =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/settings";

enum class RangeKind { kStory, kParagraph, kSpan, kPoint, kTable, kRow, kCell, kShape, kSection };

struct RangeState {
  std::shared_ptr<DocumentState> doc;
  Part* part = nullptr;
  RangeKind kind = RangeKind::kStory;
  pugi::xml_node node;    // story root, w:p, w:tbl, w:tr, w:tc; kPoint: the parent
  pugi::xml_node before;  // kPoint: where content goes (null: at the end)
  // kSpan: the span's offsets in its paragraph's text.
  std::size_t span_start = 0, span_end = 0;
  int shape_type = 0;  // kShape: Shape.Type
  int section = 0;     // kSection: its number, from 1
  // Cursor position: `at` not yet visited, or visited with its subtree.
  pugi::xml_node at;
  bool at_visited = false;
  // Liveness already tested, for the node and the structure generation it was
  // tested at: `node` for Check; for a cursor, its root and `at`.
  mutable Cached<std::monostate> checked_live;
  Cached<std::monostate> cursor_live;
};

class DocumentState : public std::enable_shared_from_this<DocumentState> {
 public:
  DocumentState(std::string path, std::string bytes);

  // Handles.
  template <class H>
  static const std::shared_ptr<RangeState>& Of(const H& handle) {
    return handle.state_;
  }
  template <class H>
  static H Make(std::shared_ptr<RangeState> state) {
    H handle;
    handle.state_ = std::move(state);
    return handle;
  }
  static std::shared_ptr<DocumentState> Of(const Selection& s) { return s.doc_; }
  static void Bind(Selection& s, std::shared_ptr<DocumentState> doc) { s.doc_ = std::move(doc); }

  std::shared_ptr<RangeState> NewState(Part* part, RangeKind kind, pugi::xml_node node);
  // The same for a node just found inside content known to be live, which
  // Check then need not test again until the structure changes.
  std::shared_ptr<RangeState> NewLiveState(Part* part, RangeKind kind, pugi::xml_node node);
  // Throws WordError when the document is closed or the handle's content gone.
  void Check(const RangeState& state) const;
  void CheckOpen() const;

  // The document as opened.
  const std::string& Path() const { return path_; }
  Part* MainPart() const { return main_; }
  pugi::xml_node Body() const { return body_; }
  RangeState& SelectionState() { return selection_; }
  bool GrammarChecked() const { return grammar_checked_; }
  void SetGrammarChecked(bool value) { grammar_checked_ = value; }
  bool SpellingChecked() const { return spelling_checked_; }
  void SetSpellingChecked(bool value) { spelling_checked_ = value; }
  void Close() { closed_ = true; }

  // Cursors.
  std::shared_ptr<RangeState> NewCursor(const RangeState& range);
  std::optional<pugi::xml_node> Next(RangeState& cursor);

  // Text.
  std::u16string Text(const RangeState& range);

  // Editing.
  void DeleteRange(RangeState& range);
  void DeleteTable(Part* part, pugi::xml_node table);
  void DeleteRow(Part* part, pugi::xml_node row);
  void InsertRows(int count);
  void SetText(RangeState& range, std::u16string_view text);
  bool FindExecute(RangeState& range, std::u16string_view find, std::u16string_view replace);
  void SetRunProperty(RangeState& range, const char* name, const char* value);
  // Automatic colour for the selection, written only where it changes the
  // rendering.
  void WholeStoryColourAuto();
  void ClearShading(RangeState& cell);
  void InsertFile(RangeState& range, const std::string& path);

  // Stories.
  // The main story's shapes, listed again only after a change that can have
  // added or removed one.
  const std::vector<ShapeInfo>& Shapes();
  const std::vector<pugi::xml_node>& SectionProperties();
  std::shared_ptr<RangeState> HeaderFooter(int section, bool header);

  // Table geometry.
  static int RowNumber(pugi::xml_node row);
  static int CellCount(pugi::xml_node row);
  static int CellNumber(pugi::xml_node cell);
  pugi::xml_node CellAt(pugi::xml_node table, int row, int column);
  pugi::xml_node LastRow(pugi::xml_node table);

  // The package as it would be saved now, as zip bytes.
  std::string Serialize();

 private:
  // Where a node lies in its story, found in one walk up from it: below a
  // tracked deletion (short of the story's root) or not, and the DrawingML
  // text box that holds it if its mc:Choice has a VML copy (null otherwise).
  struct StoryPlace {
    bool deleted = false;
    pugi::xml_node box;
  };
  static StoryPlace PlaceOf(pugi::xml_node node);
  void Touch(Part* part, pugi::xml_node node) { Touch(part, PlaceOf(node)); }
  // The same, for a change whose place is known.
  void Touch(Part* part, const StoryPlace& place);
  // PlaceOf(cell), kept for the cell's row while the structure stays: the
  // cells of a row, filled one after another, share their place.
  const StoryPlace& PlaceOfCell(pugi::xml_node cell);

  // Removes `node` (moving cursors past it, or onto `replacement`).
  void Remove(Part* part, pugi::xml_node node, pugi::xml_node replacement = {});
  // Tells cursors that content now starts at `first` in `parent` before `before`.
  void Inserted(pugi::xml_node parent, pugi::xml_node before, pugi::xml_node first);

  // ReadParagraph(p), kept until the next change to any story.
  ParagraphText& TextOf(pugi::xml_node p);
  std::vector<pugi::xml_node> ParagraphsOf(const RangeState& range);
  void DeleteParagraph(RangeState& range, pugi::xml_node p);
  // The runs a range covers, split at the ends of a span.
  std::vector<pugi::xml_node> RunsOf(RangeState& range);
  // Fresh ids for content copied into the main part. False when it holds no
  // id to renumber (w14 paragraph ids are dropped, not renumbered): a copy of
  // it then needs nothing either.
  bool RenumberCopiedIds(pugi::xml_node copy);
  // For w:id, wp:docPr/@id and friends: above every id of every story.
  long NextId();

  // The rows of `table`, kept while no change can have added or removed one.
  const std::vector<pugi::xml_node>& RowsOfTable(pugi::xml_node table);
  // The cells of `row`, kept in the same way: a row is filled cell by cell.
  const std::vector<pugi::xml_node>& CellsOfRow(pugi::xml_node row);

  // Every change calls this before it reads or writes the tree.
  void Edited() { ++edits_; }
  // Every change that can remove inline content other than text (a
  // paragraph's whole content replaced or cleared) calls this: it may take
  // shapes with it.
  void ContentReplaced() {
    ++shape_changes_;
    Edited();
  }
  // Every change that can add or remove table rows or cells, or remove any
  // node from its story, calls this.
  void Restructured() {
    ++structure_generation_;
    ContentReplaced();
  }
  // Every change that brings content from outside the main part into it calls
  // this: what its text did not hold may now be there.
  void ForeignContentInserted() {
    main_may_hold_shapes_ = main_may_hold_colour_ = main_may_hold_paragraph_sections_ = true;
  }

  std::string path_;
  Package package_;
  Part* main_ = nullptr;
  pugi::xml_node body_;
  bool closed_ = false;
  bool grammar_checked_ = false, spelling_checked_ = false;
  bool grammar_original_ = false, spelling_original_ = false;
  RangeState selection_;
  std::vector<std::weak_ptr<RangeState>> cursors_;
  std::vector<pugi::xml_node> edited_text_boxes_;
  // False while the main part holds no element a shape is listed from, or no
  // w:color element: told by its text when it was parsed. Copies of its own
  // content add none; foreign content and colours written here may.
  bool main_may_hold_shapes_ = true;
  bool main_may_hold_colour_ = true;
  // The same for section properties anywhere but at the end of the body:
  // while false, the main part holds one w:sectPr at most, the body's own.
  bool main_may_hold_paragraph_sections_ = true;
  long next_id_ = -1;  // NextId's next, once worked out

  // The change counters, and what is kept for a generation of one of them.
  long structure_generation_ = 0;
  long shape_changes_ = 0;
  long edits_ = 0;
  Cached<std::vector<ShapeInfo>> shapes_;              // at shape_changes_
  Cached<std::vector<pugi::xml_node>> sections_;       // at structure_generation_
  Cached<std::vector<pugi::xml_node>> rows_of_table_;  // at structure_generation_, a table
  Cached<std::vector<pugi::xml_node>> cells_of_row_;   // at structure_generation_, a row
  Cached<StoryPlace> row_place_;                       // at structure_generation_, a row
  Cached<ParagraphText> text_of_;                      // at edits_, a paragraph
  Cached<std::monostate> coloured_;  // at edits_, the story WholeStoryColourAuto coloured
};

}  // namespace ormi::word::engine

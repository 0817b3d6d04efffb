// The Word object model the Word back-end drives: Application, Document,
// paragraphs, ranges with Find.Execute, tables, rows and cells, the selection,
// text-box shapes, section headers and footers, InsertFile, Save and Close.
// ORMI implements it in-process on Office Open XML (.docx); the
// WordprocessingML details stay behind this header.
//
// Handles (Paragraph, Range, Table, Row, Cell, Shape, Section) are small values
// that refer into a document owned by the Application; they stay usable while
// the document is open, and a handle to content that has been deleted is
// detected (calls on it throw WordError) rather than dangling. Calls that Word
// would fail throw WordError; nothing else is thrown.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "docx/word_error.h"
#include "platform/file_system.h"

namespace ormi::word {

// Arguments with a meaning, as Word numbers them.
inline constexpr int kWithInTable = 12;          // Range.Information
inline constexpr int kEndOfRangeRowNumber = 14;  // Selection.Information
inline constexpr int kEndOfRangeColumnNumber = 17;
inline constexpr int kShapeTextBox = 17;  // Shape.Type
inline constexpr int kHeaderFooterPrimary = 1;
inline constexpr int kHighlightYellow = 7;
inline constexpr int kColorAutomatic = 0;
inline constexpr int kUnitLine = 5;  // Selection.MoveUp
inline constexpr int kSaveChanges = -1;
inline constexpr int kOriginalDocumentFormat = 1;

namespace engine {
class DocumentState;  // the open package and its parsed stories
struct RangeState;
}  // namespace engine

class Range;
class Table;
class Row;
class Cell;

class Paragraph {
 public:
  Range GetRange() const;

 private:
  friend class engine::DocumentState;
  std::shared_ptr<engine::RangeState> state_;
};

// The paragraphs of a story or range in document order, for a single pass.
// Content deleted during the pass is not visited; content inserted after the
// current paragraph (added table rows, inserted files) is.
class ParagraphCursor {
 public:
  std::optional<Paragraph> Next();

 private:
  friend class engine::DocumentState;
  std::shared_ptr<engine::RangeState> state_;
};

class Range {
 public:
  // The visible text as Word reports it: tabs, line breaks as U+000B, field
  // results without codes, a final paragraph mark (U+000D), and in a table the
  // end-of-cell mark (U+000D U+0007) at the end of each cell.
  std::u16string Text() const;
  // Replaces the range's text; the paragraph and its first run keep their
  // formatting.
  void SetText(std::u16string_view text);
  ParagraphCursor Paragraphs() const;
  void Select();
  // Removes the range's content. A paragraph that carries a section break
  // keeps it; a cell always keeps one paragraph.
  void Delete();
  // kWithInTable: true when the range lies in a table.
  bool Information(int what) const;
  // The table (index 1) or table row (index 1) that holds the range.
  Table Tables(int index) const;
  Row Rows(int index) const;
  // Find.Execute with FindText and ReplaceWith: replaces the first occurrence
  // of `find_text` within the range, across run boundaries, with the
  // formatting of the found text's first character, and narrows the range to
  // the inserted text. False when the text does not occur.
  bool FindExecute(std::u16string_view find_text, std::u16string_view replace_with);
  void SetHighlightColorIndex(int index);
  // Cell.Range.Bold.
  void SetBold(bool bold);
  // Puts the content of a .docx or a Windows-1252 text file in the range's
  // place. Throws WordError when it cannot be read or inserted.
  void InsertFile(const std::u16string& path);

 private:
  friend class engine::DocumentState;
  std::shared_ptr<engine::RangeState> state_;
};

class Cell {
 public:
  Range GetRange() const;
  void SetShadingTexture(int texture);
  void SetShadingBackgroundPatternColorIndex(int index);

 private:
  friend class engine::DocumentState;
  std::shared_ptr<engine::RangeState> state_;
};

class Table {
 public:
  // Row and column from 1.
  Cell GetCell(int row, int column) const;
  void Delete();
  void Select();

 private:
  friend class engine::DocumentState;
  std::shared_ptr<engine::RangeState> state_;
};

class Row {
 public:
  void Delete();
  void Select();

 private:
  friend class engine::DocumentState;
  std::shared_ptr<engine::RangeState> state_;
};

// A shape of the main story. Type() is kShapeTextBox for text boxes (a
// DrawingML text box and its VML fallback count as one shape and get the same
// content).
class Shape {
 public:
  int Type() const;
  Range TextFrameTextRange() const;

 private:
  friend class engine::DocumentState;
  std::shared_ptr<engine::RangeState> state_;
};

class Section {
 public:
  // Headers(index).Range and Footers(index).Range.
  Range HeaderRange(int index) const;
  Range FooterRange(int index) const;

 private:
  friend class engine::DocumentState;
  std::shared_ptr<engine::RangeState> state_;
};

class Selection {
 public:
  // kEndOfRangeRowNumber / kEndOfRangeColumnNumber of the selection's end.
  int Information(int what) const;
  void WholeStory();
  void MoveUp(int unit, int count);
  // Font.ColorIndex of the selected text.
  void SetFontColorIndex(int index);
  Table Tables(int index) const;
  // Adds `count` rows below the selected row, each a copy of it.
  void InsertRows(int count);

 private:
  friend class engine::DocumentState;
  std::shared_ptr<engine::DocumentState> doc_;
};

class Document {
 public:
  void Activate();
  bool GrammarChecked() const;
  void SetGrammarChecked(bool value);
  bool SpellingChecked() const;
  void SetSpellingChecked(bool value);
  // Writes the document back to its file through the file service
  // (FileSystem::WriteFile), so a failure leaves the earlier file whole and
  // throws WordError with the service's reason.
  void Save();
  // Close(kSaveChanges, kOriginalDocumentFormat) saves first.
  void Close(int save_changes, int format);
  void PrintOut(bool background);
  // Writes the document as it stands to `pdf_path` as PDF (PDF/A-2b with
  // `pdf_a`), rendered by a private office as printing is.
  void ExportAsFixedFormat(const std::u16string& pdf_path, bool pdf_a);
  // The main text's paragraphs, without those of text boxes.
  ParagraphCursor Paragraphs() const;
  int ShapeCount() const;
  Shape Shapes(int index) const;  // from 1
  int SectionCount() const;
  Section Sections(int index) const;  // from 1

 private:
  friend class Application;
  std::shared_ptr<engine::DocumentState> state_;
  FileSystem* files_ = nullptr;  // the Application's
};

// Reads and writes documents through a file service (platform/file_system.h):
// the one given, which must outlive the Application and its documents, or the
// system's own.
class Application {
 public:
  Application();
  explicit Application(FileSystem& files);
  ~Application();
  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // Documents.Open: opens a .docx; throws WordError when it is not a readable
  // document.
  Document Open(const std::u16string& path);
  void SetVisible(bool visible);
  void SetScreenUpdating(bool on);
  std::u16string Version() const;
  // The selection in the active document.
  Selection& GetSelection();
  void Quit();

 private:
  std::unique_ptr<FileSystem> own_files_;
  FileSystem& files_;
  std::optional<Document> active_;
  std::unique_ptr<Selection> selection_;
};

}  // namespace ormi::word

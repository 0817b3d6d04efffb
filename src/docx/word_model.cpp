// The Word object model on the in-process .docx engine: each member checks its
// handle and hands over to engine::DocumentState. Any failure leaves as
// WordError.
#include "docx/word_model.h"

#include <exception>
#include <new>
#include <optional>

#include "docx/document_state.h"
#include "docx/wordml.h"
#include "office/office_pdf.h"
#include "office/office_print.h"
#include "platform/file_system.h"
#include "platform/temporary_files.h"
#include "platform/text.h"

namespace ormi::word {

using engine::DocumentState;
using engine::RangeKind;
using engine::RangeState;

namespace {

// Runs `f` and hands back its result, void included, turning whatever else it throws into
// WordError. The order of the handlers matters: WordError and bad_alloc both derive from
// std::exception, so they must be caught before it to keep their own treatment.
template <class F>
auto Guard(F&& f) -> decltype(f()) {
  try {
    return f();
  } catch (const WordError&) {
    throw;
  } catch (const std::bad_alloc&) {
    throw WordError("out of memory");
  } catch (const std::exception& e) {
    throw WordError(e.what());
  } catch (...) {
    throw WordError("unexpected failure");
  }
}

// Turns a handle into its state, refusing one that was never attached to a document, and has the
// document check it before use. The reference is to the state the handle shares with its copies,
// so a change made through it, such as the narrowing in FindExecute, shows in all of them.
template <class H>
RangeState& StateOf(const H& handle) {
  const std::shared_ptr<RangeState>& state = DocumentState::Of(handle);
  if (!state || !state->doc) throw WordError("empty handle");
  state->doc->Check(*state);
  return *state;
}

// A range of the same content, independent of the handle it came from.
Range RangeOf(const RangeState& state, RangeKind kind) {
  // With a copy, a search that narrows the range leaves the paragraph or cell handle it came from
  // as it was.
  auto copy = std::make_shared<RangeState>(state);
  copy->kind = kind;
  return DocumentState::Make<Range>(copy);
}

// A point is stored as its container plus the node it stands before. An empty `before` means the
// end of the container, so the container itself is used.
pugi::xml_node InnermostNode(const RangeState& s) {
  if (s.kind == RangeKind::kPoint) return s.before ? s.before : s.node;
  return s.node;
}

pugi::xml_node TableOf(const RangeState& s) {
  pugi::xml_node node = InnermostNode(s);
  // The kind is tested too, because a point standing just before a table has that table as its
  // innermost node without being inside it.
  if (engine::Is(node, "w:tbl") && s.kind == RangeKind::kTable) return node;
  return engine::EnclosingInStory(node, "w:tbl");
}

// The selection has no document until one is opened, and Application::Quit takes it away again.
DocumentState& SelectionDoc(const Selection& selection) {
  std::shared_ptr<DocumentState> doc = DocumentState::Of(selection);
  if (!doc) throw WordError("no document is open");
  doc->CheckOpen();
  return *doc;
}

void SelectState(const RangeState& state, RangeKind kind) {
  RangeState& sel = state.doc->SelectionState();
  sel = state;
  // The copy brings the handle's `doc` along, so it is cleared afterwards. The selection is
  // reached through its document by SelectionDoc, never by StateOf, which would reject a state
  // without `doc`.
  sel.doc = nullptr;
  sel.kind = kind;
}

}  // namespace

Range Paragraph::GetRange() const {
  return Guard([&] { return RangeOf(StateOf(*this), RangeKind::kParagraph); });
}

std::optional<Paragraph> ParagraphCursor::Next() {
  return Guard([&]() -> std::optional<Paragraph> {
    const std::shared_ptr<RangeState>& state = DocumentState::Of(*this);
    // An unattached cursor counts as finished instead of raising an error, unlike the handles that
    // go through StateOf.
    if (!state || !state->doc) return std::nullopt;
    std::optional<pugi::xml_node> p = state->doc->Next(*state);
    if (!p) return std::nullopt;
    // The cursor moves within its live story only.
    auto para = state->doc->NewLiveState(state->part, RangeKind::kParagraph, *p);
    return DocumentState::Make<Paragraph>(para);
  });
}

std::u16string Range::Text() const {
  return Guard([&] {
    RangeState& s = StateOf(*this);
    return s.doc->Text(s);
  });
}

void Range::SetText(std::u16string_view text) {
  Guard([&] {
    RangeState& s = StateOf(*this);
    s.doc->SetText(s, text);
  });
}

ParagraphCursor Range::Paragraphs() const {
  return Guard([&] {
    RangeState& s = StateOf(*this);
    return DocumentState::Make<ParagraphCursor>(s.doc->NewCursor(s));
  });
}

void Range::Select() {
  Guard([&] {
    RangeState& s = StateOf(*this);
    // The span offsets are copied too, so later changes to this range do not move the selection.
    SelectState(s, s.kind);
  });
}

void Range::Delete() {
  Guard([&] {
    RangeState& s = StateOf(*this);
    s.doc->DeleteRange(s);
  });
}

bool Range::Information(int what) const {
  return Guard([&] {
    RangeState& s = StateOf(*this);
    if (what != kWithInTable) throw WordError("unsupported Information item");
    pugi::xml_node node = InnermostNode(s);
    // The range of a cell has the w:tc itself as its node, so that is tested along with the
    // elements around it.
    return engine::Is(node, "w:tc") || static_cast<bool>(engine::EnclosingInStory(node, "w:tc"));
  });
}

Table Range::Tables(int index) const {
  return Guard([&] {
    RangeState& s = StateOf(*this);
    pugi::xml_node table = TableOf(s);
    if (index != 1 || !table) throw WordError("the range is not in a table");
    return DocumentState::Make<Table>(s.doc->NewState(s.part, RangeKind::kTable, table));
  });
}

Row Range::Rows(int index) const {
  return Guard([&] {
    RangeState& s = StateOf(*this);
    pugi::xml_node node = InnermostNode(s);
    pugi::xml_node row = engine::Is(node, "w:tr") ? node : engine::EnclosingInStory(node, "w:tr");
    if (index != 1 || !row) throw WordError("the range is not in a table row");
    return DocumentState::Make<Row>(s.doc->NewState(s.part, RangeKind::kRow, row));
  });
}

bool Range::FindExecute(std::u16string_view find_text, std::u16string_view replace_with) {
  return Guard([&] {
    RangeState& s = StateOf(*this);
    // The state is passed by reference and comes back narrowed on success. A following
    // SetHighlightColorIndex or SetBold on the same range then formats the inserted text and not
    // the whole paragraph.
    return s.doc->FindExecute(s, find_text, replace_with);
  });
}

void Range::SetHighlightColorIndex(int index) {
  Guard([&] {
    // The position in the table is the colour index: kHighlightYellow is 7 and finds "yellow".
    // Index 0 is null, which makes SetRunProperty remove the highlight. A changed table must keep
    // its order and match the upper bound of 16 tested below.
    static const char* const kNames[] = {
        nullptr,       "black",   "blue",       "cyan",     "green",    "magenta",
        "red",         "yellow",  "white",      "darkBlue", "darkCyan", "darkGreen",
        "darkMagenta", "darkRed", "darkYellow", "darkGray", "lightGray"};
    if (index < 0 || index > 16) throw WordError("bad highlight colour index");
    RangeState& s = StateOf(*this);
    s.doc->SetRunProperty(s, "w:highlight", kNames[index]);
  });
}

void Range::SetBold(bool bold) {
  Guard([&] {
    RangeState& s = StateOf(*this);
    // Turning bold off writes an explicit "0" instead of removing the property, so it also
    // overrides bold that comes from a style.
    s.doc->SetRunProperty(s, "w:b", bold ? "1" : "0");
  });
}

void Range::InsertFile(const std::u16string& path) {
  Guard([&] {
    RangeState& s = StateOf(*this);
    s.doc->InsertFile(s, Utf8FromUtf16(path));
  });
}

Range Cell::GetRange() const {
  return Guard([&] { return RangeOf(StateOf(*this), RangeKind::kCell); });
}

void Cell::SetShadingTexture(int texture) {
  Guard([&] {
    // Zero is the one value supported, here and for the background colour. Either call resets
    // pattern and colours together through ClearShading, so making both gives the same result as
    // making one.
    if (texture != 0) throw WordError("unsupported shading texture");
    RangeState& s = StateOf(*this);
    s.doc->ClearShading(s);
  });
}

void Cell::SetShadingBackgroundPatternColorIndex(int index) {
  Guard([&] {
    if (index != 0) throw WordError("unsupported shading colour");
    RangeState& s = StateOf(*this);
    s.doc->ClearShading(s);
  });
}

Cell Table::GetCell(int row, int column) const {
  return Guard([&] {
    RangeState& s = StateOf(*this);
    pugi::xml_node cell = s.doc->CellAt(s.node, row, column);
    // A cell of the live table just checked.
    return DocumentState::Make<Cell>(s.doc->NewLiveState(s.part, RangeKind::kCell, cell));
  });
}

void Table::Delete() {
  Guard([&] {
    RangeState& s = StateOf(*this);
    s.doc->DeleteTable(s.part, s.node);
  });
}

void Table::Select() {
  // The kind matters to Selection::Information, which answers for the last row when a table is
  // selected.
  Guard([&] { SelectState(StateOf(*this), RangeKind::kTable); });
}

void Row::Delete() {
  Guard([&] {
    RangeState& s = StateOf(*this);
    s.doc->DeleteRow(s.part, s.node);
  });
}

void Row::Select() {
  Guard([&] { SelectState(StateOf(*this), RangeKind::kRow); });
}

int Shape::Type() const {
  return Guard([&] { return StateOf(*this).shape_type; });
}

Range Shape::TextFrameTextRange() const {
  return Guard([&] {
    RangeState& s = StateOf(*this);
    // Document::Shapes leaves the node empty for a shape that has no text.
    if (!s.node) throw WordError("the shape has no text frame");
    // Treating the text box as a story means SetText replaces its whole content, keeping its first
    // paragraph.
    return RangeOf(s, RangeKind::kStory);
  });
}

Range Section::HeaderRange(int index) const {
  return Guard([&] {
    RangeState& s = StateOf(*this);
    if (index != kHeaderFooterPrimary) throw WordError("only the primary header is available");
    // `section` is the number from 1 that Document::Sections stored; the flag picks the header,
    // and FooterRange passes false for the footer.
    return DocumentState::Make<Range>(s.doc->HeaderFooter(s.section, true));
  });
}

Range Section::FooterRange(int index) const {
  return Guard([&] {
    RangeState& s = StateOf(*this);
    if (index != kHeaderFooterPrimary) throw WordError("only the primary footer is available");
    return DocumentState::Make<Range>(s.doc->HeaderFooter(s.section, false));
  });
}

// Reports where the selection ends, or -1 when its content is gone or it lies in no table row. The
// row is looked up before `what` is examined, so an unsupported item throws only when there is a
// row.
int Selection::Information(int what) const {
  return Guard([&] {
    DocumentState& doc = SelectionDoc(*this);
    const RangeState& sel = doc.SelectionState();
    if (!engine::IsLive(sel.node)) return -1;
    pugi::xml_node node = InnermostNode(sel);
    pugi::xml_node row, cell;
    if (sel.kind == RangeKind::kTable) {
      // The cell stays empty for a selected table or row, so the column reported is the number of
      // cells in the row: a plain table of 3 rows with 4 cells each gives row 3 and column 4.
      row = doc.LastRow(sel.node);
    } else if (engine::Is(node, "w:tr")) {
      row = node;
    } else {
      cell = engine::Is(node, "w:tc") ? node : engine::EnclosingInStory(node, "w:tc");
      row = engine::EnclosingInStory(cell, "w:tr");
    }
    if (!row) return -1;
    if (what == kEndOfRangeRowNumber) return DocumentState::RowNumber(row);
    if (what == kEndOfRangeColumnNumber) {
      return cell ? DocumentState::CellNumber(cell) : DocumentState::CellCount(row);
    }
    throw WordError("unsupported Information item");
  });
}

void Selection::WholeStory() {
  Guard([&] {
    DocumentState& doc = SelectionDoc(*this);
    RangeState& sel = doc.SelectionState();
    // A selection whose content was deleted starts again from the main text.
    pugi::xml_node root = engine::IsLive(sel.node) ? InnermostNode(sel) : doc.Body();
    // The climb stops at the nearest story container, so a selection inside a text box takes that
    // box's content and not the body around it.
    while (root && !(engine::Is(root, "w:body") || engine::Is(root, "w:txbxContent") ||
                     engine::Is(root, "w:hdr") || engine::Is(root, "w:ftr"))) {
      root = root.parent();
    }
    // The climb ran past the top without meeting a story container, so the main text is taken, and
    // the part is changed along with the node.
    if (!root) {
      root = doc.Body();
      sel.part = doc.MainPart();
    }
    sel.kind = RangeKind::kStory;
    sel.node = root;
  });
}

// Both arguments are ignored. A selected whole story collapses to a point before its first
// element, and any other selection stays as it is.
void Selection::MoveUp(int, int) {
  Guard([&] {
    DocumentState& doc = SelectionDoc(*this);
    RangeState& sel = doc.SelectionState();
    if (sel.kind == RangeKind::kStory && engine::IsLive(sel.node)) {
      sel.kind = RangeKind::kPoint;
      sel.before = engine::FirstElement(sel.node);
    }
  });
}

void Selection::SetFontColorIndex(int index) {
  Guard([&] {
    if (index != kColorAutomatic) throw WordError("unsupported colour index");
    // The call covers whatever is selected, despite its name: a story is coloured as a whole,
    // anything else run by run.
    SelectionDoc(*this).WholeStoryColourAuto();
  });
}

Table Selection::Tables(int index) const {
  return Guard([&] {
    DocumentState& doc = SelectionDoc(*this);
    const RangeState& sel = doc.SelectionState();
    // A selection whose content was deleted is treated as lying outside any table and ends in the
    // error below.
    pugi::xml_node table = engine::IsLive(sel.node) ? TableOf(sel) : pugi::xml_node();
    if (index != 1 || !table) throw WordError("the selection is not in a table");
    return DocumentState::Make<Table>(doc.NewState(sel.part, RangeKind::kTable, table));
  });
}

void Selection::InsertRows(int count) {
  Guard([&] { SelectionDoc(*this).InsertRows(count); });
}

namespace {
// The counterpart of SelectionDoc for Document's methods, which go through it before they touch
// the state. A Document that did not come from Application::Open has no state and is refused.
DocumentState& DocOf(const std::shared_ptr<DocumentState>& state) {
  if (!state) throw WordError("no document");
  state->CheckOpen();
  return *state;
}
}  // namespace

void Document::Activate() {
  // Checks that the document is open and changes nothing: the selection stays bound to the
  // document opened last.
  Guard([&] { DocOf(state_); });
}

bool Document::GrammarChecked() const {
  return Guard([&] { return DocOf(state_).GrammarChecked(); });
}

void Document::SetGrammarChecked(bool value) {
  Guard([&] { DocOf(state_).SetGrammarChecked(value); });
}

bool Document::SpellingChecked() const {
  return Guard([&] { return DocOf(state_).SpellingChecked(); });
}

void Document::SetSpellingChecked(bool value) {
  Guard([&] { DocOf(state_).SetSpellingChecked(value); });
}

namespace {

void Write(FileSystem& files, const std::u16string& path, std::string_view bytes) {
  // File services report failure by their return value; this turns it into the WordError that
  // callers expect.
  if (FileStatus written = files.WriteFile(path, bytes); !written) throw WordError(written.error);
}

FileSystem& FilesOf(FileSystem* files) {
  if (files == nullptr) throw WordError("no document");
  return *files;
}

}  // namespace

void Document::Save() {
  Guard([&] {
    DocumentState& doc = DocOf(state_);
    Write(FilesOf(files_), Utf16FromUtf8(doc.Path()), doc.Serialize());
  });
}

void Document::Close(int save_changes, int) {
  Guard([&] {
    DocumentState& doc = DocOf(state_);
    // Any value other than kSaveChanges discards the changes. The write comes before the close, so
    // when it fails the exception leaves the document open with its changes still in memory.
    if (save_changes == kSaveChanges)
      Write(FilesOf(files_), Utf16FromUtf8(doc.Path()), doc.Serialize());
    doc.Close();
  });
}

namespace {

// Writes the document as it stands into a private folder of `kind`
// (platform/temporary_files.h), under the document's own file name (which the
// print queue shows), and hands the copy's path to `render`. The copy and its
// folder are removed before the call returns; a run killed meanwhile leaves
// them to the clean-up of the next run that starts an office.
template <class Render>
bool RenderMergedCopy(FileSystem& files, DocumentState& doc, std::u16string_view kind,
                      Render&& render) {
  // Done before a folder exists, so a document that cannot be serialized leaves nothing on disk.
  const std::string bytes = doc.Serialize();
  // The folders that killed runs left are removed first.
  RemoveAbandonedPrivateFolders(kind);
  const std::optional<std::u16string> folder = CreatePrivateFolder(kind);
  if (!folder) throw WordError("cannot make a private folder for the document to render");
  std::u16string base = Utf16FromUtf8(FileNameOf(doc.Path()));
  // A path that ends without a file name would otherwise make the copy's path the folder itself.
  if (base.empty()) base = u"documento.docx";
  const std::u16string copy = *folder + u"/" + base;
  const FileStatus written = files.WriteFile(copy, bytes);
  // The office is not started when the copy could not be written. That failure is thrown after the
  // folder has been removed.
  const bool rendered = written && render(copy);
  RemoveFolderTree(*folder);
  if (!written) throw WordError(written.error);
  return rendered;
}

}  // namespace

// The engine renders nothing itself: the document as it stands is handed to
// a private office, which prints it on the default printer and reports the
// print job's outcome. Printing always finishes before the call returns.
void Document::PrintOut(bool) {
  Guard([&] {
    if (!RenderMergedCopy(FilesOf(files_), DocOf(state_), kPrintCopyFolder, PrintFileWithOffice))
      throw WordError("printing failed");
  });
}

// As printing: the office renders the document as it stands into the PDF.
void Document::ExportAsFixedFormat(const std::u16string& pdf_path, bool pdf_a) {
  Guard([&] {
    const bool exported = RenderMergedCopy(
        FilesOf(files_), DocOf(state_), kPdfCopyFolder, [&](const std::u16string& copy) {
          return ExportFileToPdfWithOffice(copy, pdf_path, pdf_a);
        });
    if (!exported) throw WordError("PDF export failed");
  });
}

ParagraphCursor Document::Paragraphs() const {
  return Guard([&] {
    DocumentState& doc = DocOf(state_);
    // The body is described as a story range, so the document and Range::Paragraphs share the same
    // cursor code.
    RangeState story;
    story.part = doc.MainPart();
    story.kind = RangeKind::kStory;
    story.node = doc.Body();
    return DocumentState::Make<ParagraphCursor>(doc.NewCursor(story));
  });
}

int Document::ShapeCount() const {
  return Guard([&] { return static_cast<int>(DocOf(state_).Shapes().size()); });
}

Shape Document::Shapes(int index) const {
  return Guard([&] {
    DocumentState& doc = DocOf(state_);
    const std::vector<engine::ShapeInfo>& shapes = doc.Shapes();
    // Indexes run from 1, so index 1 reads shapes[0]; zero and anything above the count are
    // refused.
    if (index < 1 || index > static_cast<int>(shapes.size())) throw WordError("no such shape");
    const engine::ShapeInfo& info = shapes[index - 1];
    auto state =
        doc.NewState(doc.MainPart(), RangeKind::kShape, info.text ? info.text : doc.Body());
    state->shape_type = info.type;
    // The state was made on the body when the shape has no text. Emptying the node lets
    // Shape::TextFrameTextRange report the missing frame instead of handing out the main text.
    if (!info.text) state->node = {};
    return DocumentState::Make<Shape>(state);
  });
}

int Document::SectionCount() const {
  return Guard([&] { return static_cast<int>(DocOf(state_).SectionProperties().size()); });
}

Section Document::Sections(int index) const {
  return Guard([&] {
    DocumentState& doc = DocOf(state_);
    const std::vector<pugi::xml_node>& sections = doc.SectionProperties();
    if (index < 1 || index > static_cast<int>(sections.size())) throw WordError("no such section");
    auto state = doc.NewState(doc.MainPart(), RangeKind::kSection, sections[index - 1]);
    // Kept because the header and footer are looked up by section number and not by node.
    state->section = index;
    return DocumentState::Make<Section>(state);
  });
}

// own_files_ is declared before files_ in the class and so is built first; the reference depends
// on that order. The other constructor leaves own_files_ empty and refers to the caller's service.
Application::Application()
    : own_files_(CreateFileSystem()),
      files_(*own_files_),
      selection_(std::make_unique<Selection>()) {}

Application::Application(FileSystem& files)
    : files_(files), selection_(std::make_unique<Selection>()) {}
Application::~Application() = default;

Document Application::Open(const std::u16string& path) {
  return Guard([&] {
    // A package this large would pass the inflated-size limit anyway.
    FileContent content = files_.ReadFile(path, engine::kMaxTotalSize);
    if (!content) throw WordError(content.error);
    // A package that cannot be opened throws here, before active_ and the selection change, so the
    // document opened earlier stays the active one.
    auto state = std::make_shared<DocumentState>(Utf8FromUtf16(path), std::move(content.bytes));
    Document document;
    document.state_ = state;
    document.files_ = &files_;
    // This copy shares the state, so the document and the selection bound to it last even if the
    // caller drops the returned handle.
    active_ = document;
    DocumentState::Bind(*selection_, state);
    return document;
  });
}

// The engine runs in-process and shows no window, so this and SetScreenUpdating have nothing to
// do.
void Application::SetVisible(bool) {}
void Application::SetScreenUpdating(bool) {}
std::u16string Application::Version() const { return u"ORMI docx 1.0"; }
Selection& Application::GetSelection() { return *selection_; }

// Nothing is saved here. The Application lets go of its document and unbinds the selection, whose
// calls then throw "no document is open"; a Document still held by the caller keeps its state.
void Application::Quit() {
  active_.reset();
  DocumentState::Bind(*selection_, nullptr);
}

}  // namespace ormi::word

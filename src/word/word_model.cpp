// Placeholder bodies of the Word object model until the .docx engine lands.
#include "word/word_model.h"

namespace ormi::word {
namespace {
// Because this never returns, the bodies below that have a return type need no return statement. A
// caller gets a WordError instead of a value, so nothing after such a call runs unless the
// exception is caught.
[[noreturn]] void NotImplemented() { throw WordError("not implemented"); }
}  // namespace

Range Paragraph::GetRange() const { NotImplemented(); }
std::optional<Paragraph> ParagraphCursor::Next() { NotImplemented(); }

std::u16string Range::Text() const { NotImplemented(); }
void Range::SetText(std::u16string_view) { NotImplemented(); }
ParagraphCursor Range::Paragraphs() const { NotImplemented(); }
void Range::Select() { NotImplemented(); }
void Range::Delete() { NotImplemented(); }
bool Range::Information(int) const { NotImplemented(); }
Table Range::Tables(int) const { NotImplemented(); }
Row Range::Rows(int) const { NotImplemented(); }
bool Range::FindExecute(std::u16string_view, std::u16string_view) { NotImplemented(); }
void Range::SetHighlightColorIndex(int) { NotImplemented(); }
void Range::SetBold(bool) { NotImplemented(); }
void Range::InsertFile(const std::u16string&) { NotImplemented(); }

Range Cell::GetRange() const { NotImplemented(); }
void Cell::SetShadingTexture(int) { NotImplemented(); }
void Cell::SetShadingBackgroundPatternColorIndex(int) { NotImplemented(); }

Cell Table::GetCell(int, int) const { NotImplemented(); }
void Table::Delete() { NotImplemented(); }
void Table::Select() { NotImplemented(); }

void Row::Delete() { NotImplemented(); }
void Row::Select() { NotImplemented(); }

int Shape::Type() const { NotImplemented(); }
Range Shape::TextFrameTextRange() const { NotImplemented(); }

Range Section::HeaderRange(int) const { NotImplemented(); }
Range Section::FooterRange(int) const { NotImplemented(); }

int Selection::Information(int) const { NotImplemented(); }
void Selection::WholeStory() { NotImplemented(); }
void Selection::MoveUp(int, int) { NotImplemented(); }
void Selection::SetFontColorIndex(int) { NotImplemented(); }
Table Selection::Tables(int) const { NotImplemented(); }
void Selection::InsertRows(int) { NotImplemented(); }

void Document::Activate() { NotImplemented(); }
bool Document::GrammarChecked() const { NotImplemented(); }
void Document::SetGrammarChecked(bool) { NotImplemented(); }
bool Document::SpellingChecked() const { NotImplemented(); }
void Document::SetSpellingChecked(bool) { NotImplemented(); }
void Document::Save() { NotImplemented(); }
void Document::Close(int, int) { NotImplemented(); }
// Throws the same type as the other bodies but with its own text, so a handler that reports the
// error's text can tell printing from the rest.
void Document::PrintOut(bool) { throw WordError("no printer"); }
ParagraphCursor Document::Paragraphs() const { NotImplemented(); }
int Document::ShapeCount() const { NotImplemented(); }
Shape Document::Shapes(int) const { NotImplemented(); }
int Document::SectionCount() const { NotImplemented(); }
Section Document::Sections(int) const { NotImplemented(); }

// The selection is made together with the application, which is why GetSelection can dereference
// selection_ without a null check.
Application::Application() : selection_(std::make_unique<Selection>()) {}
Application::~Application() = default;
// Throws before there is a Document to return, so a caller that stores the result keeps whatever
// it held before.
Document Application::Open(const std::u16string&) { NotImplemented(); }
// This setter and the next accept either value and do nothing. They return normally, so switching
// the display on or off cannot end a run.
void Application::SetVisible(bool) {}
void Application::SetScreenUpdating(bool) {}
std::u16string Application::Version() const { return u"ORMI docx 1.0"; }
// Gives the same object on each call. The application owns it, so the reference must not be used
// after the application is destroyed.
Selection& Application::GetSelection() { return *selection_; }
// Empties active_ only: selection_ stays, so a reference from GetSelection is still valid after
// Quit, until the destructor runs.
void Application::Quit() { active_.reset(); }

}  // namespace ormi::word

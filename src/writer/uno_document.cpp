/*
 * Wraps a reference to an office document and reaches each feature by querying that reference for
 * the UNO interface that offers it. A query with UNO_QUERY_THROW turns a missing interface into an
 * exception; plain UNO_QUERY leaves an empty reference for the code to handle. The layout hold and
 * the change recording are state of the document, not of the handle: BatchEdit changes both, its
 * destructor restores only the recording, and the hold stays until ReleaseLayout() or the
 * document's end.
 */
#include "writer/uno_document.h"

#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/container/XNameAccess.hpp>
#include <com/sun/star/document/XDocumentEventBroadcaster.hpp>
#include <com/sun/star/document/XDocumentEventListener.hpp>
#include <com/sun/star/drawing/XDrawPage.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/frame/XStorable.hpp>
#include <com/sun/star/io/IOException.hpp>
#include <com/sun/star/lang/IllegalArgumentException.hpp>
#include <com/sun/star/style/XStyleFamiliesSupplier.hpp>
#include <com/sun/star/table/XCellRange.hpp>
#include <com/sun/star/text/XTextDocument.hpp>
#include <com/sun/star/text/XTextTable.hpp>
#include <com/sun/star/text/XTextTablesSupplier.hpp>
#include <com/sun/star/text/XTextViewCursorSupplier.hpp>
#include <cppuhelper/implbase1.hxx>

#include "office/uno_component.h"
#include "office/uno_string.h"

namespace ormi {

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

void UnoViewCursor::GotoRange(const UnoTextRange& range, bool expand) const {
  cursor_->gotoRange(range.range, expand);
}

void UnoViewCursor::GotoStart(bool expand) const { cursor_->gotoStart(expand); }

UnoDocument UnoDocument::Load(const Reference<css::frame::XDesktop2>& desktop,
                              const std::u16string& url, const PropertyList& arguments) {
  return UnoDocument(LoadComponent(desktop, url, arguments));
}

UnoDocument UnoDocument::LoadIntoFrame(const Reference<css::frame::XFrame>& frame,
                                       const std::u16string& url, const PropertyList& arguments) {
  return UnoDocument(LoadComponentIntoFrame(frame, url, arguments));
}

UnoText UnoDocument::BodyText() const {
  Reference<css::text::XTextDocument> text_document(document_, UNO_QUERY_THROW);
  return UnoText(text_document->getText());
}

UnoText UnoDocument::StandardHeaderText() const {
  Reference<css::style::XStyleFamiliesSupplier> supplier(document_, UNO_QUERY_THROW);
  Reference<css::container::XNameAccess> page_styles(
      supplier->getStyleFamilies()->getByName("PageStyles"), UNO_QUERY_THROW);
  Reference<css::beans::XPropertySet> standard(page_styles->getByName("Standard"), UNO_QUERY_THROW);
  // An Any that holds no text leaves the reference empty, and the check below turns that into
  // IllegalArgumentException. An unknown style name has already thrown in getByName().
  Reference<css::text::XText> header(standard->getPropertyValue("HeaderText"), UNO_QUERY);
  if (!header.is()) throw css::lang::IllegalArgumentException();
  return UnoText(header);
}

std::vector<UnoTextElement> UnoDocument::BodyTables() const {
  Reference<css::text::XTextTablesSupplier> supplier(document_, UNO_QUERY_THROW);
  Reference<css::container::XIndexAccess> tables(supplier->getTextTables(), UNO_QUERY_THROW);
  // Object identity in UNO is that of XInterface, so the body and each table's parent are brought
  // to that type before they are compared.
  const Reference<css::uno::XInterface> body(BodyText().Get(), UNO_QUERY_THROW);
  std::vector<UnoTextElement> result;
  const sal_Int32 count = tables->getCount();
  for (sal_Int32 i = 0; i < count; ++i) {
    Reference<css::table::XCellRange> table(tables->getByIndex(i), UNO_QUERY_THROW);
    // The cell at column 0, row 0 stands for the whole table: its ParentText is the text the table
    // sits in. For a table nested in another table's cell that is not the body, so the table is
    // skipped, as is one whose parent comes back empty.
    Reference<css::beans::XPropertySet> cell(table->getCellByPosition(0, 0), UNO_QUERY_THROW);
    Reference<css::uno::XInterface> parent(cell->getPropertyValue("ParentText"), UNO_QUERY);
    if (parent == body)
      result.emplace_back(Reference<css::uno::XInterface>(table, UNO_QUERY_THROW));
  }
  return result;
}

int UnoDocument::DrawObjectCount() const {
  Reference<css::drawing::XDrawPageSupplier> supplier(document_, UNO_QUERY_THROW);
  return supplier->getDrawPage()->getCount();
}

UnoViewCursor UnoDocument::ViewCursor() const {
  Reference<css::frame::XModel> model(document_, UNO_QUERY_THROW);
  // Without a current controller there is no view, and this query on the null reference throws.
  Reference<css::text::XTextViewCursorSupplier> supplier(model->getCurrentController(),
                                                         UNO_QUERY_THROW);
  return UnoViewCursor(supplier->getViewCursor());
}

Reference<css::frame::XFrame> UnoDocument::Frame() const {
  Reference<css::frame::XModel> model(document_, UNO_QUERY_THROW);
  return model->getCurrentController()->getFrame();
}

UnoDocument::BatchEdit::BatchEdit(const UnoDocument& document, bool hold_layout)
    : document_(document.Get()) {
  Reference<css::beans::XPropertySet> properties(document_, UNO_QUERY);
  bool recording = false;
  // Recording is switched off only if it was on, and only then is the flag set for the destructor.
  // A document that was not recording is therefore not switched to recording when the edit ends.
  if (properties.is() && (properties->getPropertyValue("RecordChanges") >>= recording) &&
      recording) {
    properties->setPropertyValue("RecordChanges", css::uno::Any(false));
    paused_recording_ = true;
  }
  if (hold_layout) {
    Reference<css::frame::XModel> model(document_, UNO_QUERY_THROW);
    // Controller locks are counted, and each needs its own unlock. A document that is already held
    // gets no second lock here, so one unlockControllers() in ReleaseLayout() ends the hold even
    // after several batch edits.
    if (!model->hasControllersLocked()) model->lockControllers();
  }
}

// The layout hold is deliberately left in place here. Exceptions are swallowed because one leaving
// a destructor would end the process, for instance when the office has gone away in the middle of
// an edit.
UnoDocument::BatchEdit::~BatchEdit() {
  try {
    if (paused_recording_) {
      Reference<css::beans::XPropertySet> properties(document_, UNO_QUERY);
      if (properties.is()) properties->setPropertyValue("RecordChanges", css::uno::Any(true));
    }
  } catch (...) {
  }
}

// Does nothing when no hold is in place, so it can be called whether or not an edit held the
// layout.
void UnoDocument::ReleaseLayout() const {
  Reference<css::frame::XModel> model(document_, UNO_QUERY_THROW);
  if (model->hasControllersLocked()) model->unlockControllers();
}

void UnoDocument::Store() const {
  Reference<css::frame::XStorable> storable(document_, UNO_QUERY_THROW);
  storable->store();
}

namespace {

// Holds the layout of the document it listens to once the office tells that
// a save is done. The office tells it on the thread that saves, before the
// store call returns, so the hold is in place before the office can go
// idle; the nested call back into the office runs on that same thread.
class HoldLayoutWhenSaved : public cppu::WeakImplHelper1<css::document::XDocumentEventListener> {
 public:
  void SAL_CALL documentEventOccured(const css::document::DocumentEvent& event) override {
    // The flag limits this listener to one lock, even if the document reports a second finished
    // save before the listener is removed.
    if (event.EventName != "OnSaveDone" || held_) return;
    Reference<css::frame::XModel> model(event.Source, UNO_QUERY);
    if (!model.is()) return;
    model->lockControllers();
    held_ = true;
  }
  void SAL_CALL disposing(const css::lang::EventObject&) override {}

 private:
  bool held_ = false;
};

}  // namespace

void UnoDocument::StoreThenHoldLayout() const {
  Reference<css::frame::XModel> model(document_, UNO_QUERY);
  // A second lock on top of the walk's hold would bring nothing, so the listener is registered
  // only when no hold exists.
  if (model.is() && model->hasControllersLocked()) return Store();
  Reference<css::document::XDocumentEventBroadcaster> events(document_, UNO_QUERY);
  if (!events.is()) return Store();
  const Reference<css::document::XDocumentEventListener> listener(new HoldLayoutWhenSaved);
  events->addDocumentEventListener(listener);
  try {
    Store();
  } catch (...) {
    // A failed save must not leave the listener registered, or a later successful save of the same
    // document would lock its layout unasked.
    events->removeDocumentEventListener(listener);
    throw;
  }
  events->removeDocumentEventListener(listener);
}

Reference<css::frame::XFrame> UnoDocument::DetachFromFrame() const {
  Reference<css::frame::XModel> model(document_, UNO_QUERY_THROW);
  Reference<css::frame::XController> controller(model->getCurrentController(), UNO_QUERY_THROW);
  Reference<css::frame::XFrame> frame(controller->getFrame(), UNO_QUERY_THROW);
  // The order matters: if the controller refuses to suspend, the || skips setComponent() and the
  // frame keeps its document. The frame was fetched beforehand, while the controller was still
  // attached to it.
  if (!controller->suspend(true) || !frame->setComponent(nullptr, nullptr))
    throw css::uno::RuntimeException("the document could not leave its frame");
  return frame;
}

// The handle keeps its reference after this call, so IsValid() stays true until Release().
void UnoDocument::Close(bool deliver_ownership) const {
  CloseComponent(document_, deliver_ownership);
}

}  // namespace ormi

// The output document (or a document loaded for insertion) in the run's
// office: loading by URL, its texts, its view cursor and frame, storing,
// closing and printing. UnoDocument is a handle; the office owns the document
// until Close(). Calls throw the office's exceptions to the caller.
#pragma once

#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/text/XTextViewCursor.hpp>
#include <optional>
#include <string>
#include <vector>

#include "office/uno_dispatch.h"
#include "writer/uno_text.h"

namespace ormi {

class UnoViewCursor {
 public:
  UnoViewCursor() = default;
  explicit UnoViewCursor(css::uno::Reference<css::text::XTextViewCursor> cursor)
      : cursor_(std::move(cursor)) {}
  void GotoRange(const UnoTextRange& range, bool expand) const;
  void GotoStart(bool expand) const;
  bool IsValid() const { return cursor_.is(); }

 private:
  css::uno::Reference<css::text::XTextViewCursor> cursor_;
};

class UnoDocument {
 public:
  UnoDocument() = default;
  explicit UnoDocument(css::uno::Reference<css::lang::XComponent> document)
      : document_(std::move(document)) {}

  // LoadComponent() of uno_component.h, as a document of the back-end.
  static UnoDocument Load(const css::uno::Reference<css::frame::XDesktop2>& desktop,
                          const std::u16string& url, const PropertyList& arguments);
  // LoadComponentIntoFrame() of uno_component.h.
  static UnoDocument LoadIntoFrame(const css::uno::Reference<css::frame::XFrame>& frame,
                                   const std::u16string& url, const PropertyList& arguments);

  bool IsValid() const { return document_.is(); }
  UnoText BodyText() const;
  // The header text of the page style "Standard"; throws when the style or
  // its header is missing.
  UnoText StandardHeaderText() const;
  // The tables of the body text itself (not those of its cells, frames,
  // headers or notes), in the office's order.
  std::vector<UnoTextElement> BodyTables() const;
  // The number of drawing objects (frames, pictures, shapes) of the document.
  int DrawObjectCount() const;
  UnoViewCursor ViewCursor() const;
  css::uno::Reference<css::frame::XFrame> Frame() const;
  // The merge's own edits: while held, the document records no tracked
  // changes (a template that records changes keeps its setting, but the
  // merge does not appear as a user's revisions), and with `hold_layout` the
  // office also defers the layout and repainting of the document's views,
  // which makes changes through UNO much cheaper. That hold outlasts the
  // edit: the document keeps it up to ReleaseLayout() or its close, so that
  // its save holds the layout the office had when the hold began (released,
  // the office lays the document out again while its main loop is idle,
  // and on a busy machine that could come before the save or not, saving
  // a different document).
  class BatchEdit {
   public:
    BatchEdit(const UnoDocument& document, bool hold_layout);
    ~BatchEdit();
    BatchEdit(const BatchEdit&) = delete;
    BatchEdit& operator=(const BatchEdit&) = delete;

   private:
    css::uno::Reference<css::lang::XComponent> document_;
    bool paused_recording_ = false;
  };

  // Ends the hold of a BatchEdit on the layout, before the document is
  // printed or left open for the user.
  void ReleaseLayout() const;
  // Saves in place, in the document's own format.
  void Store() const;
  // Store() for a document that is closed next: the layout of its views is
  // held from the end of the save on, within the store call, since the
  // office would otherwise go on laying out the saved document as soon as
  // its main loop is idle, and the close would wait for it (seconds for a
  // long document). The hold ends with the document. After a walk that
  // held the layout, that hold is still in place, and the save is Store()'s:
  // the office's events of the save then cost no call into ORMI each.
  void StoreThenHoldLayout() const;
  // Takes the saved document out of its frame, which stays empty (the view
  // ends), and returns the frame; the document is then closed as any other.
  // Throws when the view refuses to end.
  css::uno::Reference<css::frame::XFrame> DetachFromFrame() const;
  // Closes the document, giving up ownership to the office.
  void Close(bool deliver_ownership) const;
  const css::uno::Reference<css::lang::XComponent>& Get() const { return document_; }
  void Release() { document_.clear(); }

 private:
  css::uno::Reference<css::lang::XComponent> document_;
};

}  // namespace ormi

// Tells when the office has laid out a document it loaded. The office lays a
// loaded document out while its main loop is idle and then reports
// "OnLayoutFinished". A walk that holds the layout before that (its batch
// edit, see uno_document.h) saves what the office estimates without laying
// the document out (other page breaks, tables without their widths, frames
// without their positions) instead of the laid-out template: on a busy
// machine the walk's first calls can come between two steps of that layout.
//
// The watch listens to the office's events of all documents from before the
// load on, since the report can come before the load call has returned; the
// walk then waits for the report of its own document before it holds the
// layout.
#pragma once

#include <chrono>
#include <com/sun/star/document/XDocumentEventBroadcaster.hpp>
#include <com/sun/star/document/XDocumentEventListener.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <functional>

#include "writer/uno_document.h"

namespace ormi {

class LayoutFinishedListener;

class UnoLayoutWatch {
 public:
  UnoLayoutWatch() = default;
  ~UnoLayoutWatch();
  UnoLayoutWatch(UnoLayoutWatch&&) noexcept;
  UnoLayoutWatch& operator=(UnoLayoutWatch&&) noexcept;

  // Starts listening to the office of `context`; a watch that could not
  // start (no broadcaster) waits for nothing.
  static UnoLayoutWatch Start(const css::uno::Reference<css::uno::XComponentContext>& context);

  // Waits until the office has reported `document` laid out, for at most
  // `limit` and while `office_alive()` holds, then stops listening. True when
  // the report came (or the watch waits for nothing).
  bool WaitUntilLaidOut(const UnoDocument& document, std::chrono::milliseconds limit,
                        const std::function<bool()>& office_alive);
  // Stops listening; the next wait waits for nothing.
  void Stop();

 private:
  css::uno::Reference<css::document::XDocumentEventBroadcaster> broadcaster_;
  css::uno::Reference<css::document::XDocumentEventListener> listener_;
  // The object of `listener_`, which keeps it alive.
  LayoutFinishedListener* reports_ = nullptr;
};

}  // namespace ormi

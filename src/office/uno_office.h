// The office of one run, reached through UNO: a private office process (see
// office_process.h), the bridge to it, the remote component context, the
// desktop and the dispatch helper. UnoOffice owns the process and the bridge;
// destroying it without LeaveRunning() ends the office. The bridge is disposed
// before UnoOffice is gone, which joins its reader and writer threads and the
// worker threads that ran the office's calls into ORMI: none of them is still
// running while ORMI exits. Calls on the references throw UNO exceptions; the
// back-end catches them at its step boundaries.
//
// No call waits on an office that stopped answering: from the connection on,
// a thread of UnoOffice's asks the office every few seconds for something that
// needs none of its document locks, so a busy office answers at once however
// long its work on a large document takes; an office that leaves the question
// unanswered for kOfficeAnswerTimeout (stopped, or hung) is ended, and the
// call the run waits on fails with the office's exception.
#pragma once

#include <chrono>
#include <com/sun/star/bridge/XBridge.hpp>
#include <com/sun/star/frame/XDesktop2.hpp>
#include <com/sun/star/frame/XDispatchHelper.hpp>
#include <com/sun/star/uno/XComponentContext.hpp>
#include <memory>

#include "office/office_process.h"

namespace ormi {
class OfficeLiveness;
}

namespace ormi {

inline constexpr std::chrono::seconds kOfficeAnswerTimeout{20};

class UnoOffice {
 public:
  // Starts a private office and connects to it. Nothing when the office is
  // missing, ends early, or does not accept a connection within `timeout`.
  static std::unique_ptr<UnoOffice> Start(const OfficeStartOptions& options,
                                          std::chrono::milliseconds timeout);
  ~UnoOffice();
  UnoOffice(const UnoOffice&) = delete;
  UnoOffice& operator=(const UnoOffice&) = delete;

  const css::uno::Reference<css::frame::XDesktop2>& Desktop() const { return desktop_; }
  const css::uno::Reference<css::uno::XComponentContext>& Context() const { return context_; }
  const css::uno::Reference<css::frame::XDispatchHelper>& DispatchHelper() const {
    return dispatch_helper_;
  }

  // Asks the office to end and waits for it; an office that does not end in
  // time is ended by force. False when the office refused to terminate.
  bool Terminate();
  ProcessId Pid() const { return process_ ? process_->Pid() : -1; }
  const OfficeProcess* Process() const { return process_.get(); }
  // The office keeps running after ORMI ends, for the user.
  void LeaveRunning();

 private:
  UnoOffice() = default;
  // Releases the remote references, then disposes the bridge.
  void Disconnect();

  std::unique_ptr<OfficeProcess> process_;
  // Started once the office's context is known; stopped first of all.
  std::unique_ptr<OfficeLiveness> liveness_;
  css::uno::Reference<css::bridge::XBridge> bridge_;
  css::uno::Reference<css::uno::XComponentContext> context_;
  css::uno::Reference<css::frame::XDesktop2> desktop_;
  css::uno::Reference<css::frame::XDispatchHelper> dispatch_helper_;
};

}  // namespace ormi

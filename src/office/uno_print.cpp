/*
 * Prints through the document's XPrintable and turns the office's asynchronous job events into one
 * yes or no. PrintDocument registers a listener, starts the job and then blocks on it; events
 * arrive on another thread and meet the waiting one through the listener's mutex and condition
 * variable. Exceptions on the way end as false.
 */
#include "office/uno_print.h"

#include <chrono>
#include <com/sun/star/view/PrintableState.hpp>
#include <com/sun/star/view/XPrintJobBroadcaster.hpp>
#include <com/sun/star/view/XPrintJobListener.hpp>
#include <com/sun/star/view/XPrintable.hpp>
#include <condition_variable>
#include <cppuhelper/implbase1.hxx>
#include <mutex>
#include <rtl/ref.hxx>

#include "office/uno_dispatch.h"

namespace ormi {
namespace {

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

// How long the outcome of a print job may lag behind the print call.
constexpr std::chrono::seconds kPrintOutcomeTimeout{20};

// Collects the states the office reports for the print job. The office calls
// it on a bridge thread.
class PrintJobWatch : public cppu::WeakImplHelper1<css::view::XPrintJobListener> {
 public:
  void SAL_CALL printJobEvent(const css::view::PrintJobEvent& event) override {
    std::lock_guard<std::mutex> lock(mutex_);
    switch (event.State) {
      // Spooled already counts as success: the wait does not go on until the printer is finished.
      // A later outcome replaces an earlier one.
      case css::view::PrintableState_JOB_COMPLETED:
      case css::view::PrintableState_JOB_SPOOLED:
        outcome_ = Outcome::kDone;
        break;
      case css::view::PrintableState_JOB_ABORTED:
      case css::view::PrintableState_JOB_FAILED:
      case css::view::PrintableState_JOB_SPOOLING_FAILED:
        outcome_ = Outcome::kFailed;
        break;
      default:
        started_ = true;
        break;
    }
    changed_.notify_all();
  }
  void SAL_CALL disposing(const css::lang::EventObject&) override {}

  // True once the job was spooled or completed; false when it failed, or when
  // no outcome arrived in time.
  bool WaitForSuccess(std::chrono::steady_clock::duration timeout) {
    std::unique_lock<std::mutex> lock(mutex_);
    // The predicate is tested before sleeping, so an outcome reported while print() was still
    // running is not missed. After a timeout the outcome is still kNone, which gives false.
    changed_.wait_for(lock, timeout, [this] { return outcome_ != Outcome::kNone; });
    return outcome_ == Outcome::kDone;
  }

 private:
  enum class Outcome { kNone, kDone, kFailed };
  std::mutex mutex_;
  std::condition_variable changed_;
  Outcome outcome_ = Outcome::kNone;
  bool started_ = false;
};

// Looks for the "Name" entry in the printer's properties; an empty name, or none at all, means no
// printer.
bool HasPrinter(const Reference<css::view::XPrintable>& printable) {
  const css::uno::Sequence<css::beans::PropertyValue> printer = printable->getPrinter();
  for (const css::beans::PropertyValue& record : printer) {
    rtl::OUString name;
    if (record.Name == "Name" && (record.Value >>= name)) return !name.isEmpty();
  }
  return false;
}

}  // namespace

bool PrintDocument(const Reference<css::lang::XComponent>& document) {
  try {
    Reference<css::view::XPrintable> printable(document, UNO_QUERY_THROW);
    if (!HasPrinter(printable)) return false;
    // Two references to one object: the typed one gives access to WaitForSuccess, the interface
    // one is what the office gets. The object lives until the last reference goes.
    rtl::Reference<PrintJobWatch> watch(new PrintJobWatch);
    Reference<css::view::XPrintJobListener> listener(watch.get());
    Reference<css::view::XPrintJobBroadcaster> broadcaster(document, UNO_QUERY);
    // Registered before print(), or early events of the job would be lost.
    if (broadcaster.is()) broadcaster->addPrintJobListener(listener);
    printable->print(MakePropertyList({MakePropertyValue("Wait", css::uno::Any(true))}));
    // A document without a broadcaster reports no outcome, so a print() that returned without
    // throwing counts as printed.
    bool printed = broadcaster.is() ? watch->WaitForSuccess(kPrintOutcomeTimeout) : true;
    if (broadcaster.is()) broadcaster->removePrintJobListener(listener);
    return printed;
  } catch (...) {
    return false;
  }
}

}  // namespace ormi

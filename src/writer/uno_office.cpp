/*
 * Starts an office process, connects to it over a named pipe and shuts it down again. Start() sets
 * up the client side first, launches the process, retries the pipe until the office answers, and
 * then creates the desktop and the dispatch helper in the remote context. A failure on the way
 * gives a null pointer instead of an exception. Terminate() asks the office to end and kills the
 * process if it does not exit in time.
 */
#include "writer/uno_office.h"

#include <com/sun/star/bridge/UnoUrlResolver.hpp>
#include <com/sun/star/bridge/XUnoUrlResolver.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/DispatchHelper.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <cppuhelper/bootstrap.hxx>
#include <rtl/bootstrap.hxx>
#include <thread>

#include "writer/uno_string.h"

namespace ormi {

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

// The client side of the bridge, once per process. The URE must be told where
// LibreOffice keeps its bootstrap settings before anything else, or it looks
// beside ORMI's own binary and the client cannot load its bridge.
Reference<css::uno::XComponentContext> LocalContext() {
  // If the initializer throws, the static stays uninitialized and the next call runs it again.
  static Reference<css::uno::XComponentContext> context = [] {
    rtl::Bootstrap::setIniFilename(
        rtl::OUString::createFromAscii("file://" ORMI_OFFICE_PROGRAM_DIR "/fundamentalrc"));
    return cppu::defaultBootstrap_InitialComponentContext();
  }();
  return context;
}

}  // namespace

std::unique_ptr<UnoOffice> UnoOffice::Start(const OfficeStartOptions& options,
                                            std::chrono::milliseconds timeout) {
  std::unique_ptr<UnoOffice> office(new UnoOffice);
  try {
    Reference<css::uno::XComponentContext> local = LocalContext();
    Reference<css::bridge::XUnoUrlResolver> resolver = css::bridge::UnoUrlResolver::create(local);
    office->process_ = OfficeProcess::Start(options);
    if (!office->process_) return nullptr;
    rtl::OUString url = rtl::OUString::createFromAscii("uno:pipe,name=") +
                        rtl::OUString::createFromAscii(office->process_->PipeName().c_str()) +
                        rtl::OUString::createFromAscii(";urp;StarOffice.ComponentContext");
    auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      try {
        office->context_.set(resolver->resolve(url), UNO_QUERY_THROW);
        break;
      } catch (const css::connection::NoConnectException&) {
        // No connection yet usually means the office is still starting, so the loop tries again
        // after 10 ms until the process has ended or the deadline has passed. The check follows
        // the attempt, so even a zero timeout gets one try. Other exceptions leave the loop for
        // the outer catch.
        if (!office->process_->Running() || std::chrono::steady_clock::now() >= deadline) {
          return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    office->process_->RecordSockets();
    office->desktop_ = css::frame::Desktop::create(office->context_);
    office->dispatch_helper_ = css::frame::DispatchHelper::create(office->context_);
    return office;
  } catch (...) {
    return nullptr;
  }
}

UnoOffice::~UnoOffice() {
  // Release the remote references while the bridge may still be alive.
  try {
    dispatch_helper_.clear();
    desktop_.clear();
    context_.clear();
  } catch (...) {
  }
}

bool UnoOffice::Terminate() {
  bool terminated = false;
  OfficeWatchdog watchdog(Pid(), std::chrono::seconds(15));
  try {
    // The office may refuse to end, and terminate() then returns false. The result tells whether
    // the office agreed, not whether it left by itself: the process may still be killed below.
    terminated = desktop_.is() && desktop_->terminate();
  } catch (const css::lang::DisposedException&) {
    // The bridge goes down while the office ends.
    terminated = true;
  } catch (...) {
    terminated = false;
  }
  // These releases have their own try block so that an exception from a broken bridge cannot skip
  // the wait and the kill below.
  try {
    dispatch_helper_.clear();
    desktop_.clear();
    context_.clear();
  } catch (...) {
  }
  if (process_ && !process_->WaitForExit(std::chrono::seconds(10))) process_->Kill();
  return terminated;
}

void UnoOffice::LeaveRunning() {
  if (process_) process_->LeaveRunning();
}

}  // namespace ormi

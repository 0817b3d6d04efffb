#include "office/uno_office.h"

#include <algorithm>
#include <com/sun/star/bridge/BridgeFactory.hpp>
#include <com/sun/star/bridge/XBridgeFactory2.hpp>
#include <com/sun/star/connection/Connector.hpp>
#include <com/sun/star/connection/NoConnectException.hpp>
#include <com/sun/star/connection/XConnector.hpp>
#include <com/sun/star/frame/Desktop.hpp>
#include <com/sun/star/frame/DispatchHelper.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <condition_variable>
#include <cppuhelper/bootstrap.hxx>
#include <cppuhelper/exc_hlp.hxx>
#include <mutex>
#include <optional>
#include <rtl/bootstrap.hxx>
#include <stdexcept>
#include <thread>
#include <typelib/typedescription.hxx>

#include "office/uno_string.h"
#include "office/uno_url.h"
#include "platform/text.h"

namespace ormi {

using css::uno::Reference;
using css::uno::UNO_QUERY;
using css::uno::UNO_QUERY_THROW;

namespace {

// The bridge turns every failed call into an exception through
// cppu::getCaughtException(), which rethrows it through the two methods of the
// helper's own interface "cppuhelper.detail.XExceptionThrower". Nothing holds
// their type descriptions between calls: when the calls of two threads fail at
// once (the run's call and the liveness question, as an office that stopped
// answering is ended), one thread can find a description freed by the other,
// and the bridge calls through a null one (SIGSEGV). Held here for the whole
// process, after a first exception has made them, they stay.
void HoldExceptionThrowerTypes() {
  try {
    throw css::uno::RuntimeException();
  } catch (const css::uno::RuntimeException&) {
    cppu::getCaughtException();
  }
  static const css::uno::TypeDescription held[] = {
      css::uno::TypeDescription(
          rtl::OUString::createFromAscii("cppuhelper.detail.XExceptionThrower::throwException")),
      css::uno::TypeDescription(
          rtl::OUString::createFromAscii("cppuhelper.detail.XExceptionThrower::rethrowException")),
  };
  (void)held;
}

// The client side of the bridge, once per process, from the office of the
// first run's options. The URE must be told where LibreOffice keeps its
// bootstrap settings before anything else, or it looks beside ORMI's own
// binary and the client cannot load its bridge.
Reference<css::uno::XComponentContext> LocalContext(const std::string& program_dir) {
  static Reference<css::uno::XComponentContext> context = [&] {
    std::optional<std::u16string> url =
        FileUrlFromPath(Utf16FromUtf8(program_dir) + u"/fundamentalrc");
    if (!url) throw std::runtime_error("office program folder without a file URL");
    rtl::Bootstrap::setIniFilename(ToOUString(*url));
    HoldExceptionThrowerTypes();
    return cppu::defaultBootstrap_InitialComponentContext();
  }();
  return context;
}

// How often the office is asked whether it still answers.
constexpr std::chrono::seconds kOfficeQuestionInterval{2};

}  // namespace

// The thread that asks the office, through the context's service manager,
// whether it still answers (see uno_office.h).
class OfficeLiveness {
 public:
  OfficeLiveness(ProcessId office, Reference<css::uno::XComponentContext> context)
      : thread_([this, office, context] { Watch(office, context); }) {}
  ~OfficeLiveness() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stopped_ = true;
    }
    stop_.notify_all();
    thread_.join();
  }

 private:
  void Watch(ProcessId office, const Reference<css::uno::XComponentContext>& context) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stop_.wait_for(lock, kOfficeQuestionInterval, [this] { return stopped_; })) {
      lock.unlock();
      try {
        // Ends the office when the answer does not come in time; the
        // question then fails with the bridge.
        OfficeWatchdog watchdog(office, kOfficeAnswerTimeout);
        context->getServiceManager();
      } catch (...) {
        // The office is gone or going: nothing left to watch.
        return;
      }
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable stop_;
  bool stopped_ = false;
  std::thread thread_;
};

std::unique_ptr<UnoOffice> UnoOffice::Start(const OfficeStartOptions& options,
                                            std::chrono::milliseconds timeout) {
  std::unique_ptr<UnoOffice> office(new UnoOffice);
  try {
    Reference<css::uno::XComponentContext> local = LocalContext(options.program_dir);
    Reference<css::connection::XConnector> connector = css::connection::Connector::create(local);
    Reference<css::bridge::XBridgeFactory2> bridges = css::bridge::BridgeFactory::create(local);
    office->process_ = OfficeProcess::Start(options);
    if (!office->process_) return nullptr;
    const rtl::OUString pipe = rtl::OUString::createFromAscii("pipe,name=") +
                               rtl::OUString::createFromAscii(office->process_->PipeName().c_str());
    auto deadline = std::chrono::steady_clock::now() + timeout;
    Reference<css::connection::XConnection> connection;
    for (;;) {
      try {
        connection = connector->connect(pipe);
        break;
      } catch (const css::connection::NoConnectException&) {
        if (!office->process_->Running() || std::chrono::steady_clock::now() >= deadline) {
          return nullptr;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
    }
    // An office that accepted the connection and then stops answering is
    // ended when the start's time is up.
    OfficeWatchdog watchdog(office->process_->Pid(),
                            std::chrono::duration_cast<std::chrono::milliseconds>(std::max(
                                deadline - std::chrono::steady_clock::now(),
                                std::chrono::steady_clock::duration(kOfficeAnswerTimeout))));
    // A bridge of its own, without a name, that no one else in the process can
    // pick up; the office asks nothing of ORMI's side but through the objects
    // ORMI passes to it, so no instance provider.
    office->bridge_ = bridges->createBridge(rtl::OUString(), rtl::OUString::createFromAscii("urp"),
                                            connection, nullptr);
    office->context_.set(
        office->bridge_->getInstance(rtl::OUString::createFromAscii("StarOffice.ComponentContext")),
        UNO_QUERY_THROW);
    office->process_->RecordSockets();
    office->desktop_ = css::frame::Desktop::create(office->context_);
    office->dispatch_helper_ = css::frame::DispatchHelper::create(office->context_);
    office->liveness_ = std::make_unique<OfficeLiveness>(office->process_->Pid(), office->context_);
    return office;
  } catch (...) {
    return nullptr;
  }
}

UnoOffice::~UnoOffice() { Disconnect(); }

void UnoOffice::Disconnect() {
  liveness_.reset();
  // The remote references go while the bridge may still be alive.
  try {
    dispatch_helper_.clear();
    desktop_.clear();
    context_.clear();
  } catch (...) {
  }
  // Disposing the bridge closes the connection (an office left running for the
  // user keeps running) and returns once the bridge's threads have ended.
  try {
    Reference<css::lang::XComponent> bridge(bridge_, UNO_QUERY);
    if (bridge.is()) bridge->dispose();
  } catch (...) {
  }
  bridge_.clear();
}

bool UnoOffice::Terminate() {
  // An office that ends stops answering; the terminate call has its own bound.
  liveness_.reset();
  bool terminated = false;
  {
    // The watchdog ends with the call: the office is reaped below, after which
    // its process group id is no longer its own.
    OfficeWatchdog watchdog(Pid(), std::chrono::seconds(15));
    try {
      terminated = desktop_.is() && desktop_->terminate();
    } catch (const css::lang::DisposedException&) {
      // The bridge goes down while the office ends.
      terminated = true;
    } catch (...) {
      terminated = false;
    }
  }
  if (process_ && !process_->WaitForExit(std::chrono::seconds(10))) process_->Kill();
  Disconnect();
  return terminated;
}

void UnoOffice::LeaveRunning() {
  // The user's office is the user's to stop.
  liveness_.reset();
  if (process_) process_->LeaveRunning();
}

}  // namespace ormi

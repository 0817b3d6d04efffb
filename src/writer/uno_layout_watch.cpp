#include "writer/uno_layout_watch.h"

#include <algorithm>
#include <com/sun/star/document/XDocumentEventListener.hpp>
#include <com/sun/star/frame/theGlobalEventBroadcaster.hpp>
#include <condition_variable>
#include <cppuhelper/implbase1.hxx>
#include <mutex>
#include <utility>
#include <vector>

namespace ormi {

using css::uno::Reference;
using css::uno::XInterface;

// Keeps the documents the office reported laid out; other events and
// documents (a batch's empty placeholder document, say) wake no one.
class LayoutFinishedListener : public cppu::WeakImplHelper1<css::document::XDocumentEventListener> {
 public:
  void SAL_CALL documentEventOccured(const css::document::DocumentEvent& event) override {
    if (event.EventName != "OnLayoutFinished") return;
    // The source comes as XInterface: no call back to the office, whose main
    // thread waits for this one.
    if (!event.Source.is()) return;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      laid_out_.push_back(event.Source);
    }
    changed_.notify_all();
  }
  void SAL_CALL disposing(const css::lang::EventObject&) override {}

  bool WaitFor(const Reference<XInterface>& document, std::chrono::milliseconds limit,
               const std::function<bool()>& office_alive) {
    // The office's end tells no one here: the wait looks at the office in
    // short steps.
    constexpr std::chrono::milliseconds kStep{100};
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      // Both are XInterface: one object is then one proxy of the bridge, and
      // the pointers compare without a call to the office.
      for (const Reference<XInterface>& laid_out : laid_out_) {
        if (laid_out.get() == document.get()) return true;
      }
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline || !office_alive()) return false;
      changed_.wait_until(lock, std::min(deadline, now + kStep));
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<Reference<XInterface>> laid_out_;
};

UnoLayoutWatch::~UnoLayoutWatch() { Stop(); }

UnoLayoutWatch::UnoLayoutWatch(UnoLayoutWatch&& other) noexcept
    : broadcaster_(std::move(other.broadcaster_)),
      listener_(std::move(other.listener_)),
      reports_(std::exchange(other.reports_, nullptr)) {}

UnoLayoutWatch& UnoLayoutWatch::operator=(UnoLayoutWatch&& other) noexcept {
  if (this != &other) {
    Stop();
    broadcaster_ = std::move(other.broadcaster_);
    listener_ = std::move(other.listener_);
    reports_ = std::exchange(other.reports_, nullptr);
  }
  return *this;
}

UnoLayoutWatch UnoLayoutWatch::Start(const Reference<css::uno::XComponentContext>& context) {
  UnoLayoutWatch watch;
  try {
    Reference<css::document::XDocumentEventBroadcaster> broadcaster(
        css::frame::theGlobalEventBroadcaster::get(context), css::uno::UNO_QUERY);
    if (!broadcaster.is()) return watch;
    LayoutFinishedListener* reports = new LayoutFinishedListener;
    const Reference<css::document::XDocumentEventListener> listener(reports);
    broadcaster->addDocumentEventListener(listener);
    watch.broadcaster_ = broadcaster;
    watch.listener_ = listener;
    watch.reports_ = reports;
  } catch (const css::uno::Exception&) {
  }
  return watch;
}

bool UnoLayoutWatch::WaitUntilLaidOut(const UnoDocument& document, std::chrono::milliseconds limit,
                                      const std::function<bool()>& office_alive) {
  if (!reports_) return true;
  const bool laid_out = reports_->WaitFor(
      Reference<XInterface>(document.Get(), css::uno::UNO_QUERY), limit, office_alive);
  Stop();
  return laid_out;
}

void UnoLayoutWatch::Stop() {
  if (!reports_) return;
  try {
    if (broadcaster_.is()) broadcaster_->removeDocumentEventListener(listener_);
  } catch (const css::uno::Exception&) {
  }
  broadcaster_.clear();
  listener_.clear();
  reports_ = nullptr;
}

}  // namespace ormi

// Tasks run on a few threads, their results handed back in the order the
// tasks were submitted. The submitting thread collects finished results from
// the front and waits when too many tasks are in flight, so memory stays
// bounded however far the submitter runs ahead. An exception from a task is
// thrown to the submitter, in the task's place in the order.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace ormi::word::engine {

template <typename Result>
class OrderedPool {
 public:
  using Task = std::function<Result()>;

  // Starts up to `threads` threads. Where the system refuses one (no memory
  // for its stack), the pool works with those it has; with none at all the
  // refusal is thrown, the threads of a pool never left unjoined.
  OrderedPool(unsigned threads, std::function<void(Result&)> collect)
      : collect_(std::move(collect)) {
    try {
      threads_.reserve(threads);
      for (unsigned i = 0; i < threads; ++i) threads_.emplace_back([this] { Work(); });
    } catch (...) {
      if (threads_.empty()) throw;
    }
    max_in_flight_ = threads_.size() + 1;
  }
  // Stops the threads once their current tasks end; results not collected
  // are dropped.
  ~OrderedPool() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    work_.notify_all();
    for (std::thread& thread : threads_) thread.join();
  }
  OrderedPool(const OrderedPool&) = delete;
  OrderedPool& operator=(const OrderedPool&) = delete;

  void Submit(Task task) {
    auto slot = std::make_unique<Slot>();
    slot->task = std::move(task);
    std::unique_lock lock(mutex_);
    slots_.push_back(std::move(slot));
    work_.notify_one();
    CollectWhile(lock, [&] { return slots_.size() >= max_in_flight_; });
  }
  // Waits for every task submitted and collects its result.
  void Finish() {
    std::unique_lock lock(mutex_);
    CollectWhile(lock, [&] { return !slots_.empty(); });
  }

 private:
  struct Slot {
    Task task;
    std::optional<Result> result;
    std::exception_ptr error;
    bool done = false;
  };

  template <typename Condition>
  void CollectWhile(std::unique_lock<std::mutex>& lock, Condition condition) {
    while (condition()) {
      done_.wait(lock, [&] { return slots_.front()->done; });
      std::unique_ptr<Slot> slot = std::move(slots_.front());
      slots_.pop_front();
      --next_;
      if (slot->error) std::rethrow_exception(slot->error);
      lock.unlock();
      collect_(*slot->result);
      slot.reset();
      lock.lock();
    }
  }

  void Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
      work_.wait(lock, [&] { return stopping_ || next_ < slots_.size(); });
      if (stopping_) return;
      Slot& slot = *slots_[next_++];
      lock.unlock();
      try {
        slot.result.emplace(slot.task());
      } catch (...) {
        slot.error = std::current_exception();
      }
      slot.task = nullptr;
      lock.lock();
      slot.done = true;
      done_.notify_one();
    }
  }

  std::function<void(Result&)> collect_;
  std::size_t max_in_flight_ = 1;
  std::mutex mutex_;
  std::condition_variable work_, done_;
  std::deque<std::unique_ptr<Slot>> slots_;  // submitted and not yet collected
  std::size_t next_ = 0;                     // the first of slots_ no thread has taken
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace ormi::word::engine

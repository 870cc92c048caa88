#pragma once
// A gate that threads wait at until the test opens it: a task held at a point,
// a request held at the server. It counts the threads that came to it.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace brenvo::test {

class Gate {
 public:
  // How long a thread waits at a gate nobody opens.
  static constexpr std::chrono::seconds kDeadline{20};

  // Lets every waiter through, now and later. Notifies under the lock: a waiter
  // may destroy the gate as soon as it wakes.
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  // Counts the caller as arrived and waits until the gate opens; true when it
  // opened before the deadline.
  bool Wait() {
    std::unique_lock lock(mutex_);
    ++arrived_;
    return cv_.wait_for(lock, kDeadline, [&] { return open_; });
  }
  // The number of Wait calls so far.
  int Arrived() {
    std::lock_guard lock(mutex_);
    return arrived_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int arrived_ = 0;
  bool open_ = false;
};

}  // namespace brenvo::test

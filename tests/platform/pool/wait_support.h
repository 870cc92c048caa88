#pragma once
// Waiting on conditions with a deadline: tests never sleep for work.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace pool_test {

inline constexpr std::chrono::seconds kDeadline{20};

// Polls cond until it holds or the deadline passes; true when it held.
inline bool WaitUntil(const std::function<bool()>& cond) {
  const auto end = std::chrono::steady_clock::now() + kDeadline;
  while (!cond()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::yield();
  }
  return true;
}

// A one-shot flag that threads can wait on.
class Gate {
 public:
  // Notifies under the lock: a waiter may destroy the gate as soon as it wakes.
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    cv_.notify_all();
  }
  // True when the gate opened before the deadline.
  bool Wait() {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, kDeadline, [&] { return open_; });
  }
  bool IsOpen() {
    std::lock_guard lock(mutex_);
    return open_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool open_ = false;
};

}  // namespace pool_test

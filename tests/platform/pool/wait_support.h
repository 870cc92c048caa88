#pragma once
// Waiting on conditions with a deadline: tests never sleep for work.

#include <chrono>
#include <functional>
#include <thread>

#include "tests/support/gate.h"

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
using brenvo::test::Gate;

}  // namespace pool_test

#pragma once
// Calls from worker threads into the UI thread.
//
// A worker that writes a control hands the write to the UI thread and waits for
// it. The UI thread serves those calls from its event loop, and also while it
// waits for workers itself (ServeUiCallsUntil), so stopping a pool from the UI
// thread never deadlocks with a worker that is waiting on a write.

#include <chrono>
#include <cstddef>
#include <functional>

namespace plat::ui {

// Marks the calling thread as the UI thread. QApplication's thread calls it at
// start; tests without an application may call it themselves.
void SetUiThread();
bool IsUiThread();

// Runs fn on the UI thread and returns when it has run. On the UI thread it runs
// at once. Returns false, without running fn, once the UI has shut down.
bool InvokeOnUi(std::function<void()> fn);

// Number of worker calls queued and not yet started (any thread).
size_t PendingUiCalls();

// Runs every pending worker call now (UI thread only).
void ServePendingUiCalls();

// On the UI thread: keeps serving worker calls until done() holds.
void ServeUiCallsUntil(const std::function<bool()>& done);

// Wakes a UI thread that waits in ServeUiCallsUntil so it tests done() again.
void WakeUiWaiters();

// After this, InvokeOnUi drops its calls and wakes their workers.
void ShutDownUiCalls();

namespace detail {

// Wraps a post to another thread through Qt's event queue (invokeMethod,
// postEvent) made from a thread that may not be the UI thread. Qt guards its
// queue with a lock ThreadSanitizer cannot see (a futex in uninstrumented
// QtCore), so the queue's memory, and the event Qt allocates for the post and
// frees on the receiving thread, would look shared without order between the
// two threads. While this lives, ThreadSanitizer records none of the calling
// thread's memory accesses, the posted functor's copy of its captures included;
// anything else the posted call reads must reach the receiving thread through a
// lock of this project's own. Nothing in other builds.
class QtPostUnseen {
 public:
  QtPostUnseen();
  ~QtPostUnseen();
  QtPostUnseen(const QtPostUnseen&) = delete;
  QtPostUnseen& operator=(const QtPostUnseen&) = delete;
};

}  // namespace detail

}  // namespace plat::ui

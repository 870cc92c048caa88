/*
 * Lets worker threads run functions on the UI thread and block until they are done. A worker
 * queues a Call in the process-wide Hub and waits on its condition variable. The UI thread drains
 * the queue from a posted Qt event, from ServePendingUiCalls or from ServeUiCallsUntil, marks each
 * call finished and notifies. After ShutDownUiCalls, queued calls are dropped and their workers
 * return false.
 */
#include "platform/ui/ui_thread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#if defined(__SANITIZE_THREAD__)
#define BRENVO_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define BRENVO_UNDER_TSAN 1
#endif
#endif

#ifdef BRENVO_UNDER_TSAN
extern "C" void __tsan_ignore_thread_begin();
extern "C" void __tsan_ignore_thread_end();
#endif

namespace plat::ui {
namespace {

// Shared by the queue and the waiting worker; finished is read and written only under the hub's
// mutex.
struct Call {
  std::function<void()> fn;
  bool finished = false;
};

struct Hub {
  std::mutex mutex;
  std::condition_variable changed;  // a call was queued or finished
  std::deque<std::shared_ptr<Call>> queue;
  bool shut_down = false;
  // True while a Drain event is posted and has not started, so a burst of calls posts one wake and
  // not one per call.
  bool wake_posted = false;
};

Hub& hub() {
  static Hub* h = new Hub;  // lives as long as any worker might call in
  return *h;
}

// A default id means SetUiThread was never called; IsUiThread then asks Qt for the application's
// thread.
std::atomic<std::thread::id> ui_thread_id{};

void PostWake();

void Drain() {
  Hub& h = hub();
  for (;;) {
    std::shared_ptr<Call> call;
    bool more = false;
    {
      std::lock_guard lock(h.mutex);
      h.wake_posted = false;
      if (h.queue.empty()) return;
      call = std::move(h.queue.front());
      h.queue.pop_front();
      // The call may run a modal loop (a dialog opened for a worker): the calls
      // behind it are then served from that loop, woken by an event of their own.
      more = !h.queue.empty();
      h.wake_posted = more;
    }
    if (more) PostWake();
    // Runs outside the lock so the call can itself queue or wait without deadlocking the hub.
    call->fn();
    {
      std::lock_guard lock(h.mutex);
      call->finished = true;
    }
    // Every waiter wakes and checks its own call's finished flag.
    h.changed.notify_all();
  }
}

void PostWake() {
  QCoreApplication* app = QCoreApplication::instance();
  // Without an application nothing is posted; the calls wait for an explicit drain or for
  // shutdown.
  if (app == nullptr) return;
  // The calls themselves reach the UI thread through the hub's mutex.
  detail::QtPostUnseen unseen;
  QMetaObject::invokeMethod(
      app, [] { Drain(); }, Qt::QueuedConnection);
}

}  // namespace

void SetUiThread() { ui_thread_id.store(std::this_thread::get_id()); }

bool IsUiThread() {
  std::thread::id id = ui_thread_id.load();
  if (id == std::thread::id{}) {
    QCoreApplication* app = QCoreApplication::instance();
    return app != nullptr && app->thread() == QThread::currentThread();
  }
  return id == std::this_thread::get_id();
}

bool InvokeOnUi(std::function<void()> fn) {
  if (IsUiThread()) {
    // Runs inline, since queuing from the UI thread would wait on itself.
    fn();
    return true;
  }
  Hub& h = hub();
  auto call = std::make_shared<Call>();
  call->fn = std::move(fn);
  bool post = false;
  {
    std::lock_guard lock(h.mutex);
    if (h.shut_down) return false;
    h.queue.push_back(call);
    if (!h.wake_posted) {
      h.wake_posted = true;
      post = true;
    }
  }
  // Also wakes a ServeUiCallsUntil wait, whose predicate is a non-empty queue.
  h.changed.notify_all();
  if (post) PostWake();
  std::unique_lock lock(h.mutex);
  h.changed.wait(lock, [&] { return call->finished || h.shut_down; });
  // Reports the flag as it was at waking. After shutdown this is false for a dropped call, and
  // also for one that was still running.
  return call->finished;
}

void ServePendingUiCalls() { Drain(); }

size_t PendingUiCalls() {
  Hub& h = hub();
  std::lock_guard lock(h.mutex);
  return h.queue.size();
}

void ServeUiCallsUntil(const std::function<bool()>& done) {
  Hub& h = hub();
  for (;;) {
    Drain();
    if (done()) return;
    std::unique_lock lock(h.mutex);
    // The 2 ms bound makes done() be tested again even when no notify arrives.
    h.changed.wait_for(lock, std::chrono::milliseconds(2), [&] { return !h.queue.empty(); });
  }
}

void WakeUiWaiters() { hub().changed.notify_all(); }

#ifdef BRENVO_UNDER_TSAN
detail::QtPostUnseen::QtPostUnseen() { __tsan_ignore_thread_begin(); }
detail::QtPostUnseen::~QtPostUnseen() { __tsan_ignore_thread_end(); }
#else
detail::QtPostUnseen::QtPostUnseen() = default;
detail::QtPostUnseen::~QtPostUnseen() = default;
#endif

void ShutDownUiCalls() {
  Hub& h = hub();
  std::deque<std::shared_ptr<Call>> dropped;
  {
    std::lock_guard lock(h.mutex);
    h.shut_down = true;
    // Dropped calls are released when this function returns, after the lock is released.
    dropped.swap(h.queue);
  }
  h.changed.notify_all();
}

}  // namespace plat::ui

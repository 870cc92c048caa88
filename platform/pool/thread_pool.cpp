#include "platform/pool/thread_pool.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/ui/ui_thread.h"

namespace plat::pool {

namespace {
struct Task {
  ThreadPool::TaskProc proc = nullptr;
  void* arg = nullptr;
};

// Accepted and not yet returned, over every pool of the process.
std::atomic<int64_t> tasks_in_flight{0};
}  // namespace

struct ThreadPool::Run {
  std::mutex mutex;
  std::condition_variable work;    // a task was queued, or the run is ending
  std::condition_variable exited;  // a worker left
  std::deque<Task> queue;
  bool stopping = false;
  int alive = 0;
  // Touched only by Start (before the run is published) and by the one Stop
  // that takes the run.
  std::vector<std::thread> threads;

  static void Work(std::shared_ptr<Run> run) {
    for (;;) {
      Task task;
      {
        std::unique_lock lock(run->mutex);
        run->work.wait(lock, [&] { return run->stopping || !run->queue.empty(); });
        // A stopping run still works off what it accepted, then leaves.
        if (run->queue.empty()) break;
        task = run->queue.front();
        run->queue.pop_front();
      }
      task.proc(task.arg);
      tasks_in_flight.fetch_sub(1);
    }
    {
      std::lock_guard lock(run->mutex);
      --run->alive;
    }
    run->exited.notify_all();
    plat::ui::WakeUiWaiters();
  }
};

ThreadPool::ThreadPool(int threads) : threads_(std::max(1, threads)) {}

ThreadPool::~ThreadPool() { Stop(); }

bool ThreadPool::Start() {
  std::lock_guard lock(mutex_);
  if (run_ != nullptr) return true;
  auto run = std::make_shared<Run>();
  try {
    for (int i = 0; i < threads_; ++i) {
      {
        std::lock_guard run_lock(run->mutex);
        ++run->alive;
      }
      try {
        run->threads.emplace_back(&Run::Work, run);
      } catch (...) {
        std::lock_guard run_lock(run->mutex);
        --run->alive;
        throw;
      }
    }
  } catch (const std::exception&) {
    {
      std::lock_guard run_lock(run->mutex);
      run->stopping = true;
    }
    run->work.notify_all();
    for (std::thread& t : run->threads) t.join();
    return false;
  }
  run_ = std::move(run);
  return true;
}

bool ThreadPool::Submit(TaskProc proc, void* arg, DropProc /*drop*/) {
  if (proc == nullptr) return false;
  std::lock_guard lock(mutex_);
  if (run_ == nullptr) return false;
  {
    std::lock_guard run_lock(run_->mutex);
    run_->queue.push_back(Task{proc, arg});
    tasks_in_flight.fetch_add(1);
  }
  run_->work.notify_one();
  return true;
}

void ThreadPool::Stop() {
  // Once the pool reads as stopped, no further task starts.
  std::shared_ptr<Run> run;
  {
    std::lock_guard lock(mutex_);
    run = std::move(run_);
    run_ = nullptr;
    if (run == nullptr) return;
    std::lock_guard run_lock(run->mutex);
    run->stopping = true;
  }
  run->work.notify_all();

  const std::thread::id self = std::this_thread::get_id();
  const bool on_own_worker =
      std::any_of(run->threads.begin(), run->threads.end(), [&](const std::thread& t) { return t.get_id() == self; });
  const int may_stay = on_own_worker ? 1 : 0;
  auto finished = [&] {
    std::lock_guard lock(run->mutex);
    return run->alive <= may_stay;
  };
  if (plat::ui::IsUiThread()) {
    plat::ui::ServeUiCallsUntil(finished);
  } else {
    std::unique_lock lock(run->mutex);
    run->exited.wait(lock, [&] { return run->alive <= may_stay; });
  }
  for (std::thread& t : run->threads) {
    if (t.get_id() == self) {
      t.detach();  // this worker leaves by itself once its task returns
    } else {
      t.join();
    }
  }
}

int64_t ThreadPool::TasksInFlight() { return tasks_in_flight.load(); }

bool ThreadPool::HasStarted() const {
  std::lock_guard lock(mutex_);
  return run_ != nullptr;
}

}  // namespace plat::pool

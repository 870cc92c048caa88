#pragma once
// The native worker pool under every window's pool object: a fixed set of
// std::thread workers fed from one unbounded queue.
//
// Each Start begins a new run with its own workers; Stop ends the current run.
// A worker only touches the state of its own run, so a pool may be stopped, and
// even destroyed, by one of its own workers: that worker finishes its task and
// then leaves on its own.

#include <cstdint>
#include <memory>
#include <mutex>

namespace plat::pool {

class ThreadPool {
 public:
  using TaskProc = void (*)(void* arg);
  // Accepted tasks always run, so a drop procedure is never called; the
  // parameter stays for callers that still pass one.
  using DropProc = void (*)(void* arg);

  static constexpr int kDefaultThreads = 4;

  explicit ThreadPool(int threads = kDefaultThreads);
  // Stops with wait when the pool is running.
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Starts the workers. A pool that is running stays as it is. False when no
  // worker thread could be made.
  bool Start();

  // Queues proc(arg). False when the pool is not running; the caller then keeps
  // arg. Once accepted, proc(arg) is called exactly once on a worker, even when
  // the pool is stopped before the task starts.
  bool Submit(TaskProc proc, void* arg, DropProc drop = nullptr);

  // Ends the run: no further task is accepted, the workers work off every task
  // already queued, and the call returns when the queue is empty and every
  // worker has finished. So Stop waits for the running tasks plus the queued
  // ones, spread over the workers; it has no time limit of its own, its wait is
  // whatever those tasks take. On the UI thread it keeps serving the workers'
  // calls into the UI while it waits, so a task that writes a control (or
  // shows a box) runs to its end; on a worker of this pool it waits for the
  // other workers, which empty the queue, and lets the caller's own worker
  // finish after it. The pool can be started again.
  void Stop();

  bool HasStarted() const;
  int ThreadCount() const { return threads_; }

  // Tasks accepted by any pool of the process that have not returned yet,
  // queued or running. Zero when every worker of the process is idle.
  static int64_t TasksInFlight();

 private:
  struct Run;
  const int threads_;
  mutable std::mutex mutex_;
  std::shared_ptr<Run> run_;  // null while stopped
};

}  // namespace plat::pool

#pragma once
// Long runs of a window (an import, a sending, a dispatch): the steps run on the
// window's pool, one request after another; what they show reaches the window on
// the UI thread; one stop flag ends them.
//
//   // members: the job after the pool, so that its destruction, which comes before
//   // the pool waits for its workers, cuts its runs off the window.
//   rg_VelkanXianChengChi rg_XianChengChi;
//   brenvo::Job sending_{brenvo::Job::kStopAtClosing};
//
//   Destroying:  sending_.Close();
//   click (UI):  disable the start buttons; then
//                Task t; t.rg_RenWuLeiXing = kSend;
//                if (!sending_.Start(rg_XianChengChi, t, [this, rows](brenvo::JobRun& run) { Send(run, rows); }))
//                  enable them again;
//   handler (worker), for that kind:  brenvo::Job::RunTask(*task);
//   steps (worker):
//       for (const Row& row : rows) {
//         if (!run.Progress([&] { /* the row shows it is being sent */ })) return;
//         const api::Result r = api::Insert(...);
//         ...
//       }
//       run.End([&](bool shown) { /* the buttons back, the final box */ });
//
// What closing the window means, for every run of every job:
// - The window's Destroying calls Close(): each run started in the showing that
//   ends gets its stop flag. From then on Progress writes nothing and returns
//   false, and Wait returns false at once. Steps test the flag (Stopped(), or what
//   Progress returns) before each request, so the request in flight is the last.
// - kStopAtClosing: a stopped run delivers no end either; nothing is shown after
//   the closing.
// - kEndAfterClosing: steps that must complete once the user confirmed them do not
//   test the flag, and the end is still delivered, with shown false, so that a
//   refusal can be told in a box owned by the main window.
// - Once the job itself is destroyed (its window object is going), nothing of its
//   runs is delivered any more.
// A run's data lives in its steps, taken by value when it starts, not in the
// window: a window closed and shown again starts new runs beside one that is
// still completing.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/ui/ui_thread.h"
#include "shell/pool.h"

namespace brenvo {

// One run of a job, as its steps see it on the worker.
class JobRun {
 public:
  enum Closing { kStopAtClosing, kEndAfterClosing };
  using Steps = std::function<void(JobRun&)>;

  JobRun(Closing closing, std::shared_ptr<std::atomic<int32_t>> busy, Steps steps);
  ~JobRun();
  JobRun(const JobRun&) = delete;
  JobRun& operator=(const JobRun&) = delete;

  // The stop flag (any thread).
  bool Stopped() const { return stop_.load(std::memory_order_acquire); }

  // Waits for time, or until the stop flag is set; false when it is set.
  bool Wait(std::chrono::milliseconds time);

  // Runs write on the UI thread unless the run is stopped by then, and waits
  // for it. True when write ran.
  template <class F>
  bool Progress(F&& write) {
    if (Stopped()) return false;
    bool ran = false;
    plat::ui::InvokeOnUi([&] {
      if (Stopped()) return;
      std::forward<F>(write)();
      ran = true;
    });
    return ran;
  }

  // Runs end(bool shown) on the UI thread and waits for it, the first time only;
  // shown is false once the run is stopped. See the top of the file for when
  // there is no end. True when end ran.
  template <class F>
  bool End(F&& end) {
    if (end_claimed_.exchange(true, std::memory_order_acq_rel)) return false;
    bool ran = false;
    plat::ui::InvokeOnUi([&] {
      const bool shown = !Stopped();
      if (!gone_.load(std::memory_order_acquire) && (shown || closing_ == kEndAfterClosing)) {
        std::forward<F>(end)(shown);
        ran = true;
      }
      ended_ = true;
    });
    return ran;
  }

 private:
  friend class Job;

  // Worker: runs the steps, once.
  void Execute();
  // Sets the stop flag; gone: nothing is delivered any more either.
  void Stop(bool gone);
  // UI thread: started and neither stopped nor ended.
  bool Going() const { return !Stopped() && !ended_; }

  const Closing closing_;
  std::shared_ptr<std::atomic<int32_t>> busy_;
  Steps steps_;
  std::atomic<bool> executed_{false};
  std::atomic<bool> stop_{false};
  std::atomic<bool> gone_{false};
  std::atomic<bool> end_claimed_{false};
  bool ended_ = false;  // UI thread
  std::mutex mutex_;    // for the wake of Wait
  std::condition_variable wake_;
};

// The runs of one kind of long job of a window; Start, Close, Running and the
// destructor on the UI thread.
class Job {
 public:
  using Closing = JobRun::Closing;
  static constexpr Closing kStopAtClosing = JobRun::kStopAtClosing;
  static constexpr Closing kEndAfterClosing = JobRun::kEndAfterClosing;
  using Task = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_ZiDingYiXianChengShuJu;
  using Pool = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_VelkanXianChengChi;

  explicit Job(Closing closing) : closing_(closing) {}
  // Cuts every run off the window: stopped, and nothing more delivered.
  ~Job();
  Job(const Job&) = delete;
  Job& operator=(const Job&) = delete;

  // Submits task to pool carrying a new run of steps. False when the pool
  // refused it: the steps never run and nothing is delivered.
  bool Start(Pool& pool, Task& task, JobRun::Steps steps);
  // From the window's task handler (worker): runs the steps task carries; false
  // when it carries none.
  static bool RunTask(const Task& task);
  // The window's showing ends (its Destroying): every run gets its stop flag.
  void Close();

  // A run started in this showing has not ended yet (UI thread).
  bool Running() const;
  // Some run is queued or its steps are still running (any thread).
  bool Busy() const { return busy_->load(std::memory_order_acquire) > 0; }

 private:
  const Closing closing_;
  std::shared_ptr<std::atomic<int32_t>> busy_ = std::make_shared<std::atomic<int32_t>>(0);
  std::vector<std::weak_ptr<JobRun>> runs_;
};

}  // namespace brenvo

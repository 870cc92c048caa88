/*
 * Each JobRun counts itself in its job's shared busy counter from construction to destruction, so
 * Busy() covers both queued and running steps. Start puts the run into the task record and keeps
 * only a weak reference to it. RunTask then executes the steps on the worker, at most once. Close
 * and the destructor set the stop flag of every run still alive; the destructor also marks each
 * one gone, so End delivers nothing.
 */
#include "shell/job.h"

#include <algorithm>

namespace brenvo {

JobRun::JobRun(Closing closing, std::shared_ptr<std::atomic<int32_t>> busy, Steps steps)
    : closing_(closing), busy_(std::move(busy)), steps_(std::move(steps)) {
  busy_->fetch_add(1, std::memory_order_acq_rel);
}

// The last task copy carrying the run is gone: its steps have returned, or will
// never run.
JobRun::~JobRun() { busy_->fetch_sub(1, std::memory_order_acq_rel); }

bool JobRun::Wait(std::chrono::milliseconds time) {
  std::unique_lock lock(mutex_);
  // The predicate catches a stop set before the wait began and ignores spurious wakeups.
  wake_.wait_for(lock, time, [&] { return Stopped(); });
  return !Stopped();
}

void JobRun::Execute() {
  // A second Execute on the same run, for example from another copy of the task, does nothing.
  if (executed_.exchange(true, std::memory_order_acq_rel)) return;
  // The steps, with the data they hold, go as soon as they have returned.
  Steps steps = std::move(steps_);
  steps_ = nullptr;
  if (steps) steps(*this);
}

void JobRun::Stop(bool gone) {
  {
    std::lock_guard lock(mutex_);
    if (gone) gone_.store(true, std::memory_order_release);
    stop_.store(true, std::memory_order_release);
  }
  wake_.notify_all();
}

Job::~Job() {
  for (const std::weak_ptr<JobRun>& weak : runs_) {
    if (std::shared_ptr<JobRun> run = weak.lock()) run->Stop(true);
  }
}

bool Job::Start(Pool& pool, Task& task, JobRun::Steps steps) {
  // Runs whose last owner has released them are pruned here, so runs_ does not grow with every
  // start.
  std::erase_if(runs_, [](const std::weak_ptr<JobRun>& weak) { return weak.expired(); });
  auto run = std::make_shared<JobRun>(closing_, busy_, std::move(steps));
  task.job_run = run;
  const bool taken = pool.rg_TiJiaoRenWu(task) == 1;
  // Clears the caller's record so that it does not keep the run alive after the submit.
  task.job_run.reset();
  if (taken) runs_.push_back(run);
  return taken;
}

bool Job::RunTask(const Task& task) {
  if (!task.job_run) return false;
  task.job_run->Execute();
  return true;
}

void Job::Close() {
  for (const std::weak_ptr<JobRun>& weak : runs_) {
    if (std::shared_ptr<JobRun> run = weak.lock()) run->Stop(false);
  }
}

bool Job::Running() const {
  return std::any_of(runs_.begin(), runs_.end(), [](const std::weak_ptr<JobRun>& weak) {
    const std::shared_ptr<JobRun> run = weak.lock();
    return run != nullptr && run->Going();
  });
}

}  // namespace brenvo

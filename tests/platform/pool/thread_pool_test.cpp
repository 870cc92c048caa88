#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "platform/pool/thread_pool.h"
#include "tests/platform/pool/wait_support.h"

namespace {

using plat::pool::ThreadPool;
using pool_test::Gate;
using pool_test::WaitUntil;

struct Counters {
  std::atomic<int> ran{0};
  std::atomic<int> dropped{0};
};

void CountRun(void* arg) { static_cast<Counters*>(arg)->ran++; }
void CountDrop(void* arg) { static_cast<Counters*>(arg)->dropped++; }

// A task that says it has begun and then waits for its gate.
struct Blocker {
  Gate entered;
  Gate release;
  std::atomic<bool> finished{false};
  static void Run(void* arg) {
    auto* b = static_cast<Blocker*>(arg);
    b->entered.Open();
    b->release.Wait();
    b->finished = true;
  }
};

TEST(ThreadPool, RefusesTasksUnlessRunning) {
  ThreadPool pool;
  Counters c;
  EXPECT_FALSE(pool.HasStarted());
  EXPECT_FALSE(pool.Submit(&CountRun, &c, &CountDrop));

  ASSERT_TRUE(pool.Start());
  EXPECT_TRUE(pool.HasStarted());
  ASSERT_TRUE(pool.Submit(&CountRun, &c, &CountDrop));
  ASSERT_TRUE(WaitUntil([&] { return c.ran == 1; }));

  pool.Stop();
  EXPECT_FALSE(pool.HasStarted());
  EXPECT_FALSE(pool.Submit(&CountRun, &c, &CountDrop));
  pool.Stop();  // a second stop is harmless

  // Neither refused task ran nor was dropped: the caller kept them.
  EXPECT_EQ(c.ran, 1);
  EXPECT_EQ(c.dropped, 0);
}

TEST(ThreadPool, SecondStartLeavesTheRunningPoolAsItWas) {
  ThreadPool pool(2);
  ASSERT_TRUE(pool.Start());
  Blocker b;
  ASSERT_TRUE(pool.Submit(&Blocker::Run, &b));
  ASSERT_TRUE(b.entered.Wait());

  ASSERT_TRUE(pool.Start());
  EXPECT_TRUE(pool.HasStarted());
  Counters c;
  ASSERT_TRUE(pool.Submit(&CountRun, &c));
  ASSERT_TRUE(WaitUntil([&] { return c.ran == 1; }));
  EXPECT_FALSE(b.finished);

  b.release.Open();
  ASSERT_TRUE(WaitUntil([&] { return b.finished.load(); }));
  pool.Stop();
}

TEST(ThreadPool, StopRunsEveryAcceptedTaskAndCanRestart) {
  // Four workers all held by blockers, eight more tasks queued behind them:
  // Stop begins while none of the queued ones has started.
  ThreadPool pool(4);
  ASSERT_TRUE(pool.Start());
  Blocker blockers[4];
  for (Blocker& b : blockers) ASSERT_TRUE(pool.Submit(&Blocker::Run, &b));
  for (Blocker& b : blockers) ASSERT_TRUE(b.entered.Wait());
  Counters queued;
  for (int i = 0; i < 8; ++i) ASSERT_TRUE(pool.Submit(&CountRun, &queued, &CountDrop));

  // Let the running tasks end only once Stop is under way.
  std::thread opener([&] {
    WaitUntil([&] { return !pool.HasStarted(); });
    EXPECT_EQ(queued.ran, 0);
    for (Blocker& b : blockers) b.release.Open();
  });
  pool.Stop();
  opener.join();
  for (Blocker& b : blockers) EXPECT_TRUE(b.finished) << "Stop returned before a running task ended";
  EXPECT_EQ(queued.ran, 8) << "all 12 accepted tasks run: 4 running and 8 queued";
  EXPECT_EQ(queued.dropped, 0);
  EXPECT_FALSE(pool.Submit(&CountRun, &queued)) << "a stopping pool accepts nothing more";

  ASSERT_TRUE(pool.Start());
  Counters again;
  ASSERT_TRUE(pool.Submit(&CountRun, &again, &CountDrop));
  ASSERT_TRUE(WaitUntil([&] { return again.ran == 1; }));
  pool.Stop();
  EXPECT_EQ(again.dropped, 0);
}

struct SelfStop {
  ThreadPool* pool = nullptr;
  bool destroy = false;
  Gate done;
  static void Run(void* arg) {
    auto* s = static_cast<SelfStop*>(arg);
    if (s->destroy) {
      delete s->pool;
    } else {
      s->pool->Stop();
    }
    s->done.Open();
  }
};

TEST(ThreadPool, StopOrDestroyFromItsOwnWorkerReturns) {
  for (bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroy" : "stop");
    auto* pool = new ThreadPool(3);
    ASSERT_TRUE(pool->Start());
    SelfStop s;
    s.pool = pool;
    s.destroy = destroy;
    ASSERT_TRUE(pool->Submit(&SelfStop::Run, &s));
    ASSERT_TRUE(s.done.Wait());
    if (!destroy) {
      EXPECT_FALSE(pool->HasStarted());
      Counters c;
      EXPECT_FALSE(pool->Submit(&CountRun, &c));
      delete pool;
    }
  }
}

TEST(ThreadPool, DestroyingARunningPoolWaitsForItsTasks) {
  Blocker b;
  auto pool = std::make_unique<ThreadPool>();
  ThreadPool* raw = pool.get();
  ASSERT_TRUE(pool->Start());
  ASSERT_TRUE(pool->Submit(&Blocker::Run, &b));
  ASSERT_TRUE(b.entered.Wait());
  // The pool cannot be gone before the gate opens, so the opener's last look
  // at it happens while it still exists.
  std::thread opener([&] {
    WaitUntil([&] { return !raw->HasStarted(); });
    b.release.Open();
  });
  pool.reset();
  EXPECT_TRUE(b.finished);
  opener.join();
}

// What a test waits on before it checks that nothing more was done: every task
// accepted by any pool counts from its submit until it has returned.
TEST(ThreadPool, TasksInFlightCountsQueuedAndRunningTasksOfEveryPool) {
  const int64_t before = ThreadPool::TasksInFlight();
  ThreadPool first(1);
  ThreadPool second(1);
  ASSERT_TRUE(first.Start());
  ASSERT_TRUE(second.Start());
  Blocker running_first;
  Blocker running_second;
  Counters queued;
  ASSERT_TRUE(first.Submit(&Blocker::Run, &running_first));
  ASSERT_TRUE(first.Submit(&CountRun, &queued));  // behind the blocker of the only worker
  ASSERT_TRUE(second.Submit(&Blocker::Run, &running_second));
  ASSERT_TRUE(running_first.entered.Wait());
  ASSERT_TRUE(running_second.entered.Wait());
  EXPECT_EQ(ThreadPool::TasksInFlight(), before + 3);

  ThreadPool stopped;
  EXPECT_FALSE(stopped.Submit(&CountRun, &queued));
  EXPECT_EQ(ThreadPool::TasksInFlight(), before + 3) << "a refused task is not counted";

  running_first.release.Open();
  EXPECT_TRUE(WaitUntil([&] { return ThreadPool::TasksInFlight() == before + 1; }));
  EXPECT_EQ(queued.ran, 1);
  running_second.release.Open();
  EXPECT_TRUE(WaitUntil([&] { return ThreadPool::TasksInFlight() == before; }));
}

}  // namespace

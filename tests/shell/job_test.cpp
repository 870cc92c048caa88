// The long-job pattern: steps on the window's pool, progress and end on the UI
// thread, and what closing or destroying the window does to a run.

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

#include "platform/ui/ui_thread.h"
#include "shell/job.h"
#include "shell/pool.h"
#include "tests/support/driver.h"
#include "tests/support/gate.h"

namespace brenvo::test {
namespace {

namespace program = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong;
using Task = program::rg_ZiDingYiXianChengShuJu;

// A window with one job of each kind on its pool, declared as the windows do.
class JobWindow : public plat::Generated<JobWindow, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "job_test::JobWindow";
  static constexpr bool kIdentityEquals = true;
  JobWindow() { pool.rg_RenWuShiJian.BindMethod<&JobWindow::OnTask>(this, target_.get()); }
  int DesignWidth() const override { return 200; }
  int DesignHeight() const override { return 80; }
  void Layout() override {
    Created.BindMethod<&JobWindow::OnCreated>(this, target_.get());
    Destroying.BindMethod<&JobWindow::OnDestroying>(this, target_.get());
  }
  int32_t OnCreated(plat::Object*) {
    pool.Start();
    return 0;
  }
  int32_t OnDestroying(plat::Object*) {
    stopping.Close();
    ending.Close();
    return 0;
  }
  int32_t OnTask(plat::Object*, Task* task) {
    brenvo::Job::RunTask(*task);
    return 0;
  }
  bool Start(brenvo::Job& job, brenvo::JobRun::Steps steps) {
    Task t;
    return job.Start(pool, t, std::move(steps));
  }

  program::rg_VelkanXianChengChi pool;
  brenvo::Job stopping{brenvo::Job::kStopAtClosing};
  brenvo::Job ending{brenvo::Job::kEndAfterClosing};

  BRENVO_MEMBERS(pool)
  plat::OwnTarget target_{this};
};

struct Ends {
  std::vector<bool> shown;  // one entry per end delivered
  bool on_ui = true;
  bool running_inside = false;
};

class Jobs : public GuiTest {};

TEST_F(Jobs, ARunDeliversItsProgressAndItsEndOnTheUiThreadOnce) {
  JobWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  std::atomic<int> progress{0};
  std::atomic<bool> progress_on_ui{true};
  Ends ends;
  ASSERT_TRUE(w.Start(w.stopping, [&](brenvo::JobRun& run) {
    for (int i = 0; i < 3; ++i) {
      EXPECT_TRUE(run.Progress([&] {
        if (!plat::ui::IsUiThread()) progress_on_ui = false;
        ++progress;
      }));
    }
    for (int i = 0; i < 2; ++i) {
      run.End([&](bool shown) {
        ends.shown.push_back(shown);
        ends.on_ui = plat::ui::IsUiThread();
        ends.running_inside = w.stopping.Running();
      });
    }
  }));
  EXPECT_TRUE(w.stopping.Running());
  ASSERT_TRUE(WaitUntil([&] { return !w.stopping.Busy(); }));
  EXPECT_EQ(progress.load(), 3);
  EXPECT_TRUE(progress_on_ui.load());
  EXPECT_EQ(ends.shown, std::vector<bool>{true}) << "the end comes once";
  EXPECT_TRUE(ends.on_ui);
  EXPECT_TRUE(ends.running_inside) << "the run goes on until its end has been handled";
  EXPECT_FALSE(w.stopping.Running());
  w.Close();
  ProcessEvents();
}

TEST_F(Jobs, ClosingStopsARunAfterTheRequestInFlightAndDeliversNothingMore) {
  JobWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  Gate server;  // each step's request waits here until the test lets the requests through
  std::atomic<int> progress{0};
  Ends ends;
  ASSERT_TRUE(w.Start(w.stopping, [&](brenvo::JobRun& run) {
    for (int i = 0; i < 5; ++i) {
      if (!run.Progress([&] { ++progress; })) return;
      server.Wait();
    }
    run.End([&](bool shown) { ends.shown.push_back(shown); });
  }));
  ASSERT_TRUE(WaitUntil([&] { return server.Arrived() == 1; }));
  w.Close();
  ASSERT_TRUE(WaitUntil([&] { return !w.HasNative(); }));
  EXPECT_FALSE(w.stopping.Running());
  EXPECT_TRUE(w.stopping.Busy()) << "the request in flight is still out";
  server.Open();
  ASSERT_TRUE(WaitUntil([&] { return !w.stopping.Busy(); }));
  WaitForIdleWorkers();
  EXPECT_EQ(server.Arrived(), 1);
  EXPECT_EQ(progress.load(), 1);
  EXPECT_TRUE(ends.shown.empty());
}

// The steps of such a run do not test the stop flag: they complete, and the end
// is told with shown false while the window object exists, and not at all once
// it is gone. Closing also wakes a run that waits between its requests.
TEST_F(Jobs, ARunThatEndsAfterClosingIsToldUnlessTheWindowIsGone) {
  for (const bool destroy : {false, true}) {
    SCOPED_TRACE(destroy ? "destroyed" : "closed");
    auto w = std::make_unique<JobWindow>();
    ASSERT_EQ(w->CreateModeless(), 1);
    std::atomic<int> arrived{0};
    std::atomic<int> completed{0};
    std::atomic<bool> woken{false};
    Ends ends;
    ASSERT_TRUE(w->Start(w->ending, [&](brenvo::JobRun& run) {
      ++arrived;
      // The answer comes when the window closes or goes.
      woken = !run.Wait(std::chrono::seconds(60));
      ++completed;
      run.End([&](bool shown) {
        ends.shown.push_back(shown);
        ends.on_ui = plat::ui::IsUiThread();
      });
    }));
    ASSERT_TRUE(WaitUntil([&] { return arrived.load() == 1; }));
    if (destroy) {
      w.reset();  // the pool waits for the steps
    } else {
      w->Close();
      ASSERT_TRUE(WaitUntil([&] { return !w->ending.Busy(); }));
    }
    WaitForIdleWorkers();
    EXPECT_TRUE(woken.load());
    EXPECT_EQ(completed.load(), 1);
    if (destroy) {
      EXPECT_TRUE(ends.shown.empty());
    } else {
      EXPECT_EQ(ends.shown, std::vector<bool>{false});
      EXPECT_TRUE(ends.on_ui);
    }
  }
}

TEST_F(Jobs, ARunThePoolRefusesNeverStartsAndLeavesNothingBusy) {
  JobWindow w;  // never shown: its pool is not started
  bool ran = false;
  EXPECT_FALSE(w.Start(w.stopping, [&](brenvo::JobRun&) { ran = true; }));
  EXPECT_FALSE(w.stopping.Busy());
  EXPECT_FALSE(w.stopping.Running());
  WaitForIdleWorkers();
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace brenvo::test

/*
 * Checks what happens when worker threads write SampleWindow controls. A write made while a
 * showing is open is queued for the UI thread (PendingUiCalls counts it) and applied only when the
 * UI thread serves it; if that showing has closed or been replaced by then, the write is dropped.
 * Writes made while no native window exists go to the stored value and appear at the next showing,
 * while writes during a showing are lost when it closes. The last two tests bind Destroying
 * handlers that serve UI calls until a worker finishes, covering calls queued as closing starts.
 */
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "platform/ui/ui_thread.h"
#include "tests/platform/ui/sample_window.h"
#include "tests/support/driver.h"

namespace {

using brenvo::test::WaitUntil;
using sample::SampleWindow;

class WorkerWrites : public brenvo::test::GuiTest {};

// Waits (without serving) until a worker's call is queued for the UI thread.
bool CallQueued() {
  // A five-second deadline makes the helper return false instead of hanging if no call ever
  // arrives.
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Only yields, never serves, so the queued call stays pending for the caller to handle.
  while (plat::ui::PendingUiCalls() == 0) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::yield();
  }
  return true;
}

void CloseNow(SampleWindow& w) {
  brenvo::test::ClickCloseBox(w);  // destroys the native window at once
  ASSERT_FALSE(w.HasNative());
}

TEST_F(WorkerWrites, WriteAimedAtAClosedOrEarlierShowingIsDropped) {
  struct Case {
    const char* what;
    bool reopen_before_serving;
  };
  // Both cases close the first showing before serving; the second also reopens it, so the queued
  // write meets a newer showing.
  for (Case c : {Case{"closed", false}, Case{"earlier showing", true}}) {
    SCOPED_TRACE(c.what);
    SampleWindow w;
    w.name_edit_.SetText("stored");
    ASSERT_EQ(w.CreateModeless(), 1);
    std::thread worker([&] { w.name_edit_.SetText("late"); });
    ASSERT_TRUE(CallQueued());  // captured while the first showing was open
    CloseNow(w);
    if (c.reopen_before_serving) {
      ASSERT_EQ(w.CreateModeless(), 1);
    }
    // The write captured during the first showing is served only now, after that showing ended.
    plat::ui::ServePendingUiCalls();
    worker.join();
    EXPECT_EQ(w.name_edit_.Text(), "stored");
    // The closed case reopens afterwards to show the dropped write did not land later either.
    if (!c.reopen_before_serving) {
      ASSERT_EQ(w.CreateModeless(), 1);
    }
    EXPECT_EQ(w.name_edit_.Text(), "stored");
    CloseNow(w);
  }
}

TEST_F(WorkerWrites, TextWrittenWhileClosedAppearsAtTheNextShowing) {
  SampleWindow w;
  std::atomic<bool> done{false};
  std::string read_back;
  int id_read = -1;
  // With no native window, the write, the read and ControlId all complete without the window being
  // created; ControlId yields 0.
  std::thread worker([&] {
    w.name_edit_.SetText("from worker");
    read_back = w.name_edit_.Text();
    id_read = w.name_edit_.ControlId();  // needs a native window: the default
    done = true;
  });
  ASSERT_TRUE(WaitUntil([&] { return done.load(); }));
  worker.join();
  EXPECT_EQ(read_back, "from worker");
  EXPECT_EQ(id_read, 0);
  ASSERT_EQ(w.CreateModeless(), 1);
  // The text stored before showing is what the new native edit box displays.
  EXPECT_EQ(w.name_edit_.Text(), "from worker");

  // While open, a worker write reaches the native window and is gone at closing.
  std::thread writer([&] { w.name_edit_.SetText("live"); });
  ASSERT_TRUE(WaitUntil([&] { return w.name_edit_.Text() == "live"; }));
  writer.join();
  CloseNow(w);
  // Closing discards "live", so Text falls back to the value stored before the showing.
  EXPECT_EQ(w.name_edit_.Text(), "from worker");
}

struct WaitInDestroying : plat::Object {
  std::function<bool()> done;
  std::string text_after;
  plat::ui::EditBox* edit = nullptr;
  // Runs during closing: serves UI calls until done reports true, then records the edit text.
  int32_t OnDestroying(plat::Object*) {
    plat::ui::ServeUiCallsUntil(done);
    text_after = edit->Text();
    return 0;
  }
};

TEST_F(WorkerWrites, CallsPendingWhenTheWindowStartsClosingDrop) {
  SampleWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  w.name_edit_.SetText("shown");
  std::atomic<bool> finished{false};
  std::thread worker([&] {
    w.name_edit_.SetText("late");
    finished = true;
    // Waking the UI waiters after setting finished lets ServeUiCallsUntil re-check its predicate.
    plat::ui::WakeUiWaiters();
  });
  ASSERT_TRUE(CallQueued());
  WaitInDestroying waiter;
  waiter.done = [&] { return finished.load(); };
  waiter.edit = &w.name_edit_;
  plat::OwnTarget target(&waiter);
  w.Destroying.BindMethod<&WaitInDestroying::OnDestroying>(&waiter, target.get());
  CloseNow(w);
  worker.join();
  // The late write is served while the window is closing and then dropped.
  EXPECT_EQ(waiter.text_after, "shown") << "served while closing, and dropped";
}

// A window that, like one stopping its pool while closing, waits in its
// Destroying handler for a worker that keeps writing its controls.
TEST_F(WorkerWrites, WaitingForAWriterWhileClosingNeitherHangsNorCrashes) {
  // Twenty rounds repeat the race between the writer and closing.
  for (int round = 0; round < 20; ++round) {
    SampleWindow w;
    ASSERT_EQ(w.CreateModeless(), 1);
    std::atomic<bool> stop{false};
    std::atomic<bool> finished{false};
    std::atomic<int> writes{0};
    std::thread worker([&] {
      while (!stop.load()) {
        w.name_edit_.SetText("row " + std::to_string(writes.load()));
        w.ok_.SetEnabled(writes.load() % 2 == 0);
        ++writes;
      }
      finished = true;
      plat::ui::WakeUiWaiters();
    });
    // Closing starts only after more than three writes, so the worker is mid-loop.
    ASSERT_TRUE(WaitUntil([&] { return writes.load() > 3; }));
    struct Stopper : plat::Object {
      std::atomic<bool>* stop;
      std::atomic<bool>* finished;
      // Sets stop before serving; if the worker is held on a queued write, serving lets that write
      // finish so its loop can see stop.
      int32_t OnDestroying(plat::Object*) {
        stop->store(true);
        plat::ui::ServeUiCallsUntil([this] { return finished->load(); });
        return 0;
      }
    } stopper;
    stopper.stop = &stop;
    stopper.finished = &finished;
    plat::OwnTarget target(&stopper);
    w.Destroying.BindMethod<&Stopper::OnDestroying>(&stopper, target.get());
    CloseNow(w);
    worker.join();
    EXPECT_TRUE(finished.load());
    // The edit box held no stored text before showing, so every worker write is gone afterwards.
    EXPECT_EQ(w.name_edit_.Text(), "") << "nothing written during the showing survives it";
  }
}

}  // namespace

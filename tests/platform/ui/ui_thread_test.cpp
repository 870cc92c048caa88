#include "platform/ui/ui_thread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <thread>

#include "tests/support/driver.h"

namespace {

class UiCalls : public brenvo::test::GuiTest {};

// Waits (without serving) until `n` worker calls are queued for the UI thread.
bool CallsQueued(size_t n) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (plat::ui::PendingUiCalls() < n) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::yield();
  }
  return true;
}

// A call that runs a modal loop (a file dialog opened for a worker) must not
// hold back the calls queued behind it: a second worker's call is served from
// inside that loop, as it would be from the main loop.
TEST_F(UiCalls, ACallQueuedBehindOneRunningAModalLoopIsServedInsideIt) {
  std::atomic<bool> second_ran{false};
  bool served_inside = false;
  std::thread modal_worker([&] {
    plat::ui::InvokeOnUi([&] {
      QEventLoop loop;
      QTimer poll;
      QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (second_ran) loop.quit();
      });
      poll.start(1);
      QTimer::singleShot(3000, &loop, &QEventLoop::quit);
      loop.exec();
      served_inside = second_ran;
    });
  });
  ASSERT_TRUE(CallsQueued(1));
  std::thread second_worker([&] { plat::ui::InvokeOnUi([&] { second_ran = true; }); });
  ASSERT_TRUE(CallsQueued(2));  // both wait before the UI thread looks at them
  QCoreApplication::processEvents();
  modal_worker.join();
  second_worker.join();
  EXPECT_TRUE(served_inside);
}

}  // namespace

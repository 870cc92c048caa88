// The load helper: only the newest load of a list, in the current showing of
// its window, fills.

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "platform/ui/controls.h"
#include "shell/load.h"
#include "shell/pool.h"
#include "tests/support/driver.h"

namespace brenvo::test {
namespace {

namespace program = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong;
using Task = program::rg_ZiDingYiXianChengShuJu;

// A window whose pool "fetches" by waiting until the test releases the task,
// then fills the label with the task's text.
class LoadWindow : public plat::Generated<LoadWindow, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "load_test::LoadWindow";
  static constexpr bool kIdentityEquals = true;
  LoadWindow() { pool.rg_RenWuShiJian.BindMethod<&LoadWindow::OnTask>(this, target_.get()); }
  ~LoadWindow() override { loads.NewShowing(); }
  int DesignWidth() const override { return 200; }
  int DesignHeight() const override { return 80; }
  void Layout() override {
    Created.BindMethod<&LoadWindow::OnCreated>(this, target_.get());
    Destroying.BindMethod<&LoadWindow::OnDestroying>(this, target_.get());
    Place(label, 10, 10, 180, 20);
  }
  int32_t OnCreated(plat::Object*) {
    loads.NewShowing();
    pool.Start();
    return 0;
  }
  int32_t OnDestroying(plat::Object*) {
    loads.NewShowing();
    return 0;
  }
  void Load(const std::string& text, int list = 0) {
    Task t;
    t.rg_WenBen1 = text;
    loads.Submit(pool, t, list);
  }
  int32_t OnTask(plat::Object*, Task* task) {
    while (released.load() < task->load_tag.serial) std::this_thread::yield();
    const bool ran = loads.Fill(*task, [&] {
      label.SetText(label.Text() + task->rg_WenBen1);
      // A fill that starts the next load, as a page that reloads after a write does.
      if (chained > 0) {
        --chained;
        Load(task->rg_WenBen1);
      }
    });
    finished.fetch_add(1);
    if (ran) filled.fetch_add(1);
    return 0;
  }

  plat::ui::Label label;
  std::atomic<uint64_t> released{0};
  std::atomic<int> finished{0};
  std::atomic<int> filled{0};
  int chained = 0;  // loads still to start from fills (UI thread only)
  brenvo::Loads loads{*this};
  program::rg_VelkanXianChengChi pool;

  BRENVO_MEMBERS(label, pool)
  plat::OwnTarget target_{this};
};

class Loads : public GuiTest {};

TEST_F(Loads, OnlyTheNewestLoadOfAListFills) {
  LoadWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  w.Load("a");
  w.Load("b");
  w.Load("x", 1);  // another list is not affected
  w.released = ~uint64_t{0};
  ASSERT_TRUE(WaitUntil([&] { return w.finished.load() == 3; }));
  ProcessEvents();
  EXPECT_EQ(w.filled.load(), 2);
  EXPECT_EQ(w.label.Text().find('a'), std::string::npos);
  EXPECT_NE(w.label.Text().find('b'), std::string::npos);
  EXPECT_NE(w.label.Text().find('x'), std::string::npos);
  w.Close();
  ProcessEvents();
}

TEST_F(Loads, ALoadOfAnEarlierShowingIsDropped) {
  LoadWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  w.Load("old");
  w.Close();
  ProcessEvents();
  ASSERT_FALSE(w.HasNative());
  ASSERT_EQ(w.CreateModeless(), 1);
  w.released = ~uint64_t{0};
  ASSERT_TRUE(WaitUntil([&] { return w.finished.load() == 1; }));
  ProcessEvents();
  EXPECT_EQ(w.filled.load(), 0);
  EXPECT_EQ(w.label.Text(), "");
  w.Close();
  ProcessEvents();
}

// The wait the "nothing more was sent" checks stand on: it returns once the
// last load of a chain has filled, each load started by the fill before it.
TEST_F(Loads, WaitingForIdleWorkersOutlastsAChainOfLoadsAndTheirFills) {
  LoadWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  w.released = ~uint64_t{0};
  w.chained = 20;
  w.Load("c");
  ASSERT_TRUE(WaitForIdleWorkers());
  EXPECT_EQ(w.chained, 0);
  EXPECT_EQ(w.finished.load(), 21);
  EXPECT_EQ(w.label.Text(), std::string(21, 'c'));
  w.Close();
  ProcessEvents();
}

TEST_F(Loads, TheTagTravelsWithTheTaskCopyButNotWithItsFields) {
  Task a;
  a.load_tag = {2, 77};
  a.rg_WenBen1 = "t";
  Task* copy = dynamic_cast<Task*>(a.Clone());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->load_tag.list, 2);
  EXPECT_EQ(copy->load_tag.serial, 77u);
  Task b;
  b.rg_WenBen1 = "t";
  EXPECT_TRUE(a.Equals(b)) << "the tag is no field of the record";
  copy->Release();
}

}  // namespace
}  // namespace brenvo::test

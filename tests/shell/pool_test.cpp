/*
 * Tests the worker pool rg_VelkanXianChengChi and its task record rg_ZiDingYiXianChengShuJu. A
 * window binds the pool's rg_RenWuShiJian to its own method through an OwnTarget holder. Each
 * record passed to rg_TiJiaoRenWu is copied and handed to that method on a worker thread, which
 * keeps its own clone and opens a gate for the waiting test. The tests cover submits refused
 * before Start and after Stop, release of copies nobody handles, clones that share the native
 * pool, the record's byte layout, and Stop calls that must serve UI-thread calls from workers
 * instead of hanging.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>

#include <algorithm>
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/object/event.h"
#include "platform/pool/thread_pool.h"
#include "platform/ui/ui_thread.h"
#include "shell/pool.h"
#include "tests/platform/pool/wait_support.h"

namespace {

using pool_test::Gate;
using pool_test::WaitUntil;
using rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_VelkanXianChengChi;
using rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_ZiDingYiXianChengShuJu;

// A task record that counts its living instances, so a test can see every copy
// released.
class CountedRecord : public plat::Generated<CountedRecord, rg_ZiDingYiXianChengShuJu> {
 public:
  static constexpr const char kClassName[] = "test::CountedRecord";
  // Shared by every test in the process. A value of 1 means only the test's own record is still
  // alive.
  static inline std::atomic<int> live{0};
  CountedRecord() { ++live; }
  ~CountedRecord() override { --live; }
  BRENVO_MEMBERS()
};

// A window as the program writes them: state first, then the pool, the target
// holder last; the destructor cuts the holder before anything else.
class TaskWindow : public plat::Object {
 public:
  // Guards seen and senders, which OnTask fills on a worker thread and the test reads after
  // handled.Wait().
  std::mutex mutex;
  std::vector<std::unique_ptr<plat::Object>> seen;  // copies of the records handled
  std::vector<plat::Object*> senders;
  // Atomic so tests can poll it through WaitUntil without taking the mutex.
  std::atomic<int> calls{0};
  Gate handled;
  // Members are destroyed in reverse order, so the pool goes after target and before the state
  // OnTask writes into.
  rg_VelkanXianChengChi pool;
  plat::OwnTarget target{this};

  // target.get() is the liveness holder. Once it is cut, the pool drops tasks without calling
  // OnTask, as the "holder cut" case shows.
  void Bind() { pool.rg_RenWuShiJian.BindMethod<&TaskWindow::OnTask>(this, target.get()); }
  ~TaskWindow() override { target.Cut(); }

  // The record given here is the worker's copy, which the tests expect released after the call, so
  // a clone is kept for later checks.
  int32_t OnTask(plat::Object* sender, rg_ZiDingYiXianChengShuJu* task) {
    {
      std::lock_guard lock(mutex);
      seen.emplace_back(task->Clone());
      senders.push_back(sender);
    }
    ++calls;
    // Opened only after the record is stored, so a waiter always finds it in seen.
    handled.Open();
    return 0;
  }
};

TEST(WorkerPool, NeverStartedPoolRefusesAndReleasesTheCopy) {
  TaskWindow w;
  w.Bind();
  {
    CountedRecord task;
    task.rg_RenWuLeiXing = 1;
    // 0 means refused because the pool was never started; live staying at 1 shows no copy outlives
    // the call.
    EXPECT_EQ(w.pool.rg_TiJiaoRenWu(task), 0);
    EXPECT_EQ(CountedRecord::live, 1) << "the refused copy must be released at once";
  }
  EXPECT_FALSE(w.pool.HasStarted());
  EXPECT_EQ(w.calls, 0);
}

TEST(WorkerPool, HandlerGetsAPrivateCopyOfTheRecord) {
  TaskWindow w;
  w.Bind();
  ASSERT_TRUE(w.pool.Start());
  rg_ZiDingYiXianChengShuJu task;
  task.rg_RenWuLeiXing = 1;
  task.rg_ZiJieJi = {1, 2, 3};
  task.rg_ZhengShu1 = 11;
  task.rg_ZhengShu2 = 2;
  task.rg_WenBen2 = "计划7";
  // 1 means accepted, and the submitter's own record is stamped with the pool.
  ASSERT_EQ(w.pool.rg_TiJiaoRenWu(task), 1);
  EXPECT_EQ(task.SubmittingPool(), &w.pool);

  // Changing every field after the submit proves the handler's copy was taken at submit time.
  task.rg_RenWuLeiXing = 9;
  task.rg_ZiJieJi.assign(100, 0xEE);
  task.rg_ZhengShu1 = 0;
  task.rg_WenBen2.assign("changed after submit");

  ASSERT_TRUE(w.handled.Wait());
  std::lock_guard lock(w.mutex);
  ASSERT_EQ(w.seen.size(), 1u);
  auto* got = dynamic_cast<rg_ZiDingYiXianChengShuJu*>(w.seen[0].get());
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(got->rg_RenWuLeiXing, 1);
  EXPECT_EQ(got->rg_ZiJieJi, (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(got->rg_ZhengShu1, 11);
  EXPECT_EQ(got->rg_ZhengShu2, 2);
  EXPECT_EQ(got->rg_WenBen2, "计划7");
  EXPECT_EQ(got->SubmittingPool(), &w.pool);
  EXPECT_EQ(w.senders[0], &w.pool);
}

TEST(WorkerPool, TaskWithoutLivingHandlerIsReleasedUncalled) {
  struct Case {
    const char* name;
    bool bind;
    bool cut;
  };
  // One case binds and then cuts the holder; the other never binds at all.
  for (const Case& c : {Case{"holder cut", true, true}, Case{"no handler bound", false, false}}) {
    SCOPED_TRACE(c.name);
    TaskWindow w;
    if (c.bind) w.Bind();
    if (c.cut) w.target.Cut();
    ASSERT_TRUE(w.pool.Start());
    CountedRecord task;
    ASSERT_EQ(w.pool.rg_TiJiaoRenWu(task), 1);
    // Only the submitter's record is left once the worker has released its copy.
    ASSERT_TRUE(WaitUntil([] { return CountedRecord::live == 1; }));
    EXPECT_EQ(w.calls, 0);
  }
}

TEST(WorkerPool, StoppedPoolRefusesUntilStartedAgain) {
  TaskWindow w;
  w.Bind();
  ASSERT_TRUE(w.pool.Start());
  // Starting an already started pool still reports success.
  ASSERT_TRUE(w.pool.Start());  // as a dialog opened twice does
  rg_ZiDingYiXianChengShuJu task;
  ASSERT_EQ(w.pool.rg_TiJiaoRenWu(task), 1);
  ASSERT_TRUE(WaitUntil([&] { return w.calls == 1; }));

  w.pool.Stop();
  EXPECT_FALSE(w.pool.HasStarted());
  // Refused once stopped, yet the same pool accepts tasks again after a new Start.
  EXPECT_EQ(w.pool.rg_TiJiaoRenWu(task), 0);

  ASSERT_TRUE(w.pool.Start());
  ASSERT_EQ(w.pool.rg_TiJiaoRenWu(task), 1);
  ASSERT_TRUE(WaitUntil([&] { return w.calls == 2; }));
}

TEST(WorkerPool, CopySharesTheNativePoolButNotTheHandler) {
  TaskWindow w;
  w.Bind();
  // The clone shares the native pool but not the handler binding.
  std::unique_ptr<plat::Object> cloned(w.pool.Clone());
  auto* copy = dynamic_cast<rg_VelkanXianChengChi*>(cloned.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->native(), w.pool.native());
  EXPECT_TRUE(copy->Equals(w.pool));
  EXPECT_FALSE(copy->rg_RenWuShiJian.bound());
  EXPECT_TRUE(w.pool.rg_RenWuShiJian.bound());

  ASSERT_TRUE(copy->Start());
  EXPECT_TRUE(w.pool.HasStarted());

  // Reset gives the copy a fresh native pool of its own and leaves the shared one running.
  copy->Reset();
  EXPECT_NE(copy->native(), w.pool.native());
  EXPECT_FALSE(copy->Equals(w.pool));
  EXPECT_FALSE(copy->HasStarted());
  cloned.reset();
  EXPECT_TRUE(w.pool.HasStarted()) << "dropping one reference must not stop a shared pool";
}

TEST(TaskRecord, ClassRecordCloneAndEquals) {
  rg_ZiDingYiXianChengShuJu a;
  EXPECT_EQ(a.GetClassRecord().name, "rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_ZiDingYiXianChengShuJu");
  EXPECT_EQ(a.IsKindOf(plat::Object::ClassRecord()), 1);
  rg_VelkanXianChengChi pool;
  EXPECT_EQ(pool.GetClassRecord().name, "rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_VelkanXianChengChi");
  EXPECT_EQ(pool.IsKindOf(plat::pool::PoolObject::ClassRecord()), 1);

  a.rg_WenBen5 = "2024-01-31 ";
  a.rg_ZiJieJi = {7};
  // The submitting pool is copied by Clone and compared by Equals.
  a.SetSubmittingPool(&pool);
  std::unique_ptr<plat::Object> c(a.Clone());
  auto* b = dynamic_cast<rg_ZiDingYiXianChengShuJu*>(c.get());
  ASSERT_NE(b, nullptr);
  EXPECT_TRUE(b->Equals(a));
  EXPECT_EQ(b->SubmittingPool(), &pool);
  b->rg_ZiJieJi[0] = 8;
  EXPECT_EQ(a.rg_ZiJieJi[0], 7) << "the byte buffer is copied deep";
  b->rg_ZiJieJi[0] = 7;
  b->SetSubmittingPool(nullptr);
  EXPECT_FALSE(b->Equals(a)) << "the submitting pool takes part in Equals";
}

// Each int becomes one raw byte, so {0xFE, 0xFF} gives the two bytes FE FF.
std::string Bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s.push_back(static_cast<char>(b));
  return s;
}

TEST(TaskRecord, MemberBytesInFieldOrder) {
  rg_VelkanXianChengChi pool;
  rg_ZiDingYiXianChengShuJu r;
  r.rg_RenWuLeiXing = 7;
  r.rg_ZiJieJi = {0xAA, 0x01};
  r.rg_ZhengShu1 = -2;
  r.rg_ZhengShu2 = 0x01020304;
  r.rg_WenBen1 = "号";
  r.rg_ZhengShu3 = 5;
  r.rg_WenBen3 = "a";
  r.rg_WenBen5 = "bc";
  r.SetSubmittingPool(&pool);  // never written

  // Integers are 4 bytes little-endian, so -2 is FE FF FF FF. Byte buffers and texts carry a
  // 4-byte length before their bytes; "号" is 3 UTF-8 bytes, so its length word is 3. The zero
  // words belong to members left at their defaults.
  const std::string expected = Bytes({7, 0, 0, 0}) + Bytes({2, 0, 0, 0, 0xAA, 0x01}) + Bytes({0xFE, 0xFF, 0xFF, 0xFF}) +
                               Bytes({4, 3, 2, 1}) + Bytes({3, 0, 0, 0}) + "号" + Bytes({0, 0, 0, 0}) +
                               Bytes({5, 0, 0, 0}) + Bytes({1, 0, 0, 0}) + "a" + Bytes({0, 0, 0, 0}) +
                               Bytes({2, 0, 0, 0}) + "bc";
  plat::MemoryStream out;
  r.WriteMembers(&out);
  EXPECT_EQ(out.error, 0);
  EXPECT_EQ(out.bytes(), expected);

  plat::MemoryStream in(expected);
  rg_ZiDingYiXianChengShuJu back;
  back.ReadMembers(&in);
  EXPECT_EQ(in.error, 0);
  // The submitting pool is not in the stream, so it must be set before Equals can hold.
  back.SetSubmittingPool(&pool);
  EXPECT_TRUE(back.Equals(r));

  // Every cut short stream, and a negative byte count, is an error.
  for (size_t n = 0; n < expected.size(); ++n) {
    plat::MemoryStream cut(expected.substr(0, n));
    rg_ZiDingYiXianChengShuJu x;
    x.ReadMembers(&cut);
    EXPECT_EQ(cut.error, -3) << "prefix of " << n << " bytes";
  }
  // The length word FF FF FF FF reads as -1.
  plat::MemoryStream negative(Bytes({7, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
  rg_ZiDingYiXianChengShuJu y;
  y.ReadMembers(&negative);
  EXPECT_NE(negative.error, 0);
}

// A window whose task handler writes a "control" through the UI thread.
class UiWriter : public plat::Object {
 public:
  explicit UiWriter(std::vector<int>* control) : control_(control) {
    pool.rg_RenWuShiJian.BindMethod<&UiWriter::OnTask>(this, target.get());
  }
  ~UiWriter() override { target.Cut(); }

  Gate about_to_write;
  rg_VelkanXianChengChi pool;
  plat::OwnTarget target{this};

 private:
  // The value is copied out so the UI lambda never touches the task after this method returns.
  int32_t OnTask(plat::Object*, rg_ZiDingYiXianChengShuJu* task) {
    about_to_write.Open();
    const int value = task->rg_ZhengShu1;
    // The worker waits here until the UI thread serves the call, so a Stop or destruction on the
    // UI thread has to serve pending calls while it waits.
    plat::ui::InvokeOnUi([this, value] { control_->push_back(value); });
    return 0;
  }
  std::vector<int>* control_;
};

TEST(WorkerPoolOnUiThread, StoppingWhileAWorkerWaitsOnTheUiNeitherHangsNorCrashes) {
  // Static because QCoreApplication keeps a reference to argc and argv must outlive it.
  static int argc = 1;
  static char arg0[] = "pool_tests";
  static char* argv[] = {arg0, nullptr};
  QCoreApplication app(argc, argv);
  plat::ui::SetUiThread();

  for (int round = 0; round < 200; ++round) {
    std::vector<int> control;  // touched only on the UI thread
    auto window = std::make_unique<UiWriter>(&control);
    ASSERT_TRUE(window->pool.Start());
    for (int k = 0; k < 3; ++k) {
      rg_ZiDingYiXianChengShuJu task;
      // Values are unique per round: round 3 gives 30, 31 and 32.
      task.rg_ZhengShu1 = round * 10 + k;
      ASSERT_EQ(window->pool.rg_TiJiaoRenWu(task), 1);
    }
    ASSERT_TRUE(window->about_to_write.Wait());
    // Half the rounds stop explicitly, half leave it to the destructor.
    if (round % 2 == 0) {
      window->pool.Stop();
      EXPECT_FALSE(window->pool.HasStarted());
    }
    window.reset();
    // Every write that began was served; none arrives afterwards.
    ASSERT_GE(control.size(), 1u);
    plat::ui::ServePendingUiCalls();
    EXPECT_LE(control.size(), 3u);
  }
}

// Tasks queued behind busy workers, each writing a "control" through the UI
// thread: Stop on the UI thread runs them all and serves their writes while it
// waits.
TEST(WorkerPoolOnUiThread, QueuedTasksThatWriteTheUiRunWhileStopWaits) {
  // Marks this thread as the one whose Stop serves UI calls.
  plat::ui::SetUiThread();
  struct Shared {
    Gate release;
    std::atomic<int> entered{0};
    std::vector<int> control;  // touched only on the UI thread
  } shared;
  struct Writer {
    Shared* shared;
    int value;
    static void Run(void* arg) {
      auto* w = static_cast<Writer*>(arg);
      plat::ui::InvokeOnUi([w] { w->shared->control.push_back(w->value); });
    }
  };
  // Blocks a worker until release opens, so all four workers are busy and the eight writers stay
  // queued.
  auto hold = [](void* arg) {
    auto* s = static_cast<Shared*>(arg);
    ++s->entered;
    s->release.Wait();
  };

  plat::pool::ThreadPool pool(4);
  ASSERT_TRUE(pool.Start());
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(pool.Submit(hold, &shared));
  ASSERT_TRUE(WaitUntil([&] { return shared.entered == 4; }));
  std::vector<Writer> writers;
  for (int i = 0; i < 8; ++i) writers.push_back(Writer{&shared, i});
  for (Writer& w : writers) ASSERT_TRUE(pool.Submit(&Writer::Run, &w));

  std::thread opener([&] {
    // Releases the holders only once Stop has begun, so the queued writers run while Stop waits.
    WaitUntil([&] { return !pool.HasStarted(); });
    shared.release.Open();
  });
  pool.Stop();  // would hang here if the queued writes were not served
  opener.join();
  std::vector<int> written = shared.control;
  // Workers finish in any order, so the values are sorted before comparing.
  std::sort(written.begin(), written.end());
  EXPECT_EQ(written, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7}));
  EXPECT_EQ(plat::ui::PendingUiCalls(), 0u);
}

}  // namespace

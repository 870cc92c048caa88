/*
 * Tests the main window after a real login through the ProgramTest fixture: each test calls
 * LoggedIn, then clicks navigation buttons, raises menu commands or closes windows, and checks
 * which of the three pages is visible, the location label text and which windows hold a native
 * widget. ClickProbe binds a static handler to a button's Clicked or a page's Shown event and
 * records each sender, so a test can count exactly who fired. Modal windows are handled by arming
 * RunInsideModal before the click that opens them, because that click only returns once the lambda
 * has closed the window. Several tests set program-wide globals (category id, plan id, page
 * number) and check them afterwards, so they depend on the fixture's start and end of program.
 */
#include <QCoreApplication>
#include <QRect>
#include <QTimer>
#include <QWidget>

#include <chrono>

#include <string>
#include <vector>

#include "platform/ui/click.h"
#include "platform/ui/menus.h"
#include "platform/ui/metrics.h"
#include "platform/ui/native.h"
#include "tests/support/program_fixture.h"

namespace brenvo::test {
namespace {

using rg_com_RuanJianZhuChuangKou::rg_ChuangKou_ZhuChuangKou;

// Records the sender of every Clicked it is bound to.
class ClickProbe : public plat::Object {
 public:
  // Static so it can be bound as a plain function pointer; the target comes back as an Object and
  // is cast to ClickProbe, which holds only for bindings made through target_ in Watch and
  // WatchShown. The handler always returns 0.
  static int32_t OnClicked(plat::Object* target, plat::Object* sender, int32_t) {
    static_cast<ClickProbe*>(target)->senders.push_back(sender);
    return 0;
  }
  void Watch(plat::ui::SuperButton& b) { b.Clicked.Bind(&OnClicked, target_.get()); }
  void WatchShown(plat::ui::Page& page) { page.Shown.Bind(&OnClicked, target_.get()); }
  std::vector<plat::Object*> senders;
  // Built from this, so target_.get() hands the probe itself to Bind as the target that OnClicked
  // casts back.
  plat::OwnTarget target_{this};
};

class MainWindow : public ProgramTest {
 protected:
  // Uses EXPECT rather than ASSERT, so the main window is returned even when the login failed; the
  // calling test then fails on its own checks instead of stopping here.
  rg_ChuangKou_ZhuChuangKou& LoggedIn(const char* phone = kDemoPhone) {
    auto& p = Start();
    LogIn(p.rg_DengLuChuangKou, phone, kDemoPassword);
    EXPECT_TRUE(WaitUntil([&] { return !p.rg_DengLuChuangKou.HasNative(); }));
    EXPECT_TRUE(p.rg_ZhuChuangKou.HasNative());
    return p.rg_ZhuChuangKou;
  }
  // Which pages are visible: staff, number library, task plans.
  static std::vector<bool> Pages(rg_ChuangKou_ZhuChuangKou& m) {
    // The order staff, numbers, plans matches the kStaff, kNumbers and kPlans constants below, so
    // a whole visibility state is compared in one EXPECT_EQ.
    return {m.rg_RenYuanGuanLiYeMian.Visible(), m.rg_HaoMaKuYeMian.Visible(), m.rg_RenWuJiHuaYeMian.Visible()};
  }
};

// Exactly one true entry each, in the order Pages returns.
const std::vector<bool> kStaff{true, false, false};
const std::vector<bool> kNumbers{false, true, false};
const std::vector<bool> kPlans{false, false, true};

TEST_F(MainWindow, OpensOnTheStaffPage) {
  auto& m = LoggedIn();
  EXPECT_EQ(Pages(m), kStaff);
  EXPECT_EQ(m.rg_DangQianWeiZhiBiaoQian.Text(), "当前位置 -> 主页 -> 【 人员管理 】");
  EXPECT_EQ(m.Title(), "Quorin呼叫号码分配系统 - 主页");
  EXPECT_EQ(m.rg_BiaoTiBiaoQian.Text(), "Quorin呼叫号码分配系统 V1.0.0");
}

TEST_F(MainWindow, NavigationButtonsShowOnePageAndNameIt) {
  auto& m = LoggedIn();
  struct Case {
    plat::ui::SuperButton rg_ChuangKou_ZhuChuangKou::*button;
    const char* label;
    std::vector<bool> pages;
  };
  // The window opens on the staff page, so the first case must switch away. The numbers button is
  // clicked twice in a row, and so is the plans button across the wrap, to check that clicking the
  // button of the page already shown keeps that page and the same label.
  const Case cases[] = {
      {&rg_ChuangKou_ZhuChuangKou::rg_RenWuJiHuaAnNiu, "当前位置 -> 主页 ->【 任务计划 】", kPlans},
      {&rg_ChuangKou_ZhuChuangKou::rg_RenYuanGuanLiAnNiu, "当前位置 -> 主页 -> 【 人员管理 】", kStaff},
      {&rg_ChuangKou_ZhuChuangKou::rg_HaoMaKuAnNiu, "当前位置 -> 主页 -> 【 号码库 】", kNumbers},
      {&rg_ChuangKou_ZhuChuangKou::rg_HaoMaKuAnNiu, "当前位置 -> 主页 -> 【 号码库 】", kNumbers},
      {&rg_ChuangKou_ZhuChuangKou::rg_RenWuJiHuaAnNiu, "当前位置 -> 主页 ->【 任务计划 】", kPlans},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Click(Find(m, c.button));
    EXPECT_EQ(m.rg_DangQianWeiZhiBiaoQian.Text(), c.label);
    EXPECT_EQ(Pages(m), c.pages);
  }
}

// A page fits itself to the content frame: its top-left corner, the frame's
// width minus 3 and height minus 1.
TEST_F(MainWindow, EachPageFillsTheContentFrameOnceShown) {
  // At factors where the scaled design size of the page differs from the
  // frame's real size less (3, 1) too: the page follows the frame.
  for (const double factor : {1.0, 1.5, 2.0}) {
    SCOPED_TRACE(factor);
    plat::ui::SetDpiFactor(factor);
    auto& m = LoggedIn();
    QWidget* frame = plat::ui::detail::Access::Native(m.rg_YeMianKuangJia);
    ASSERT_NE(frame, nullptr);
    // Derived from the frame's real size, so if Scale(876) gives W pixels at this factor, each
    // page must be at (0, 0) with width W - 3 and height one less than the frame.
    const QRect expected(0, 0, frame->width() - 3, frame->height() - 1);
    EXPECT_EQ(frame->width(), plat::ui::Scale(876));
    struct Case {
      plat::ui::SuperButton* button;
      plat::ui::Page* page;
    };
    const Case cases[] = {
        {&m.rg_RenYuanGuanLiAnNiu, &m.rg_RenYuanGuanLiYeMian},
        {&m.rg_HaoMaKuAnNiu, &m.rg_HaoMaKuYeMian},
        {&m.rg_RenWuJiHuaAnNiu, &m.rg_RenWuJiHuaYeMian},
    };
    for (const Case& c : cases) {
      Click(*c.button);
      QWidget* page = plat::ui::detail::Access::Native(*c.page);
      ASSERT_NE(page, nullptr);
      EXPECT_EQ(page->geometry(), expected);
      // Each page is parented to the content frame, so its geometry is relative to the frame and
      // starts at (0, 0).
      EXPECT_EQ(page->parentWidget(), frame);
    }
    // Ends this program before the next factor, so the next LoggedIn starts a fresh one that lays
    // out at the new DPI. ProcessEvents lets pending deletions run before ClearEndOfProgram.
    program_->Release();
    program_ = nullptr;
    ProcessEvents();
    ClearEndOfProgram();
  }
  // Restores the default factor so later tests in the same process lay out at 1.0.
  plat::ui::SetDpiFactor(1.0);
}

// Clicking the button of the page already shown rewrites the label only.
TEST_F(MainWindow, TheShownPageIsNotShownAgain) {
  auto& m = LoggedIn();
  ClickProbe probe;
  // Only the staff page's Shown is watched. Its own button while it is shown must raise nothing;
  // after switching to numbers and back there must be exactly one Shown, with the page as sender.
  probe.WatchShown(m.rg_RenYuanGuanLiYeMian);
  Click(m.rg_RenYuanGuanLiAnNiu);
  EXPECT_TRUE(probe.senders.empty());
  Click(m.rg_HaoMaKuAnNiu);
  Click(m.rg_RenYuanGuanLiAnNiu);
  EXPECT_EQ(probe.senders, std::vector<plat::Object*>{&m.rg_RenYuanGuanLiYeMian});
}

TEST_F(MainWindow, StatisticsButtonOpensTheStartUpObjectsWindowAndKeepsThePage) {
  auto& m = LoggedIn();
  Click(m.rg_HaoMaKuAnNiu);
  auto& stats = program_->rg_TongJiChuangKou;
  bool shown = false;
  // Armed before the click at the statistics button, because the modal runs inside that click; the
  // lambda records that the window really was modal and closes it so the click can return.
  RunInsideModal(stats, [&] {
    shown = stats.IsModal();
    EXPECT_EQ(stats.Title(), "信息统计");
    ClickCloseBox(stats);
  });
  Click(m.rg_XinXiTongJiAnNiu);
  EXPECT_TRUE(shown);
  EXPECT_FALSE(m.rg_TongJiChuangKou.HasNative());
  EXPECT_EQ(m.rg_DangQianWeiZhiBiaoQian.Text(), "当前位置 -> 主页 -> 【 号码库 】");
  EXPECT_EQ(Pages(m), kNumbers);
}

TEST_F(MainWindow, MenuBarHasSixListsWithoutAccelerators) {
  auto& m = LoggedIn();
  const std::vector<plat::ui::ShownMenuEntry> bar = plat::ui::ShownMenuBar(m);
  // ASSERT, because the loop below indexes the fixed caption and size arrays by position in the
  // bar.
  ASSERT_EQ(bar.size(), 6u);
  const char* captions[] = {"账户(&A)", "人员(&B)", "号码库(&C)", "计划(&D)", "统计(&E)", "关于(&H)"};
  const size_t sizes[] = {3, 7, 7, 7, 1, 2};
  for (size_t i = 0; i < bar.size(); ++i) {
    EXPECT_EQ(bar[i].caption, captions[i]);
    EXPECT_EQ(bar[i].children.size(), sizes[i]) << captions[i];
  }
  // The captions carry & mnemonics, but no keyboard accelerators may be registered.
  EXPECT_EQ(plat::ui::ShownAcceleratorCount(m), 0);
}

// Every page command clicks the navigation button of its page, then the
// page's button with the same caption.
TEST_F(MainWindow, EveryPageCommandClicksItsPagesButton) {
  auto& m = LoggedIn();
  struct Case {
    int32_t id;
    int page;  // 0 staff, 1 numbers, 2 plans
    const char* caption;
  };
  const Case cases[] = {
      {20004, 0, "新增分组"}, {20005, 0, "删除分组"}, {20006, 0, "新增人员"}, {20007, 0, "删除人员"},
      {20008, 0, "修改档案"}, {20009, 0, "人员调动"}, {20011, 1, "新增分类"}, {20012, 1, "删除分类"},
      {20029, 1, "导入号码"}, {20030, 1, "删除号码"}, {20031, 1, "分类移动"}, {20032, 1, "清空号码"},
      {20014, 2, "新增计划"}, {20015, 2, "删除计划"}, {20016, 2, "修改计划"}, {20017, 2, "安排人员"},
      {20018, 2, "移除人员"}, {20019, 2, "派发号码"},
  };
  const char* labels[] = {"当前位置 -> 主页 -> 【 人员管理 】", "当前位置 -> 主页 -> 【 号码库 】",
                          "当前位置 -> 主页 ->【 任务计划 】"};
  const std::vector<bool> pages[] = {kStaff, kNumbers, kPlans};
  plat::ui::LayoutContainer* containers[] = {&m.rg_RenYuanGuanLiYeMian, &m.rg_HaoMaKuYeMian, &m.rg_RenWuJiHuaYeMian};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caption);
    // Start from another page, so that the command has to switch.
    Click(c.page == 2 ? m.rg_RenYuanGuanLiAnNiu : m.rg_RenWuJiHuaAnNiu);
    // Looks the button up by caption inside the page's container; a null result stops this test
    // before the probe is bound.
    plat::ui::SuperButton* button = rg_com_RuanJianZhuChuangKou::rg_ZhaoYeMianAnNiu(*containers[c.page], c.caption);
    ASSERT_NE(button, nullptr);
    ClickProbe probe;
    probe.Watch(*button);
    ASSERT_TRUE(plat::ui::TriggerMenuCommand(m, c.id));
    // Exactly one Clicked, with the page's button as sender.
    EXPECT_EQ(probe.senders, std::vector<plat::Object*>{button});
    EXPECT_EQ(m.rg_DangQianWeiZhiBiaoQian.Text(), labels[c.page]);
    EXPECT_EQ(Pages(m), pages[c.page]);
  }
}

// Page buttons answer a command even while greyed out.
TEST_F(MainWindow, PageCommandsReachDisabledButtons) {
  auto& m = LoggedIn();
  plat::ui::SuperButton* button = rg_com_RuanJianZhuChuangKou::rg_ZhaoYeMianAnNiu(m.rg_RenWuJiHuaYeMian, "派发号码");
  ASSERT_NE(button, nullptr);
  // Disabling the button first shows that the command reaches its Clicked anyway: one recorded
  // sender.
  button->SetEnabled(false);
  ClickProbe probe;
  probe.Watch(*button);
  ASSERT_TRUE(plat::ui::TriggerMenuCommand(m, 20019));
  EXPECT_EQ(probe.senders.size(), 1u);
}

TEST_F(MainWindow, WindowCommandsOpenTheirOwnWindowsModally) {
  auto& m = LoggedIn();
  struct Case {
    int32_t id;
    plat::ui::Form* window;
    const char* title;
  };
  const Case cases[] = {
      {20021, &m.rg_TongJiChuangKou, "信息统计"},
      {20023, &m.rg_GuanYuChuangKou, "关于程序"},
      {20024, &m.rg_CaoZuoYuanChuangKou, "操作员管理"},
      {65535, &m.rg_ZhangHuXinXiChuangKou, "账户信息"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    bool shown = false;
    RunInsideModal(*c.window, [&] {
      shown = c.window->IsModal();
      EXPECT_EQ(c.window->Title(), c.title);
      ClickCloseBox(*c.window);
    });
    ASSERT_TRUE(plat::ui::TriggerMenuCommand(m, c.id));
    EXPECT_TRUE(shown);
    EXPECT_FALSE(c.window->HasNative());
    // Besides each case's own window, the statistics window must have no native widget after every
    // command.
    EXPECT_FALSE(program_->rg_TongJiChuangKou.HasNative());
  }
  EXPECT_EQ(Pages(m), kStaff);
}

// The clear menu's commands come to the main window; with no category
// selected the number page asks for one first.
TEST_F(MainWindow, ClearCommandsWithoutACategoryAskForOne) {
  auto& m = LoggedIn();
  // An empty category id makes the number page ask for a category instead of acting on the
  // command.
  rg_DangQianHaoMaFenLeiID = "";
  for (int32_t id : {20001, 20002, 20003}) {
    SCOPED_TRACE(id);
    // Records are cleared for each id so that shown holds exactly the one box this command raised;
    // the OK answer is queued so the box closes and RaiseMenuCommand returns.
    plat::ui::ClearModalRecords();
    AnswerNextMessageBox(plat::ui::kIdOk);
    EXPECT_EQ(m.RaiseMenuCommand(id), 0);
    const std::vector<plat::ui::ModalRecord> shown = ShownModals();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "友情提醒");
    EXPECT_EQ(shown[0].text, "请先选择左侧的号码分类");
  }
}

TEST_F(MainWindow, HelpAndUnknownCommandsDoNothing) {
  auto& m = LoggedIn();
  Click(m.rg_HaoMaKuAnNiu);
  ASSERT_TRUE(plat::ui::TriggerMenuCommand(m, 20025));
  // Each of these ids must be answered with 0 and, as the checks below show, without a box, a page
  // change or closing the window.
  for (int32_t id : {0, 20000, 20010, 20013, 20020, 12345}) EXPECT_EQ(m.RaiseMenuCommand(id), 0);
  // Waits for worker threads first, so a box a worker might raise late would still be seen by
  // ShownModals.
  WaitForIdleWorkers();
  EXPECT_TRUE(ShownModals().empty());
  EXPECT_TRUE(m.HasNative());
  EXPECT_EQ(Pages(m), kNumbers);
}

// Logging out shows the main window's own login window; a second login keeps
// every selection global and shows the new operator.
TEST_F(MainWindow, LogoutAndSecondLoginKeepTheGlobals) {
  auto& m = LoggedIn();
  // The main window's own login window, not the one the start-up object used for the first login.
  auto& again = m.rg_DengLuChuangKou;
  // Set before the logout and checked after the second login to show that logging out and back in
  // leaves them as they were.
  rg_XuanZhongJiHuaID = 42;
  rg_DangQianRenYuanFenZuID = "7";
  rg_HaoMaKuYeMa = 3;
  Click(m.rg_RenWuJiHuaAnNiu);

  ASSERT_TRUE(plat::ui::TriggerMenuCommand(m, 30001));
  ASSERT_TRUE(WaitUntil([&] { return !m.HasNative(); }));
  ASSERT_TRUE(again.HasNative());
  EXPECT_EQ(plat::ui::Form::MainWindow(), &again);
  EXPECT_EQ(again.Title(), "Quorin号码分配管理系统");

  // The key is taken from the first login; the second login must change it.
  const std::string first_key = Key();
  LogIn(again, "13800000001", kDemoPassword);
  ASSERT_TRUE(WaitUntil([&] { return !again.HasNative(); }));
  ASSERT_TRUE(m.HasNative());
  EXPECT_EQ(plat::ui::Form::MainWindow(), &m);
  EXPECT_EQ(rg_DengLuXinXi.phone.Get(), "13800000001");
  EXPECT_EQ(rg_DengLuXinXi.types.Get(), "1");
  EXPECT_NE(Key(), first_key);
  // Status bar parts 3 and 5 show the new operator's phone and type after the second login.
  EXPECT_EQ(m.rg_ZhuangTaiLan.PartText(3), "13800000001");
  EXPECT_EQ(m.rg_ZhuangTaiLan.PartText(5), "普通管理员");
  EXPECT_EQ(Pages(m), kStaff);
  EXPECT_EQ(plat::ui::ShownMenuBar(m).size(), 6u);
  EXPECT_EQ(rg_XuanZhongJiHuaID.load(), 42);
  EXPECT_EQ(rg_DangQianRenYuanFenZuID.Get(), "7");
  EXPECT_EQ(rg_HaoMaKuYeMa.load(), 3);

  // Logging out again reuses the same login window; closing it ends the program.
  ASSERT_TRUE(plat::ui::TriggerMenuCommand(m, 30001));
  // Both conditions together: the main window is gone and the same login window is back.
  ASSERT_TRUE(WaitUntil([&] { return !m.HasNative() && again.HasNative(); }));
  Click(again.rg_GuanBiAnNiu);
  ASSERT_TRUE(WaitUntil([&] { return !again.HasNative(); }));
  EXPECT_EQ(plat::ui::Form::MainWindow(), nullptr);
}

TEST_F(MainWindow, ClosingTheMainWindowEndsTheProgram) {
  auto& m = LoggedIn();
  ClickCloseBox(m);
  ASSERT_TRUE(WaitUntil([&] { return !m.HasNative(); }));
  EXPECT_EQ(plat::ui::Form::MainWindow(), nullptr);
}

// The whole run: log in, then close the main window; the event loop ends and
// the start-up object with every window is released.
TEST_F(MainWindow, ClosingTheMainWindowEndsTheRun) {
  // Tracks the run: 0 waits for the login window, 1 waits for the main window with the login
  // window gone, 2 means the main window was closed.
  int step = 0;
  QTimer driver;
  driver.setInterval(1);
  // Ticks every millisecond inside the event loop of rg_YunXingChengXu and does nothing until the
  // start-up object exists.
  QObject::connect(&driver, &QTimer::timeout, [&] {
    auto* p = rg_QiDongDuiXiang.load();
    if (p == nullptr) return;
    if (step == 0 && p->rg_DengLuChuangKou.HasNative()) {
      step = 1;
      LogIn(p->rg_DengLuChuangKou, kDemoPhone, kDemoPassword);
    } else if (step == 1 && p->rg_ZhuChuangKou.HasNative() && !p->rg_DengLuChuangKou.HasNative()) {
      step = 2;
      ClickCloseBox(p->rg_ZhuChuangKou);
    }
  });
  driver.start();
  // A deadline for a loop that would not end; it goes with the test, so it cannot
  // end a loop of a later test run in the same process.
  QTimer deadline;
  deadline.setSingleShot(true);
  // Exit code 99 makes the result check below fail if the run hangs.
  QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  deadline.start(std::chrono::seconds(20));
  // Runs the whole program and blocks until its event loop ends; the timers above drive it
  // meanwhile.
  const int result = program::rg_YunXingChengXu();
  driver.stop();
  EXPECT_EQ(step, 2);
  EXPECT_EQ(result, 0);
  // After the run the start-up object has been released and the global cleared.
  EXPECT_EQ(rg_QiDongDuiXiang.load(), nullptr);
  EXPECT_EQ(rg_DengLuXinXi.phone.Get(), kDemoPhone);
}

}  // namespace
}  // namespace brenvo::test

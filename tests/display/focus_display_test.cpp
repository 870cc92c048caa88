// Who gets the focus on a real display, seen through the task-plan page's
// refresh check: a frame clicked on its own area runs it, a control inside the
// page does not; the page runs it when the main window comes back from one of
// the program's dialogs, not when it comes back from another application.

#include <gtest/gtest.h>

#include "tests/display/display_helpers.h"

namespace brenvo::test {
namespace {

class FocusOnScreen : public DisplayTest {
 protected:
  // The main window on the task-plan page with its tree loaded; then, on the
  // server only, one plan more than the tree shows, and the plan page's flag
  // raised as a dialog that wrote it would have left it.
  rg_com_RuanJianZhuChuangKou::rg_ChuangKou_ZhuChuangKou& PlanPageWithAChangeToShow() {
    auto& main = LogInByHand();
    RunAsUser([&](User& u) {
      ASSERT_TRUE(u.Click(main.rg_RenWuJiHuaAnNiu));
      ASSERT_TRUE(u.WaitFor([&] { return NodeStarting(main.rg_RenWuJiHuaYeMian.rg_JiHuaShu, "◉春季回访计划(") >= 0; }));
    });
    const std::string body =
        "type=5004&userkey=" + Key() +
        "&table=t_callplan&field=callserialnumber,agentid,names,ts,sxtime&value=\"1799999999\",\"" + Agent() +
        "\",\"秋季计划\",\"\",\"2030-01-01 \"";
    EXPECT_NE(PostToServer(body).find("\"code\":\"0\""), std::string::npos);
    rg_JiHuaXuShuaXin.Set();
    return main;
  }
  static bool Shown(plat::ui::TreeView& tree) { return NodeStarting(tree, "◉秋季计划(") >= 0; }
};

TEST_F(FocusOnScreen, AFrameClickedOnItsOwnAreaRunsThePagesCheckAControlInsideDoesNot) {
  auto& main = PlanPageWithAChangeToShow();
  auto& page = main.rg_RenWuJiHuaYeMian;
  RunAsUser([&](User& u) {
    // The tree's empty part: the tree takes the focus; its GotFocus is not the page's.
    const ScreenRect tree = u.RectOf(page.rg_JiHuaShu);
    u.ClickAt(tree.CentreX(), tree.y + tree.height - 20);
    ASSERT_TRUE(u.WaitFor([&] { return u.HasFocus(page.rg_JiHuaShu); }));
    u.Look([] {});  // whatever the click queued has run
    EXPECT_EQ(rg_JiHuaXuShuaXin.load(), 1);
    EXPECT_FALSE(u.Look([&] { return Shown(page.rg_JiHuaShu); }));

    // The staff tool frame right of its buttons.
    ASSERT_TRUE(u.ClickInside(page.rg_RenYuanGongJuKuang, 400, 15));
    EXPECT_TRUE(u.WaitFor([&] { return Shown(page.rg_JiHuaShu); })) << "the frame's click did not run the check";
    EXPECT_EQ(rg_JiHuaXuShuaXin.load(), 0);
    EXPECT_FALSE(u.HasFocus(page.rg_JiHuaShu)) << "the frame did not take the focus";
  });
}

TEST_F(FocusOnScreen, ThePageChecksWhenTheMainWindowComesBackFromADialogNotFromAnotherApplication) {
  auto& main = PlanPageWithAChangeToShow();
  auto& page = main.rg_RenWuJiHuaYeMian;
  auto& about = main.rg_GuanYuChuangKou;
  RunAsUser([&](User& u) {
    ASSERT_TRUE(u.WaitForActive(main));
    ASSERT_TRUE(u.FocusAnotherApplication());
    // Back by a click on the header band, which holds nothing of the page.
    ASSERT_TRUE(u.ClickInside(main.rg_TouBuKuang, 600, 50));
    ASSERT_TRUE(u.WaitForActive(main));
    u.Look([] {});  // the activation's queued work has run
    EXPECT_EQ(rg_JiHuaXuShuaXin.load(), 1) << "the page ran its check on a return from another application";
    EXPECT_FALSE(u.Look([&] { return Shown(page.rg_JiHuaShu); }));

    ASSERT_TRUE(u.ClickMenu(main, "关于(H)", "关于软件"));
    ASSERT_TRUE(u.WaitForActive(about));
    u.PressEscape();
    ASSERT_TRUE(u.WaitForActive(main));
    EXPECT_TRUE(u.WaitFor([&] { return Shown(page.rg_JiHuaShu); })) << "the page did not run its check";
    EXPECT_EQ(rg_JiHuaXuShuaXin.load(), 0);
  });
}

}  // namespace
}  // namespace brenvo::test

// The task-plan page on a real display: a new plan, and a staff group
// assigned to it, show in the plan tree once the dialog's box closes.

#include <gtest/gtest.h>

#include "tests/display/display_helpers.h"

namespace brenvo::test {
namespace {

class PlansOnScreen : public DisplayTest {};

// The tree puts ◉ before plan names; the assign dialog lists the plan without it.
constexpr const char kPlan[] = "◉夏季促销";

TEST_F(PlansOnScreen, NewPlanAndItsAssignedGroupShowInTheTree) {
  auto& main = LogInByHand();
  auto& page = main.rg_RenWuJiHuaYeMian;
  auto& tree = page.rg_JiHuaShu;
  auto& new_plan = page.rg_XinZengJiHuaChuangKou;
  auto& assign = page.rg_AnPaiRenYuanChuangKou;
  RunAsUser([&](User& u) {
    ASSERT_TRUE(u.Click(main.rg_RenWuJiHuaAnNiu));
    // An existing plan showing means the tree has loaded before the add.
    ASSERT_TRUE(u.WaitFor([&] { return NodeStarting(tree, "◉春季回访计划(") >= 0; }));

    ASSERT_TRUE(u.Click(page.rg_XinZengJiHuaAnNiu));
    ASSERT_TRUE(u.WaitForActive(new_plan));
    ASSERT_TRUE(u.TypeInto(new_plan.rg_JiHuaMingChengBianJiKuang, "夏季促销"));
    ASSERT_TRUE(u.TypeInto(new_plan.rg_TiShiXiaoXiBianJiKuang, "hello"));
    ASSERT_TRUE(u.Click(new_plan.rg_LiJiShengXiaoXuanZeKuang));
    // The tick is polled rather than assumed, so the add is sent only once the box is checked.
    ASSERT_TRUE(u.WaitFor([&] { return new_plan.rg_LiJiShengXiaoXuanZeKuang.Checked(); }));
    ASSERT_TRUE(u.Click(new_plan.rg_XinZengAnNiu));
    ASSERT_TRUE(u.AnswerBox());
    // Active again means the box has closed; the tree is checked with the dialog still open.
    ASSERT_TRUE(u.WaitForActive(new_plan));
    EXPECT_TRUE(u.WaitFor([&] { return NodeStarting(tree, std::string(kPlan) + "(0)") >= 0; }))
        << "the page did not reload its tree behind the dialog";
    u.PressEscape();
    ASSERT_TRUE(u.WaitForActive(main));

    ASSERT_TRUE(u.Click(page.rg_AnPaiRenYuanAnNiu));
    ASSERT_TRUE(u.WaitForActive(assign));
    // Both lists are matched by prefix, so the counts after the names need not be known.
    ASSERT_TRUE(u.ChooseItem(assign.rg_FenZuLieBiao, "销售二组("));
    ASSERT_TRUE(u.ChooseItem(assign.rg_JiHuaLieBiao, "夏季促销("));
    ASSERT_TRUE(u.Click(assign.rg_QueRenAnNiu));
    ASSERT_TRUE(u.AnswerBox());
    ASSERT_TRUE(u.WaitForActive(assign));
    // The plan counts the group's five staff and lists them under it.
    EXPECT_TRUE(u.WaitFor([&] {
      // The plan's five staff follow it as the next five nodes: with the plan at index 3 they are
      // nodes 4 to 8, and a count above 8 lets the fifth be read.
      const int32_t plan = NodeStarting(tree, std::string(kPlan) + "(5)");
      return plan >= 0 && tree.NodeCount() > plan + 5 && tree.rg_QuJieDianWenBen(plan + 5).ends_with("(0)");
    })) << "the page did not reload its tree behind the dialog";
    Shot(u, "assigned");
    u.PressEscape();
    ASSERT_TRUE(u.WaitForActive(main));
  });
}

// The remove dialog acts on the row clicked; it asks nothing and shows no box,
// so the page shows the change once the dialog closes.
TEST_F(PlansOnScreen, GroupRemovedFromTheClickedRowLeavesThePlanOnceTheDialogCloses) {
  auto& main = LogInByHand();
  auto& page = main.rg_RenWuJiHuaYeMian;
  auto& tree = page.rg_JiHuaShu;
  auto& remove = page.rg_YiChuRenYuanChuangKou;
  auto& groups = remove.rg_FenZuLieBiao;
  RunAsUser([&](User& u) {
    ASSERT_TRUE(u.Click(main.rg_RenWuJiHuaAnNiu));
    ASSERT_TRUE(u.WaitFor([&] { return NodeStarting(tree, "◉春季回访计划(10)") >= 0; }));
    ASSERT_TRUE(u.Click(page.rg_YiChuRenYuanAnNiu));
    ASSERT_TRUE(u.WaitForActive(remove));
    // The dialog has a tree of its own, whose plan text has no ◉ before it.
    const int32_t plan = ClickNodeStarting(u, remove.rg_JiHuaShu, "春季回访计划(");
    ASSERT_GE(plan, 0);
    // Both rows must have column 2 filled, so the names compared next are there.
    ASSERT_TRUE(u.WaitFor([&] { return groups.rg_QuHangShu() == 2 && !groups.rg_QuDanYuanGeWenBen(1, 2).empty(); }));
    // The group is found by name, so the rows' order is not assumed.
    const int32_t row = u.Look([&] { return groups.rg_QuDanYuanGeWenBen(0, 2) == "回访组" ? 0 : 1; });
    ASSERT_TRUE(u.ClickRow(groups, row));
    ASSERT_TRUE(u.WaitFor([&] { return groups.rg_QuXuanZhongHang() == row; }));
    ASSERT_TRUE(u.Click(remove.rg_YiChuAnNiu));
    // With no box shown, the list shrinking to one row shows the removal happened; if it does not,
    // any box's text is printed.
    ASSERT_TRUE(u.WaitFor([&] { return groups.rg_QuHangShu() == 1; })) << u.ActiveBoxText();
    EXPECT_EQ(u.Look([&] { return groups.rg_QuDanYuanGeWenBen(0, 2); }), "销售一组");
    u.PressEscape();
    ASSERT_TRUE(u.WaitForActive(main));
    // The count falling from 10 to 6 means the removed group's four staff have left the plan.
    EXPECT_TRUE(u.WaitFor([&] { return NodeStarting(tree, "◉春季回访计划(6)") >= 0; }))
        << "the page did not reload its tree when the dialog closed";
  });
}

}  // namespace
}  // namespace brenvo::test

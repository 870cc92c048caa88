// Selections made with the mouse on a real display: several rows of a list
// with Ctrl and Shift, trees that keep their node when empty space is
// clicked, and the dispatch dialog's lists chosen by a click on a check mark.

#include <gtest/gtest.h>

#include <QListWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTreeWidget>

#include <X11/keysym.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/display/display_helpers.h"
#include "tests/support/session.h"

namespace brenvo::test {
namespace {

// The rows a list shows selected, lowest first (UI thread).
std::vector<int> SelectedRows(const plat::ui::ReportList& list) {
  std::vector<int> rows;
  auto* view = qobject_cast<QTableView*>(NativeOf(list));
  for (const QModelIndex& i : view->selectionModel()->selectedRows()) rows.push_back(i.row());
  std::sort(rows.begin(), rows.end());
  return rows;
}

// A point of the tree's own area below its last node (UI thread).
std::optional<QPoint> EmptySpaceOf(const plat::ui::TreeView& tree) {
  auto* view = qobject_cast<QTreeWidget*>(NativeOf(tree));
  const QPoint local(view->viewport()->width() / 2, view->viewport()->height() - 6);
  if (view->itemAt(local) != nullptr) return std::nullopt;
  return view->viewport()->mapToGlobal(local);
}

class ListsOnScreen : public DisplayTest {};

// Rows chosen with Shift and Ctrl stay selected together; "删除号码" names and
// deletes the first of them.
TEST_F(ListsOnScreen, SeveralNumbersSelectedDeleteTheFirst) {
  auto& main = LogInByHand();
  auto& page = main.rg_HaoMaKuYeMian;
  auto& list = page.rg_HaoMaLieBiao;
  RunAsUser([&](User& u) {
    ASSERT_TRUE(u.Click(main.rg_HaoMaKuAnNiu));
    const int32_t category = ClickNodeStarting(u, page.rg_FenLeiShu, "活动报名(120)");
    ASSERT_GE(category, 0);
    ASSERT_TRUE(u.WaitFor([&] { return list.rg_QuHangShu() == 50; }));
    ASSERT_TRUE(u.ClickRow(list, 4));
    ASSERT_TRUE(u.ClickRow(list, 6, User::kShiftKey));
    ASSERT_TRUE(u.ClickRow(list, 2, User::kCtrlKey));
    const std::vector<int> expected = {2, 4, 5, 6};
    EXPECT_TRUE(u.WaitFor([&] { return SelectedRows(list) == expected; }))
        << "the list keeps " << u.Look([&] { return SelectedRows(list).size(); }) << " rows selected";
    const std::string first = u.Look([&] { return list.rg_QuDanYuanGeWenBen(2, 2); });
    const std::string other = u.Look([&] { return list.rg_QuDanYuanGeWenBen(5, 2); });

    ASSERT_TRUE(u.Click(page.rg_ShanChuHaoMaAnNiu));
    const std::string prompt = u.WaitForBox("验证码");
    ASSERT_NE(prompt.find("【" + first + "】"), std::string::npos) << prompt;
    u.Type(CodeInPrompt(prompt));
    u.PressReturn();
    ASSERT_FALSE(u.WaitForBox("").empty());  // the server's answer
    ASSERT_TRUE(u.AnswerBox());
    EXPECT_TRUE(u.WaitHere([&] { return ServerRows("t_numberlist", "phone=\"" + first + "\"").Count() == 0; }));
    EXPECT_TRUE(u.WaitForIdleWorkers());
    EXPECT_EQ(ServerRows("t_numberlist", "phone=\"" + other + "\"").Count(), 1);
  });
}

class TreesOnScreen : public DisplayTest {};

// A click on empty space of a tree keeps its node; the commands that need one
// still act on it.
TEST_F(TreesOnScreen, ClickOnEmptySpaceKeepsTheNode) {
  auto& main = LogInByHand();
  auto& staff = main.rg_RenYuanGuanLiYeMian;
  auto& numbers = main.rg_HaoMaKuYeMian;
  auto& plans = main.rg_RenWuJiHuaYeMian;
  auto& remove = plans.rg_YiChuRenYuanChuangKou;
  struct Case {
    const char* name;
    std::function<void(User&)> open;  // shows the tree with the node to choose
    plat::ui::TreeView& tree;
    const char* node;
    std::function<void(User&)> command;  // a command that needs the node, as the user runs it
  };
  const std::vector<Case> cases = {
      {"staff", [&](User& u) { ASSERT_TRUE(u.Click(main.rg_RenYuanGuanLiAnNiu)); }, staff.rg_FenZuShuXingKuang,
       "客服组(",
       [&](User& u) {
         ASSERT_TRUE(u.Click(staff.rg_ShanChuFenZuAnNiu));
         EXPECT_EQ(u.WaitForBox(""), "该分组下有人员,请先将人员删除或则移动至其他分组,再删除！");
         ASSERT_TRUE(u.AnswerBox());
       }},
      {"numbers", [&](User& u) { ASSERT_TRUE(u.Click(main.rg_HaoMaKuAnNiu)); }, numbers.rg_FenLeiShu, "活动报名(",
       [&](User& u) {
         ASSERT_TRUE(u.Click(numbers.rg_DaoRuHaoMaAnNiu));
         EXPECT_TRUE(u.WaitForActive(numbers.rg_DaoRuChuangKou)) << u.ActiveBoxText();
         u.PressEscape();
         ASSERT_TRUE(u.WaitForActive(main));
       }},
      {"plans",
       [&](User& u) {
         ASSERT_TRUE(u.Click(main.rg_RenWuJiHuaAnNiu));
         // The first plan folded, so that the tree has room below its nodes.
         const int32_t first = ClickNodeStarting(u, plans.rg_JiHuaShu, "◉春季回访计划(");
         ASSERT_GE(first, 0);
         u.Key(XK_Left);
         ASSERT_TRUE(u.WaitFor(
             [&] { return !qobject_cast<QTreeWidget*>(NativeOf(plans.rg_JiHuaShu))->topLevelItem(0)->isExpanded(); }));
       },
       plans.rg_JiHuaShu, "◉新品推广计划(",
       [&](User& u) {
         ASSERT_TRUE(u.Click(plans.rg_ShanChuJiHuaAnNiu));
         EXPECT_NE(u.WaitForBox("验证码").find("【新品推广计划("), std::string::npos) << u.ActiveBoxText();
         ASSERT_TRUE(u.AnswerBox(false));
       }},
      {"remove-group dialog",
       [&](User& u) {
         ASSERT_TRUE(u.Click(main.rg_RenWuJiHuaAnNiu));
         ASSERT_TRUE(u.Click(plans.rg_YiChuRenYuanAnNiu));
         ASSERT_TRUE(u.WaitForActive(remove));
       },
       remove.rg_JiHuaShu, "春季回访计划(",
       [&](User& u) {
         EXPECT_TRUE(u.WaitFor([&] { return remove.rg_FenZuLieBiao.rg_QuHangShu() == 2; }));
         u.PressEscape();
         ASSERT_TRUE(u.WaitForActive(main));
       }},
  };
  RunAsUser([&](User& u) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name);
      c.open(u);
      const int32_t node = ClickNodeStarting(u, c.tree, c.node);
      ASSERT_GE(node, 0);
      ASSERT_TRUE(u.WaitFor([&] { return c.tree.rg_QuXuanZhongJieDian() == node; }));
      std::optional<QPoint> empty;
      ASSERT_TRUE(u.WaitFor([&] { return (empty = EmptySpaceOf(c.tree)).has_value(); })) << "no empty space";
      u.ClickAt(empty->x(), empty->y());
      // The click has arrived once the tree has the keyboard.
      ASSERT_TRUE(u.WaitHere([&] { return u.HasFocus(c.tree); }));
      EXPECT_EQ(u.Look([&] { return c.tree.rg_QuXuanZhongJieDian(); }), node) << "the click emptied the selection";
      c.command(u);
    }
  });
}

class DispatchOnScreen : public DisplayTest {};

// Where a list box item's check mark is on the screen (UI thread).
ScreenRect CheckMarkOf(const plat::ui::CheckListBox& box, int row) {
  auto* list = qobject_cast<QListWidget*>(NativeOf(box));
  QListWidgetItem* item = list->item(row);
  if (item == nullptr) return {};
  QStyleOptionViewItem option;
  option.initFrom(list);
  option.rect = list->visualItemRect(item);
  option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  option.text = item->text();
  option.checkState = item->checkState();
  const QRect mark = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
  const QPoint at = list->viewport()->mapToGlobal(mark.topLeft());
  return {at.x(), at.y(), mark.width(), mark.height()};
}

// A click on a check mark chooses the plan or the category as a click on its
// text does; the staff list then takes several rows, and "移除人员" removes the
// first of them.
TEST_F(DispatchOnScreen, ClickOnACheckMarkChoosesTheItem) {
  auto& main = LogInByHand();
  auto& page = main.rg_RenWuJiHuaYeMian;
  auto& dialog = page.rg_PaFaHaoMaChuangKou;
  auto& staff = dialog.rg_RenYuanLieBiao;
  RunAsUser([&](User& u) {
    ASSERT_TRUE(u.Click(main.rg_RenWuJiHuaAnNiu));
    ASSERT_TRUE(u.Click(page.rg_PaiFaHaoMaAnNiu));
    ASSERT_TRUE(u.WaitForActive(dialog));
    auto item_starting = [](const plat::ui::CheckListBox& box, const std::string& prefix) {
      for (int32_t i = 0; i < box.rg_QuXuanXiangShu(); ++i) {
        if (box.ItemText(i).rfind(prefix, 0) == 0 && !box.ItemText(i).ends_with("()")) return i;
      }
      return -1;
    };
    int32_t plan = -1, category = -1;
    ASSERT_TRUE(u.WaitFor([&] {
      plan = item_starting(dialog.rg_JiHuaLieBiao, "新品推广计划(");
      category = item_starting(dialog.rg_FenLeiLieBiao, "待回访(");
      return plan >= 0 && category >= 0;
    }));

    const ScreenRect plan_mark = u.Look([&] { return CheckMarkOf(dialog.rg_JiHuaLieBiao, plan); });
    ASSERT_FALSE(plan_mark.Empty());
    u.ClickAt(plan_mark.CentreX(), plan_mark.CentreY());
    EXPECT_TRUE(u.WaitFor([&] { return dialog.rg_JiHuaLieBiao.SelectedIndex() == plan; }))
        << "a click on the plan's check mark did not choose the plan";
    EXPECT_TRUE(u.WaitFor([&] { return staff.rg_QuHangShu() == 5 && dialog.rg_RenShu.Text() == "5"; }));

    const ScreenRect category_mark = u.Look([&] { return CheckMarkOf(dialog.rg_FenLeiLieBiao, category); });
    u.ClickAt(category_mark.CentreX(), category_mark.CentreY());
    EXPECT_TRUE(u.WaitFor([&] { return dialog.rg_FenLeiLieBiao.SelectedIndex() == category; }))
        << "a click on the category's check mark did not choose the category";
    EXPECT_TRUE(u.WaitFor([&] { return dialog.rg_KuHaoMaShu.Text() != "0"; }));

    if (staff.rg_QuHangShu() == 5) {
      const std::string second = u.Look([&] { return staff.rg_QuDanYuanGeWenBen(1, 1); });
      const std::string fourth = u.Look([&] { return staff.rg_QuDanYuanGeWenBen(3, 1); });
      ASSERT_TRUE(u.ClickRow(staff, 3));
      ASSERT_TRUE(u.ClickRow(staff, 1, User::kCtrlKey));
      const std::vector<int> both = {1, 3};
      EXPECT_TRUE(u.WaitFor([&] { return SelectedRows(staff) == both; }));
      ASSERT_TRUE(u.Click(dialog.rg_YiChuRenYuanAnNiu));
      EXPECT_TRUE(u.WaitFor([&] {
        if (staff.rg_QuHangShu() != 4) return false;
        bool second_left = false, fourth_left = false;
        for (int32_t r = 0; r < 4; ++r) {
          second_left |= staff.rg_QuDanYuanGeWenBen(r, 1) == second;
          fourth_left |= staff.rg_QuDanYuanGeWenBen(r, 1) == fourth;
        }
        return !second_left && fourth_left;
      })) << "移除人员 did not remove the first selected row";
    }
    Shot(u, "dispatch");
    u.PressEscape();
    ASSERT_TRUE(u.WaitForActive(main));
  });
}

}  // namespace
}  // namespace brenvo::test

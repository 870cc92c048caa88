// The staff page on a real display: what its dialogs change shows on the page
// once the dialog's box closes.

#include <gtest/gtest.h>

#include "tests/display/display_helpers.h"

namespace brenvo::test {
namespace {

// Drives the staff page through a user on the display: each test opens a page dialog, fills it in
// and submits it, answers the message box that the submit raises, and then polls the page behind
// the dialog for a reloaded tree or list while the dialog is still active. Only after that does it
// press Escape back to the main window. Every step asserts, so a missing window or a failed click
// ends the test at once instead of leaving later waits to time out.
class StaffOnScreen : public DisplayTest {};

TEST_F(StaffOnScreen, NewGroupShowsInTheTreeOnceTheBoxCloses) {
  auto& main = LogInByHand();
  auto& page = main.rg_RenYuanGuanLiYeMian;
  auto& dialog = page.rg_XinZengFenLeiChuangKou;
  RunAsUser([&](User& u) {
    ASSERT_TRUE(u.Click(page.rg_XinZengFenZuAnNiu));
    ASSERT_TRUE(u.WaitForActive(dialog));
    ASSERT_TRUE(u.TypeInto(dialog.rg_FenLeiMingChengBianJiKuang, "night shift"));
    ASSERT_TRUE(u.Click(dialog.rg_XinZengAnNiu));
    ASSERT_TRUE(u.AnswerBox());
    // Answering the box leaves the dialog open, so the test waits for it to be active again before
    // it reads the page behind it.
    ASSERT_TRUE(u.WaitForActive(dialog));
    // NodeStarting gives a negative index when no tree node begins with the text, so a value of 0
    // or more means the new group appeared with "(0)" after its name.
    EXPECT_TRUE(u.WaitFor([&] { return NodeStarting(page.rg_FenZuShuXingKuang, "night shift(0)") >= 0; }))
        << "the page did not reload its tree behind the dialog";
    u.PressEscape();
    ASSERT_TRUE(u.WaitForActive(main));
  });
}

TEST_F(StaffOnScreen, NewStaffShowsInTheListOnceTheBoxCloses) {
  auto& main = LogInByHand();
  auto& page = main.rg_RenYuanGuanLiYeMian;
  auto& dialog = page.rg_XinZengRenYuanChuangKou;
  auto& list = page.rg_RenYuanLieBiaoKuang;
  RunAsUser([&](User& u) {
    const int32_t node = ClickNodeStarting(u, page.rg_FenZuShuXingKuang, "客服组(");
    ASSERT_GE(node, 0);
    // Waiting for exactly three rows first means that the count of four checked below shows a
    // single added row.
    ASSERT_TRUE(u.WaitFor([&] { return list.rg_QuHangShu() == 3; }));
    ASSERT_TRUE(u.Click(page.rg_XinZengRenYuanAnNiu));
    ASSERT_TRUE(u.WaitForActive(dialog));
    ASSERT_TRUE(u.TypeInto(dialog.rg_ShouJiHaoBianJiKuang, "13712345678"));
    ASSERT_TRUE(u.TypeInto(dialog.rg_MiMaBianJiKuang, "pw123456"));
    ASSERT_TRUE(u.TypeInto(dialog.rg_XingMingBianJiKuang, "赵小明"));
    ASSERT_TRUE(u.TypeInto(dialog.rg_ShenFenZhengBianJiKuang, "110101199001011234"));
    ASSERT_TRUE(u.ChooseItem(dialog.rg_XingBieZuHeKuang, "女"));
    ASSERT_TRUE(u.Click(dialog.rg_QueRenAnNiu));
    ASSERT_TRUE(u.AnswerBox());
    ASSERT_TRUE(u.WaitForActive(dialog));
    EXPECT_TRUE(u.WaitFor([&] {
      // Row 3 is the fourth row, counting from zero, so the new entry is expected last, with its
      // name in column 1 and its phone in column 2.
      return list.rg_QuHangShu() == 4 && list.rg_QuDanYuanGeWenBen(3, 1) == "赵小明" &&
             list.rg_QuDanYuanGeWenBen(3, 2) == "13712345678";
    })) << "the page did not reload its list behind the dialog";
    Shot(u, "behind-dialog");
    u.PressEscape();
    ASSERT_TRUE(u.WaitForActive(main));

    // "修改档案" opens on the row clicked.
    auto& edit = page.rg_XiuGaiRenYuanChuangKou;
    // Row 3 is the entry just added, so the edit dialog should open already filled with the name
    // and phone typed above.
    ASSERT_TRUE(u.ClickRow(list, 3));
    ASSERT_TRUE(u.Click(page.rg_XiuGaiDangAnAnNiu));
    ASSERT_TRUE(u.WaitForActive(edit));
    EXPECT_EQ(u.Look([&] { return edit.rg_XingMingBianJiKuang.Text(); }), "赵小明");
    EXPECT_EQ(u.Look([&] { return edit.rg_ShouJiHaoBianJiKuang.Text(); }), "13712345678");
    u.PressEscape();
    ASSERT_TRUE(u.WaitForActive(main));
  });
}

}  // namespace
}  // namespace brenvo::test

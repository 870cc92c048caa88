// The number page on a real display: a new category, and a category emptied
// by a move, show on the page once the dialog's box closes.

#include <gtest/gtest.h>

#include "tests/display/display_helpers.h"

namespace brenvo::test {
namespace {

class NumbersOnScreen : public DisplayTest {
 protected:
  // The main window on the number page, its category tree loaded.
  void OpenNumberPage(User& u, rg_com_RuanJianZhuChuangKou::rg_ChuangKou_ZhuChuangKou& main) {
    ASSERT_TRUE(u.Click(main.rg_HaoMaKuAnNiu));
    auto& tree = main.rg_HaoMaKuYeMian.rg_FenLeiShu;
    // Waiting for the text with its count means the tree has its counts before any test clicks.
    ASSERT_TRUE(u.WaitFor([&] { return NodeStarting(tree, "活动报名(120)") >= 0; }));
  }
};

TEST_F(NumbersOnScreen, NewCategoryShowsInTheTreeOnceTheBoxCloses) {
  auto& main = LogInByHand();
  auto& page = main.rg_HaoMaKuYeMian;
  auto& dialog = page.rg_XinZengFenLeiChuangKou;
  RunAsUser([&](User& u) {
    OpenNumberPage(u, main);
    ASSERT_TRUE(u.Click(page.rg_XinZengFenLeiAnNiu));
    ASSERT_TRUE(u.WaitForActive(dialog));
    ASSERT_TRUE(u.TypeInto(dialog.rg_FenLeiMingChengBianJiKuang, "展会名单"));
    ASSERT_TRUE(u.Click(dialog.rg_XinZengAnNiu));
    // Dismisses the box the add shows; the dialog becoming active again is what confirms that box
    // has closed.
    ASSERT_TRUE(u.AnswerBox());
    ASSERT_TRUE(u.WaitForActive(dialog));
    // A new category holds no numbers, so it must show with (0), and the dialog is still open
    // while this is checked.
    EXPECT_TRUE(u.WaitFor([&] { return NodeStarting(page.rg_FenLeiShu, "展会名单(0)") >= 0; }))
        << "the page did not reload its tree behind the dialog";
    u.PressEscape();
    ASSERT_TRUE(u.WaitForActive(main));
  });
}

TEST_F(NumbersOnScreen, CategoryEmptiedByAMoveCanBeDeleted) {
  auto& main = LogInByHand();
  auto& page = main.rg_HaoMaKuYeMian;
  auto& dialog = page.rg_FenLeiDiaoDongChuangKou;
  auto& tree = page.rg_FenLeiShu;
  RunAsUser([&](User& u) {
    OpenNumberPage(u, main);
    ASSERT_TRUE(u.Click(page.rg_FenLeiYiDongAnNiu));
    ASSERT_TRUE(u.WaitForActive(dialog));
    ASSERT_TRUE(u.ChooseItem(dialog.rg_YuanFenLeiZuHeKuang, "活动报名("));
    ASSERT_TRUE(u.ChooseItem(dialog.rg_MuBiaoFenLeiZuHeKuang, "待回访("));
    ASSERT_TRUE(u.Click(dialog.rg_QueRenAnNiu));
    ASSERT_FALSE(u.WaitForBox("是否确认调动分类下所有号码").empty());
    ASSERT_TRUE(u.AnswerBox());
    ASSERT_TRUE(u.AnswerBox());  // the server's answer
    ASSERT_TRUE(u.WaitForActive(dialog));
    // Every number of the source category was moved out, so its node now reads (0).
    EXPECT_TRUE(u.WaitFor([&] { return NodeStarting(tree, "活动报名(0)") >= 0; }))
        << "the page did not reload its tree behind the dialog";
    u.PressEscape();
    ASSERT_TRUE(u.WaitForActive(main));

    const int32_t node = ClickNodeStarting(u, tree, "活动报名(");
    ASSERT_GE(node, 0);
    // Waiting for the tree's own selection to match keeps the delete button from acting before the
    // click has landed.
    ASSERT_TRUE(u.WaitFor([&] { return tree.rg_QuXuanZhongJieDian() == node; }));
    ASSERT_TRUE(u.Click(page.rg_ShanChuFenLeiAnNiu));
    const std::string asked = u.WaitForBox("");
    // The exact comparison, rather than a filter passed to WaitForBox, puts any other text the box
    // shows into the failure message.
    ASSERT_EQ(asked, "是否确认删除该分类？") << "删除分类 answered \"" << asked << "\"";
    ASSERT_TRUE(u.AnswerBox());
    EXPECT_TRUE(u.WaitFor([&] { return NodeStarting(tree, "活动报名(") < 0 && NodeStarting(tree, "待回访(") >= 0; }))
        << "the deleted category stays in the tree";
    EXPECT_EQ(ServerRows("t_numberType", "names=\"活动报名\"").Count(), 0);
  });
}

// "删除号码" names the number of the row clicked; Escape deletes nothing.
TEST_F(NumbersOnScreen, DeleteNumberAsksForTheClickedRow) {
  auto& main = LogInByHand();
  auto& page = main.rg_HaoMaKuYeMian;
  auto& list = page.rg_HaoMaLieBiao;
  RunAsUser([&](User& u) {
    OpenNumberPage(u, main);
    const int32_t node = u.Look([&] { return NodeStarting(page.rg_FenLeiShu, "活动报名("); });
    ASSERT_TRUE(u.ClickNode(page.rg_FenLeiShu, node));
    // The category counts 120 numbers while the list shows 50 rows; row 2 lies within them.
    ASSERT_TRUE(u.WaitFor([&] { return list.rg_QuHangShu() == 50; }));
    // Reads the phone from column 2 on the UI thread before the click, so the prompt can be
    // checked against it.
    const std::string phone = u.Look([&] { return list.rg_QuDanYuanGeWenBen(2, 2); });
    ASSERT_TRUE(u.ClickRow(list, 2));
    ASSERT_TRUE(u.Click(page.rg_ShanChuHaoMaAnNiu));
    const std::string prompt = u.WaitForBox("验证码");
    EXPECT_NE(prompt.find("【" + phone + "】"), std::string::npos) << prompt;
    // Declines the box without typing the code.
    ASSERT_TRUE(u.AnswerBox(false));
    // Idle workers mean any deletion that had started has reached the server before the row count
    // is read.
    EXPECT_TRUE(u.WaitForIdleWorkers());
    EXPECT_EQ(ServerRows("t_numberlist", "phone=\"" + phone + "\"").Count(), 1);
  });
}

}  // namespace
}  // namespace brenvo::test

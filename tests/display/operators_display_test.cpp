// The operators window on a real display: a row clicked with the mouse is the
// row the boxes show and the buttons act on, and it stays marked while the
// user types into the name box.

#include <gtest/gtest.h>

#include <string>

#include "shell/md5.h"
#include "tests/display/display_helpers.h"
#include "tests/support/session.h"

namespace brenvo::test {
namespace {

using rg_com_JiTaChuangKou::rg_ChuangKou_CaoZuoYuan;

class OperatorsOnScreen : public DisplayTest {
 protected:
  // Adds an ordinary administrator straight through the server.
  void AddOperator(const std::string& name, const std::string& phone) {
    const std::string body = "type=5004&userkey=" + Key() +
                             "&table=t_agent_operator&field=agentid,userkey,types,names,phone,password&value=\"" +
                             Agent() + "\",\"" + rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_JiSuanMD5(phone) +
                             "\",\"1\",\"" + name + "\",\"" + phone + "\",\"pw" + phone + "\"";
    ASSERT_NE(PostToServer(body).find("\"code\":\"0\""), std::string::npos);
  }
  // The operator's name as the server holds it; "<none>" when it has no such phone.
  std::string ServerName(const std::string& phone) {
    const api::Node rows = ServerRows("t_agent_operator", "phone=\"" + phone + "\"");
    return rows.Count() == 1 ? rows.Element(0).Member("names").Text() : "<none>";
  }
  static int32_t RowOf(User& u, rg_ChuangKou_CaoZuoYuan& w, const std::string& phone) {
    return u.Look([&] {
      for (int32_t r = 0; r < w.rg_CaoZuoYuanLieBiao.rg_QuHangShu(); ++r) {
        if (w.rg_CaoZuoYuanLieBiao.rg_QuDanYuanGeWenBen(r, 2) == phone) return r;
      }
      return int32_t{-1};
    });
  }
};

TEST_F(OperatorsOnScreen, ClickedRowIsChangedAndAnotherDeletedWithItsCode) {
  auto& main = LogInByHand();
  AddOperator("opA", "13900000001");
  AddOperator("opB", "13900000002");
  auto& w = main.rg_CaoZuoYuanChuangKou;
  RunAsUser([&](User& u) {
    ASSERT_TRUE(u.ClickMenu(main, "账户(A)", "操作员管理"));
    ASSERT_TRUE(u.WaitForActive(w));
    ASSERT_TRUE(u.WaitFor([&] { return w.rg_CaoZuoYuanLieBiao.rg_QuHangShu() == 4; }));
    const int32_t a = RowOf(u, w, "13900000001");
    const int32_t b = RowOf(u, w, "13900000002");
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);

    // The first click after the load selects the row clicked, and the boxes
    // show that row.
    ASSERT_TRUE(u.ClickRow(w.rg_CaoZuoYuanLieBiao, a));
    EXPECT_TRUE(u.WaitFor([&] { return w.rg_CaoZuoYuanLieBiao.rg_QuXuanZhongHang() == a; }))
        << "the click selected row " << w.rg_CaoZuoYuanLieBiao.rg_QuXuanZhongHang() << ", not row " << a;
    EXPECT_TRUE(u.WaitFor([&] { return w.rg_XingMingBianJiKuang.Text() == "opA"; }))
        << "the name box shows \"" << w.rg_XingMingBianJiKuang.Text() << "\"";
    EXPECT_TRUE(u.WaitFor([&] { return w.rg_ShouJiHaoBianJiKuang.Text() == "13900000001"; }));

    // The name box takes the keyboard; the row stays marked.
    ASSERT_TRUE(u.TypeInto(w.rg_XingMingBianJiKuang, "李娜娜"));
    const ScreenRect row = u.RowRect(w.rg_CaoZuoYuanLieBiao, a);
    const ScreenRect other = u.RowRect(w.rg_CaoZuoYuanLieBiao, b);
    EXPECT_TRUE(u.WaitFor([&] { return w.rg_CaoZuoYuanLieBiao.rg_QuXuanZhongHang() == a; }));
    EXPECT_TRUE(u.WaitHere([&] {
      return ClearlyDiffer(u.Pixel(row.x + row.width - 30, row.CentreY()),
                           u.Pixel(other.x + other.width - 30, other.CentreY()));
    })) << "the selected row shows no mark while the name box has the focus";
    Shot(u, "name-typed");

    ASSERT_TRUE(u.Click(w.rg_XiuGaiAnNiu));
    ASSERT_FALSE(u.WaitForBox("是否确认修改操作信息").empty()) << "修 改 did not ask";
    ASSERT_TRUE(u.AnswerBox());
    ASSERT_TRUE(u.WaitHere([&] { return ServerName("13900000001") == "李娜娜"; }))
        << "the server holds \"" << ServerName("13900000001") << "\"";
    ASSERT_TRUE(u.AnswerBox());  // the server's answer
    ASSERT_TRUE(u.WaitForActive(w));
    ASSERT_TRUE(u.WaitFor([&] {
      const int32_t r = RowOf(u, w, "13900000001");
      return r >= 0 && w.rg_CaoZuoYuanLieBiao.rg_QuDanYuanGeWenBen(r, 1) == "李娜娜";
    })) << "the list did not show the new name";

    // Another row, deleted behind its confirmation code.
    const int32_t b_now = RowOf(u, w, "13900000002");
    ASSERT_TRUE(u.ClickRow(w.rg_CaoZuoYuanLieBiao, b_now));
    EXPECT_TRUE(u.WaitFor([&] { return w.rg_CaoZuoYuanLieBiao.rg_QuXuanZhongHang() == b_now; }));
    ASSERT_TRUE(u.WaitFor([&] { return w.rg_XingMingBianJiKuang.Text() == "opB"; }));
    ASSERT_TRUE(u.Click(w.rg_ShanChuAnNiu));
    const std::string prompt = u.WaitForBox("验证码");
    ASSERT_FALSE(prompt.empty()) << "删 除 answered \"" << u.ActiveBoxText() << "\"";
    const std::string code = CodeInPrompt(prompt);
    ASSERT_EQ(code.size(), 4u) << prompt;
    u.Type(code);
    ASSERT_TRUE(u.AnswerBox());
    EXPECT_TRUE(u.WaitHere([&] { return ServerName("13900000002") == "<none>"; })) << "the operator was not deleted";
    EXPECT_TRUE(u.WaitFor([&] { return RowOf(u, w, "13900000002") < 0; }));
    EXPECT_TRUE(u.WaitForIdleWorkers());
    EXPECT_EQ(ServerName("13900000001"), "李娜娜");
    u.PressEscape();
    ASSERT_TRUE(u.WaitForActive(main));
  });
}

}  // namespace
}  // namespace brenvo::test

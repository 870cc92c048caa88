/*
 * Exercises the operators window against the relay server: each test logs in, opens the window
 * modally, drives its list, boxes and buttons, and checks the exact request bodies sent, the boxes
 * shown and the rows that come back. Bodies are told apart by Prefix: 5001 lists, 5004 adds, 5002
 * changes and 5003 deletes. Refusals are checked by waiting for idle workers and then finding no
 * bodies at all.
 */
#include <QHeaderView>
#include <QLineEdit>
#include <QTableView>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/native.h"
#include "shell/md5.h"
#include "shell/operators_window.h"
#include "tests/support/relay_fixture.h"

namespace brenvo::test {
namespace {

using rg_com_JiTaChuangKou::rg_ChuangKou_CaoZuoYuan;

constexpr const char kOrdinaryPhone[] = "13800000001";  // the demo merchant's ordinary administrator

// Rows are selected in code here (the selection handler alone); a real click on
// a row: tests/display/operators_display_test.cpp.
class Operators : public RelayTest {
 protected:
  // The row showing phone, -1 when none.
  static int32_t RowOf(rg_ChuangKou_CaoZuoYuan& w, const std::string& phone) {
    // Scans column 2, the phone column, from the top, so the first matching row wins.
    for (int32_t r = 0; r < w.rg_CaoZuoYuanLieBiao.rg_QuHangShu(); ++r) {
      if (w.rg_CaoZuoYuanLieBiao.rg_QuDanYuanGeWenBen(r, 2) == phone) return r;
    }
    return -1;
  }
  static bool WaitForRows(rg_ChuangKou_CaoZuoYuan& w, int32_t rows) {
    // Waits for an exact row count, so a reload that adds or drops a row is told apart from the
    // count before it.
    return WaitUntil([&] { return w.rg_CaoZuoYuanLieBiao.rg_QuHangShu() == rows; });
  }
  std::string Prefix(int code) const {
    // Every body the window sends starts with the type code, the session key and the operator
    // table, so matching on this prefix picks out one kind of request.
    return "type=" + std::to_string(code) + "&userkey=" + Key() + "&table=t_agent_operator";
  }
  // Adds an operator straight through the server with the current session.
  void AddOperator(const std::string& phone, const std::string& types, const std::string& password) {
    // Unlike the window's own add, the name and password go in unencoded, and the userkey field
    // holds rg_JiSuanMD5 of the phone. The server's reply must contain code "0".
    const std::string body = Prefix(5004) + "&field=agentid,userkey,types,names,phone,password&value=\"" + Agent() +
                             "\",\"" + rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_JiSuanMD5(phone) + "\",\"" + types +
                             "\",\"op" + phone + "\",\"" + phone + "\",\"" + password + "\"";
    ASSERT_NE(PostToServer(body).find("\"code\":\"0\""), std::string::npos);
  }
  // Index 0 is the super administrator type and 1 the ordinary one; -1 leaves no type chosen.
  static void ChooseType(rg_ChuangKou_CaoZuoYuan& w, int index) { w.rg_LeiXingZuHeKuang.rg_ZhiXuanZhongXiang(index); }
  static void Fill(rg_ChuangKou_CaoZuoYuan& w, const std::string& name, const std::string& phone,
                   const std::string& password) {
    // The boxes are emptied first, so the typed text does not add to what a row selection or an
    // earlier case left there.
    for (plat::ui::EditBox* box : {&w.rg_XingMingBianJiKuang, &w.rg_ShouJiHaoBianJiKuang, &w.rg_MiMaBianJiKuang}) {
      box->SetText("");
    }
    TypeText(w.rg_XingMingBianJiKuang, name);
    TypeText(w.rg_ShouJiHaoBianJiKuang, phone);
    TypeText(w.rg_MiMaBianJiKuang, password);
  }
};

TEST_F(Operators, ListShowsColumnsInOrderTypeTextsAndAMaskedPassword) {
  LogInAs(kDemoPhone, kDemoPassword);
  rg_ChuangKou_CaoZuoYuan w;
  InsideModal(w, [&] {
    // The demo merchant has two operators: the demo super administrator and the ordinary one.
    ASSERT_TRUE(WaitForRows(w, 2));
    auto* view = qobject_cast<QTableView*>(plat::ui::detail::Access::Native(w.rg_CaoZuoYuanLieBiao));
    ASSERT_NE(view, nullptr);
    const char* titles[] = {"id", "姓名", "手机号", "密码", "类型", "创建时间"};
    const int widths[] = {50, 120, 100, 80, 100, 160};
    ASSERT_EQ(w.rg_CaoZuoYuanLieBiao.ColumnCount(), 6);
    for (int i = 0; i < 6; ++i) {
      EXPECT_EQ(view->model()->headerData(i, Qt::Horizontal).toString().toStdString(), titles[i]);
      EXPECT_EQ(view->horizontalHeader()->sectionSize(i), widths[i]);
    }
    struct Expected {
      const char* phone;
      const char* type;
    };
    for (const Expected& e : {Expected{kDemoPhone, "超级管理员"}, Expected{kOrdinaryPhone, "普通管理员"}}) {
      const int32_t row = RowOf(w, e.phone);
      ASSERT_GE(row, 0) << e.phone;
      auto cell = [&](int c) { return w.rg_CaoZuoYuanLieBiao.rg_QuDanYuanGeWenBen(row, c); };
      EXPECT_GT(std::atoi(cell(0).c_str()), 0) << "lid";
      EXPECT_FALSE(cell(1).empty());
      // The password column is always six asterisks, whatever the stored password is.
      EXPECT_EQ(cell(3), "******");
      EXPECT_EQ(cell(4), e.type);
      // Only the creation time's length is checked, not its value.
      EXPECT_EQ(cell(5).size(), 19u) << cell(5);
    }
    auto* password = qobject_cast<QLineEdit*>(plat::ui::detail::Access::Native(w.rg_MiMaBianJiKuang));
    ASSERT_NE(password, nullptr);
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
    EXPECT_EQ(w.rg_ZhuangTaiLan.PartText(0),
              "提示:普通管理员与超级管理员的区别在无法删除人员，库号，任务,管理操作员。");
  });
  const auto lists = BodiesStartingWith(Prefix(5001));
  ASSERT_EQ(lists.size(), 1u);
  // One list request per showing, with a space before "&sort" and the whole list asked for with
  // page -1 and num 0.
  EXPECT_EQ(lists[0], Prefix(5001) + "&field=*&condition=agentid=\"" + Agent() + "\" &sort=&page=-1&num=0");
}

// Rows come in the reply's order; only "0" reads as a super administrator.
TEST_F(Operators, TypeColumnReadsZeroAsSuperAndAnythingElseAsOrdinary) {
  LogInAs(kDemoPhone, kDemoPassword);
  // Only list bodies get this canned reply; returning nullopt leaves every other body to the
  // server.
  SetAnswer([](const std::string& body) -> std::optional<std::string> {
    if (body.rfind("type=5001", 0) != 0) return std::nullopt;
    // The rows cover a numeric lid, "1", "5", an empty types and a missing types; all but "0" read
    // as ordinary. A missing creationtime gives an empty cell.
    return std::string(R"({"5001":{"code":"0","msg":"","dataoA":[)"
                       R"({"lid":"7","phone":"1","names":"a","types":"0","creationtime":"t"},)"
                       R"({"lid":"8","phone":"2","names":"b","types":"1"},)"
                       R"({"lid":"9","phone":"3","names":"c","types":"5"},)"
                       R"({"lid":10,"phone":"4","names":"d","types":""},)"
                       R"({"lid":"11","phone":"5","names":"e"}]}})");
  });
  rg_ChuangKou_CaoZuoYuan w;
  InsideModal(w, [&] {
    ASSERT_TRUE(WaitForRows(w, 5));
    const std::vector<std::vector<std::string>> expected = {
        {"7", "a", "1", "******", "超级管理员", "t"}, {"8", "b", "2", "******", "普通管理员", ""},
        {"9", "c", "3", "******", "普通管理员", ""},  {"10", "d", "4", "******", "普通管理员", ""},
        {"11", "e", "5", "******", "普通管理员", ""},
    };
    for (int32_t r = 0; r < 5; ++r) {
      for (int c = 0; c < 6; ++c)
        EXPECT_EQ(w.rg_CaoZuoYuanLieBiao.rg_QuDanYuanGeWenBen(r, c), expected[r][c]) << r << c;
    }
  });
}

TEST_F(Operators, AddSendsTheExactBodyThenTheListShowsTheNewOperatorWhoCanLogIn) {
  LogInAs(kDemoPhone, kDemoPassword);
  rg_ChuangKou_CaoZuoYuan w;
  InsideModal(w, [&] {
    ASSERT_TRUE(WaitForRows(w, 2));
    ChooseType(w, 1);
    // The name holds quotes and a space, and the password holds "&" and "=", so the body shows how
    // each is escaped.
    Fill(w, "测试 \"员\"", "13900000009", "pw&1=2");
    ClearBodies();
    plat::ui::ClearModalRecords();
    // Two answers are queued in order: the confirmation question, then the box with the server's
    // msg.
    AnswerNextMessageBox(plat::ui::kIdOk);  // the question
    AnswerNextMessageBox(plat::ui::kIdOk);  // the server's msg
    Click(w.rg_XinZengAnNiu);
    auto shown = ShownModals();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text, "是否确认新增操作员？");
    EXPECT_EQ(shown[1].caption, "友情提示");
    const auto adds = BodiesStartingWith(Prefix(5004));
    ASSERT_EQ(adds.size(), 1u);
    // The quotes in the name are escaped with backslashes before URL encoding, and the password is
    // percent-encoded ("&" to %26, "=" to %3D). The phone stays plain and the type is "1".
    EXPECT_EQ(adds[0], Prefix(5004) + "&field=agentid,userkey,types,names,phone,password&value=\"" + Agent() + "\",\"" +
                           rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_JiSuanMD5("13900000009") + "\",\"1\",\"" +
                           rg_URLBianMa("测试 \\\"员\\\"") + "\",\"13900000009\",\"pw%261%3D2\"");
    ASSERT_TRUE(WaitForRows(w, 3));
    const int32_t row = RowOf(w, "13900000009");
    ASSERT_GE(row, 0);
    EXPECT_EQ(w.rg_CaoZuoYuanLieBiao.rg_QuDanYuanGeWenBen(row, 1), "测试 \"员\"");
    EXPECT_EQ(w.rg_CaoZuoYuanLieBiao.rg_QuDanYuanGeWenBen(row, 4), "普通管理员");
    EXPECT_EQ(w.rg_XingMingBianJiKuang.Text(), "");
    EXPECT_EQ(w.rg_ShouJiHaoBianJiKuang.Text(), "");
    EXPECT_EQ(w.rg_MiMaBianJiKuang.Text(), "");
    EXPECT_EQ(w.rg_LeiXingZuHeKuang.Text(), "普通管理员") << "the type keeps its selection";
  });
  // Logging in with the raw password shows the server stored it decoded.
  LogInAs("13900000009", "pw&1=2");
  EXPECT_EQ(rg_DengLuXinXi.types.Get(), "1");
}

TEST_F(Operators, AddAsksForEachEmptyFieldInOrderAndSendsNothing) {
  LogInAs(kDemoPhone, kDemoPassword);
  struct Case {
    const char *name, *phone, *password;
    int type;  // -1: none chosen
    const char* message;
  };
  // The first case has every field empty and gets the name message, so the fields are checked in
  // the order name, phone, password, type.
  const Case cases[] = {
      {"", "", "", -1, "请输入姓名"},
      {"张三", "", "x", 0, "请输入手机号"},
      {"张三", "139", "", 0, "请输入密码"},
      {"张三", "139", "x", -1, "请选择账户类型"},
  };
  rg_ChuangKou_CaoZuoYuan w;
  InsideModal(w, [&] {
    ASSERT_TRUE(WaitForRows(w, 2));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.message);
      Fill(w, c.name, c.phone, c.password);
      ChooseType(w, c.type);
      ClearBodies();
      plat::ui::ClearModalRecords();
      AnswerNextMessageBox(plat::ui::kIdOk);
      Click(w.rg_XinZengAnNiu);
      ASSERT_EQ(ShownModals().size(), 1u);
      EXPECT_EQ(LastBox().caption, "友情提示");
      EXPECT_EQ(LastBox().text, c.message);
      // Waiting for idle workers first means any request queued on the pool would already be
      // recorded.
      WaitForIdleWorkers();
      EXPECT_TRUE(Bodies().empty());
    }
  });
}

TEST_F(Operators, ChangeSendsTheExactValueAndConditionAndKeepsTheStoredPassword) {
  LogInAs(kDemoPhone, kDemoPassword);
  rg_ChuangKou_CaoZuoYuan w;
  InsideModal(w, [&] {
    ASSERT_TRUE(WaitForRows(w, 2));
    ClearBodies();
    // With no row made current, change shows nothing and sends nothing.
    Click(w.rg_XiuGaiAnNiu);
    WaitForIdleWorkers();
    EXPECT_TRUE(ShownModals().empty()) << "no row made current: nothing happens";
    EXPECT_TRUE(Bodies().empty());

    const int32_t row = RowOf(w, kOrdinaryPhone);
    ASSERT_GE(row, 0);
    // Selecting in code runs the selection handler, which copies the row into the boxes.
    w.rg_CaoZuoYuanLieBiao.SelectRow(row);
    EXPECT_EQ(w.SelectedRow(), row);
    EXPECT_EQ(w.rg_ShouJiHaoBianJiKuang.Text(), kOrdinaryPhone);
    EXPECT_EQ(w.rg_MiMaBianJiKuang.Text(), "") << "the mask never reaches the password box";
    EXPECT_EQ(w.rg_LeiXingZuHeKuang.Text(), "普通管理员");
    // The lid is read now, because the reload after the change rebuilds the list.
    const std::string lid = w.rg_CaoZuoYuanLieBiao.rg_QuDanYuanGeWenBen(row, 0);

    w.rg_XingMingBianJiKuang.SetText("");
    TypeText(w.rg_XingMingBianJiKuang, "改名员");
    AnswerNextMessageBox(plat::ui::kIdOk);
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(w.rg_XiuGaiAnNiu);
    EXPECT_EQ(ShownModals().front().text, "是否确认修改操作信息？");
    const auto changes = BodiesStartingWith(Prefix(5002));
    ASSERT_EQ(changes.size(), 1u);
    // The empty password box sends password="" and the type stays "1". The condition has two
    // spaces before agentid, unlike the delete's one.
    EXPECT_EQ(changes[0], Prefix(5002) + "&value=names=\"" + rg_URLBianMa("改名员") + "\",phone=\"" + kOrdinaryPhone +
                              "\",password=\"\",types=\"1\"&condition=lid=\"" + lid + "\" and  agentid=\"" + Agent() +
                              "\"");
    // The reload is awaited by the new name showing in the row, not by a row count, which stays 2.
    ASSERT_TRUE(WaitUntil([&] {
      const int32_t r = RowOf(w, kOrdinaryPhone);
      return r >= 0 && w.rg_CaoZuoYuanLieBiao.rg_QuDanYuanGeWenBen(r, 1) == "改名员";
    }));
    EXPECT_EQ(w.SelectedRow(), -1) << "the reload forgets the picked row";
    EXPECT_EQ(w.rg_XingMingBianJiKuang.Text(), "改名员") << "the boxes keep their texts";
  });
  LogInAs(kOrdinaryPhone, kDemoPassword);  // the password was left as it was
}

// Changing one's own type is refused before anything is sent; keeping it is not.
TEST_F(Operators, OwnTypeChangeIsRefusedWithNothingSent) {
  LogInAs(kDemoPhone, kDemoPassword);
  rg_ChuangKou_CaoZuoYuan w;
  InsideModal(w, [&] {
    ASSERT_TRUE(WaitForRows(w, 2));
    // The demo super administrator picks their own row, so the type box shows the super type.
    w.rg_CaoZuoYuanLieBiao.SelectRow(RowOf(w, kDemoPhone));
    EXPECT_EQ(w.rg_LeiXingZuHeKuang.Text(), "超级管理员");

    ChooseType(w, 1);
    ClearBodies();
    plat::ui::ClearModalRecords();
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(w.rg_XiuGaiAnNiu);
    ASSERT_EQ(ShownModals().size(), 1u);
    EXPECT_EQ(LastBox().text, "不能修改自己的账户类型");
    EXPECT_EQ(LastBox().caption, "友情提示");
    WaitForIdleWorkers();
    EXPECT_TRUE(Bodies().empty());

    // Choosing the same type again passes the check and reaches the question; Cancel there sends
    // nothing.
    ChooseType(w, 0);
    plat::ui::ClearModalRecords();
    AnswerNextMessageBox(plat::ui::kIdCancel);
    Click(w.rg_XiuGaiAnNiu);
    ASSERT_EQ(ShownModals().size(), 1u);
    EXPECT_EQ(LastBox().text, "是否确认修改操作信息？") << "the same type goes on to the question";
    WaitForIdleWorkers();
    EXPECT_TRUE(Bodies().empty()) << "Cancel sends nothing";
  });
}

TEST_F(Operators, DeleteNeedsTheRightCodeAndSendsTheExactCondition) {
  LogInAs(kDemoPhone, kDemoPassword);
  rg_ChuangKou_CaoZuoYuan w;
  InsideModal(w, [&] {
    ASSERT_TRUE(WaitForRows(w, 2));
    const int32_t row = RowOf(w, kOrdinaryPhone);
    w.rg_CaoZuoYuanLieBiao.SelectRow(row);
    const std::string lid = w.rg_CaoZuoYuanLieBiao.rg_QuDanYuanGeWenBen(row, 0);

    ClearBodies();
    plat::ui::ClearModalRecords();
    // NextCode is the code the window will ask for, so this answer never matches: 1234 gives 2235
    // and 9500 gives 1501, both still four digits.
    AnswerNextInputBox(1, std::to_string(NextCode() % 9000 + 1001));  // always a different code
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(w.rg_ShanChuAnNiu);
    auto shown = ShownModals();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].kind, plat::ui::ModalKind::kInputBox);
    // The prompt starts with a fixed text ending in an opening bracket, before the code.
    EXPECT_EQ(shown[0].text.rfind("是否删除操作员,删除后他将无法登录,确认继续？为了防止误删输入验证码【", 0), 0u);
    EXPECT_EQ(shown[1].text, "输入的验证码错误");
    WaitForIdleWorkers();
    EXPECT_TRUE(Bodies().empty());

    plat::ui::ClearModalRecords();
    // With a leading zero the code still matches for an operator delete.
    AnswerNextInputBox(1, "0" + std::to_string(NextCode()));  // compared as an integer
    Click(w.rg_ShanChuAnNiu);
    ASSERT_EQ(ShownModals().size(), 1u) << "a successful delete shows no message";
    const auto deletes = BodiesStartingWith(Prefix(5003));
    ASSERT_EQ(deletes.size(), 1u);
    // A delete's condition has one space before agentid.
    EXPECT_EQ(deletes[0], Prefix(5003) + "&condition=lid=\"" + lid + "\" and agentid=\"" + Agent() + "\"");
    ASSERT_TRUE(WaitForRows(w, 1));
    EXPECT_EQ(RowOf(w, kOrdinaryPhone), -1);
  });
}

TEST_F(Operators, DeleteGuardsRefuseWithoutSending) {
  LogInAs(kDemoPhone, kDemoPassword);
  // A second super administrator is added and logged in as. The login's cgint is then not "1", so
  // this is not the initial super administrator.
  AddOperator("13900000001", "0", "second1");  // a super administrator that is not the initial one
  LogInAs("13900000001", "second1");
  ASSERT_NE(rg_DengLuXinXi.cgint.Get(), "1");
  struct Case {
    const char* phone;  // the row picked; nullptr: none
    const char* message;
  };
  // The case with no row picked must come first, because a selection stays in place for the cases
  // after it.
  const Case cases[] = {
      {nullptr, "请选择列表中的操作员"},
      {"13900000001", "您不能删除自己呢!"},
      {kDemoPhone, "您账户不是初始超级管理员登录账号,不能删除超级管理员!"},
  };
  rg_ChuangKou_CaoZuoYuan w;
  InsideModal(w, [&] {
    // Three rows now: the two demo operators and the added super administrator.
    ASSERT_TRUE(WaitForRows(w, 3));
    for (const Case& c : cases) {
      SCOPED_TRACE(c.message);
      if (c.phone != nullptr) w.rg_CaoZuoYuanLieBiao.SelectRow(RowOf(w, c.phone));
      ClearBodies();
      plat::ui::ClearModalRecords();
      AnswerNextMessageBox(plat::ui::kIdOk);
      Click(w.rg_ShanChuAnNiu);
      ASSERT_EQ(ShownModals().size(), 1u);
      EXPECT_EQ(LastBox().text, c.message);
      EXPECT_EQ(LastBox().caption, "友情提示");
      WaitForIdleWorkers();
      EXPECT_TRUE(Bodies().empty());
    }
    // An ordinary administrator's row needs only the code.
    w.rg_CaoZuoYuanLieBiao.SelectRow(RowOf(w, kOrdinaryPhone));
    AnswerNextInputBox(1, std::to_string(NextCode()));
    Click(w.rg_ShanChuAnNiu);
    EXPECT_EQ(BodiesStartingWith(Prefix(5003)).size(), 1u);
    ASSERT_TRUE(WaitForRows(w, 2));
  });
}

// The window sends the add and the change as usual, and the server refuses both with the msg
// shown.
TEST_F(Operators, AnOrdinaryAdministratorIsRefusedByTheServerWithItsMsgShown) {
  LogInAs(kOrdinaryPhone, kDemoPassword);
  rg_ChuangKou_CaoZuoYuan w;
  InsideModal(w, [&] {
    ASSERT_TRUE(WaitForRows(w, 2));
    // add
    ChooseType(w, 1);
    Fill(w, "新人", "13900000005", "abcdef");
    // Clearing the bodies here drops the showing's first list, so any 5001 body found later comes
    // from a reload.
    ClearBodies();
    plat::ui::ClearModalRecords();
    AnswerNextMessageBox(plat::ui::kIdOk);
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(w.rg_XinZengAnNiu);
    EXPECT_EQ(LastBox().text, "普通管理员无权进行此操作");
    // A refused add leaves the boxes filled.
    EXPECT_EQ(w.rg_ShouJiHaoBianJiKuang.Text(), "13900000005") << "a refusal keeps the boxes";
    // change of the super administrator's row
    w.rg_CaoZuoYuanLieBiao.SelectRow(RowOf(w, kDemoPhone));
    plat::ui::ClearModalRecords();
    AnswerNextMessageBox(plat::ui::kIdOk);
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(w.rg_XiuGaiAnNiu);
    EXPECT_EQ(LastBox().text, "普通管理员无权进行此操作");
    WaitForIdleWorkers();
    EXPECT_TRUE(BodiesStartingWith(Prefix(5001)).empty()) << "a refusal reloads nothing";
    EXPECT_EQ(BodiesStartingWith(Prefix(5004)).size(), 1u);
    EXPECT_EQ(BodiesStartingWith(Prefix(5002)).size(), 1u);
  });
}

// The row picked by the selection handler (selected in code here) is
// forgotten whenever the list is emptied: after a reload and at the next
// showing, delete asks for a row again.
TEST_F(Operators, RowPickedInCodeDoesNotOutliveTheList) {
  LogInAs(kDemoPhone, kDemoPassword);
  rg_ChuangKou_CaoZuoYuan w;
  InsideModal(w, [&] {
    ASSERT_TRUE(WaitForRows(w, 2));
    // The pick is made in the first showing; closing it leaves SelectedRow at -1.
    w.rg_CaoZuoYuanLieBiao.SelectRow(RowOf(w, kOrdinaryPhone));
    EXPECT_GE(w.SelectedRow(), 0);
  });
  EXPECT_EQ(w.SelectedRow(), -1);
  InsideModal(w, [&] {
    ASSERT_TRUE(WaitForRows(w, 2));
    ClearBodies();
    plat::ui::ClearModalRecords();
    AnswerNextMessageBox(plat::ui::kIdOk);
    // In the second showing nothing has been picked, so delete asks for a row.
    Click(w.rg_ShanChuAnNiu);
    EXPECT_EQ(LastBox().text, "请选择列表中的操作员");
    WaitForIdleWorkers();
    EXPECT_TRUE(Bodies().empty());
  });
}

// A list reply that comes back after its showing was closed adds no rows to
// the next showing.
TEST_F(Operators, ALateListNeverReachesALaterShowing) {
  LogInAs(kDemoPhone, kDemoPassword);
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  std::atomic<int> calls{0};
  std::atomic<bool> answered_old{false};
  SetAnswer([&](const std::string& body) -> std::optional<std::string> {
    // Only the first list request is held, until the test sets release or 10 seconds pass. Every
    // later list goes to the server.
    if (body.rfind("type=5001", 0) != 0 || calls.fetch_add(1) != 0) return std::nullopt;
    std::unique_lock lock(m);
    cv.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
    answered_old = true;
    return std::string(R"({"5001":{"code":"0","msg":"","dataoA":[{"lid":"99","phone":"19999999999","types":"0"}]}})");
  });
  rg_ChuangKou_CaoZuoYuan w;
  // The first showing is closed as soon as its list request is out, while the reply is still held.
  InsideModal(w, [&] { ASSERT_TRUE(WaitUntil([&] { return calls.load() == 1; })); });
  InsideModal(w, [&] {
    // The second showing's list comes from the server: two rows.
    ASSERT_TRUE(WaitForRows(w, 2));
    {
      std::lock_guard lock(m);
      release = true;
    }
    cv.notify_all();
    ASSERT_TRUE(WaitUntil([&] { return answered_old.load(); }));
    // The held reply with the fake row is answered only now, after the second showing has filled.
    // The row count must stay 2 and the fake phone must be absent.
    WaitForIdleWorkers();  // the late task has run to its end
    EXPECT_EQ(w.rg_CaoZuoYuanLieBiao.rg_QuHangShu(), 2);
    EXPECT_EQ(RowOf(w, "19999999999"), -1);
  });
}

// A failed transfer leaves an empty reply: every write shows the no-connection
// text and nothing is reloaded.
TEST_F(Operators, WritesWithAnEmptyReplyShowTheNoConnectionText) {
  LogInAs(kDemoPhone, kDemoPassword);
  rg_ChuangKou_CaoZuoYuan w;
  InsideModal(w, [&] {
    ASSERT_TRUE(WaitForRows(w, 2));
    // From here every body gets an empty reply, the same as a failed transfer.
    SetAnswer([](const std::string&) -> std::optional<std::string> { return std::string(); });
    ClearBodies();
    ChooseType(w, 1);
    Fill(w, "新人", "13900000005", "abcdef");
    plat::ui::ClearModalRecords();
    AnswerNextMessageBox(plat::ui::kIdOk);
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(w.rg_XinZengAnNiu);
    ASSERT_EQ(ShownModals().size(), 2u);
    // The second box holds the no-connection text, and the boxes keep what was typed.
    EXPECT_EQ(LastBox().text, api::kNoConnection);
    EXPECT_EQ(w.rg_XingMingBianJiKuang.Text(), "新人");

    w.rg_CaoZuoYuanLieBiao.SelectRow(RowOf(w, kOrdinaryPhone));
    plat::ui::ClearModalRecords();
    AnswerNextMessageBox(plat::ui::kIdOk);
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(w.rg_XiuGaiAnNiu);
    ASSERT_EQ(ShownModals().size(), 2u);
    EXPECT_EQ(LastBox().text, api::kNoConnection);

    plat::ui::ClearModalRecords();
    // The right code is given, so the delete is sent and meets the empty reply.
    AnswerNextInputBox(1, std::to_string(NextCode()));
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(w.rg_ShanChuAnNiu);
    ASSERT_EQ(ShownModals().size(), 2u);
    EXPECT_EQ(LastBox().text, api::kNoConnection);
    EXPECT_EQ(LastBox().caption, "友情提示");
    WaitForIdleWorkers();
    EXPECT_TRUE(BodiesStartingWith("type=5001").empty()) << "nothing was reloaded";
    // Exactly three bodies: the add, the change and the delete, with no list after any of them.
    EXPECT_EQ(Bodies().size(), 3u);
  });
}

}  // namespace
}  // namespace brenvo::test

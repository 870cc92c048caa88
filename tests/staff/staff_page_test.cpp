/*
 * Drives the staff page's group tree and staff list against the fixture's server through clicks,
 * selections and pre-answered dialogs, and checks both what the page shows and the exact request
 * bodies it sends. Most tests call ClearBodies just before the action they check, so
 * BodiesStartingWith returns only the requests that action caused. Loads run off the UI thread, so
 * tests poll with WaitUntil, or call WaitForIdleWorkers before asserting that nothing was sent.
 * SetAnswer can replace or delay chosen replies, and returning nullopt from it lets the real
 * server answer. The cases cover search escaping, the guards on deleting groups and staff,
 * out-of-order replies and the refresh flags.
 */
#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

#include "platform/ui/native.h"
#include "tests/staff/staff_fixture.h"

namespace brenvo::test {
namespace {

// Adds nothing to StaffTest and only gives these tests their own suite name.
class StaffPage : public StaffTest {};

TEST_F(StaffPage, TreeAndListLoadWithTheirBodiesCountsAndColumns) {
  main_ = &OpenMainWindow();
  auto& page = main_->rg_RenYuanGuanLiYeMian;
  // The tree fills asynchronously, so the test polls until all four seeded groups are present
  // before it reads any label.
  ASSERT_TRUE(WaitUntil([&] { return page.rg_FenZuShuXingKuang.NodeCount() == 4; }));
  for (const auto& [name, count] :
       std::vector<std::pair<std::string, int>>{{"销售一组", 6}, {"销售二组", 5}, {"回访组", 4}, {"客服组", 3}}) {
    // Each label is the group name followed by its staff count in parentheses, so a group with 6
    // members reads "销售一组(6)".
    EXPECT_EQ(NodeText(page, name), name + "(" + std::to_string(count) + ")");
    // Each node's data is the group's hid as an integer, which is why the server's hid text is
    // parsed with stoi for the comparison.
    EXPECT_EQ(page.rg_FenZuShuXingKuang.rg_QuJieDianShuJu(NodeOf(page, name)), std::stoi(HidOf(name)));
  }
  const std::string agent = "agentid=\"" + Agent() + "\"";
  const std::vector<std::string> queries = BodiesStartingWith("type=5001");
  // Five queries is one for the group list plus one per group for the four groups; only the first
  // two are checked in full.
  ASSERT_EQ(queries.size(), 5u);
  EXPECT_EQ(queries[0], QueryBody("t_agent_userlist_type", "*", agent, "creationtime Desc"));
  const std::string first_hid = std::to_string(page.rg_FenZuShuXingKuang.rg_QuJieDianShuJu(0));
  EXPECT_EQ(queries[1], QueryBody("t_agent_userlist", "COUNT(*)", agent + "  and rtypeid=\"" + first_hid + "\"", ""));

  ClearBodies();
  const std::string hid = HidOf("回访组");
  ChooseGroup(page, "回访组", 4);
  // Choosing a group also stores its hid in the global current-group id, which the refresh handler
  // test relies on.
  EXPECT_EQ(rg_DangQianRenYuanFenZuID.Get(), hid);
  // One choice sends exactly one list query, sorted by creation time ascending, whereas the tree
  // query sorts descending.
  EXPECT_EQ(BodiesStartingWith("type=5001"),
            std::vector<std::string>{
                QueryBody("t_agent_userlist", "*", agent + " and rtypeid=\"" + hid + "\"", "creationtime ASC")});

  // Header titles and section widths are read from the native QTableView behind the list wrapper.
  auto* view = qobject_cast<QTableView*>(plat::ui::detail::Access::Native(page.rg_RenYuanLieBiaoKuang));
  ASSERT_NE(view, nullptr);
  const char* titles[] = {"id", "名字", "手机号", "登录密码", "身份证号码", "性别", "状态", "创建时间"};
  const int widths[] = {60, 100, 100, 100, 120, 70, 80, 130};
  ASSERT_EQ(page.rg_RenYuanLieBiaoKuang.ColumnCount(), 8);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(view->model()->headerData(i, Qt::Horizontal).toString().toStdString(), titles[i]);
    EXPECT_EQ(view->horizontalHeader()->sectionSize(i), widths[i]);
  }
  // Rows must appear in the same order as the server returns this group's staff, row r matching
  // element r.
  const api::Node staff = StaffOf(hid);
  for (int32_t r = 0; r < 4; ++r) {
    const api::Node s = staff.Element(r);
    auto& list = page.rg_RenYuanLieBiaoKuang;
    EXPECT_EQ(list.rg_QuDanYuanGeWenBen(r, 0), s.Member("uid").Text());
    EXPECT_EQ(list.rg_QuDanYuanGeWenBen(r, 1), s.Member("names").Text());
    EXPECT_EQ(list.rg_QuDanYuanGeWenBen(r, 2), s.Member("phone").Text());
    // The password column always shows the mask constant, never the stored password.
    EXPECT_EQ(list.rg_QuDanYuanGeWenBen(r, 3), rg_com_ZuJianBuJuLei::kPasswordMask);
    EXPECT_EQ(list.rg_QuDanYuanGeWenBen(r, 4), s.Member("idcard").Text());
    // A sex value of "0" is shown as 男 and any other value as 女.
    EXPECT_EQ(list.rg_QuDanYuanGeWenBen(r, 5), s.Member("sex").Text() == "0" ? "男" : "女");
    EXPECT_EQ(list.rg_QuDanYuanGeWenBen(r, 6), "正常");
    EXPECT_EQ(list.rg_QuDanYuanGeWenBen(r, 7), s.Member("creationtime").Text());
  }
}

TEST_F(StaffPage, SearchSendsQuoteAndBackslashIntactAndFindsOnlyThatName) {
  auto& page = OpenPage();
  const std::string hid = HidOf("客服组");
  // The name holds a double quote and a backslash, the two characters that must be escaped inside
  // a quoted condition value.
  const std::string odd = "a\"b\\c";
  AddStaffOnServer(hid, odd, "13912340001");
  AddStaffOnServer(hid, "a", "13912340002");
  // The count is 5 because two staff were just added to the three seeded in this group.
  ChooseGroup(page, "客服组", 5);
  ClearBodies();

  TypeText(page.rg_SouSuoBianJiKuang, odd);
  Click(page.rg_SouSuoAnNiu);
  // Only one row comes back although a staff member named "a" exists, so the search matches the
  // whole name exactly.
  ASSERT_TRUE(WaitUntil([&] { return page.rg_RenYuanLieBiaoKuang.rg_QuHangShu() == 1; }));
  EXPECT_EQ(page.rg_RenYuanLieBiaoKuang.rg_QuDanYuanGeWenBen(0, 1), odd);
  // The search box is emptied once the search has run.
  EXPECT_EQ(page.rg_SouSuoBianJiKuang.Text(), "");
  // Each quote or backslash gets a backslash in front and the result is then percent-encoded: a,
  // \", b, \\, c becomes a%5C%22b%5C%5Cc.
  const std::string e = "a%5C%22b%5C%5Cc";
  EXPECT_EQ(BodiesStartingWith("type=5001"),
            std::vector<std::string>{QueryBody("t_agent_userlist", "*",
                                               "agentid=\"" + Agent() + "\" and rtypeid=\"" + hid + "\" and (names=\"" +
                                                   e + "\" or phone=\"" + e + "\")",
                                               "creationtime ASC")});

  // By phone, and a partial name finds nothing.
  TypeText(page.rg_SouSuoBianJiKuang, "13912340002");
  Click(page.rg_SouSuoAnNiu);
  // The test waits on the cell text rather than the row count, because the previous search also
  // left exactly one row.
  ASSERT_TRUE(WaitUntil([&] { return page.rg_RenYuanLieBiaoKuang.rg_QuDanYuanGeWenBen(0, 1) == "a"; }));
  EXPECT_EQ(page.rg_RenYuanLieBiaoKuang.rg_QuHangShu(), 1);
  // This is a prefix of the odd name; the empty result shows that prefixes do not match.
  TypeText(page.rg_SouSuoBianJiKuang, "a\"");
  Click(page.rg_SouSuoAnNiu);
  ASSERT_TRUE(WaitUntil([&] { return page.rg_RenYuanLieBiaoKuang.rg_QuHangShu() == 0; }));
}

TEST_F(StaffPage, DeletingAGroupNeedsAnEmptyGroup) {
  auto& page = OpenPage();
  // A group whose name reads "(0)" but has staff: the page goes by the count it read.
  const std::string tricky = AddGroupOnServer("假(0)组", "1800000001");
  AddStaffOnServer(tricky, "甲", "13912340003");
  const std::string empty = AddGroupOnServer("空组", "1800000002");
  Click(page.rg_ShuaXinAnNiu);
  // Six is the four seeded groups plus the two added; the refresh click is needed because inserts
  // made directly on the server do not reach the page.
  ASSERT_TRUE(WaitUntil([&] { return page.rg_FenZuShuXingKuang.NodeCount() == 6; }));
  // The page appends the real count after the name, so the label ends in "(1)" even though the
  // name itself contains "(0)".
  EXPECT_EQ(NodeText(page, "假(0)组"), "假(0)组(1)");

  // No group chosen.
  plat::ui::ClearModalRecords();
  // Selecting node -1 clears the selection.
  page.rg_FenZuShuXingKuang.SelectNode(-1);
  Click(page.rg_ShanChuFenZuAnNiu);
  EXPECT_EQ(LastBox().text, "请先选择分组");
  EXPECT_EQ(LastBox().caption, "友情提醒");

  ClearBodies();
  for (const char* name : {"假(0)组", "销售一组"}) {
    ChooseGroup(page, name, name == std::string("销售一组") ? 6 : 1);
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(page.rg_ShanChuFenZuAnNiu);
    EXPECT_EQ(LastBox().text, "该分组下有人员,请先将人员删除或则移动至其他分组,再删除！") << name;
    EXPECT_EQ(LastBox().caption, "友情提示");
  }
  // Requests run on workers, so they must go idle before the absence of a delete body means
  // anything.
  WaitForIdleWorkers();
  EXPECT_TRUE(BodiesStartingWith("type=5003").empty());

  // The server refuses it too when asked directly.
  const std::string direct =
      PostToServer("type=5003&userkey=" + Key() + "&table=t_agent_userlist_type&condition=hid=\"" + tricky +
                   "\" and agentid=\"" + Agent() + "\"");
  EXPECT_EQ(direct.find("\"code\":\"0\""), std::string::npos) << direct;
  EXPECT_EQ(ServerRows("t_agent_userlist_type", "hid=\"" + tricky + "\"").Count(), 1);

  // Cancelled, then confirmed: the empty group goes and the tree reloads.
  ChooseGroup(page, "空组", 0);
  AnswerNextMessageBox(plat::ui::kIdCancel);
  Click(page.rg_ShanChuFenZuAnNiu);
  EXPECT_EQ(LastBox().text, "是否确认删除该分组？");
  WaitForIdleWorkers();
  EXPECT_TRUE(BodiesStartingWith("type=5003").empty());
  AnswerNextMessageBox(plat::ui::kIdOk);
  Click(page.rg_ShanChuFenZuAnNiu);
  // The delete condition names both the hid and the agentid.
  EXPECT_EQ(BodiesStartingWith("type=5003"),
            std::vector<std::string>{"type=5003&userkey=" + Key() + "&table=t_agent_userlist_type&condition=hid=\"" +
                                     empty + "\" and agentid=\"" + Agent() + "\""});
  ASSERT_TRUE(WaitUntil([&] { return page.rg_FenZuShuXingKuang.NodeCount() == 5; }));
  EXPECT_EQ(NodeOf(page, "空组"), -1);
  EXPECT_EQ(ServerRows("t_agent_userlist_type", "hid=\"" + empty + "\"").Count(), 0);
}

// The confirmation is answered after a tree load has moved every node: the
// group chosen at the click is deleted, not the one now at its place.
TEST_F(StaffPage, DeletingAGroupDeletesTheGroupChosenAtTheClickWhateverTheTreeDoesMeanwhile) {
  auto& page = OpenPage();
  AddGroupOnServer("甲空组", "1800000011");
  AddGroupOnServer("乙空组", "1800000012");
  AddGroupOnServer("丙空组", "1800000013");
  Click(page.rg_ShuaXinAnNiu);
  ASSERT_TRUE(WaitUntil([&] { return page.rg_FenZuShuXingKuang.NodeCount() == 7; }));
  // Of the three empty groups, in tree order: one to vanish, the chosen one, one behind it.
  std::vector<std::pair<int32_t, std::string>> empty;
  // Sorting the pairs by node index puts the three groups in tree order.
  for (const char* name : {"甲空组", "乙空组", "丙空组"}) empty.emplace_back(NodeOf(page, name), name);
  std::sort(empty.begin(), empty.end());
  const std::string gone = empty[0].second, chosen = empty[1].second, behind = empty[2].second;
  const std::string chosen_hid = HidOf(chosen);
  const int32_t at = NodeOf(page, chosen);
  page.rg_FenZuShuXingKuang.SelectNode(at);
  // The list load started by the selection is allowed to finish before ClearBodies, so its body
  // cannot arrive after the clear.
  WaitForIdleWorkers();
  ClearBodies();

  bool asked = false;
  // The first lambda returns the active modal widget only when it is visible and named
  // "messagebox", otherwise nullptr; the second lambda runs while that box is open.
  RunInsideModalWidget(
      [] {
        QWidget* m = QApplication::activeModalWidget();
        return m != nullptr && m->isVisible() && m->objectName() == "messagebox" ? m : nullptr;
      },
      [&](QWidget* box) {
        asked = true;
        EXPECT_EQ(LastBox().text, "是否确认删除该分组？");
        // Meanwhile a group listed before it goes away and the tree loads again.
        PostToServer("type=5003&userkey=" + Key() + "&table=t_agent_userlist_type&condition=hid=\"" + HidOf(gone) +
                     "\" and agentid=\"" + Agent() + "\"");
        // The tree is reloaded while the confirmation is still open.
        program::rg_ShuaXinFenZuLieBiao(page);
        EXPECT_TRUE(WaitUntil([&] { return page.rg_FenZuShuXingKuang.NodeCount() == 6 && NodeOf(page, gone) < 0; }));
        // Removing the group listed before the chosen one moves the chosen group up one place.
        EXPECT_EQ(NodeOf(page, chosen), at - 1);
        // The box is confirmed through its "button1"; if the button is missing nothing is clicked
        // and the delete check below fails.
        if (auto* ok = box->findChild<QPushButton*>("button1")) ok->click();
      });
  Click(page.rg_ShanChuFenZuAnNiu);
  ASSERT_TRUE(asked);
  EXPECT_EQ(BodiesStartingWith("type=5003"),
            std::vector<std::string>{"type=5003&userkey=" + Key() + "&table=t_agent_userlist_type&condition=hid=\"" +
                                     chosen_hid + "\" and agentid=\"" + Agent() + "\""});
  // An empty hid means the server no longer has the chosen group, while the group behind it
  // survives.
  EXPECT_EQ(HidOf(chosen), "");
  EXPECT_NE(HidOf(behind), "");
  // Five is the seven groups less the one removed meanwhile and the one deleted.
  ASSERT_TRUE(WaitUntil([&] { return page.rg_FenZuShuXingKuang.NodeCount() == 5; }));
  EXPECT_NE(NodeOf(page, behind), -1);
}

// A tree load the server refuses, or that gets no reply, empties the tree and
// its counts instead of leaving the last groups on show.
TEST_F(StaffPage, ARefusedOrFailedTreeLoadEmptiesTheTreeAndSaysWhy) {
  auto& page = OpenPage();
  // Two cases: a refusal with code "1" whose message is shown, and an empty reply that the page
  // reports as api::kNoConnection.
  const struct {
    const char* reply;
    std::string message;
  } cases[] = {
      {R"({"5001":{"code":"1","msg":"查询被拒绝"}})", "查询被拒绝"},
      {"", api::kNoConnection},
  };
  for (const auto& c : cases) {
    Click(page.rg_ShuaXinAnNiu);
    // A normal load first puts four groups in the tree; otherwise an empty tree after the failure
    // would prove nothing.
    ASSERT_TRUE(WaitUntil([&] { return page.rg_FenZuShuXingKuang.NodeCount() == 4; })) << c.message;
    ASSERT_GE(page.NodeCount(0), 0);
    SetAnswer([&](const std::string& body) -> std::optional<std::string> {
      // Only the group-list query is replaced; returning nullopt lets every other body reach the
      // server.
      if (body.find("table=t_agent_userlist_type&field=*") != std::string::npos) return std::string(c.reply);
      return std::nullopt;
    });
    plat::ui::ClearModalRecords();
    Click(page.rg_ShuaXinAnNiu);
    ASSERT_TRUE(WaitUntil([&] { return LastBox().text == c.message; })) << c.message;
    EXPECT_EQ(LastBox().caption, "友情提示");
    EXPECT_EQ(page.rg_FenZuShuXingKuang.NodeCount(), 0) << c.message;
    EXPECT_EQ(page.NodeCount(0), -1) << c.message;
    // Normal replies are restored so the next case starts from a working load.
    SetAnswer(nullptr);
  }
}

TEST_F(StaffPage, DeleteStaffNeedsTheExactCode) {
  auto& page = OpenPage();
  const std::string hid = HidOf("客服组");
  ChooseGroup(page, "客服组", 3);

  plat::ui::ClearModalRecords();
  // With no row selected, clicking delete shows only the prompt.
  Click(page.rg_ShanChuRenYuanAnNiu);
  EXPECT_EQ(LastBox().text, "请先选中下列表中的指定人员");

  page.rg_RenYuanLieBiaoKuang.SelectRow(1);
  // The uid and name are read from the row before it is deleted, for the body check and the prompt
  // text.
  const std::string uid = page.rg_RenYuanLieBiaoKuang.rg_QuDanYuanGeWenBen(1, 0);
  const std::string name = page.rg_RenYuanLieBiaoKuang.rg_QuDanYuanGeWenBen(1, 1);
  ClearBodies();
  // A leading zero is not the code.
  int32_t code = NextCode();
  AnswerNextInputBox(1, "0" + std::to_string(code));
  AnswerNextMessageBox(plat::ui::kIdOk);
  Click(page.rg_ShanChuRenYuanAnNiu);
  // The code prompt is the second-to-last modal and the rejection is the last.
  std::vector<plat::ui::ModalRecord> shown = ShownModals();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[shown.size() - 2].text,
            "需要删除【" + name + "】该人员,请在框中输入防止误删验证码【" + std::to_string(code) + "】");
  EXPECT_EQ(shown.back().text, "误删验证码输入错误");
  WaitForIdleWorkers();
  EXPECT_TRUE(BodiesStartingWith("type=5003").empty());

  // Each click shows a fresh code, so a new one is taken for the second attempt.
  code = NextCode();
  AnswerNextInputBox(1, std::to_string(code));
  AnswerNextMessageBox(plat::ui::kIdOk);
  Click(page.rg_ShanChuRenYuanAnNiu);
  EXPECT_EQ(BodiesStartingWith("type=5003"),
            std::vector<std::string>{"type=5003&userkey=" + Key() + "&table=t_agent_userlist&condition=uid=\"" + uid +
                                     "\" and agentid=\"" + Agent() + "\""});
  // The list reloads from three rows to two.
  ASSERT_TRUE(WaitUntil([&] { return page.rg_RenYuanLieBiaoKuang.rg_QuHangShu() == 2; }));
  EXPECT_EQ(StaffOf(hid).Count(), 2);
}

// A slow load of one group and a quick one of another: only the later choice fills.
TEST_F(StaffPage, TwoQuickChoicesLeaveTheLaterGroupsRowsOnly) {
  auto& page = OpenPage();
  const std::string slow = HidOf("销售一组");
  std::atomic<int> slow_done{0};
  // Only the list query for the slow group is delayed; the answer runs on a worker thread, which
  // is why the counter is atomic.
  SetAnswer([&](const std::string& body) -> std::optional<std::string> {
    if (body.find("field=*") != std::string::npos && body.find("rtypeid=\"" + slow + "\"") != std::string::npos) {
      std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the slow load, injected
      ++slow_done;
    }
    return std::nullopt;
  });
  // The two selections are made back to back, so the slow reply comes back after the quick one.
  page.rg_FenZuShuXingKuang.SelectNode(NodeOf(page, "销售一组"));
  page.rg_FenZuShuXingKuang.SelectNode(NodeOf(page, "客服组"));
  // The test first waits for the slow reply to be produced, then for the three rows of the later
  // group.
  ASSERT_TRUE(WaitUntil([&] { return slow_done.load() == 1; }));
  ASSERT_TRUE(WaitUntil([&] { return page.rg_RenYuanLieBiaoKuang.rg_QuHangShu() == 3; }));
  // Once the workers are idle, the late reply for the six-member group must not have replaced the
  // rows of the later choice.
  WaitForIdleWorkers();
  const api::Node staff = StaffOf(HidOf("客服组"));
  ASSERT_EQ(page.rg_RenYuanLieBiaoKuang.rg_QuHangShu(), 3);
  for (int32_t r = 0; r < 3; ++r) {
    EXPECT_EQ(page.rg_RenYuanLieBiaoKuang.rg_QuDanYuanGeWenBen(r, 0), staff.Element(r).Member("uid").Text());
  }
}

TEST_F(StaffPage, RefreshHandlerReloadsTreeFirstThenTheListOnce) {
  auto& page = OpenPage();
  const std::string empty = AddGroupOnServer("空组", "1800000003");
  // The current group is pointed at a new, empty group and both refresh flags are raised.
  rg_DangQianRenYuanFenZuID = empty;
  rg_FenZuXuShuaXin.Set();
  rg_LieBiaoXuShuaXin.Set();

  RunRefreshHandler(page);
  EXPECT_FALSE(rg_FenZuXuShuaXin.IsSet());
  EXPECT_TRUE(rg_LieBiaoXuShuaXin.IsSet());
  ASSERT_TRUE(WaitUntil([&] { return page.rg_FenZuShuXingKuang.NodeCount() == 5; }));
  WaitForIdleWorkers();
  EXPECT_TRUE(BodiesStartingWith("type=5001&userkey=" + Key() + "&table=t_agent_userlist&field=*").empty());

  // The list load of a group without staff fills no row; the flag is cleared at its submit all the same.
  ClearBodies();
  // This second run clears the list flag at once, before any reply, and sends exactly one list
  // query, for the empty group.
  page.rg_XinZengFenLeiChuangKou.GotFocus.Raise(&page.rg_XinZengFenLeiChuangKou);  // a dialog's, the same handler
  EXPECT_FALSE(rg_LieBiaoXuShuaXin.IsSet());
  const std::string list_body = QueryBody(
      "t_agent_userlist", "*", "agentid=\"" + Agent() + "\" and rtypeid=\"" + empty + "\"", "creationtime ASC");
  ASSERT_TRUE(WaitUntil([&] { return BodiesStartingWith("type=5001").size() == 1; }));
  EXPECT_EQ(BodiesStartingWith("type=5001")[0], list_body);
  // With both flags cleared, two more runs send nothing, so only the single list body remains.
  RunRefreshHandler(page);
  RunRefreshHandler(page);
  WaitForIdleWorkers();
  EXPECT_EQ(Bodies().size(), 1u);
}

}  // namespace
}  // namespace brenvo::test

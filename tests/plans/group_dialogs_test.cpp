/*
 * Tests the dialog that links a staff group to a plan and the one that removes such a link,
 * against the in-process server. Assigning checks the picked group and plan, counts existing links
 * with a 5001 request, and only then sends a 5004 insert. If that count cannot be read, the insert
 * is still sent and the server's own refusal is shown. Removing lists the groups of a plan picked
 * in a tree and deletes the selected link with a 5003 request, without a confirmation box.
 * Successful writes bring rg_JiHuaXuShuaXin to 1; refusals leave it at 0.
 */
#include <string>

#include "tests/plans/dispatch_fixture.h"

namespace brenvo::test {
namespace {

class GroupDialogs : public DispatchTest {};

TEST_F(GroupDialogs, AssignChecksTheChoiceAndRefusesAPairAlreadyLinked) {
  LogInAs(kDemoPhone, kDemoPassword);
  PutPlanWithStaff(9401, 9501, 9601, 3, false);
  // A second group, 9502, with no staff, used to check that an empty group is refused.
  Sql("INSERT INTO t_agent_userlist_type (hid, serialnumber, agentid, names) VALUES (9502, 'g9502', '" + Agent() +
      "', '空组')");
  rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua w;
  InsideModal(w, [&] {
    ASSERT_TRUE(WaitUntil([&] { return w.Loaded(); }));
    EXPECT_EQ(w.Title(), "正在安排人员至任务计划");
    // Group items show their staff count, and plan items their linked groups; 9401 is unlinked
    // here, so it shows (0).
    ASSERT_GE(ItemIndex(w.rg_FenZuLieBiao, "派发组9501(3)"), 0);
    ASSERT_GE(ItemIndex(w.rg_JiHuaLieBiao, "派发计划9401(0)"), 0);

    AnswerNextMessageBox(1);
    Click(w.rg_QueRenAnNiu);
    EXPECT_EQ(LastBox().text, "请选择人员分组");
    // An empty group is refused when chosen, and shown in the list it is no group.
    AnswerNextMessageBox(1);
    Pick(w.rg_FenZuLieBiao, "空组(0)");
    EXPECT_EQ(LastBox().text, "该人员分组下没有人员,请选择其他分组");
    Pick(w.rg_JiHuaLieBiao, "派发计划9401(");
    AnswerNextMessageBox(1);
    Click(w.rg_QueRenAnNiu);
    EXPECT_EQ(LastBox().text, "请选择人员分组");

    Pick(w.rg_FenZuLieBiao, "派发组9501(");
    AnswerNextMessageBox(1);
    Click(w.rg_QueRenAnNiu);
    // One insert carries the agent, plan 9401 and group 9501 as quoted values.
    const auto inserts = BodiesStartingWith("type=5004");
    ASSERT_EQ(inserts.size(), 1u);
    EXPECT_NE(
        inserts[0].find("&table=t_callplan_userlist&field=agentid,kid,hid&value=\"" + Agent() + "\",\"9401\",\"9501\""),
        std::string::npos)
        << inserts[0];
    EXPECT_EQ(LastBox().caption, "友情提示");
    EXPECT_FALSE(LastBox().text.empty());
    EXPECT_EQ(rg_JiHuaXuShuaXin.load(), 1);
    EXPECT_EQ(CountRows("t_callplan_userlist", "kid=\"9401\" and hid=\"9501\""), 1);

    // The same pair again: the count finds it and nothing is inserted.
    rg_JiHuaXuShuaXin.Clear();
    ClearBodies();
    AnswerNextMessageBox(1);
    Click(w.rg_QueRenAnNiu);
    EXPECT_EQ(LastBox().text, "该人员分组已经处于该任务计划中,请勿重复安排！");
    WaitForIdleWorkers();
    EXPECT_TRUE(BodiesStartingWith("type=5004").empty());

    // When the count cannot be read the insert goes, and the server's own rule refuses it.
    SetAnswer([](const std::string& body) -> std::optional<std::string> {
      if (body.rfind("type=5001", 0) == 0 && body.find("table=t_callplan_userlist&") != std::string::npos) {
        return std::string(R"({"5001":{"code":"1","msg":"busy"}})");
      }
      return std::nullopt;
    });
    AnswerNextMessageBox(1);
    Click(w.rg_QueRenAnNiu);
    SetAnswer(nullptr);
    EXPECT_EQ(BodiesStartingWith("type=5004").size(), 1u);
    EXPECT_EQ(LastBox().text, "该分组已经安排在此任务计划中");
    EXPECT_EQ(rg_JiHuaXuShuaXin.load(), 0);
    EXPECT_EQ(CountRows("t_callplan_userlist", "kid=\"9401\" and hid=\"9501\""), 1);
  });

  // Sent straight to the server, the duplicate is refused as well.
  const std::string reply = PostToServer(
      rg_XinZengQingQiu("t_callplan_userlist", "agentid,kid,hid", "\"" + Agent() + "\",\"9401\",\"9501\""));
  EXPECT_EQ(api::ReadResult("5004", reply).code, "1") << reply;

  // A new opening keeps nothing of the last one.
  ClearBodies();
  // The same dialog object is opened again; with nothing picked it asks for a group and sends no
  // insert.
  InsideModal(w, [&] {
    ASSERT_TRUE(WaitUntil([&] { return w.Loaded(); }));
    AnswerNextMessageBox(1);
    Click(w.rg_QueRenAnNiu);
    EXPECT_EQ(LastBox().text, "请选择人员分组");
    WaitForIdleWorkers();
    EXPECT_TRUE(BodiesStartingWith("type=5004").empty());
  });
}

TEST_F(GroupDialogs, RemoveDeletesTheSelectedRowsLinkOnlyAndAsksNothing) {
  LogInAs(kDemoPhone, kDemoPassword);
  PutPlanWithStaff(9401, 9501, 9601, 3, true);
  // Plan 9402 is linked to group 9502 and also to 9501, so deleting 9501 from 9401 must leave
  // 9402's links alone.
  PutPlanWithStaff(9402, 9502, 9611, 2, true);
  Sql("INSERT INTO t_callplan_userlist (agentid, kid, hid) VALUES ('" + Agent() + "', '9402', '9501')");
  rg_ChuangKou_YiChuRenYuanFenZu w;
  InsideModal(w, [&] {
    ASSERT_TRUE(WaitUntil([&] { return w.TreeLoaded(); }));
    AnswerNextMessageBox(1);
    Click(w.rg_YiChuAnNiu);
    EXPECT_EQ(LastBox().text, "请先选择下列表中的人员分组");

    int32_t node = -1;
    for (int32_t i = 0; i < w.rg_JiHuaShu.NodeCount(); ++i) {
      // The tree item shows one linked group for 9401.
      if (w.rg_JiHuaShu.rg_QuJieDianWenBen(i) == "派发计划9401(1)") node = i;
    }
    ASSERT_GE(node, 0);
    w.rg_JiHuaShu.SelectNode(node);
    // Selecting the node loads that plan's groups, here one row with hid 9501, its name and 3
    // staff.
    ASSERT_TRUE(WaitUntil([&] { return w.ListedPlan() == 9401 && w.rg_FenZuLieBiao.rg_QuHangShu() == 1; }));
    EXPECT_EQ(w.rg_FenZuLieBiao.rg_QuDanYuanGeWenBen(0, 1), "9501");
    EXPECT_EQ(w.rg_FenZuLieBiao.rg_QuDanYuanGeWenBen(0, 2), "派发组9501");
    EXPECT_EQ(w.rg_FenZuLieBiao.rg_QuDanYuanGeWenBen(0, 3), "3");

    // A refusal is told and changes nothing.
    SetAnswer([](const std::string& body) -> std::optional<std::string> {
      if (body.rfind("type=5003", 0) == 0) return std::string(R"({"5003":{"code":"1","msg":"不允许移除"}})");
      return std::nullopt;
    });
    w.rg_FenZuLieBiao.SelectRow(0);
    AnswerNextMessageBox(1);
    Click(w.rg_YiChuAnNiu);
    SetAnswer(nullptr);
    EXPECT_EQ(LastBox().text, "不允许移除");
    EXPECT_EQ(rg_JiHuaXuShuaXin.load(), 0);
    EXPECT_EQ(w.rg_FenZuLieBiao.rg_QuHangShu(), 1);

    ClearBodies();
    // The number of boxes shown so far; a successful removal must not add one.
    const size_t boxes = ShownModals().size();
    w.rg_FenZuLieBiao.SelectRow(0);
    Click(w.rg_YiChuAnNiu);
    const auto deletes = BodiesStartingWith("type=5003");
    ASSERT_EQ(deletes.size(), 1u);
    // The delete condition names the group, the plan and the agent, so only this one link matches.
    EXPECT_NE(deletes[0].find("&table=t_callplan_userlist&condition=(hid=\"9501\" and kid=\"9401\") and agentid=\"" +
                              Agent() + "\""),
              std::string::npos)
        << deletes[0];
    EXPECT_EQ(ShownModals().size(), boxes);
    // The list reloads without the removed group, and the counter rises to 1.
    EXPECT_TRUE(WaitUntil([&] { return w.rg_FenZuLieBiao.rg_QuHangShu() == 0; }));
    EXPECT_EQ(rg_JiHuaXuShuaXin.load(), 1);
  });
  EXPECT_EQ(CountRows("t_callplan_userlist", "kid=\"9401\""), 0);
  // Both of 9402's links survive.
  EXPECT_EQ(CountRows("t_callplan_userlist", "kid=\"9402\""), 2);
}

}  // namespace
}  // namespace brenvo::test

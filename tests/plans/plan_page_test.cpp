/*
 * Drives the task-plan page of the main window against the in-process server through the PlansTest
 * fixture. Each test signs up or logs in, seeds or reads server rows, presses the page's buttons,
 * and checks the tree nodes, the number list, the boxes shown and the request bodies recorded.
 * PutTwoPlans writes groups, staff, plans and dispatched numbers straight into the server
 * database, so every count in the tree is known in advance. PlanDelete adds helpers that read a
 * plan's dispatched numbers and the tables named by delete requests. Box answers are queued before
 * the click that shows the box, and ClearBodies comes before an action so that only its requests
 * are examined.
 */
#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tests/plans/plans_fixture.h"

namespace brenvo::test {
namespace {

// Credentials for a merchant created by SignUp, whose plan list starts empty, unlike the account
// OpenMainWindow() logs into when it is given no arguments.
constexpr char kOwnPhone[] = "13911112222";
constexpr char kOwnPassword[] = "abc123";

class PlanPage : public PlansTest {
 protected:
  // Two staff groups, three staff members (one named with the plan marker),
  // two plans, and numbers dispatched in both.
  void PutTwoPlans() {
    // The session's merchant id; each quoted 'A' in the SQL below is replaced with it before the
    // SQL runs.
    const std::string a = Agent();
    // Plan 9201 is linked to group 9001 only (staff 9101 and 9102), while plan 9202 is linked to
    // both groups (staff 9101, 9102 and 9103), so the plans show 2 and 3 staff.
    std::string sql =
        "INSERT INTO t_agent_userlist_type (hid, serialnumber, agentid, names, creationtime) VALUES "
        "(9001, 's1', 'A', '一组', ''), (9002, 's2', 'A', '二组', '');"
        "INSERT INTO t_agent_userlist (uid, agentid, rtypeid, phone, password, sex, idcard, names, uskey, status, "
        "creationtime) VALUES (9101, 'A', '9001', '13000000001', '', '0', '', '张三', '', '0', ''),"
        "(9102, 'A', '9001', '13000000002', '', '0', '', '李◉四', '', '0', ''),"
        "(9103, 'A', '9002', '13000000003', '', '0', '', '王五', '', '0', '');"
        "INSERT INTO t_callplan (kid, callserialnumber, agentid, names, ts, sxtime, creationtime) VALUES "
        "(9201, '1700000001', 'A', '甲计划', '', '2026-01-01 ', ''), (9202, '1700000002', 'A', '乙计划', '', "
        "'2026-01-01 ', '');"
        "INSERT INTO t_callplan_userlist (agentid, kid, hid, creationtime) VALUES ('A', '9201', '9001', ''), "
        "('A', '9202', '9001', ''), ('A', '9202', '9002', '');";
    // Dispatch counts per staff and plan: 9101 gets 3 under 9201 and 1 under 9202, 9103 gets 2
    // under 9202, and 9102 gets none, so its nodes show (0).
    const struct {
      const char* uid;
      const char* kid;
      int n;
    } dispatched[] = {{"9101", "9201", 3}, {"9101", "9202", 1}, {"9103", "9202", 2}};
    for (const auto& d : dispatched) {
      for (int i = 0; i < d.n; ++i) {
        // The loop index becomes both the last digit of the phone and the status, so one staff
        // member's rows get distinct phones and statuses 0, 1 and 2.
        sql += std::string(
                   "INSERT INTO t_call_umberlist (agentid, user_uid, plan_hid, bid, tid, names, phone, status, "
                   "calltime, calldatetime, creationtime) VALUES ('A', '") +
               d.uid + "', '" + d.kid + "', '0', '0', '客户', '1390000000" + std::to_string(i) + "', '" +
               std::to_string(i) + "', '0', '', '');";
      }
    }
    // The search resumes after the inserted text, which is a.size() + 2 long with its quotes, so a
    // replacement is never scanned again.
    for (size_t at = sql.find("'A'"); at != std::string::npos; at = sql.find("'A'", at)) {
      sql.replace(at, 3, "'" + a + "'");
      at += a.size() + 2;
    }
    Sql(sql);
  }

  // Collects the texts of the nodes that follow a plan node while their image is 1 (staff),
  // stopping at the next plan node (image 0) or at the tree's end. A multiset ignores order but
  // still counts a repeated text twice.
  static std::multiset<std::string> Children(rg_ZuJianBuJu_RenWuJiHua& page, int32_t plan) {
    std::multiset<std::string> out;
    for (int32_t i = plan + 1; i < page.rg_JiHuaShu.NodeCount() && page.rg_JiHuaShu.NodeImage(i) == 1; ++i) {
      out.insert(page.rg_JiHuaShu.rg_QuJieDianWenBen(i));
    }
    return out;
  }
};

TEST_F(PlanPage, TreeShowsPlansWithTheirStaffAndCountsAndKnowsNodesByLevel) {
  SignUp(kOwnPhone, kOwnPassword);
  auto& main = OpenMainWindow(kOwnPhone, kOwnPassword);
  auto& page = ShowPlans(main);
  // A new merchant has no plans, so the first load leaves the tree empty.
  EXPECT_EQ(page.rg_JiHuaShu.NodeCount(), 0);

  // Nothing selected yet: both commands say so.
  AnswerNextMessageBox(1);
  // With no node selected, the edit and delete buttons each show their own warning, with different
  // texts and captions.
  plat::ui::rg_ChuFaDanJi(page.rg_XiuGaiJiHuaAnNiu);
  EXPECT_EQ(LastBox().text, "请先选择左侧框中,任务计划的分组！");
  EXPECT_EQ(LastBox().caption, "友情提示");
  AnswerNextMessageBox(1);
  plat::ui::rg_ChuFaDanJi(page.rg_ShanChuJiHuaAnNiu);
  EXPECT_EQ(LastBox().text, "请先选择左侧任务计划");
  EXPECT_EQ(LastBox().caption, "友情提醒");

  PutTwoPlans();
  // Clearing before the refresh leaves only that reload's requests in Bodies(). WaitForIdleTree
  // waits until the node count matches the server's plan and staff rows.
  ClearBodies();
  Click(page.rg_ShuaXinAnNiu);
  WaitForIdleTree(page);

  // A plan node shows the marker, the plan name and its staff count: 2 for 甲计划 (group 9001), 3 for
  // 乙计划 (both groups).
  const int32_t first = NodeIndex(page, "◉甲计划(2)");
  const int32_t second = NodeIndex(page, "◉乙计划(3)");
  ASSERT_GE(first, 0) << ::testing::PrintToString(TreeTexts(page));
  ASSERT_GE(second, 0);
  // A staff node's count is that staff member's dispatched rows under this plan, so 张三 shows 3
  // under the first plan and 1 under the second.
  EXPECT_EQ(Children(page, first), (std::multiset<std::string>{"张三(3)", "李◉四(0)"}));
  EXPECT_EQ(Children(page, second), (std::multiset<std::string>{"张三(1)", "李◉四(0)", "王五(2)"}));
  // Plan nodes carry image 0 and hold the plan's kid as their data.
  EXPECT_EQ(page.rg_JiHuaShu.NodeImage(first), 0);
  EXPECT_EQ(page.rg_JiHuaShu.rg_QuJieDianShuJu(first), 9201);
  // Counts go out with the exact conditions, two blanks before each "and".
  const std::string a = Agent();
  // The count requests are matched character for character, including the doubled space before
  // each "and".
  bool staff_count = false;
  bool dispatched_count = false;
  for (const std::string& b : Bodies()) {
    staff_count |= b.find("table=callplanlist_vi&field=COUNT(*)&condition=agentid=\"" + a +
                          "\"  and kid=\"9201\"&sort=&page=-1&num=0") != std::string::npos;
    dispatched_count |= b.find("table=t_call_umberlist&field=COUNT(*)&condition=agentid=\"" + a +
                               "\"  and (user_uid=\"9101\"  and plan_hid=\"9201\")") != std::string::npos;
  }
  EXPECT_TRUE(staff_count);
  EXPECT_TRUE(dispatched_count);

  // A staff member whose name holds the marker is still a staff member of its plan.
  const int32_t marked = NodeIndex(page, "李◉四(0)", first);
  ASSERT_GT(marked, first);
  ClearBodies();
  // Selecting a staff node sets the globals: the kid of its parent plan, its own data (uid 9102),
  // and the parent's text without the marker.
  page.rg_JiHuaShu.SelectNode(marked);
  EXPECT_EQ(rg_XuanZhongJiHuaID.load(), 9201);
  EXPECT_EQ(rg_XuanZhongJieDianShuJu.load(), 9102);
  EXPECT_EQ(rg_XuanZhongJiHuaMing.Get(), "甲计划(2)");
  // The page box goes back to 1, and 9102 has no dispatched rows, so the list stays empty.
  ASSERT_TRUE(WaitUntil([&] { return page.rg_YeMaBianJiKuang.Text() == "1"; }));
  EXPECT_EQ(page.rg_HaoMaLieBiao.rg_QuHangShu(), 0);
  // Exactly one page request is sent, for the first page, 50 rows per page, and the request's page
  // number counts from 0.
  const auto pages = BodiesStartingWith("type=5001");
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_NE(pages[0].find("table=t_call_umberlist&field=*&condition=agentid=\"" + a +
                          "\" and (user_uid=\"9102\" and plan_hid=\"9201\")&sort=&page=0&num=50"),
            std::string::npos)
      << pages[0];

  // The edit command acts on the plan of the staff member selected now.
  auto& edit = page.rg_XiuGaiJiHuaChuangKou;
  // The body runs once the edit dialog is shown modally by the click below. The dialog loads the
  // plan name without the marker or count, which shows it follows the current selection.
  RunInsideModal(edit, [&] {
    EXPECT_TRUE(WaitUntil([&] { return edit.Loaded(); }));
    EXPECT_EQ(edit.rg_JiHuaMingChengBianJiKuang.Text(), "甲计划");
    ClickCloseBox(edit);
  });
  Click(page.rg_XiuGaiJiHuaAnNiu);
}

// The refresh handler alone, its GotFocus raised in code: a dialog's change
// reloads the tree once.
TEST_F(PlanPage, RefreshHandlerReloadsTheTreeOncePerChange) {
  SignUp(kOwnPhone, kOwnPassword);
  auto& main = OpenMainWindow(kOwnPhone, kOwnPassword);
  auto& page = ShowPlans(main);
  PutTwoPlans();
  Click(page.rg_ShuaXinAnNiu);
  WaitForIdleTree(page);
  ClearBodies();
  // The handler runs only while the flag is set, and it clears the flag before reloading.
  rg_JiHuaXuShuaXin.Set();
  page.GotFocus.Raise(&page);
  EXPECT_EQ(rg_JiHuaXuShuaXin.load(), 0);
  // One tree load: the plans, then per plan its count and staff, per staff entry its count.
  const size_t one_load = 1 + 2 * 2 + 5;
  EXPECT_TRUE(WaitUntil([&] { return Bodies().size() == one_load; }));
  const size_t after_reload = Bodies().size();
  // The flag is already cleared, so a second focus must send nothing. WaitForIdleWorkers makes
  // sure a request, had one been made, would already be recorded.
  page.GotFocus.Raise(&page);
  WaitForIdleWorkers();
  EXPECT_EQ(Bodies().size(), after_reload);
}

// Uses the demo merchant, whose staff member with 120 numbers gives 3 pages of 50, with 20 rows on
// the last page.
TEST_F(PlanPage, NumbersListPagesThroughTheMembersNumbers) {
  auto& main = OpenMainWindow();
  auto& page = ShowPlans(main);
  int32_t member = -1;
  for (int32_t i = 0; i < page.rg_JiHuaShu.NodeCount() && member < 0; ++i) {
    const std::string text = page.rg_JiHuaShu.rg_QuJieDianWenBen(i);
    if (page.rg_JiHuaShu.NodeImage(i) == 1 && text.size() > 5 && text.substr(text.size() - 5) == "(120)") member = i;
  }
  ASSERT_GE(member, 0) << ::testing::PrintToString(TreeTexts(page));
  const int32_t uid = page.rg_JiHuaShu.rg_QuJieDianShuJu(member);
  auto& list = page.rg_HaoMaLieBiao;
  // Before any selection the label shows no pages. Its colon differs from the one used once pages
  // load, so the waits below match the exact text.
  EXPECT_EQ(page.rg_YeMaBiaoQian.Text(), "页码:0/0");

  page.rg_JiHuaShu.SelectNode(member);
  ASSERT_TRUE(WaitUntil([&] { return page.rg_YeMaBiaoQian.Text() == "页码：1/3"; }));
  EXPECT_EQ(list.rg_QuHangShu(), 50);
  EXPECT_EQ(page.rg_YeMaBianJiKuang.Text(), "1");
  // On the first page only the next-page button is enabled.
  EXPECT_FALSE(page.rg_ShangYiYeAnNiu.Enabled());
  EXPECT_TRUE(page.rg_XiaYiYeAnNiu.Enabled());
  std::set<std::string> statuses;
  // Column 3 holds the status as text, and the first page covers all three statuses.
  for (int32_t r = 0; r < list.rg_QuHangShu(); ++r) statuses.insert(list.rg_QuDanYuanGeWenBen(r, 3));
  EXPECT_EQ(statuses, (std::set<std::string>{"未呼叫", "已呼叫", "呼叫失败"}));
  EXPECT_FALSE(list.rg_QuDanYuanGeWenBen(0, 0).empty());

  ClearBodies();
  // The last-page button asks for zero-based page 2 of this member's numbers, which holds 120 −
  // 100 = 20 rows.
  Click(page.rg_WeiYeAnNiu);
  ASSERT_TRUE(WaitUntil([&] { return page.rg_YeMaBiaoQian.Text() == "页码：3/3"; }));
  EXPECT_EQ(list.rg_QuHangShu(), 20);
  EXPECT_TRUE(page.rg_ShangYiYeAnNiu.Enabled());
  EXPECT_FALSE(page.rg_XiaYiYeAnNiu.Enabled());
  ASSERT_EQ(BodiesStartingWith("type=5001").size(), 1u);
  EXPECT_NE(BodiesStartingWith("type=5001")[0].find("user_uid=\"" + std::to_string(uid) + "\""), std::string::npos);
  EXPECT_NE(BodiesStartingWith("type=5001")[0].find("&page=2&num=50"), std::string::npos);

  // On the last page the next page asks for nothing.
  ClearBodies();
  // On the last page, the next-page button sends no page request.
  plat::ui::rg_ChuFaDanJi(page.rg_XiaYiYeAnNiu);
  WaitForIdleWorkers();
  EXPECT_TRUE(BodiesStartingWith("type=5001").empty());

  // A typed page number is where the step buttons start from; letters are refused.
  Click(page.rg_ShouYeAnNiu);
  ASSERT_TRUE(WaitUntil([&] { return page.rg_YeMaBiaoQian.Text() == "页码：1/3"; }));
  page.rg_YeMaBianJiKuang.SetText("");
  // The page box keeps only the digits typed, so "2x" becomes 2. Next then moves from 2 to 3, not
  // from the page last shown.
  TypeText(page.rg_YeMaBianJiKuang, "2x");
  EXPECT_EQ(page.rg_YeMaBianJiKuang.Text(), "2");
  Click(page.rg_XiaYiYeAnNiu);
  ASSERT_TRUE(WaitUntil([&] { return page.rg_YeMaBiaoQian.Text() == "页码：3/3"; }));
  EXPECT_EQ(list.rg_QuHangShu(), 20);

  // A page before the first is never asked for.
  ClearBodies();
  page.rg_YeMaBianJiKuang.SetText("");
  // Page 0 lies before the first page, so the jump sends no request.
  TypeText(page.rg_YeMaBianJiKuang, "0");
  Click(page.rg_TiaoZhuanAnNiu);
  WaitForIdleWorkers();
  EXPECT_TRUE(BodiesStartingWith("type=5001").empty());

  // With a plan node selected paging does nothing; the list keeps its rows.
  int32_t plan = member;
  while (plan >= 0 && page.rg_JiHuaShu.NodeImage(plan) != 0) --plan;
  ASSERT_GE(plan, 0);
  page.rg_JiHuaShu.SelectNode(plan);
  // Selecting a plan node resets the page globals to 0. After that, the paging buttons send
  // nothing and the list keeps the 20 rows from the last load.
  EXPECT_EQ(rg_JiHuaHaoMaYeMa.load(), 0);
  EXPECT_EQ(rg_JiHuaHaoMaZongYeShu.load(), 0);
  for (plat::ui::PushButton* b : {&page.rg_ShouYeAnNiu, &page.rg_TiaoZhuanAnNiu, &page.rg_WeiYeAnNiu}) Click(*b);
  WaitForIdleWorkers();
  EXPECT_TRUE(BodiesStartingWith("type=5001").empty());
  EXPECT_EQ(list.rg_QuHangShu(), 20);
}

TEST_F(PlanPage, ARefusedLoadShowsTheServersMessage) {
  auto& main = OpenMainWindow();
  SetAnswer([](const std::string& body) -> std::optional<std::string> {
    // A prefix test on the request type plus a match on "table=t_callplan&". The trailing & keeps
    // t_callplan_userlist requests from matching.
    if (body.rfind("type=5001", 0) == 0 && body.find("table=t_callplan&") != std::string::npos) {
      return std::string(R"({"5001":{"code":"1","msg":"refused"}})");
    }
    return std::nullopt;
  });
  AnswerNextMessageBox(1);
  Click(main.rg_RenWuJiHuaAnNiu);
  // The refused plan load shows the server's msg text in a box and leaves the tree without nodes.
  ASSERT_TRUE(WaitUntil([] { return LastBox().text == "refused"; }));
  EXPECT_EQ(LastBox().caption, "友情提示");
  EXPECT_EQ(main.rg_RenWuJiHuaYeMian.rg_JiHuaShu.NodeCount(), 0);
}

class PlanDelete : public PlanPage {
 protected:
  // index is the plan's node, kid its key, label the node text without the marker (the count
  // stays), and bids the numbers dispatched under the plan.
  struct Plan {
    int32_t index = -1;
    std::string kid;
    std::string label;
    std::vector<std::string> bids;
  };
  // The first plan of the demo merchant, with the numbers dispatched under it.
  Plan FirstPlan(rg_ZuJianBuJu_RenWuJiHua& page) {
    Plan p;
    p.index = 0;
    p.kid = std::to_string(page.rg_JiHuaShu.rg_QuJieDianShuJu(0));
    // Strips the marker by its byte length in the string's encoding, which can be more than one
    // byte.
    p.label = page.rg_JiHuaShu.rg_QuJieDianWenBen(0).substr(std::string("◉").size());
    const api::Node rows = ServerRows("t_call_umberlist", "agentid=\"" + Agent() + "\" and plan_hid=\"" + p.kid + "\"");
    for (int32_t i = 0; i < rows.Count(); ++i) p.bids.push_back(rows.Element(i).Member("bid").Text());
    return p;
  }
  // Lists, in the order sent, the table named in each delete request, cut from after "&table=" (7
  // characters) up to the next '&'.
  std::vector<std::string> DeleteTables() const {
    std::vector<std::string> out;
    for (const std::string& b : BodiesStartingWith("type=5003")) {
      const size_t at = b.find("&table=");
      out.push_back(b.substr(at + 7, b.find('&', at + 1) - at - 7));
    }
    return out;
  }
};

TEST_F(PlanDelete, AWrongCodeDeletesNothingTheRightOneDeletesPlanLinksAndFreesItsNumbers) {
  auto& main = OpenMainWindow();
  auto& page = ShowPlans(main);
  const Plan plan = FirstPlan(page);
  ASSERT_FALSE(plan.bids.empty());
  page.rg_JiHuaShu.SelectNode(plan.index);

  ClearBodies();
  const int32_t code = NextCode();
  // NextCode is the code the next delete prompt will show. The wrong answer is code + 1, except
  // that 9999 becomes 1000.
  AnswerNextInputBox(1, std::to_string(code == 9999 ? 1000 : code + 1));
  AnswerNextMessageBox(1);
  Click(page.rg_ShanChuJiHuaAnNiu);
  EXPECT_EQ(LastBox().text, "验证码不正确！");
  // The last two modals are the code prompt and then the error box. The prompt names the plan by
  // its label and shows the code.
  const auto shown = ShownModals();
  ASSERT_GE(shown.size(), 2u);
  EXPECT_EQ(shown[shown.size() - 2].caption, "删除任务计划");
  EXPECT_EQ(shown[shown.size() - 2].text,
            "注意：你将删除任务计划：【" + plan.label +
                "】,任务计划下有用户及派发的号码将一起清除,清除后,话务人员登录APP将无法看到该任务了,"
                "继续请输入防误删验证码【" +
                std::to_string(code) + "】是否继续删除？");
  // A wrong code sends no delete, and the plan row stays.
  WaitForIdleWorkers();
  EXPECT_TRUE(BodiesStartingWith("type=5003").empty());
  EXPECT_EQ(CountRows("t_callplan", "kid=\"" + plan.kid + "\""), 1);

  // Only the leading digits count.
  const int32_t right = NextCode();
  // The right code followed by letters is still accepted, because only the leading digits are
  // read.
  AnswerNextInputBox(1, std::to_string(right) + "abc");
  Click(page.rg_ShanChuJiHuaAnNiu);
  // The deletes go out in a fixed order: the plan, its group links, then its dispatched rows. The
  // third is keyed on plan_hid and then agentid.
  EXPECT_EQ(DeleteTables(), (std::vector<std::string>{"t_callplan", "t_callplan_userlist", "t_call_umberlist"}));
  const std::string a = Agent();
  EXPECT_NE(
      BodiesStartingWith("type=5003")[2].find("condition=plan_hid=\"" + plan.kid + "\" and agentid=\"" + a + "\""),
      std::string::npos);
  EXPECT_EQ(CountRows("t_callplan", "kid=\"" + plan.kid + "\""), 0);
  EXPECT_EQ(CountRows("t_callplan_userlist", "kid=\"" + plan.kid + "\""), 0);
  EXPECT_EQ(CountRows("t_call_umberlist", "plan_hid=\"" + plan.kid + "\""), 0);
  // Each number dispatched under the deleted plan has status "0" again in t_numberlist.
  for (const std::string& bid : plan.bids) {
    const api::Node number = ServerRows("t_numberlist", "agentid=\"" + a + "\" and bid=\"" + bid + "\"");
    ASSERT_EQ(number.Count(), 1);
    EXPECT_EQ(number.Element(0).Member("status").Text(), "0") << bid;
  }
  // The reload after the delete drops the plan's node.
  WaitForIdleTree(page);
  EXPECT_EQ(NodeIndex(page, "◉" + plan.label), -1);
}

// Once the plan row is gone, its links and dispatch rows are deleted whatever
// the other reply says: a refused second step still frees the numbers.
TEST_F(PlanDelete, ARefusedSecondStepStillFreesTheNumbersAndIsNamed) {
  auto& main = OpenMainWindow();
  auto& page = ShowPlans(main);
  const Plan plan = FirstPlan(page);
  ASSERT_FALSE(plan.bids.empty());
  page.rg_JiHuaShu.SelectNode(plan.index);
  // Only the link delete is refused, so the plan row and the dispatched rows still go, and the
  // links stay.
  SetAnswer([](const std::string& body) -> std::optional<std::string> {
    if (body.rfind("type=5003", 0) == 0 && body.find("table=t_callplan_userlist") != std::string::npos) {
      return std::string(R"({"5003":{"code":"1","msg":"refused"}})");
    }
    return std::nullopt;
  });
  ClearBodies();
  plat::ui::ClearModalRecords();
  AnswerNextInputBox(1, std::to_string(NextCode()));
  AnswerNextMessageBox(1);
  Click(page.rg_ShanChuJiHuaAnNiu);
  EXPECT_EQ(LastBox().text, "移除任务计划的人员分组失败：refused");
  EXPECT_EQ(LastBox().caption, "友情提示");
  // The code prompt, then a single box naming the failed step.
  EXPECT_EQ(ShownModals().size(), 2u);  // the code, then one box
  EXPECT_EQ(DeleteTables(), (std::vector<std::string>{"t_callplan", "t_callplan_userlist", "t_call_umberlist"}));
  EXPECT_EQ(CountRows("t_callplan", "kid=\"" + plan.kid + "\""), 0);
  EXPECT_GT(CountRows("t_callplan_userlist", "kid=\"" + plan.kid + "\""), 0);
  EXPECT_EQ(CountRows("t_call_umberlist", "plan_hid=\"" + plan.kid + "\""), 0);
  for (const std::string& bid : plan.bids) {
    const api::Node number = ServerRows("t_numberlist", "agentid=\"" + Agent() + "\" and bid=\"" + bid + "\"");
    ASSERT_EQ(number.Count(), 1);
    EXPECT_EQ(number.Element(0).Member("status").Text(), "0") << bid;
  }
  WaitForIdleTree(page);
  EXPECT_EQ(NodeIndex(page, "◉" + plan.label), -1);
}

TEST_F(PlanDelete, BothLaterStepsFailingAreNamedInOneBox) {
  auto& main = OpenMainWindow();
  auto& page = ShowPlans(main);
  const Plan plan = FirstPlan(page);
  page.rg_JiHuaShu.SelectNode(plan.index);
  // The link delete is refused, and the dispatch delete gets an empty reply, which is reported as
  // api::kNoConnection. Both failures are joined by a newline in one box.
  SetAnswer([](const std::string& body) -> std::optional<std::string> {
    if (body.rfind("type=5003", 0) == 0 && body.find("table=t_callplan_userlist") != std::string::npos) {
      return std::string(R"({"5003":{"code":"1","msg":"refused"}})");
    }
    if (body.rfind("type=5003", 0) == 0 && body.find("table=t_call_umberlist") != std::string::npos) {
      return std::string();  // no reply at all
    }
    return std::nullopt;
  });
  ClearBodies();
  plat::ui::ClearModalRecords();
  AnswerNextInputBox(1, std::to_string(NextCode()));
  AnswerNextMessageBox(1);
  Click(page.rg_ShanChuJiHuaAnNiu);
  EXPECT_EQ(ShownModals().size(), 2u);
  EXPECT_EQ(LastBox().text,
            std::string("移除任务计划的人员分组失败：refused\n清除任务计划派发的号码失败：") + api::kNoConnection);
  EXPECT_EQ(DeleteTables(), (std::vector<std::string>{"t_callplan", "t_callplan_userlist", "t_call_umberlist"}));
  EXPECT_EQ(CountRows("t_callplan", "kid=\"" + plan.kid + "\""), 0);
  WaitForIdleTree(page);
  EXPECT_EQ(NodeIndex(page, "◉" + plan.label), -1);
}

// An ordinary administrator may not delete plans: the first step is refused and
// nothing else is sent, so the plan keeps its links and numbers.
TEST_F(PlanDelete, ARefusedFirstStepStopsAndLeavesPlanLinksAndNumbers) {
  // This account logs in with types "1". The server refuses its plan delete with its own message.
  auto& main = OpenMainWindow("13800000001", kDemoPassword);
  ASSERT_EQ(rg_DengLuXinXi.types.Get(), "1");
  auto& page = ShowPlans(main);
  const Plan plan = FirstPlan(page);
  ASSERT_FALSE(plan.bids.empty());
  const int32_t links = CountRows("t_callplan_userlist", "kid=\"" + plan.kid + "\"");
  ASSERT_GT(links, 0);
  page.rg_JiHuaShu.SelectNode(plan.index);
  ClearBodies();
  plat::ui::ClearModalRecords();
  AnswerNextInputBox(1, std::to_string(NextCode()));
  AnswerNextMessageBox(1);
  Click(page.rg_ShanChuJiHuaAnNiu);
  EXPECT_EQ(LastBox().text, "删除任务计划失败：普通管理员无权进行此操作");
  EXPECT_EQ(LastBox().caption, "友情提示");
  WaitForIdleWorkers();
  // After the refusal only the plan delete has gone out. Links and dispatched rows are unchanged,
  // its numbers keep status "1", and the plan node stays.
  EXPECT_EQ(DeleteTables(), (std::vector<std::string>{"t_callplan"}));
  EXPECT_EQ(CountRows("t_callplan", "kid=\"" + plan.kid + "\""), 1);
  EXPECT_EQ(CountRows("t_callplan_userlist", "kid=\"" + plan.kid + "\""), links);
  EXPECT_EQ(CountRows("t_call_umberlist", "plan_hid=\"" + plan.kid + "\""), static_cast<int32_t>(plan.bids.size()));
  for (const std::string& bid : plan.bids) {
    const api::Node number = ServerRows("t_numberlist", "agentid=\"" + Agent() + "\" and bid=\"" + bid + "\"");
    ASSERT_EQ(number.Count(), 1);
    EXPECT_EQ(number.Element(0).Member("status").Text(), "1") << bid;
  }
  EXPECT_NE(NodeIndex(page, "◉" + plan.label), -1);
}

}  // namespace
}  // namespace brenvo::test

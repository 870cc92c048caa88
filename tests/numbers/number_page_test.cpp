/*
 * Tests the number page inside the main window: the category tree with its counts, the paged
 * number list, phone search, deleting a number or a category, clearing a category by status, the
 * focus-driven refresh handler, and failed loads. Most tests start from OpenNumbers, which waits
 * for the four demo categories and clears the recorded bodies. They then select a category with
 * SelectCategory and compare each posted body exactly with PageBody or a literal built from Key()
 * and Agent(). Message boxes, input boxes and popup choices are answered before the click that
 * raises them. Results are read back through ServerRows, CountOn and TidOf, and loads finish
 * asynchronously, so checks wait with WaitUntil, WaitForPage or WaitForIdleWorkers.
 */
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <string>
#include <vector>

#include "platform/ui/click.h"
#include "platform/ui/menus.h"
#include "platform/ui/native.h"
#include "tests/numbers/numbers_fixture.h"

namespace brenvo::test {
namespace {

// The fixture already supplies everything these tests need.
class NumberPage : public NumbersTest {};

// The demo merchant's categories, newest first, with their sizes.
struct DemoCategory {
  const char* name;
  int numbers;
};
const DemoCategory kDemo[] = {{"活动报名", 120}, {"待回访", 180}, {"老客户", 260}, {"新客户", 320}};

// Before the number page button is clicked, the label reads 0/0 and both paging buttons are off.
TEST_F(NumberPage, TreeShowsCountsAndTheFirstPageComesWithTheExactBodies) {
  auto& m = OpenMainWindow();
  Page& p = m.rg_HaoMaKuYeMian;
  EXPECT_EQ(p.rg_YeMaBiaoQian.Text(), "页码:0/0");
  EXPECT_FALSE(p.rg_ShangYiYeAnNiu.Enabled());
  EXPECT_FALSE(p.rg_XiaYiYeAnNiu.Enabled());
  Click(m.rg_HaoMaKuAnNiu);
  // Waiting for the last node to stop ending in "()" waits until its count has been filled in, not
  // just until the node exists.
  ASSERT_TRUE(WaitUntil([&] { return p.rg_FenLeiShu.NodeCount() == 4 && !NodeText(p, 3).ends_with("()"); }));

  const std::string prefix = "type=5001&userkey=" + Key();
  // The staff page, shown first, loads its own tree meanwhile: only the number
  // page's tables count here.
  std::vector<std::string> queries;
  // Only bodies for the two number tables are kept, because the staff page posts its own 5001
  // queries at the same time.
  for (const std::string& b : BodiesStartingWith(prefix)) {
    if (b.find("&table=t_numberType&") != std::string::npos || b.find("&table=t_numberlist&") != std::string::npos) {
      queries.push_back(b);
    }
  }
  // Five queries: one for the tree, then one COUNT(*) for each of the four categories, in node
  // order.
  ASSERT_EQ(queries.size(), 5u);
  // Sorting by creationtime Desc puts the newest category first, and page=-1 with num=0 fetches
  // them all.
  EXPECT_EQ(queries[0], prefix + "&table=t_numberType&field=*&condition=agentid=\"" + Agent() +
                            "\"&sort=creationtime Desc&page=-1&num=0");
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(kDemo[i].name);
    const std::string tid = TidOf(kDemo[i].name);
    EXPECT_EQ(NodeText(p, i), std::string(kDemo[i].name) + "(" + std::to_string(kDemo[i].numbers) + ")");
    // Each node's data is its tid as a number.
    EXPECT_EQ(p.rg_FenLeiShu.rg_QuJieDianShuJu(i), std::stoi(tid));
    // The count query is sent per node in tree order. Note the two spaces before "and" in its
    // condition.
    EXPECT_EQ(queries[static_cast<size_t>(i) + 1], prefix + "&table=t_numberlist&field=COUNT(*)&condition=agentid=\"" +
                                                       Agent() + "\"  and tid=\"" + tid + "\"&sort=&page=-1&num=0");
  }
  // Loading the tree selects nothing.
  EXPECT_EQ(p.rg_FenLeiShu.rg_QuXuanZhongJieDian(), -1);

  SelectCategory(p, "活动报名", "页码：1/3");
  const std::string tid = TidOf("活动报名");
  // Selecting a node records its tid and its full node text, count included, in the shared page
  // state.
  EXPECT_EQ(rg_DangQianHaoMaFenLeiID.Get(), tid);
  EXPECT_EQ(rg_DangQianHaoMaFenLeiMing.Get(), "活动报名(120)");
  EXPECT_EQ(p.rg_YeMaKuang.Text(), "1");
  EXPECT_FALSE(p.rg_ShangYiYeAnNiu.Enabled());
  EXPECT_TRUE(p.rg_XiaYiYeAnNiu.Enabled());
  ASSERT_EQ(p.rg_HaoMaLieBiao.rg_QuHangShu(), 50);

  // The list is checked through its native table view to read header titles and column widths.
  auto* view = qobject_cast<QTableView*>(plat::ui::detail::Access::Native(p.rg_HaoMaLieBiao));
  ASSERT_NE(view, nullptr);
  const char* titles[] = {"id", "随机id", "手机号", "姓名", "状态", "创建时间"};
  const int widths[] = {60, 100, 100, 100, 100, 130};
  for (int c = 0; c < 6; ++c) {
    EXPECT_EQ(view->model()->headerData(c, Qt::Horizontal).toString().toStdString(), titles[c]);
    EXPECT_EQ(view->horizontalHeader()->sectionSize(c), widths[c]);
  }
  // The rows are the server's first 50 of the category, oldest first.
  const api::Node rows = ServerRows("t_numberlist", "tid=\"" + tid + "\"");
  ASSERT_EQ(rows.Count(), 120);
  // Checks the first and the last row of page one.
  for (int r : {0, 49}) {
    const api::Node row = rows.Element(r);
    EXPECT_EQ(p.rg_HaoMaLieBiao.rg_QuDanYuanGeWenBen(r, 0), row.Member("bid").Text());
    EXPECT_EQ(p.rg_HaoMaLieBiao.rg_QuDanYuanGeWenBen(r, 1), row.Member("serialnumber").Text());
    EXPECT_FALSE(row.Member("serialnumber").Text().empty());
    EXPECT_EQ(p.rg_HaoMaLieBiao.rg_QuDanYuanGeWenBen(r, 2), row.Member("phone").Text());
    EXPECT_EQ(p.rg_HaoMaLieBiao.rg_QuDanYuanGeWenBen(r, 3), row.Member("names").Text());
    // Every number in this demo category has status 0, shown as unassigned.
    EXPECT_EQ(p.rg_HaoMaLieBiao.rg_QuDanYuanGeWenBen(r, 4), "未分配");
    EXPECT_EQ(p.rg_HaoMaLieBiao.rg_QuDanYuanGeWenBen(r, 5), row.Member("creationtime").Text());
  }
}

TEST_F(NumberPage, StatusShowsAssignedForEverythingButZero) {
  Page& p = OpenNumbers();
  // Fakes only the full-row list query. Count and tree queries return nullopt and still reach the
  // server.
  SetAnswer([](const std::string& body) -> std::optional<std::string> {
    if (body.find("field=*") == std::string::npos || body.find("table=t_numberlist") == std::string::npos) {
      return std::nullopt;
    }
    // zpage 1 makes the label 1/1 and leaves next disabled; the five rows cover status 0, 1,
    // empty, missing and "00".
    return std::string(R"({"5001":{"code":"0","msg":"","dataoA":{"page":0,"zpage":1,"data":[)"
                       R"({"bid":"1","status":"0"},{"bid":"2","status":"1"},{"bid":"3","status":""},)"
                       R"({"bid":"4"},{"bid":"5","status":"00"}]}}})");
  });
  p.rg_FenLeiShu.SelectNode(0);
  ASSERT_TRUE(WaitUntil([&] { return p.rg_HaoMaLieBiao.rg_QuHangShu() == 5; }));
  // Only the exact text "0" counts as unassigned; "", a missing field and "00" all show as
  // assigned.
  const char* expected[] = {"未分配", "已分配", "已分配", "已分配", "已分配"};
  for (int r = 0; r < 5; ++r) EXPECT_EQ(p.rg_HaoMaLieBiao.rg_QuDanYuanGeWenBen(r, 4), expected[r]) << r;
  EXPECT_EQ(p.rg_YeMaBiaoQian.Text(), "页码：1/1");
  EXPECT_FALSE(p.rg_XiaYiYeAnNiu.Enabled());
}

TEST_F(NumberPage, PagingStepsJumpsAndNeverAsksForANegativePage) {
  Page& p = OpenNumbers();
  SelectCategory(p, "活动报名", "页码：1/3");
  const std::string tid = TidOf("活动报名");

  // Pages are zero-based in the body: the second page sends page=1 and its label reads 2/3.
  Click(p.rg_XiaYiYeAnNiu);
  ASSERT_TRUE(WaitForPage(p, PageBody(tid, 1), "页码：2/3"));
  EXPECT_TRUE(p.rg_ShangYiYeAnNiu.Enabled());
  EXPECT_TRUE(p.rg_XiaYiYeAnNiu.Enabled());
  Click(p.rg_XiaYiYeAnNiu);
  ASSERT_TRUE(WaitForPage(p, PageBody(tid, 2), "页码：3/3"));
  // The last page holds 120 - 2*50 = 20 rows.
  EXPECT_EQ(p.rg_HaoMaLieBiao.rg_QuHangShu(), 20);
  EXPECT_FALSE(p.rg_XiaYiYeAnNiu.Enabled());
  // Next on the last page does nothing, even when raised from code.
  ClearBodies();
  plat::ui::rg_ChuFaDanJi(p.rg_XiaYiYeAnNiu);
  WaitForIdleWorkers();
  EXPECT_TRUE(BodiesStartingWith("type=5001").empty());

  Click(p.rg_ShouYeAnNiu);
  ASSERT_TRUE(WaitForPage(p, PageBody(tid, 0), "页码：1/3"));
  ClearBodies();
  // The same guard holds for previous on page one.
  plat::ui::rg_ChuFaDanJi(p.rg_ShangYiYeAnNiu);
  WaitForIdleWorkers();
  EXPECT_TRUE(BodiesStartingWith("type=5001").empty());
  // Last sends page=2 for three pages.
  Click(p.rg_WeiYeAnNiu);
  ASSERT_TRUE(WaitForPage(p, PageBody(tid, 2), "页码：3/3"));

  // A typed page is 1-based; beyond the count it is sent as it is and the
  // server's answer shows. "0" and an empty box ask for page 0, never -1.
  struct Jump {
    const char* typed;
    int sent;
    const char* label;
  };
  // "2" sends 1, and "9" sends 8, where the server's answer shows 3/3. "0", an empty box and "-5"
  // all send page 0.
  for (const Jump& j : {Jump{"2", 1, "页码：2/3"}, Jump{"9", 8, "页码：3/3"}, Jump{"0", 0, "页码：1/3"},
                        Jump{"", 0, "页码：1/3"}, Jump{"-5", 0, "页码：1/3"}}) {
    SCOPED_TRACE(j.typed);
    // Emptied first so that TypeText starts from a blank box.
    p.rg_YeMaKuang.SetText("");
    ClearBodies();
    TypeText(p.rg_YeMaKuang, "x");  // refused: only digits and "-" go in
    EXPECT_EQ(p.rg_YeMaKuang.Text(), "");
    TypeText(p.rg_YeMaKuang, j.typed);
    // An empty entry has to come from an edit, so a digit is typed and then deleted.
    if (*j.typed == '\0') {
      // The user types a digit and deletes it again.
      TypeText(p.rg_YeMaKuang, "3");
      QTest::keyClick(plat::ui::detail::Access::Native(p.rg_YeMaKuang), Qt::Key_Backspace);
      EXPECT_EQ(p.rg_YeMaKuang.Text(), "");
    }
    Click(p.rg_TiaoZhuanAnNiu);
    ASSERT_TRUE(WaitForPage(p, PageBody(tid, j.sent), j.label));
    // Checks every body of the round, not just the expected one, for a negative page.
    for (const std::string& b : BodiesStartingWith("type=5001")) EXPECT_EQ(b.find("&page=-"), std::string::npos) << b;
  }

  // The last page of an empty category is page 0.
  AddCategoryOnServer("空分类", "1790000001");
  Click(p.rg_ShuaXinAnNiu);
  ASSERT_TRUE(WaitUntil([&] { return NodeOf(p, "空分类") >= 0 && p.rg_FenLeiShu.NodeCount() == 5; }));
  const std::string empty_tid = TidOf("空分类");
  // Zero numbers give zero pages, so the label reads 1/0 and both step buttons are off.
  SelectCategory(p, "空分类", "页码：1/0");
  EXPECT_EQ(p.rg_HaoMaLieBiao.rg_QuHangShu(), 0);
  EXPECT_FALSE(p.rg_ShangYiYeAnNiu.Enabled());
  EXPECT_FALSE(p.rg_XiaYiYeAnNiu.Enabled());
  ClearBodies();
  // The last page of zero pages would be 0 - 1 = -1; the page sends 0 instead.
  Click(p.rg_WeiYeAnNiu);
  ASSERT_TRUE(WaitForPage(p, PageBody(empty_tid, 0), "页码：1/0"));
}

TEST_F(NumberPage, PhoneSearchFindsTheNumberAndAQuoteMatchesNothing) {
  Page& p = OpenNumbers();
  SelectCategory(p, "活动报名", "页码：1/3");
  const std::string tid = TidOf("活动报名");
  // Column 2 holds the phone; row 7 is any row on the first page.
  const std::string phone = p.rg_HaoMaLieBiao.rg_QuDanYuanGeWenBen(7, 2);
  ASSERT_FALSE(phone.empty());

  TypeText(p.rg_SouSuoKuang, phone);
  Click(p.rg_SouSuoAnNiu);
  // The search adds a phone term, with two spaces before "and", to the page-0 query.
  ASSERT_TRUE(WaitForPage(p, PageBody(tid, 0, " and  phone=\"" + phone + "\""), "页码：1/1"));
  ASSERT_EQ(p.rg_HaoMaLieBiao.rg_QuHangShu(), 1);
  EXPECT_EQ(p.rg_HaoMaLieBiao.rg_QuDanYuanGeWenBen(0, 2), phone);
  // A search empties the search box.
  EXPECT_EQ(p.rg_SouSuoKuang.Text(), "");

  // A quote cannot end the literal: the text is looked for as it is.
  TypeText(p.rg_SouSuoKuang, phone + "\" or \"1\"=\"1");
  Click(p.rg_SouSuoAnNiu);
  ASSERT_TRUE(WaitForPage(p, PageBody(tid, 0, " and  phone=\"" + phone + "%5C%22%20or%20%5C%221%5C%22%3D%5C%221\""),
                          "页码：1/0"));
  EXPECT_EQ(p.rg_HaoMaLieBiao.rg_QuHangShu(), 0);

  // The search is not remembered: the next step loads the category unfiltered.
  Click(p.rg_ShouYeAnNiu);
  ASSERT_TRUE(WaitForPage(p, PageBody(tid, 0), "页码：1/3"));
}

TEST_F(NumberPage, DeleteNumberWantsTheRightCodeAndActsOnTheSelectedRow) {
  Page& p = OpenNumbers();
  // Nothing selected: the page asks for a row first.
  AnswerNextMessageBox(plat::ui::kIdOk);
  Click(p.rg_ShanChuHaoMaAnNiu);
  EXPECT_EQ(LastBox().text, "请先选中下列表中的指定号码");
  EXPECT_EQ(LastBox().caption, "友情提醒");

  SelectCategory(p, "活动报名", "页码：1/3");
  const std::string tid = TidOf("活动报名");
  // Selecting a row records its bid in the shared rg_XuanZhongHaoMa state.
  p.rg_HaoMaLieBiao.SelectRow(3);
  const std::string bid = p.rg_HaoMaLieBiao.rg_QuDanYuanGeWenBen(3, 0);
  const std::string phone = p.rg_HaoMaLieBiao.rg_QuDanYuanGeWenBen(3, 2);
  EXPECT_EQ(rg_XuanZhongHaoMa.bid.Get(), bid);

  // NextCode gives the code the page will show in its prompt, so the test can answer with or
  // without it.
  const int32_t code = NextCode();
  ClearBodies();
  plat::ui::ClearModalRecords();
  // The code is compared as text, so "0" plus the code is refused even though it has the same
  // numeric value.
  AnswerNextInputBox(1, "0" + std::to_string(code));  // the digits with a leading zero are wrong
  AnswerNextMessageBox(plat::ui::kIdOk);
  Click(p.rg_ShanChuHaoMaAnNiu);
  auto shown = ShownModals();
  // Two boxes: the prompt, which names the phone and the code, and the error.
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].caption, "单个号码删除");
  EXPECT_EQ(shown[0].text,
            "需要删除【" + phone + "】该号码,请在框中输入防止误删验证码【" + std::to_string(code) + "】");
  EXPECT_EQ(shown[1].text, "误删验证码输入错误");
  WaitForIdleWorkers();
  // A wrong code posts no delete, and the number stays on the server.
  EXPECT_TRUE(BodiesStartingWith("type=5003").empty());
  EXPECT_EQ(CountOn("bid=\"" + bid + "\""), 1);

  const int32_t code2 = NextCode();
  AnswerNextInputBox(1, std::to_string(code2));
  AnswerNextMessageBox(plat::ui::kIdOk);
  Click(p.rg_ShanChuHaoMaAnNiu);
  const auto deletes = BodiesStartingWith("type=5003");
  ASSERT_EQ(deletes.size(), 1u);
  // The delete is limited by both bid and agentid. This condition has a single space before "and".
  EXPECT_EQ(deletes[0], "type=5003&userkey=" + Key() + "&table=t_numberlist&condition=bid=\"" + bid +
                            "\" and agentid=\"" + Agent() + "\"");
  EXPECT_EQ(LastBox().caption, "友情提示");
  EXPECT_EQ(CountOn("bid=\"" + bid + "\""), 0);
  // The same page reloads without the number.
  ASSERT_TRUE(
      WaitUntil([&] { return Count(PageBody(tid, 0)) == 1 && p.rg_HaoMaLieBiao.rg_QuDanYuanGeWenBen(3, 0) != bid; }));
  // With 119 numbers left, page one still fills 50 rows.
  EXPECT_EQ(p.rg_HaoMaLieBiao.rg_QuHangShu(), 50);
}

TEST_F(NumberPage, DeleteCategoryIsRefusedWhileItHoldsNumbers) {
  Page& p = OpenNumbers();
  AnswerNextMessageBox(plat::ui::kIdOk);
  // With no node selected, the button only asks for a category.
  Click(p.rg_ShanChuFenLeiAnNiu);
  EXPECT_EQ(LastBox().text, "请先选择分类");

  // A category whose count says it holds numbers is refused by the page.
  p.rg_FenLeiShu.SelectNode(NodeOf(p, "活动报名"));
  ClearBodies();
  AnswerNextMessageBox(plat::ui::kIdOk);
  Click(p.rg_ShanChuFenLeiAnNiu);
  EXPECT_EQ(LastBox().text, "该分组下有号码,请先将号码删除或则移动至其他分类,再删除！");
  WaitForIdleWorkers();
  EXPECT_TRUE(BodiesStartingWith("type=5003").empty());

  // A category that received numbers since the tree loaded still reads (0):
  // the server refuses it and its msg shows.
  const std::string full = AddCategoryOnServer("后来有号", "1790000002");
  const std::string empty = AddCategoryOnServer("一直为空", "1790000003");
  Click(p.rg_ShuaXinAnNiu);
  // Six nodes once the reload has filled in every count.
  ASSERT_TRUE(WaitUntil([&] { return p.rg_FenLeiShu.NodeCount() == 6 && !NodeText(p, 5).ends_with("()"); }));
  // The number arrives after the tree loaded, so the node still reads (0) and the page lets the
  // delete through to the server.
  AddNumberOnServer(full, "13912345678");
  p.rg_FenLeiShu.SelectNode(NodeOf(p, "后来有号"));
  ClearBodies();
  plat::ui::ClearModalRecords();
  AnswerNextMessageBox(plat::ui::kIdOk);  // the question
  AnswerNextMessageBox(plat::ui::kIdOk);  // the server's msg
  Click(p.rg_ShanChuFenLeiAnNiu);
  auto shown = ShownModals();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].text, "是否确认删除该分类？");
  EXPECT_FALSE(shown[1].text.empty());
  EXPECT_EQ(shown[1].caption, "友情提示");
  // The delete asks for the category's tid under this agentid.
  ASSERT_EQ(BodiesStartingWith("type=5003").size(), 1u);
  EXPECT_EQ(BodiesStartingWith("type=5003")[0], "type=5003&userkey=" + Key() + "&table=t_numberType&condition=tid=\"" +
                                                    full + "\" and agentid=\"" + Agent() + "\"");
  // The server refused, so the category still exists.
  EXPECT_EQ(TidOf("后来有号"), full);

  // An empty one goes after OK, and the tree reloads without it.
  p.rg_FenLeiShu.SelectNode(NodeOf(p, "一直为空"));
  plat::ui::ClearModalRecords();
  AnswerNextMessageBox(plat::ui::kIdOk);
  Click(p.rg_ShanChuFenLeiAnNiu);
  // A successful delete shows only the question, with no result box.
  EXPECT_EQ(ShownModals().size(), 1u);
  // TidOf returns an empty string once the server has no row with that name.
  EXPECT_EQ(TidOf("一直为空"), "");
  ASSERT_TRUE(WaitUntil([&] { return p.rg_FenLeiShu.NodeCount() == 5 && NodeOf(p, "一直为空") < 0; }));
  (void)empty;
}

TEST_F(NumberPage, EachClearModeRemovesExactlyItsStatus) {
  Page& p = OpenNumbers();
  struct Case {
    // 20001 clears assigned numbers (status 1), 20002 clears unassigned ones (status 0), and 20003
    // clears them all, as the cases below show.
    int32_t command;
    const char* category;
    const char* status_term;  // appended to the condition
    const char* prompt_tail;
  };
  const Case cases[] = {
      {20001, "新客户", " and status=\"1\"", "】分类下已经分配的资源,请在框中输入防止误删验证码【"},
      {20002, "老客户", " and status=\"0\"", "】分类下未分配的资源,请在框中输入防止误删验证码【"},
      {20003, "待回访", "", "】分类下所有的号码资源数据,请在框中输入防止误删验证码【"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.category);
    const std::string tid = TidOf(c.category);
    // Each category must hold both statuses, so that a wrong mode would show up in a count.
    const int assigned = CountOn("tid=\"" + tid + "\" and status=\"1\"");
    const int free = CountOn("tid=\"" + tid + "\" and status=\"0\"");
    ASSERT_GT(assigned, 0);
    ASSERT_GT(free, 0);
    const int32_t node = NodeOf(p, c.category);
    const std::string node_text = NodeText(p, node);
    p.rg_FenLeiShu.SelectNode(node);
    // Waits for the list load that the selection starts, so it cannot land after the bodies are
    // cleared.
    ASSERT_TRUE(WaitUntil([&] { return Count(PageBody(tid, 0)) >= 1; }));

    ClearBodies();
    plat::ui::ClearModalRecords();
    const int32_t code = NextCode();
    // Picks the popup entry ahead of time, since the click opens the menu.
    plat::ui::ChooseNextPopupCommand(c.command);
    AnswerNextInputBox(1, std::to_string(code));
    AnswerNextMessageBox(plat::ui::kIdOk);
    Click(p.rg_QingKongHaoMaAnNiu);
    const auto shown = ShownModals();
    // Three boxes in order: the menu's caption, the code prompt naming the node text, and the
    // result.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].caption, "清空");
    EXPECT_EQ(shown[1].caption, "清空号码资源");
    EXPECT_EQ(shown[1].text, "将清除【" + node_text + c.prompt_tail + std::to_string(code) + "】");
    const auto deletes = BodiesStartingWith("type=5003");
    ASSERT_EQ(deletes.size(), 1u);
    EXPECT_EQ(deletes[0], "type=5003&userkey=" + Key() + "&table=t_numberlist&condition=tid=\"" + tid +
                              "\" and agentid=\"" + Agent() + "\"" + c.status_term);
    // For example, 20002 keeps the assigned numbers, so the status 1 count must stay at its
    // earlier value.
    const bool clears_assigned = c.command != 20002;
    const bool clears_free = c.command != 20001;
    EXPECT_EQ(CountOn("tid=\"" + tid + "\" and status=\"1\""), clears_assigned ? 0 : assigned);
    EXPECT_EQ(CountOn("tid=\"" + tid + "\" and status=\"0\""), clears_free ? 0 : free);
    // The tree reloads with the new count.
    const int left = (clears_assigned ? 0 : assigned) + (clears_free ? 0 : free);
    ASSERT_TRUE(WaitUntil([&] {
      return NodeOf(p, c.category) >= 0 &&
             NodeText(p, NodeOf(p, c.category)) == std::string(c.category) + "(" + std::to_string(left) + ")";
    }));
  }
  // After the reload no node is selected: a clear asks for a category first.
  plat::ui::ClearModalRecords();
  plat::ui::ChooseNextPopupCommand(20003);
  AnswerNextMessageBox(plat::ui::kIdOk);
  Click(p.rg_QingKongHaoMaAnNiu);
  EXPECT_EQ(LastBox().text, "请先选择左侧的号码分类");
}

// The refresh handler alone, run by focusing the page and a frame in code.
TEST_F(NumberPage, RefreshHandlerReloadsTheListOncePerRaisingAndTheTreeFirst) {
  Page& p = OpenNumbers();
  SelectCategory(p, "活动报名", "页码：1/3");
  const std::string tid = TidOf("活动报名");
  Click(p.rg_XiaYiYeAnNiu);
  ASSERT_TRUE(WaitForPage(p, PageBody(tid, 1), "页码：2/3"));

  // The list flag is set once, then four rounds move focus between the page and a frame.
  rg_LieBiaoXuShuaXin.Set();
  ClearBodies();
  for (int i = 0; i < 4; ++i) {
    p.SetFocus();
    p.rg_BeiJingKuang.SetFocus();
    ProcessEvents();
  }
  // The reload goes to page 0, not back to the second page that was showing.
  ASSERT_TRUE(WaitForPage(p, PageBody(tid, 0), "页码：1/3"));
  WaitForIdleWorkers();
  EXPECT_EQ(BodiesStartingWith("type=5001").size(), 1u);
  // The flag stays set, yet four focus rounds give one load: the list reloads once per raising of
  // the flag, not at every focus.
  EXPECT_TRUE(rg_LieBiaoXuShuaXin.IsSet()) << "the staff page clears the list flag";

  // Both flags: the tree first and alone, the list at the next focus.
  rg_LieBiaoXuShuaXin.Set();
  // With both flags set, the first focus reloads only the tree.
  rg_FenZuXuShuaXin.Set();
  ClearBodies();
  p.SetFocus();
  // Five bodies: the tree query and four counts.
  ASSERT_TRUE(WaitUntil([&] { return BodiesStartingWith("type=5001").size() == 5; }));
  EXPECT_FALSE(rg_FenZuXuShuaXin.IsSet());
  WaitForIdleWorkers();
  // No list load comes with the tree reload; it waits for the next focus.
  EXPECT_EQ(Count(PageBody(tid, 0)), 0u);
  p.SetFocus();
  ASSERT_TRUE(WaitUntil([&] { return Count(PageBody(tid, 0)) == 1; }));
}

// A refused or failed load says why instead of showing an empty list silently.
TEST_F(NumberPage, FailedLoadsTellTheUser) {
  Page& p = OpenNumbers();
  SelectCategory(p, "活动报名", "页码：1/3");
  // An empty reply stands for a failed list load, and code "1" with a msg for a refused tree load.
  // All other bodies reach the server.
  SetAnswer([](const std::string& body) -> std::optional<std::string> {
    if (body.find("table=t_numberlist&field=*") != std::string::npos) return std::string();
    if (body.find("table=t_numberType") != std::string::npos) {
      return std::string(R"({"5001":{"code":"1","msg":"查询被拒绝"}})");
    }
    return std::nullopt;
  });
  plat::ui::ClearModalRecords();
  AnswerNextMessageBox(plat::ui::kIdOk);
  Click(p.rg_ShouYeAnNiu);
  // The failed list load shows the library's no-connection text.
  ASSERT_TRUE(WaitUntil([&] { return LastBox().text == api::kNoConnection; }));
  EXPECT_EQ(LastBox().caption, "友情提醒");
  EXPECT_EQ(p.rg_HaoMaLieBiao.rg_QuHangShu(), 0);
  // The list is emptied, showing no pages, and next turns off.
  EXPECT_EQ(p.rg_YeMaBiaoQian.Text(), "页码：1/0");
  EXPECT_FALSE(p.rg_XiaYiYeAnNiu.Enabled());

  AnswerNextMessageBox(plat::ui::kIdOk);
  Click(p.rg_ShuaXinAnNiu);
  // The server's msg is shown as it came.
  ASSERT_TRUE(WaitUntil([&] { return LastBox().text == "查询被拒绝"; }));
  // A refused tree load leaves the tree empty.
  EXPECT_EQ(p.rg_FenLeiShu.NodeCount(), 0);
  // Emptying the tree keeps the page's category.
  EXPECT_EQ(rg_DangQianHaoMaFenLeiID.Get(), TidOf("活动报名"));
}

}  // namespace
}  // namespace brenvo::test

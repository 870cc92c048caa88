/*
 * Drives the dispatch dialog against the in-process server. Each test puts plans, staff and free
 * numbers into the database, picks a plan and a category, and sets per-row quantities. It then
 * checks the run started by the dispatch button through its confirmation box, its final summary
 * box, the 7001 request bodies it sends, and the rows the server writes to t_call_umberlist and
 * t_numberlist. RunAndCheck is the shared path for a run that reaches its summary; other tests
 * stop earlier, at the demand check or by closing the window. DirectDispatch acts as a second
 * client that posts 7001 requests while the dialog is open.
 */
#include <atomic>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "tests/plans/dispatch_fixture.h"
#include "tests/support/gate.h"

namespace brenvo::test {
namespace {

// Adds to DispatchTest a helper that waits out a whole run and a way to dispatch numbers without
// going through the dialog.
class DispatchDialog : public DispatchTest {
 protected:
  // Presses "立即派发", answers Yes, and once the final box shows hands its text
  // and the rows' statuses to check() before pressing OK; waits for the end.
  void RunAndCheck(rg_ChuangKou_PaFaHaoMa& w,
                   const std::function<void(const std::string&, const std::vector<std::string>&)>& check) {
    // Only the hook sets this. The wait below needs both it and the end of the run, so a run that
    // ends without a summary box fails after 30 seconds instead of passing.
    bool seen = false;
    // The hook is registered before the click so it is in place when the summary box appears. Its
    // checks run while that box is modal, so they prove the run is still marked running, the
    // button disabled and the wait box shown until OK is pressed.
    OnNextMessageBox([&](const std::string& text) {
      seen = true;
      EXPECT_TRUE(w.Running());
      EXPECT_FALSE(w.rg_LiJiPaFaAnNiu.Enabled());
      EXPECT_TRUE(w.rg_DengDaiKuang.Visible());
      check(text, Statuses(w));
    });
    // Answers the confirmation box raised by the click; the summary box that follows is handled by
    // the hook above.
    AnswerNextMessageBox(plat::ui::kIdYes);
    Click(w.rg_LiJiPaFaAnNiu);
    ASSERT_TRUE(WaitUntil([&] { return seen && !w.Running(); }, std::chrono::seconds(30)));
    EXPECT_TRUE(w.rg_LiJiPaFaAnNiu.Enabled());
    EXPECT_TRUE(w.rg_JiHuaLieBiao.Enabled());
    EXPECT_FALSE(w.rg_DengDaiKuang.Visible());
    // The staff list is emptied when a run ends, so row statuses can only be read inside check().
    EXPECT_EQ(w.rg_RenYuanLieBiao.rg_QuHangShu(), 0);
  }

  // Sends one 7001 request with the logged-in key, as another client would, skipping the dialog
  // and its demand check. Returns the raw reply, which callers search for a code of 0.
  std::string DirectDispatch(int kid, int uid, int tid, int num) {
    return PostToServer("type=7001&userkey=" + Key() + "&plan_hid=" + std::to_string(kid) + "&user_id=" +
                        std::to_string(uid) + "&tid=" + std::to_string(tid) + "&num=" + std::to_string(num));
  }
};

TEST_F(DispatchDialog, ThreeStaffGetTenDistinctNumbersEachFromTheCategory) {
  LogInAs(kDemoPhone, kDemoPassword);
  // Plan 9401, linked group 9501 of staff 9601 to 9603, and category 9701 with 40 free numbers.
  PutPlanWithStaff(9401, 9501, 9601, 3, true);
  PutCategory(9701, 40);
  rg_ChuangKou_PaFaHaoMa w;
  InsideModal(w, [&] {
    // The quantity box starts at 500. With nothing picked the staff list is empty, so the button
    // only shows a box.
    EXPECT_EQ(w.rg_PaFaShuLiangKuang.Text(), "500");
    AnswerNextMessageBox(1);
    Click(w.rg_LiJiPaFaAnNiu);
    EXPECT_EQ(LastBox().text, "没有需要派发的人员信息");

    PickPlanAndCategory(w, 9401, 9701);
    // The counts show 3 staff and 40 free numbers in the picked category.
    EXPECT_EQ(w.rg_RenShu.Text(), "3");
    EXPECT_EQ(w.rg_KuHaoMaShu.Text(), "40");
    ASSERT_EQ(w.rg_RenYuanLieBiao.rg_QuHangShu(), 3);
    // Columns 0 to 3 hold uid, name, group name and a count that starts at 0; Statuses reads
    // column 5.
    EXPECT_EQ(w.rg_RenYuanLieBiao.rg_QuDanYuanGeWenBen(0, 0), "9601");
    EXPECT_EQ(w.rg_RenYuanLieBiao.rg_QuDanYuanGeWenBen(0, 1), "员工9601");
    EXPECT_EQ(w.rg_RenYuanLieBiao.rg_QuDanYuanGeWenBen(0, 2), "派发组9501");
    EXPECT_EQ(w.rg_RenYuanLieBiao.rg_QuDanYuanGeWenBen(0, 3), "0");
    EXPECT_EQ(Statuses(w), (std::vector<std::string>{"待派发", "待派发", "待派发"}));

    // With no row given, 10 goes to every row, so the demand is 3 × 10 = 30, within the 40 free.
    SetQuantity(w, "10");
    EXPECT_EQ(w.rg_XuQiuHaoMa.Text(), "30");
    ClearBodies();
    RunAndCheck(w, [](const std::string& text, const std::vector<std::string>& statuses) {
      EXPECT_EQ(text, "操作完成!\n派发成功3人,失败0人。");
      EXPECT_EQ(statuses, std::vector<std::string>(3, "成功派发10个号码"));
    });
    // One request per row, in row order, each with its own user id and num=10.
    const auto sent = BodiesStartingWith("type=7001");
    ASSERT_EQ(sent.size(), 3u);
    for (int i = 0; i < 3; ++i) {
      EXPECT_NE(sent[i].find("&plan_hid=9401&user_id=960" + std::to_string(i + 1) + "&tid=9701&num=10"),
                std::string::npos)
          << sent[i];
    }
    // The lists load again with the counts as they are now.
    EXPECT_TRUE(WaitUntil([&] { return ItemIndex(w.rg_FenLeiLieBiao, "派发库9701(10)") >= 0; }));
    // By now the category item shows 40 − 30 = 10 free. rg_JiHuaXuShuaXin is still 0: unlike the
    // group and plan dialogs' writes, a dispatch run does not raise it.
    EXPECT_EQ(rg_JiHuaXuShuaXin.load(), 0);
  });

  // The plan's rows must number 30, all from category 9701, hold 30 distinct numbers (bid) and
  // give 10 to each staff member.
  const api::Node rows = ServerRows("t_call_umberlist", "agentid=\"" + Agent() + "\" and plan_hid=\"9401\"");
  ASSERT_EQ(rows.Count(), 30);
  std::set<std::string> numbers;
  std::map<std::string, int> per_staff;
  for (int32_t i = 0; i < rows.Count(); ++i) {
    EXPECT_EQ(rows.Element(i).Member("tid").Text(), "9701");
    numbers.insert(rows.Element(i).Member("bid").Text());
    ++per_staff[rows.Element(i).Member("user_uid").Text()];
  }
  EXPECT_EQ(numbers.size(), 30u);
  EXPECT_EQ(per_staff, (std::map<std::string, int>{{"9601", 10}, {"9602", 10}, {"9603", 10}}));
  // Exactly the 30 dispatched numbers are now status 1 in the category.
  EXPECT_EQ(CountRows("t_numberlist", "tid=\"9701\" and status=\"1\""), 30);
}

TEST_F(DispatchDialog, ADemandOverTheFreeCountAsItIsNowIsRefusedBeforeSending) {
  LogInAs(kDemoPhone, kDemoPassword);
  PutPlanWithStaff(9401, 9501, 9601, 3, true);
  // 30 free numbers and three rows of 10 make a demand of exactly 30.
  PutCategory(9701, 30);
  rg_ChuangKou_PaFaHaoMa w;
  InsideModal(w, [&] {
    PickPlanAndCategory(w, 9401, 9701);
    SetQuantity(w, "10");
    EXPECT_EQ(w.rg_XuQiuHaoMa.Text(), "30");
    EXPECT_EQ(w.rg_KuHaoMaShu.Text(), "30");
    // Someone else takes five numbers after the category was chosen.
    ASSERT_NE(DirectDispatch(9401, 9601, 9701, 5).find("\"code\":\"0\""), std::string::npos);
    ClearBodies();
    AnswerNextMessageBox(1);
    // The click reads the free count again before sending anything. With 30 − 5 = 25 left, a
    // demand of 30 is refused and the shown count updates to 25.
    Click(w.rg_LiJiPaFaAnNiu);
    EXPECT_EQ(LastBox().text, "需要派发的数量超过了号码库的数量,请纠正！");
    EXPECT_EQ(w.rg_KuHaoMaShu.Text(), "25");
    // Waiting for background work ensures that a late request would still show up as a 7001 body.
    WaitForIdleWorkers();
    EXPECT_TRUE(BodiesStartingWith("type=7001").empty());
    EXPECT_FALSE(w.Running());
  });
}

TEST_F(DispatchDialog, RowsTheServerRefusesShowItsMessageAndAreCountedAtTheEnd) {
  LogInAs(kDemoPhone, kDemoPassword);
  PutPlanWithStaff(9401, 9501, 9601, 4, true);
  // Four staff, 9601 to 9604, and 35 free numbers.
  PutCategory(9701, 35);
  rg_ChuangKou_PaFaHaoMa w;
  InsideModal(w, [&] {
    PickPlanAndCategory(w, 9401, 9701);
    SetQuantity(w, "10");
    SetQuantity(w, "5", 2);
    SetQuantity(w, "1&a=b", 3);  // not a number: sent as it is, escaped, and counted by its leading 1
    // 10 + 10 + 5 + 1 = 26 of 35, so the demand check passes.
    EXPECT_EQ(w.rg_XuQiuHaoMa.Text(), "26");
    // After the first request another client takes 20 of the 25 numbers left.
    std::atomic<int> seen{0};
    // The hook sees each 7001 body before the server handles it. On the second one, row 9602's, it
    // first takes 20 for 9601, leaving 35 − 10 − 20 = 5. Row 9602's 10 is then refused with that
    // remainder, while 9603's 5 still fits.
    SetAnswer([&](const std::string& body) -> std::optional<std::string> {
      if (body.rfind("type=7001", 0) == 0 && ++seen == 2) DirectDispatch(9401, 9601, 9701, 20);
      return std::nullopt;
    });
    ClearBodies();
    RunAndCheck(w, [](const std::string& text, const std::vector<std::string>& statuses) {
      // The names of failed rows are listed in row order after the counts.
      EXPECT_EQ(text, "操作完成!\n派发成功2人,失败2人。\n派发失败的人员：员工9602、员工9604");
      EXPECT_EQ(statuses, (std::vector<std::string>{"成功派发10个号码", "该分类下空闲号码不足,当前剩余5个",
                                                    "成功派发5个号码", "派发数量必须是1到100000之间的整数"}));
    });
    SetAnswer(nullptr);
    const auto sent = BodiesStartingWith("type=7001");
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_NE(sent[3].find("&user_id=9604&tid=9701&num=1%26a%3Db"), std::string::npos) << sent[3];
    // The raw &a=b never reaches the body, so it cannot add a field of its own.
    EXPECT_EQ(sent[3].find("&a=b"), std::string::npos);
  });
  EXPECT_EQ(Dispatched("plan_hid=\"9401\" and user_uid=\"9602\""), 0);
  // 9601 holds its own 10 plus the 20 taken directly, 30 in all.
  EXPECT_EQ(Dispatched("plan_hid=\"9401\" and user_uid=\"9601\""), 30);
  EXPECT_EQ(Dispatched("plan_hid=\"9401\" and user_uid=\"9603\""), 5);
  EXPECT_EQ(Dispatched("plan_hid=\"9401\" and user_uid=\"9604\""), 0);
}

// The demand counts each quantity as the server may dispatch it at most, so a
// run that passes the check never runs out of numbers half-way.
TEST_F(DispatchDialog, TheDemandCountsQuantitiesAsTheServerMayDispatchThem) {
  LogInAs(kDemoPhone, kDemoPassword);
  PutPlanWithStaff(9401, 9501, 9601, 6, true);
  PutCategory(9701, 60);
  // For each case: the text typed, what the dialog adds to the demand, and what the server then
  // dispatches.
  const struct {
    const char* quantity;
    int counted;
    int dispatched;  // 0: the server refuses the row
  } cases[] = {{" 20", 20, 20}, {"20 ", 20, 20}, {"+5", 5, 5}, {"5x", 5, 0}, {"-3", 0, 0}, {"", 0, 0}};
  rg_ChuangKou_PaFaHaoMa w;
  InsideModal(w, [&] {
    PickPlanAndCategory(w, 9401, 9701);
    ASSERT_EQ(w.rg_RenYuanLieBiao.rg_QuHangShu(), 6);
    // Six rows of " 20" ask for 120 of the 60 free numbers.
    SetQuantity(w, " 20");
    // 6 × 20 = 120 is over the 60 free, so nothing is sent.
    EXPECT_EQ(w.rg_XuQiuHaoMa.Text(), "120");
    ClearBodies();
    AnswerNextMessageBox(1);
    Click(w.rg_LiJiPaFaAnNiu);
    EXPECT_EQ(LastBox().text, "需要派发的数量超过了号码库的数量,请纠正！");
    WaitForIdleWorkers();
    EXPECT_TRUE(BodiesStartingWith("type=7001").empty());

    // Row by row, each row's quantity replaces its " 20".
    int demand = 120;
    // Demand after each row: 120, 120, 105, 90, 70, 50. Spaces and a plus sign still read as 20
    // and 5, and 5x counts by its leading 5, while -3 and the empty text add nothing.
    for (int32_t i = 0; i < 6; ++i) {
      SetQuantity(w, cases[i].quantity, i);
      // Column 4 keeps the text exactly as typed, spaces included.
      EXPECT_EQ(w.rg_RenYuanLieBiao.rg_QuDanYuanGeWenBen(i, 4), cases[i].quantity);
      demand += cases[i].counted - 20;
      EXPECT_EQ(w.rg_XuQiuHaoMa.Text(), std::to_string(demand)) << "after " << cases[i].quantity;
    }
    // 50 is within the 60 free, so this time the run starts.
    EXPECT_EQ(demand, 50);
    // Rows sent as 5x, -3 or empty are refused by the server with the range message; the first
    // three rows succeed.
    RunAndCheck(w, [&](const std::string& text, const std::vector<std::string>& statuses) {
      EXPECT_EQ(text, "操作完成!\n派发成功3人,失败3人。\n派发失败的人员：员工9604、员工9605、员工9606");
      for (int i = 0; i < 6; ++i) {
        if (cases[i].dispatched > 0) {
          EXPECT_EQ(statuses[i], "成功派发" + std::to_string(cases[i].dispatched) + "个号码") << cases[i].quantity;
        } else {
          EXPECT_EQ(statuses[i], "派发数量必须是1到100000之间的整数") << cases[i].quantity;
        }
      }
    });
  });
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(Dispatched("plan_hid=\"9401\" and user_uid=\"" + std::to_string(9601 + i) + "\""), cases[i].dispatched)
        << cases[i].quantity;
  }
}

TEST_F(DispatchDialog, ClosingDuringARunStopsAfterTheRequestInFlightAndShowsNoBox) {
  LogInAs(kDemoPhone, kDemoPassword);
  // Twenty staff and 100 free numbers; a quantity of 2 makes a demand of 40.
  PutPlanWithStaff(9401, 9501, 9601, 20, true);
  PutCategory(9701, 100);
  Gate dispatches;  // each dispatch request waits here
  // Every 7001 request is held on the gate until it opens, so the run stays inside its first
  // request.
  SetAnswer([&](const std::string& body) -> std::optional<std::string> {
    if (body.rfind("type=7001", 0) != 0) return std::nullopt;
    dispatches.Wait();
    return std::nullopt;
  });
  // Kept on the heap so the test decides when the dialog is destroyed, after its window has
  // closed.
  auto w = std::make_unique<rg_ChuangKou_PaFaHaoMa>();
  InsideModal(
      *w,
      [&] {
        PickPlanAndCategory(*w, 9401, 9701);
        SetQuantity(*w, "2");
        ClearBodies();
        AnswerNextMessageBox(plat::ui::kIdYes);
        Click(w->rg_LiJiPaFaAnNiu);
        // The close button is pressed only after the first request has reached the gate and row 0
        // shows its in-progress status.
        ASSERT_TRUE(WaitUntil([&] { return dispatches.Arrived() > 0; }));
        EXPECT_TRUE(WaitUntil([&] { return Statuses(*w)[0] == "正在派发..."; }));
        Click(w->rg_GuanBiAnNiu);
      },
      true);
  // The window's native part is gone while the request is still held.
  EXPECT_FALSE(w->HasNative());
  dispatches.Open();
  w.reset();  // the pool waits for the run to end
  WaitForIdleWorkers();
  SetAnswer(nullptr);
  // Only the held request was ever sent; no later row started after the close.
  EXPECT_EQ(BodiesStartingWith("type=7001").size(), 1u);
  for (const auto& box : ShownModals()) EXPECT_EQ(box.text.find("操作完成!"), std::string::npos) << box.text;
  // The held request still completed, and 9601 got its 2 numbers.
  EXPECT_EQ(Dispatched("plan_hid=\"9401\""), 2);
}

TEST_F(DispatchDialog, ARunAndOtherClientsOfTheSameCategoryNeverShareANumber) {
  LogInAs(kDemoPhone, kDemoPassword);
  PutPlanWithStaff(9401, 9501, 9601, 10, true);
  // 300 free numbers cover the 10 × 10 = 100 of the run plus the 20 × 5 = 100 of the other thread,
  // so no request is refused.
  PutCategory(9701, 300);
  rg_ChuangKou_PaFaHaoMa w;
  InsideModal(w, [&] {
    PickPlanAndCategory(w, 9401, 9701);
    SetQuantity(w, "10");
    std::atomic<bool> go{false};
    std::atomic<int> accepted{0};
    // Spins until the dialog's first 7001 request is seen, so both clients draw from the category
    // at the same time.
    std::thread other([&] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < 20; ++i) {
        if (DirectDispatch(9401, 9601, 9701, 5).find("\"code\":\"0\"") != std::string::npos) ++accepted;
      }
    });
    SetAnswer([&](const std::string& body) -> std::optional<std::string> {
      if (body.rfind("type=7001", 0) == 0) go = true;
      return std::nullopt;
    });
    RunAndCheck(w, [](const std::string& text, const std::vector<std::string>&) {
      EXPECT_EQ(text, "操作完成!\n派发成功10人,失败0人。");
    });
    // Joined after the run has ended; all 20 direct requests must have been accepted.
    other.join();
    SetAnswer(nullptr);
    EXPECT_EQ(accepted.load(), 20);
  });
  const api::Node rows = ServerRows("t_call_umberlist", "agentid=\"" + Agent() + "\" and tid=\"9701\"");
  // 200 rows holding 200 distinct numbers, and 200 numbers marked status 1, show that no number
  // went to both clients.
  ASSERT_EQ(rows.Count(), 200);
  std::set<std::string> numbers;
  for (int32_t i = 0; i < rows.Count(); ++i) numbers.insert(rows.Element(i).Member("bid").Text());
  EXPECT_EQ(numbers.size(), 200u);
  EXPECT_EQ(CountRows("t_numberlist", "tid=\"9701\" and status=\"1\""), 200);
}

}  // namespace
}  // namespace brenvo::test

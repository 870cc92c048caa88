/*
 * Tests the account information window. It should send one query for the merchant's record at each
 * opening, using the session's key and merchant id. It should fill seven boxes from the first row
 * of the reply and report nothing when the reply is unusable. SetAnswer supplies the reply to each
 * request, and std::nullopt leaves it to the relay's own server. BodiesStartingWith lists the
 * request bodies sent so far, and WaitForIdleWorkers waits for background tasks to end. The last
 * test holds one reply back to show that a stale answer never fills a later opening.
 */
#include <QLineEdit>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/ui/native.h"
#include "shell/account_info_window.h"
#include "tests/support/relay_fixture.h"

namespace brenvo::test {
namespace {

using rg_com_JiTaChuangKou::rg_ChuangKou_ZhangHuXinXi;

class AccountInfo : public RelayTest {
 protected:
  // Texts come in a fixed order, merchant id first and status last, so a case can compare all
  // seven boxes with one vector.
  static std::vector<std::string> Boxes(rg_ChuangKou_ZhangHuXinXi& w) {
    return {w.rg_ShangHuHaoKuang.Text(),      w.rg_GongSiMingChengKuang.Text(), w.rg_GongSiDiZhiKuang.Text(),
            w.rg_LianXiDianHuaKuang.Text(),   w.rg_XinYongBianMaKuang.Text(),   w.rg_ChuangJianShiJianKuang.Text(),
            w.rg_ShangHuZhuangTaiKuang.Text()};
  }
  // Waits until the window's query has been posted and its task has ended.
  void WaitForTheLoad() {
    // A posted body shows the query went out. Waiting for idle workers then lets the task that
    // applies the reply finish before any box is read.
    ASSERT_TRUE(WaitUntil([&] { return !BodiesStartingWith("type=5001").empty(); }));
    WaitForIdleWorkers();
  }
  static std::string Reply(const std::string& rows) {
    // Wraps a rows array in the reply envelope. For example, Reply("[]") gives
    // {"5001":{"code":"0","msg":"","dataoA":[]}}.
    return R"({"5001":{"code":"0","msg":"","dataoA":)" + rows + "}}";
  }
};

TEST_F(AccountInfo, ShowsTheMerchantsRecordReadOnly) {
  LogInAs(kDemoPhone, kDemoPassword);
  rg_ChuangKou_ZhangHuXinXi w;
  EXPECT_EQ(InsideModal(
                w,
                [&] {
                  ASSERT_TRUE(WaitUntil([&] { return !w.rg_ShangHuZhuangTaiKuang.Text().empty(); }));
                  const auto boxes = Boxes(w);
                  EXPECT_EQ(boxes[0], Agent());
                  EXPECT_EQ(boxes[1], "演示商户");
                  EXPECT_EQ(boxes[2], "北京市朝阳区演示路1号");
                  EXPECT_EQ(boxes[3], "13800000000");
                  EXPECT_EQ(boxes[4], "91110000MA0000000X");
                  // The creation time depends on the record, so only its 19-character length is
                  // checked.
                  EXPECT_EQ(boxes[5].size(), 19u) << boxes[5];
                  EXPECT_EQ(boxes[6], "正常");
                  // Two boxes are also checked on their native QLineEdit for the read-only flag
                  // and right alignment.
                  for (plat::ui::EditBox* box : {&w.rg_ShangHuHaoKuang, &w.rg_ShangHuZhuangTaiKuang}) {
                    auto* edit = qobject_cast<QLineEdit*>(plat::ui::detail::Access::Native(*box));
                    ASSERT_NE(edit, nullptr);
                    EXPECT_TRUE(edit->isReadOnly());
                    EXPECT_TRUE(edit->alignment() & Qt::AlignRight);
                  }
                  Click(w.rg_GuanBiAnNiu);
                },
                true),
            0)
      << "the close button closes the window from code";
  EXPECT_FALSE(w.HasNative());
  const auto queries = BodiesStartingWith("type=5001");
  ASSERT_EQ(queries.size(), 1u);
  // The body must match byte for byte, including the blank before &sort, and the condition must
  // use the session's merchant id.
  EXPECT_EQ(queries[0], "type=5001&userkey=" + Key() + "&table=t_agent&field=*&condition=agentid=\"" + Agent() +
                            "\" &sort=&page=-1&num=0");
}

TEST_F(AccountInfo, StatusTextsAndRepliesWithoutARecord) {
  LogInAs(kDemoPhone, kDemoPassword);
  struct Case {
    const char* name;
    std::string reply;
    std::vector<std::string> boxes;
  };
  // Holds every column except status, so each case appends only its own status value.
  const std::string fields =
      R"("agentid":"9","names":"甲","address":"乙","tel":"1","creditnumber":"2","creationtime":"3")";
  // Status "0" and status "1" each show their own text, and "1" reads the same as a string or a
  // number. Any other status leaves the box empty. Missing members give empty boxes, and an empty,
  // non-JSON or rowless reply leaves all seven empty.
  const std::vector<Case> cases = {
      {"normal", Reply("[{" + fields + R"(,"status":"0"}])"), {"9", "甲", "乙", "1", "2", "3", "正常"}},
      {"disabled", Reply("[{" + fields + R"(,"status":"1"}])"), {"9", "甲", "乙", "1", "2", "3", "账户被禁用"}},
      {"other status", Reply("[{" + fields + R"(,"status":"2"}])"), {"9", "甲", "乙", "1", "2", "3", ""}},
      {"number status", Reply("[{" + fields + R"(,"status":1}])"), {"9", "甲", "乙", "1", "2", "3", "账户被禁用"}},
      {"missing members", Reply(R"([{"agentid":"9"}])"), {"9", "", "", "", "", "", ""}},
      {"no rows", Reply("[]"), {"", "", "", "", "", "", ""}},
      {"not JSON", "<html>", {"", "", "", "", "", "", ""}},
      {"empty reply", "", {"", "", "", "", "", "", ""}},
  };
  // One window serves every case. The "no rows" case follows "missing members", so each opening
  // must clear what the previous one showed.
  rg_ChuangKou_ZhangHuXinXi w;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetAnswer([&](const std::string&) -> std::optional<std::string> { return c.reply; });
    // Bodies are cleared so WaitForTheLoad waits for this opening's query and not an earlier one.
    ClearBodies();
    InsideModal(w, [&] {
      WaitForTheLoad();
      EXPECT_EQ(Boxes(w), c.boxes);
      // Even an unusable reply must not raise a message box.
      EXPECT_TRUE(ShownModals().empty()) << "nothing is reported";
    });
  }
}

TEST_F(AccountInfo, ReopeningShowsTheCurrentRecord) {
  LogInAs(kDemoPhone, kDemoPassword);
  std::string names = "旧名";
  // The answer reads `names` at each call, so changing it between openings changes what the next
  // query gets.
  SetAnswer([&](const std::string&) -> std::optional<std::string> {
    return Reply(R"([{"agentid":"9","names":")" + names + R"(","status":"0"}])");
  });
  rg_ChuangKou_ZhangHuXinXi w;
  InsideModal(w, [&] { ASSERT_TRUE(WaitUntil([&] { return w.rg_GongSiMingChengKuang.Text() == "旧名"; })); });
  names = "新名";
  InsideModal(w, [&] { ASSERT_TRUE(WaitUntil([&] { return w.rg_GongSiMingChengKuang.Text() == "新名"; })); });
}

// A reply that arrives after its window was closed reaches neither that
// showing nor the next one.
TEST_F(AccountInfo, ALateResultNeverReachesALaterOpening) {
  LogInAs(kDemoPhone, kDemoPassword);
  std::mutex m;
  std::condition_variable cv;
  bool release = false;
  std::atomic<int> answered_old{0};
  // calls counts queries. Only the first is held on the condition variable, for at most ten
  // seconds, until release is set.
  std::atomic<int> calls{0};
  SetAnswer([&](const std::string&) -> std::optional<std::string> {
    if (calls.fetch_add(1) != 0) return std::nullopt;  // later openings: the real server
    std::unique_lock lock(m);
    cv.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
    answered_old = 1;
    return Reply(R"([{"agentid":"OLD","names":"过期的结果","status":"1"}])");
  });
  rg_ChuangKou_ZhangHuXinXi w;
  // The first showing ends as soon as its query reaches the held answer, so its reply is still
  // pending when the window closes.
  InsideModal(w, [&] { ASSERT_TRUE(WaitUntil([&] { return calls.load() == 1; })); });
  EXPECT_FALSE(w.HasNative());
  // The second opening receives the real server's record first, and only then is the old reply let
  // go.
  InsideModal(w, [&] {
    ASSERT_TRUE(WaitUntil([&] { return w.rg_GongSiMingChengKuang.Text() == "演示商户"; }));
    {
      std::lock_guard lock(m);
      release = true;
    }
    cv.notify_all();
    // Waits until the held answer has returned its stale OLD row.
    ASSERT_TRUE(WaitUntil([&] { return answered_old.load() == 1; }));
    WaitForIdleWorkers();  // the late task has run to its end
    // The boxes still show the current record, so the stale row reached neither showing.
    EXPECT_EQ(w.rg_GongSiMingChengKuang.Text(), "演示商户");
    EXPECT_EQ(w.rg_ShangHuHaoKuang.Text(), Agent());
    EXPECT_EQ(w.rg_ShangHuZhuangTaiKuang.Text(), "正常");
  });
}

}  // namespace
}  // namespace brenvo::test

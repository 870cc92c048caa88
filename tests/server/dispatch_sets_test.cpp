// Dispatches that run at the same time from one category: every number goes to
// at most one staff member, a dispatch moves all it asked for or nothing, only
// the merchant's own numbers move, and the rows keep their content.
#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "tests/server/server_fixture.h"

namespace brenvo::server::testing {
namespace {

class DispatchSets : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    s_ = NewMerchant("13800000001");
    std::string hid = AddGroup(s_, "组");
    for (int i = 0; i < 4; ++i) staff_.push_back(AddStaff(s_, hid, "1350000000" + std::to_string(i)));
    tid_ = AddCategory(s_, "号码");
    kid_ = AddPlan(s_, "计划");
    Link(s_, kid_, hid);
  }

  int SqlInt(const std::string& sql) {
    auto rows = Sql(sql);
    return rows.empty() ? -1 : std::stoi(rows[0]);
  }

  // Sends the dispatches of each thread at once, from its own connection, and
  // returns every reply's code and msg by thread.
  std::vector<std::vector<std::pair<std::string, std::string>>> AtOnce(const std::vector<std::vector<int>>& nums) {
    std::vector<std::vector<std::pair<std::string, std::string>>> replies(nums.size());
    std::mutex m;
    std::condition_variable cv;
    size_t ready = 0;
    std::vector<std::thread> threads;
    for (size_t t = 0; t < nums.size(); ++t) {
      threads.emplace_back([&, t] {
        httplib::Client c("127.0.0.1", port_);
        c.set_read_timeout(60, 0);
        {
          std::unique_lock<std::mutex> lock(m);
          ++ready;
          cv.notify_all();
          cv.wait(lock, [&] { return ready == nums.size(); });
        }
        for (size_t i = 0; i < nums[t].size(); ++i) {
          auto res = c.Post("/",
                            "type=7001&userkey=" + s_.key + "&plan_hid=" + kid_ + "&user_id=" +
                                staff_[(t + i) % staff_.size()] + "&tid=" + tid_ + "&num=" + std::to_string(nums[t][i]),
                            "application/x-www-form-urlencoded");
          Json::Value r = res ? ParseJson(res->body) : Json::Value();
          replies[t].emplace_back(r["7001"]["code"].asString(), r["7001"]["msg"].asString());
        }
      });
    }
    for (auto& t : threads) t.join();
    return replies;
  }

  Json::Value Dispatch(const std::string& uid, int num) {
    return Post("type=7001&userkey=" + s_.key + "&plan_hid=" + kid_ + "&user_id=" + uid + "&tid=" + tid_ +
                "&num=" + std::to_string(num));
  }

  Session s_;
  std::vector<std::string> staff_;
  std::string tid_, kid_;
};

TEST_F(DispatchSets, ConcurrentDispatchesShareNoNumberAndTouchOnlyTheMerchantsRows) {
  ImportNumbers(s_, tid_, 3000);
  // Another merchant's numbers, some filed under this merchant's category id as
  // only a damaged database could hold them: none of them may move.
  Session other = NewMerchant("13800000002");
  std::string other_tid = AddCategory(other, "别人的");
  ImportNumbers(other, other_tid, 50, 5000);
  Sql("UPDATE t_numberlist SET tid = '" + tid_ + "' WHERE agentid = '" + other.agentid + "' AND bid % 2 = 0");
  const std::string columns = "bid, agentid, tid, serialnumber, phone, names, creationtime";
  const auto before = Sql("SELECT " + columns + " FROM t_numberlist ORDER BY bid");
  const auto other_before =
      Sql("SELECT " + columns + ", status FROM t_numberlist WHERE agentid = '" + other.agentid + "' ORDER BY bid");

  // 8 x 5 dispatches of 17 to 301 numbers ask for more than the 3000 there are.
  std::vector<std::vector<int>> nums(8);
  int asked = 0;
  for (int t = 0; t < 8; ++t) {
    for (int i = 0; i < 5; ++i) asked += nums[t].emplace_back(17 + (t * 53 + i * 71) % 285);
  }
  ASSERT_GT(asked, 3000);
  auto replies = AtOnce(nums);

  std::map<std::string, int> moved_to;  // uid -> numbers the replies say it got
  int moved = 0, refused = 0;
  for (size_t t = 0; t < nums.size(); ++t) {
    for (size_t i = 0; i < nums[t].size(); ++i) {
      const auto& [code, msg] = replies[t][i];
      if (code == "0") {
        EXPECT_EQ(msg, "成功派发" + std::to_string(nums[t][i]) + "个号码");
        moved += nums[t][i];
        moved_to[staff_[(t + i) % staff_.size()]] += nums[t][i];
      } else {
        EXPECT_EQ(msg.rfind("该分类下空闲号码不足,当前剩余", 0), 0u) << msg;
        ++refused;
      }
    }
  }
  EXPECT_GT(refused, 0);
  // What is left goes to one more dispatch, and then nothing: the other
  // merchant's numbers under the same category id are not there to take.
  const int left = SqlInt("SELECT COUNT(*) FROM t_numberlist WHERE agentid = '" + s_.agentid + "' AND status = '0'");
  EXPECT_EQ(left, 3000 - moved);
  if (left > 0) {
    EXPECT_EQ(Msg(Dispatch(staff_[0], left), "7001"), "成功派发" + std::to_string(left) + "个号码");
    moved += left;
    moved_to[staff_[0]] += left;
  }
  EXPECT_EQ(Msg(Dispatch(staff_[1], 1), "7001"), "该分类下空闲号码不足,当前剩余0个");

  // Exactly what the replies tell moved, each number once, to whom they tell.
  EXPECT_EQ(SqlInt("SELECT COUNT(*) FROM t_call_umberlist"), moved);
  EXPECT_EQ(SqlInt("SELECT COUNT(DISTINCT bid) FROM t_call_umberlist"), moved);
  EXPECT_EQ(SqlInt("SELECT COUNT(*) FROM t_numberlist WHERE status = '1'"), moved);
  EXPECT_EQ(SqlInt("SELECT COUNT(*) FROM t_numberlist n JOIN t_call_umberlist d ON CAST(d.bid AS INTEGER) = n.bid "
                   "WHERE n.status = '1'"),
            moved);
  for (const auto& [uid, count] : moved_to) {
    EXPECT_EQ(
        SqlInt("SELECT COUNT(*) FROM t_call_umberlist WHERE user_uid = '" + uid + "' AND plan_hid = '" + kid_ + "'"),
        count)
        << uid;
  }
  // Every dispatch row carries its number's merchant, category, name and phone.
  EXPECT_EQ(SqlInt("SELECT COUNT(*) FROM t_call_umberlist d JOIN t_numberlist n ON n.bid = CAST(d.bid AS INTEGER) "
                   "WHERE d.agentid = n.agentid AND d.agentid = '" +
                   s_.agentid +
                   "' AND d.tid = n.tid AND "
                   "d.names = n.names AND d.phone = n.phone AND d.status = '0' AND d.calltime = '' AND "
                   "d.calldatetime = '' AND d.creationtime <> ''"),
            moved);
  // The numbers themselves changed in nothing but their status; the other
  // merchant's not even in that.
  EXPECT_EQ(Sql("SELECT " + columns + " FROM t_numberlist ORDER BY bid"), before);
  EXPECT_EQ(
      Sql("SELECT " + columns + ", status FROM t_numberlist WHERE agentid = '" + other.agentid + "' ORDER BY bid"),
      other_before);
}

TEST_F(DispatchSets, ADispatchThatFindsTooFewNumbersMovesNone) {
  ImportNumbers(s_, tid_, 1000);
  // Eight dispatches of 300 at once: three find enough; each of the others
  // finds the 100 that are left and leaves them.
  auto replies = AtOnce(std::vector<std::vector<int>>(8, std::vector<int>{300}));
  int moved = 0;
  for (const auto& r : replies) {
    if (r[0].first == "0") {
      EXPECT_EQ(r[0].second, "成功派发300个号码");
      moved += 300;
    } else {
      EXPECT_EQ(r[0].second, "该分类下空闲号码不足,当前剩余100个");
    }
  }
  EXPECT_EQ(moved, 900);
  EXPECT_EQ(SqlInt("SELECT COUNT(*) FROM t_call_umberlist"), 900);
  EXPECT_EQ(SqlInt("SELECT COUNT(*) FROM t_numberlist WHERE status = '0'"), 100);

  // Refusals before any number is picked leave everything as it was too.
  Session other = NewMerchant("13800000002");
  const std::string body =
      "type=7001&userkey=" + other.key + "&plan_hid=" + kid_ + "&user_id=" + staff_[0] + "&tid=" + tid_ + "&num=1";
  EXPECT_EQ(Msg(Post(body), "7001"), "任务计划不存在");
  EXPECT_EQ(Code(Dispatch(staff_[0], 101), "7001"), "1");
  EXPECT_EQ(SqlInt("SELECT COUNT(*) FROM t_call_umberlist"), 900);
  EXPECT_EQ(Msg(Dispatch(staff_[1], 100), "7001"), "成功派发100个号码");
  EXPECT_EQ(SqlInt("SELECT COUNT(*) FROM t_numberlist WHERE status = '0'"), 0);
  EXPECT_EQ(SqlInt("SELECT COUNT(DISTINCT bid) FROM t_call_umberlist"), 1000);
}

}  // namespace
}  // namespace brenvo::server::testing

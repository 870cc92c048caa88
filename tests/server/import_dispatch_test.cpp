#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "tests/server/failing_disk.h"
#include "tests/server/server_fixture.h"
#include "tests/server/told.h"

namespace brenvo::server::testing {
namespace {

class ImportDispatch : public ServerTest {
 protected:
  void TearDown() override {
    OpenHold();
    ServerTest::TearDown();
  }
  std::pair<std::string, std::string> UploadKey(const Session& s, const std::string& bytes) {
    Json::Value up = Upload(bytes, s.key);
    EXPECT_EQ(Code(up, "up"), "0") << Msg(up, "up");
    std::string key = Msg(up, "up");
    size_t cut = key.find('_');
    EXPECT_NE(cut, std::string::npos);
    return {key.substr(0, cut), key.substr(cut + 1)};
  }
  // Uploads the text (UTF-8, sent as the client sends it) and imports it to the end.
  void ImportText(const Session& s, const std::string& tid, const std::string& text) {
    auto key = UploadKey(s, plat::text::ToGbk(text) + std::string(1, '\0'));
    Json::Value r = Start(key, tid);
    ASSERT_EQ(Code(r, "6001"), "0") << Msg(r, "6001");
    server_.service().WaitForImports();
    Json::Value p = Progress(s, key);
    ASSERT_EQ(Code(p, "6002"), "0") << Msg(p, "6002");
  }
  Json::Value Start(const std::pair<std::string, std::string>& key, const std::string& tid) {
    return Post("type=6001&userkey=" + key.first + "&filekey=" + key.second + "&tid=" + tid);
  }
  Json::Value Progress(const Session& s, const std::pair<std::string, std::string>& key) {
    return Post("type=6002&userkey=" + s.key + "&user_filekey=" + key.first + "_" + key.second);
  }
  Json::Value Dispatch(const Session& s, const std::string& kid, const std::string& uid, const std::string& tid,
                       const std::string& num) {
    return Post("type=7001&userkey=" + s.key + "&plan_hid=" + kid + "&user_id=" + uid + "&tid=" + tid + "&num=" + num);
  }

  // Every number of the category is free and in no dispatched row, or dispatched
  // and in exactly one. Returns the number of dispatched numbers.
  int CheckEveryNumberOnce(const Session& s, const std::string& tid) {
    std::map<std::string, std::string> status;
    for (const auto& row : Rows(s, "t_numberlist", " and tid=\"" + tid + "\"")) {
      status[row["bid"].asString()] = row["status"].asString();
    }
    std::map<std::string, int> rows_of;
    for (const auto& row : Rows(s, "t_call_umberlist", " and tid=\"" + tid + "\"")) ++rows_of[row["bid"].asString()];
    int dispatched = 0;
    for (const auto& [bid, st] : status) {
      if (st == "0") {
        EXPECT_EQ(rows_of.count(bid), 0u) << bid;
      } else {
        EXPECT_EQ(st, "1") << bid;
        EXPECT_EQ(rows_of[bid], 1) << bid;
        ++dispatched;
      }
    }
    for (const auto& [bid, n] : rows_of) EXPECT_TRUE(status.count(bid)) << bid;
    return dispatched;
  }

  // Makes imports wait before each batch until the test lets them go on.
  void HoldBeforeEachBatch() {
    server_.service().SetBeforeBatch([this](int64_t stored) {
      std::unique_lock lock(hold_m_);
      held_at_ = stored;
      hold_cv_.wait_for(lock, std::chrono::seconds(30), [&] { return held_at_ < 0 || hold_open_; });
      held_at_ = -1;
    });
  }
  // The count stored where an import waits, or -1.
  int64_t HeldAt() {
    std::lock_guard lock(hold_m_);
    return held_at_;
  }
  void LetGoOn() {
    std::lock_guard lock(hold_m_);
    held_at_ = -1;
    hold_cv_.notify_all();
  }
  void OpenHold() {
    std::lock_guard lock(hold_m_);
    hold_open_ = true;
    hold_cv_.notify_all();
  }

  std::mutex hold_m_;
  std::condition_variable hold_cv_;
  int64_t held_at_ = -1;
  bool hold_open_ = false;
};

TEST_F(ImportDispatch, ImportStoresEveryReadableItemOnceAndReportsTheRest) {
  Session s = NewMerchant("13800000001");
  std::string tid = AddCategory(s, "导入");
  // Items as the client writes them: name "_" phone, "&" between, "||" after every
  // 5001st, a zero byte at the end. Some items cannot be read.
  std::string text = plat::text::ToGbk("姓名_电话&张三_13700000001&李_四_13700000002&_13700000003&王五_&") +
                     "\x81_13700000004&" + plat::text::ToGbk("赵六_ 13700000005 ||钱七_13700000006&孙八_13700000007");
  auto key = UploadKey(s, text + std::string(1, '\0'));
  Json::Value before = Progress(s, key);
  EXPECT_EQ(Code(before, "6002"), "0");
  ASSERT_EQ(Code(Start(key, tid), "6001"), "0");
  server_.service().WaitForImports();
  Json::Value p = Progress(s, key);
  ASSERT_EQ(Code(p, "6002"), "0") << Msg(p, "6002");
  EXPECT_EQ(p["6002"]["dataoj"]["data_zjd"].asInt(), 9);
  EXPECT_EQ(p["6002"]["dataoj"]["data_dqjd"].asInt(), 9);
  EXPECT_NE(Msg(p, "6002").find("无法识别3个"), std::string::npos) << Msg(p, "6002");

  std::map<std::string, std::string> got;
  for (const auto& row : Rows(s, "t_numberlist")) {
    EXPECT_EQ(row["status"].asString(), "0");
    EXPECT_EQ(row["tid"].asString(), tid);
    got[row["phone"].asString()] = row["names"].asString();
  }
  std::map<std::string, std::string> want = {{"13700000001", "张三"}, {"13700000002", "李_四"},
                                             {"13700000003", ""},     {"13700000005", "赵六"},
                                             {"13700000006", "钱七"}, {"13700000007", "孙八"}};
  EXPECT_EQ(got, want);

  // A file key starts one import only.
  EXPECT_EQ(Code(Start(key, tid), "6001"), "1");
  server_.service().WaitForImports();
  EXPECT_EQ(Count(s, "t_numberlist"), 6);
}

// Each readable item becomes one row, in the order of the file: its name (Chinese,
// quotes, "_" inside, or none) and phone as read, status free, the category, and a
// serial counting on from the merchant's last one, over imports that take several
// statements and batches.
TEST_F(ImportDispatch, ImportStoresEachItemAsARowInFileOrderWithTheNextSerials) {
  Session s = NewMerchant("13800000001");
  int64_t next_serial = 1000000001;
  for (int count : {1234, 12345, 100000}) {
    SCOPED_TRACE(count);
    const std::string tid = AddCategory(s, "导入" + std::to_string(count));
    std::string text;
    std::vector<std::string> want;
    for (int i = 0; i < count; ++i) {
      const std::string phone = std::to_string(13600000000LL + i);
      std::string name;
      switch (i % 5) {
        case 0:
          name = "客户\"" + std::to_string(i) + "'";
          break;
        case 1:
          name = "王_五" + std::to_string(i);
          break;
        case 2:
          name = "";
          break;
        case 3:
          name = "李'四\\";
          break;
        default:
          break;  // no "_": the item is the phone alone
      }
      if (i % 997 == 500) {
        text += "&坏_x";  // not a number: no row, no serial
        continue;
      }
      text += (i ? "&" : "") + (i % 5 == 4 ? phone : name + "_" + phone);
      want.push_back(name + "|" + phone + "|" + std::to_string(next_serial++) + "|0|" + tid + "|" + s.agentid);
    }
    const std::string before = Sql("SELECT datetime('now', 'localtime')")[0];
    ImportText(s, tid, text);
    const std::string after = Sql("SELECT datetime('now', 'localtime')")[0];
    const std::vector<std::string> rows =
        Sql("SELECT names, phone, serialnumber, status, tid, agentid FROM t_numberlist WHERE tid = '" + tid +
            "' ORDER BY bid");
    ASSERT_EQ(rows.size(), want.size());
    for (size_t i = 0; i < rows.size(); ++i) ASSERT_EQ(rows[i], want[i]) << "row " << i;
    // Stamped while stored, in the order stored.
    const std::vector<std::string> times =
        Sql("SELECT creationtime FROM t_numberlist WHERE tid = '" + tid + "' ORDER BY bid");
    EXPECT_GE(times.front(), before);
    EXPECT_LE(times.back(), after);
    EXPECT_TRUE(std::is_sorted(times.begin(), times.end()));
    EXPECT_EQ(times.front().size(), 19u) << times.front();
  }
}

// A client ends its poll once at most 100 numbers are left: the count comes that
// close only when every number is stored.
TEST_F(ImportDispatch, ProgressStaysOverAHundredShortUntilEveryNumberIsStored) {
  Session s = NewMerchant("13800000001");
  std::string tid = AddCategory(s, "导入");
  // The last batch is short and holds the unreadable items, which count as done with it.
  constexpr int kReadable = 20030, kUnreadable = 40, kTotal = kReadable + kUnreadable;
  std::string text;
  for (int i = 0; i < kReadable; ++i) text += (i ? "&a_" : "a_") + std::to_string(13700000000LL + i);
  for (int i = 0; i < kUnreadable; ++i) text += "&bad_x";
  auto key = UploadKey(s, text);
  HoldBeforeEachBatch();
  ASSERT_EQ(Code(Start(key, tid), "6001"), "0");

  // Polls as fast as replies come; each wait between batches is asked about at
  // least once before the import goes on.
  int holds = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  for (;;) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline);
    const bool held = HeldAt() >= 0;
    Json::Value p = Progress(s, key);
    ASSERT_EQ(Code(p, "6002"), "0") << Msg(p, "6002");
    const int64_t total = p["6002"]["dataoj"]["data_zjd"].asInt64();
    const int64_t done = p["6002"]["dataoj"]["data_dqjd"].asInt64();
    // Numbers are only added: fewer now means fewer when the reply was made.
    const std::vector<std::string> rows = Sql("SELECT COUNT(*) FROM t_numberlist WHERE tid = '" + tid + "'");
    ASSERT_EQ(total, kTotal);
    if (done >= total - 100) {
      ASSERT_EQ(rows, std::vector<std::string>{std::to_string(kReadable)}) << done;
    }
    if (done == total) {
      EXPECT_EQ(Msg(p, "6002"), "导入完成,成功导入20030个号码,无法识别40个");
      break;
    }
    ASSERT_LE(done, total - 101);
    if (held) {
      ++holds;
      LetGoOn();
    }
  }
  EXPECT_EQ(holds, (kTotal + 4999) / 5000);  // one wait before each batch of 5000 items
}

// An import of up to 100 numbers is stored before its start answers, which so
// tells whether it succeeded, and why not in the server's words.
TEST_F(ImportDispatch, ASmallImportEndsWithinItsStart) {
  FailingDisk disk;
  server_.service().UseConnectionForTests([](sqlite3* db) { sqlite3_busy_timeout(db, 50); });
  Session s = NewMerchant("13800000001");
  std::string tid = AddCategory(s, "导入");
  auto items = [](int first) {
    std::string text;
    for (int i = first; i < first + 50; ++i)
      text += (i > first ? "&客户" : "客户") + std::to_string(i) + "_137" + std::to_string(10000000 + i);
    return plat::text::ToGbk(text) + std::string(1, '\0');
  };
  const std::string count = "SELECT COUNT(*) FROM t_numberlist WHERE tid = '" + tid + "'";

  auto stored = UploadKey(s, items(0));
  Json::Value r = Start(stored, tid);
  EXPECT_EQ(Sql(count), std::vector<std::string>{"50"});
  EXPECT_EQ(Code(r, "6001"), "0") << Msg(r, "6001");
  EXPECT_EQ(Msg(r, "6001"), "导入完成,成功导入50个号码");
  Json::Value p = Progress(s, stored);
  ASSERT_EQ(Code(p, "6002"), "0") << Msg(p, "6002");
  EXPECT_EQ(p["6002"]["dataoj"]["data_zjd"].asInt(), 50);
  EXPECT_EQ(p["6002"]["dataoj"]["data_dqjd"].asInt(), 50);
  EXPECT_EQ(Msg(p, "6002"), "导入完成,成功导入50个号码");

  // The database fails to store the numbers: the start says why, and none of them
  // is stored; the cause's own text goes to standard error.
  std::optional<WriteLockHolder> lock;
  struct Case {
    const char* what;
    std::function<void()> fail;  // once the start has written the import's state
    const char* msg;
    const char* cause;
  };
  const Case cases[] = {
      {"full disk", [] { FailingDisk::Fail(FailingDisk::Fault::kFull); }, "导入失败,已导入0个号码: 服务器磁盘空间不足",
       "database or disk is full"},
      {"busy", [&] { lock.emplace(DatabaseFile()); }, "导入失败,已导入0个号码: 服务器繁忙,请稍后再试",
       "database is locked"},
  };
  int first = 50;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    server_.service().SetBeforeBatch([&c](int64_t) { c.fail(); });
    auto refused = UploadKey(s, items(first += 50));
    CaptureTold();
    r = Start(refused, tid);
    const std::string err = CapturedTold();
    FailingDisk::Fail(FailingDisk::Fault::kNone);
    lock.reset();
    server_.service().SetBeforeBatch(nullptr);
    EXPECT_EQ(Sql(count), std::vector<std::string>{"50"});
    EXPECT_NE(Code(r, "6001"), "0");
    EXPECT_EQ(Msg(r, "6001"), c.msg);
    // The failure could not be written either.
    const std::string line = std::string("brenvo-server: 6001: ") + c.cause + "\n";
    EXPECT_EQ(err, line + line);
    p = Progress(s, refused);
    EXPECT_NE(Code(p, "6002"), "0");
    EXPECT_EQ(Msg(p, "6002"), c.msg);
    EXPECT_EQ(Code(Start(refused, tid), "6001"), "1");
  }
}

TEST_F(ImportDispatch, ImportStartAndProgressCheckKeysCategoriesAndLimits) {
  Session a = NewMerchant("13800000001");
  Session b = NewMerchant("13800000002");
  std::string tid_a = AddCategory(a, "A");
  std::string tid_b = AddCategory(b, "B");
  auto key = UploadKey(a, "x_13700000001");
  EXPECT_EQ(Code(Start({key.first, "nosuchkey"}, tid_a), "6001"), "1");
  EXPECT_EQ(Code(Start({"nosuchkey", key.second}, tid_a), "6001"), "1");
  EXPECT_EQ(Code(Start(key, tid_b), "6001"), "1");  // the other merchant's category
  EXPECT_EQ(Code(Start(key, "0"), "6001"), "1");
  EXPECT_EQ(Code(Progress(b, key), "6002"), "1");  // the other merchant's import
  ASSERT_EQ(Code(Start(key, tid_a), "6001"), "0");
  server_.service().WaitForImports();
  EXPECT_EQ(Count(a, "t_numberlist"), 1);
  EXPECT_EQ(Count(b, "t_numberlist"), 0);

  std::string many;
  for (int i = 0; i <= 100000; ++i) many += (i ? "&a_" : "a_") + std::to_string(13700000000LL + i);
  auto too_many = UploadKey(a, many);
  Json::Value r = Start(too_many, tid_a);
  EXPECT_EQ(Code(r, "6001"), "1");
  EXPECT_EQ(Msg(Start(too_many, tid_a), "6001"), Msg(r, "6001"));  // refused again for the same reason
  server_.service().WaitForImports();
  EXPECT_EQ(Count(a, "t_numberlist"), 1);

  EXPECT_EQ(Code(Upload("x_1", a.key + "0"), "up"), "1");
}

TEST_F(ImportDispatch, SimultaneousStartsOfOneFileImportItOnce) {
  Session s = NewMerchant("13800000001");
  std::string tid = AddCategory(s, "导入");
  constexpr int kItems = 30000;
  std::string text;
  for (int i = 0; i < kItems; ++i) text += (i ? "&a_" : "a_") + std::to_string(13700000000LL + i);
  auto key = UploadKey(s, text);
  const std::string body = "type=6001&userkey=" + key.first + "&filekey=" + key.second + "&tid=" + tid;
  std::atomic<int> ready{0}, started{0}, refused{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      httplib::Client c("127.0.0.1", port_);
      c.set_read_timeout(30, 0);
      ++ready;
      while (ready.load() < 4) std::this_thread::yield();
      auto res = c.Post("/", body, "application/x-www-form-urlencoded");
      if (!res) return;
      std::string code = ParseJson(res->body)["6001"]["code"].asString();
      ++(code == "0" ? started : refused);
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(started.load(), 1);
  EXPECT_EQ(refused.load(), 3);
  server_.service().WaitForImports();
  EXPECT_EQ(Count(s, "t_numberlist"), kItems);
}

TEST_F(ImportDispatch, EndedImportsLeaveNoThreadBehind) {
  Session s = NewMerchant("13800000001");
  std::string tid = AddCategory(s, "导入");
  for (int i = 0; i < 5; ++i) {
    auto key = UploadKey(s, "a_" + std::to_string(13700000000LL + i));
    ASSERT_EQ(Code(Start(key, tid), "6001"), "0");
    // As a client does: ask for progress until the import reads as finished.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::string msg;
    while (msg.rfind("导入完成", 0) != 0) {
      ASSERT_LT(std::chrono::steady_clock::now(), deadline) << msg;
      msg = Msg(Progress(s, key), "6002");
    }
    // The next import start joins every thread of the imports that ended before it.
    EXPECT_LE(server_.service().ImportThreads(), 1u) << i;
  }
  server_.service().WaitForImports();
  EXPECT_EQ(server_.service().ImportThreads(), 0u);
  EXPECT_EQ(Count(s, "t_numberlist"), 5);
}

TEST_F(ImportDispatch, DispatchNeverLosesOrDuplicatesANumber) {
  Session s = NewMerchant("13800000001");
  std::string hid = AddGroup(s, "组");
  std::vector<std::string> staff;
  for (int i = 0; i < 4; ++i) staff.push_back(AddStaff(s, hid, "1350000000" + std::to_string(i)));
  std::string other_hid = AddGroup(s, "未安排");
  std::string outsider = AddStaff(s, other_hid, "13500000009");
  std::string tid = AddCategory(s, "号码");
  std::string kid = AddPlan(s, "计划");
  Link(s, kid, hid);
  ImportNumbers(s, tid, 300);

  // Refusals change nothing.
  struct Refused {
    std::string uid, num;
  } refused[] = {{staff[0], "0"},      {staff[0], "-3"},  {staff[0], ""},  {staff[0], "abc"}, {staff[0], "1.5"},
                 {staff[0], "100001"}, {staff[0], "301"}, {outsider, "1"}, {"999999", "1"}};
  for (const auto& r : refused) {
    Json::Value reply = Dispatch(s, kid, r.uid, tid, r.num);
    EXPECT_EQ(Code(reply, "7001"), "1") << r.uid << " " << r.num;
    EXPECT_FALSE(Msg(reply, "7001").empty());
  }
  EXPECT_EQ(CheckEveryNumberOnce(s, tid), 0);

  // Many dispatches at once, some of them more than what is left.
  std::atomic<int> moved{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      httplib::Client c("127.0.0.1", port_);
      for (int i = 0; i < 6; ++i) {
        int num = 3 + (t * 7 + i * 5) % 11;
        auto res = c.Post("/",
                          "type=7001&userkey=" + s.key + "&plan_hid=" + kid + "&user_id=" + staff[(t + i) % 4] +
                              "&tid=" + tid + "&num=" + std::to_string(num),
                          "application/x-www-form-urlencoded");
        if (!res) continue;
        Json::Value r = ParseJson(res->body);
        if (r["7001"]["code"].asString() == "0") {
          EXPECT_EQ(r["7001"]["msg"].asString(), "成功派发" + std::to_string(num) + "个号码");
          moved += num;
        }
      }
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(CheckEveryNumberOnce(s, tid), moved.load());
  int per_staff = 0;
  for (const auto& uid : staff) {
    per_staff += Count(s, "t_call_umberlist", "  and (user_uid=\"" + uid + "\" and plan_hid=\"" + kid + "\")");
  }
  EXPECT_EQ(per_staff, moved.load());

  // Asking for more than is free moves nothing; asking for exactly the rest moves it all.
  int free_left = Count(s, "t_numberlist", "  and tid=\"" + tid + "\"  and status=\"0\"");
  ASSERT_EQ(free_left, 300 - moved.load());
  EXPECT_EQ(Code(Dispatch(s, kid, staff[0], tid, std::to_string(free_left + 1)), "7001"), "1");
  if (free_left > 0) {
    EXPECT_EQ(Code(Dispatch(s, kid, staff[0], tid, std::to_string(free_left)), "7001"), "0");
  }
  EXPECT_EQ(CheckEveryNumberOnce(s, tid), 300);

  // A category that still holds numbers cannot be deleted.
  EXPECT_EQ(Code(Delete(s, "t_numberType", "tid=\"" + tid + "\""), "5003"), "1");
  EXPECT_EQ(Count(s, "t_numberType"), 1);
}

}  // namespace
}  // namespace brenvo::server::testing

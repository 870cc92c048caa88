// The report data builder against the in-process stand-in server: the requests
// in their order, the report data text, the rates and the stops.

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/text/codepage.h"
#include "shell/api/calls.h"
#include "shell/api/globals.h"
#include "stats/report_data.h"
#include "tests/server/server_fixture.h"

namespace {

namespace tj = rg_com_ShuJuTongJi;
using brenvo::server::testing::ServerTest;
using brenvo::server::testing::Session;

// The form of a body as the server decodes it: each value percent-decoded once.
std::map<std::string, std::string> DecodeForm(const std::string& body) {
  std::map<std::string, std::string> form;
  size_t pos = 0;
  // Using <= also reads a final empty pair after a trailing '&'; an empty body yields a single
  // entry with an empty key and an empty value.
  while (pos <= body.size()) {
    size_t amp = body.find('&', pos);
    if (amp == std::string::npos) amp = body.size();
    const std::string pair = body.substr(pos, amp - pos);
    const size_t eq = pair.find('=');
    std::string value;
    const std::string raw = eq == std::string::npos ? std::string() : pair.substr(eq + 1);
    for (size_t i = 0; i < raw.size(); ++i) {
      // A '%' needs two characters after it to be decoded and is kept as is otherwise; '+' is not
      // turned into a space.
      if (raw[i] == '%' && i + 2 < raw.size()) {
        value += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        value += raw[i];
      }
    }
    // A pair without '=' uses the whole pair as its key with an empty value, and for a repeated
    // key the last value wins.
    form[pair.substr(0, eq)] = value;
    pos = amp + 1;
  }
  return form;
}

// Each test runs as a new merchant whose agentid and key are copied into the global
// rg_DengLuXinXi; TearDown blanks them so no later test sees this session.
class ReportBuilder : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    session_ = NewMerchant("13700000009");
    rg_DengLuXinXi.agentid = session_.agentid;
    rg_DengLuXinXi.userkey = session_.key;
  }
  void TearDown() override {
    rg_DengLuXinXi.agentid = "";
    rg_DengLuXinXi.userkey = "";
    ServerTest::TearDown();
  }

  // Posts as the client does and keeps every body; answer may replace a reply.
  tj::rg_FaSongHanShu Poster() {
    // Every body is recorded, including the ones answered by answer_.
    return [this](const std::string& body) {
      bodies_.push_back(body);
      if (answer_) {
        std::string replaced = answer_(body);
        // "-" is the sentinel that lets a body fall through to the real server.
        if (replaced != "-") return replaced;
      }
      // The body is converted with plat::text::ToGbk before PostBytes.
      return PostBytes(plat::text::ToGbk(body));
    };
  }

  std::string AddNamedStaff(const std::string& hid, const std::string& phone, const std::string& name) {
    Json::Value r = Insert(session_, "t_agent_userlist", "agentid,rtypeid,phone,password,sex,idcard,names,uskey",
                           "\"" + session_.agentid + "\",\"" + hid + "\",\"" + phone +
                               "\",\"pw123456\",\"0\",\"110101199001011234\",\"" + name + "\",\"ABC\"");
    EXPECT_EQ(Code(r, "5004"), "0") << Msg(r, "5004");
    // Returns the uid of the row just inserted, taken from the table's last id.
    return LastId(session_, "t_agent_userlist", "uid");
  }
  std::string AddDatedPlan(const std::string& serial, const std::string& name, const std::string& sxtime) {
    Json::Value r =
        Insert(session_, "t_callplan", "callserialnumber,agentid,names,ts,sxtime",
               "\"" + serial + "\",\"" + session_.agentid + "\",\"" + name + "\",\"提示\",\"" + sxtime + "\"");
    EXPECT_EQ(Code(r, "5004"), "0") << Msg(r, "5004");
    return LastId(session_, "t_callplan", "kid");
  }
  void Dispatch(const std::string& kid, const std::string& uid, const std::string& tid, int num) {
    // Type 7001 hands num numbers from category tid to the staff member uid under plan kid.
    Json::Value r = Post("type=7001&userkey=" + session_.key + "&plan_hid=" + kid + "&user_id=" + uid + "&tid=" + tid +
                         "&num=" + std::to_string(num));
    ASSERT_EQ(Code(r, "7001"), "0") << Msg(r, "7001");
  }
  // Sets the call status of the dispatched numbers of (kid, uid), in rid order.
  void SetStatuses(const std::string& kid, const std::string& uid, const std::vector<std::string>& statuses) {
    // The assertion makes a status list of the wrong length fail instead of leaving rows unset.
    Json::Value rows = Rows(session_, "t_call_umberlist", " and plan_hid=\"" + kid + "\" and user_uid=\"" + uid + "\"");
    ASSERT_EQ(rows.size(), statuses.size());
    for (Json::ArrayIndex i = 0; i < rows.size(); ++i) {
      Json::Value r = Update(session_, "t_call_umberlist", "status=\"" + statuses[i] + "\"",
                             "agentid=\"" + session_.agentid + "\" and rid=\"" + rows[i]["rid"].asString() + "\"");
      ASSERT_EQ(Code(r, "5002"), "0") << Msg(r, "5002");
    }
  }

  // Two plans in March for one group of two staff members; numbers in every call status:
  //   甲计划: 张三 3 (called, failed, not called), 李四 none
  //   乙计划: 张三 2 (both called), 李四 8 (5 called, 3 not called)
  // and a plan in April outside the range.
  void SmallMerchant() {
    // Twenty numbers are imported and fourteen handed out (3 + 2 + 8 + 1); the last plan and its
    // single number fall outside the queried range.
    hid_ = AddGroup(session_, "一组");
    u1_ = AddNamedStaff(hid_, "13911110001", "张三");
    u2_ = AddNamedStaff(hid_, "13911110002", "李四");
    const std::string tid = AddCategory(session_, "客户");
    ImportNumbers(session_, tid, 20);
    k1_ = AddDatedPlan("1801", "甲计划", "2026-03-01 ");
    k2_ = AddDatedPlan("1802", "乙计划", "2026-03-31 ");
    k3_ = AddDatedPlan("1803", "丙计划", "2026-04-01 ");
    for (const std::string& k : {k1_, k2_, k3_}) Link(session_, k, hid_);
    Dispatch(k1_, u1_, tid, 3);
    Dispatch(k2_, u1_, tid, 2);
    Dispatch(k2_, u2_, tid, 8);
    Dispatch(k3_, u2_, tid, 1);
    // A status of "2" counts in the total but is neither done nor not done, so the first pair
    // gives total 3, done 1, not done 1.
    SetStatuses(k1_, u1_, {"1", "2", "0"});
    SetStatuses(k2_, u1_, {"1", "1"});
    SetStatuses(k2_, u2_, {"1", "1", "1", "1", "1", "0", "0", "0"});
  }

  std::string Agent() const { return "agentid=\"" + session_.agentid + "\""; }
  // Each staff-plan pair costs three count queries: total, status "1" and status "0"; the two
  // spaces before "and" match the builder's text exactly.
  std::vector<std::string> CountConditions(const std::string& uid, const std::string& kid) const {
    const std::string pair = "kid=\"" + kid + "\" and user_uid=\"" + uid + "\"";
    return {Agent() + "  and " + pair, Agent() + "  and (" + pair + " and status=\"1\")",
            Agent() + "  and (" + pair + " and status=\"0\")"};
  }

  // table and condition of each body sent, checking the parts every query shares.
  std::vector<std::pair<std::string, std::string>> Sent() const {
    // The map's operator[] inserts "" for a missing key, so a body that sends no sort still passes
    // the empty-sort check.
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string& b : bodies_) {
      auto form = DecodeForm(b);
      EXPECT_EQ(b.rfind("type=5001&userkey=", 0), 0u) << b;
      EXPECT_EQ(form["userkey"], session_.key);
      // Only the count table is queried with COUNT(*); every other table is queried with *.
      EXPECT_EQ(form["field"], form["table"] == "tj_renwujihua" ? "COUNT(*)" : "*");
      EXPECT_EQ(form["sort"], "");
      EXPECT_EQ(form["page"], "-1");
      EXPECT_EQ(form["num"], "0");
      out.emplace_back(form["table"], form["condition"]);
    }
    return out;
  }

  Session session_;
  std::string hid_, u1_, u2_, k1_, k2_, k3_;
  std::vector<std::string> bodies_;
  std::function<std::string(const std::string&)> answer_;
};

TEST_F(ReportBuilder, PlanReportSendsEveryRequestInOrderAndWritesTheGoldenText) {
  SmallMerchant();
  const auto result =
      tj::rg_ShengChengBaoBiaoWenBen("任务计划完成进度统计表.grf", "2026-03-01 ", "2026-03-31 ", Poster());
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(result.kind, tj::rg_BaoBiaoZhongLei::kJiHua);

  std::vector<std::pair<std::string, std::string>> expected;
  // Both ends of the range are inclusive, and only the two plans inside it are gathered.
  expected.emplace_back("t_callplan", Agent() + " and (sxtime>=\"2026-03-01 \" and sxtime<=\"2026-03-31 \")");
  for (const std::string& k : {k1_, k2_}) {
    expected.emplace_back("renyuan", Agent() + " and kid=\"" + k + "\"");
    for (const std::string& u : {u1_, u2_}) {
      for (const std::string& c : CountConditions(u, k)) expected.emplace_back("tj_renwujihua", c);
    }
  }
  EXPECT_EQ(Sent(), expected);
  // One plan query, one staff query for each of the 2 plans and 3 counts for each of the 4 rows: 1
  // + 2 + 12 = 15.
  EXPECT_EQ(result.requests, 15);  // 1 + P + 3R
  // There is one row for each plan and each staff member of its group, including the pair with no
  // numbers.
  EXPECT_EQ(result.rows, 4);
  // Keys are in sorted order; 1 of 3 gives 33.3333333333333, a total of 0 gives "100", and 5 of 8
  // gives 62.5.
  EXPECT_EQ(
      result.text,
      R"({"tb1":[)"
      R"({"callpnames":"甲计划","renming":"张三","sxtime":"2026-03-01 ","wanchengl":"33.3333333333333","wwcnum":"1","ywanc":"1","znum":"3"},)"
      R"({"callpnames":"甲计划","renming":"李四","sxtime":"2026-03-01 ","wanchengl":"100","wwcnum":"0","ywanc":"0","znum":"0"},)"
      R"({"callpnames":"乙计划","renming":"张三","sxtime":"2026-03-31 ","wanchengl":"100","wwcnum":"0","ywanc":"2","znum":"2"},)"
      R"({"callpnames":"乙计划","renming":"李四","sxtime":"2026-03-31 ","wanchengl":"62.5","wwcnum":"3","ywanc":"5","znum":"8"}]})");
}

TEST_F(ReportBuilder, GroupReportSendsEveryRequestInOrderAndWritesTheGoldenText) {
  SmallMerchant();
  const auto result =
      tj::rg_ShengChengBaoBiaoWenBen("人员分组完成进度统计表.grf", "2026-03-01 ", "2026-03-31 ", Poster());
  ASSERT_TRUE(result.ok) << result.message;
  EXPECT_EQ(result.kind, tj::rg_BaoBiaoZhongLei::kFenZu);

  std::vector<std::pair<std::string, std::string>> expected;
  // The group report gathers groups, then each group's staff, then each member's plans in range,
  // then three counts for each plan, so its rows are ordered by staff member and then by plan.
  expected.emplace_back("t_agent_userlist_type", Agent());
  expected.emplace_back("t_agent_userlist", Agent() + " and rtypeid=\"" + hid_ + "\"");
  for (const std::string& u : {u1_, u2_}) {
    expected.emplace_back("renyuanjihuabiao",
                          Agent() + " and (uid=\"" + u + "\" and sxtime>=\"2026-03-01 \" and sxtime<=\"2026-03-31 \")");
    for (const std::string& k : {k1_, k2_}) {
      for (const std::string& c : CountConditions(u, k)) expected.emplace_back("tj_renwujihua", c);
    }
  }
  EXPECT_EQ(Sent(), expected);
  // The extra request over the plan report is the single staff query (1 + 1 + 2 + 12 = 16).
  EXPECT_EQ(result.requests, 1 + 1 + 2 + 3 * 4);  // 1 + G + S + 3R
  EXPECT_EQ(
      result.text,
      R"({"tb1":[)"
      R"({"hao_wancheng":"1","hao_wanchenglv":"33.3333333333333","hao_weiwancheng":"1","hao_zongshu":"3","jihua_names":"甲计划","jihua_time":"2026-03-01 ","ren_names":"张三","rentype_names":"一组"},)"
      R"({"hao_wancheng":"2","hao_wanchenglv":"100","hao_weiwancheng":"0","hao_zongshu":"2","jihua_names":"乙计划","jihua_time":"2026-03-31 ","ren_names":"张三","rentype_names":"一组"},)"
      R"({"hao_wancheng":"0","hao_wanchenglv":"100","hao_weiwancheng":"0","hao_zongshu":"0","jihua_names":"甲计划","jihua_time":"2026-03-01 ","ren_names":"李四","rentype_names":"一组"},)"
      R"({"hao_wancheng":"5","hao_wanchenglv":"62.5","hao_weiwancheng":"3","hao_zongshu":"8","jihua_names":"乙计划","jihua_time":"2026-03-31 ","ren_names":"李四","rentype_names":"一组"}]})");
}

TEST_F(ReportBuilder, EmptyFormsAndAStartAfterTheEndSentUnchanged) {
  SmallMerchant();
  // The names have no ".grf" and still select a kind; a start after the end is sent unchanged and
  // finds no plans.
  auto a = tj::rg_ShengChengBaoBiaoWenBen("任务计划完成进度统计表", "2026-03-31 ", "2026-03-01 ", Poster());
  ASSERT_TRUE(a.ok);
  EXPECT_EQ(a.text, R"({"tb1":null})");
  ASSERT_EQ(Sent().size(), 1u);
  EXPECT_EQ(Sent()[0].second, Agent() + " and (sxtime>=\"2026-03-31 \" and sxtime<=\"2026-03-01 \")");
  bodies_.clear();
  // No plans fall in this range, so only the groups, the staff and one plan query per member are
  // sent.
  auto b = tj::rg_ShengChengBaoBiaoWenBen("人员分组完成进度统计表", "2026-05-01 ", "2026-05-31 ", Poster());
  ASSERT_TRUE(b.ok);
  EXPECT_EQ(b.text, "");
  EXPECT_EQ(b.requests, 1 + 1 + 2);
  bodies_.clear();
  // A name without either marker selects no kind and sends nothing, yet still counts as ok.
  auto none = tj::rg_ShengChengBaoBiaoWenBen("月报.grf", "2026-03-01 ", "2026-03-31 ", Poster());
  EXPECT_TRUE(none.ok);
  EXPECT_EQ(none.kind, tj::rg_BaoBiaoZhongLei::kNone);
  EXPECT_EQ(none.text, "");
  EXPECT_TRUE(bodies_.empty());
}

TEST_F(ReportBuilder, ARefusedOrEmptyReplyStopsTheGatheringAndNamesTheStep) {
  SmallMerchant();
  answer_ = [](const std::string& body) -> std::string {
    // Only the count queries are refused; every other body gets the real reply.
    if (DecodeForm(body)["table"] == "tj_renwujihua") return R"({"5001":{"code":"1","msg":"会话已过期"}})";
    return "-";
  };
  auto refused = tj::rg_ShengChengBaoBiaoWenBen("任务计划完成进度统计表", "2026-03-01 ", "2026-03-31 ", Poster());
  EXPECT_FALSE(refused.ok);
  EXPECT_EQ(refused.message, "查询号码数量失败：会话已过期");
  // Gathering stops at the first refused count, and the message prefixes the server's text with
  // the step that failed.
  EXPECT_EQ(refused.requests, 3);  // plans, staff of the first plan, the first count
  EXPECT_EQ(refused.text, "");

  // With every reply empty, the first request already fails and the message uses
  // api::kNoConnection.
  answer_ = [](const std::string&) -> std::string { return ""; };
  auto empty = tj::rg_ShengChengBaoBiaoWenBen("人员分组完成进度统计表", "2026-03-01 ", "2026-03-31 ", Poster());
  EXPECT_FALSE(empty.ok);
  EXPECT_EQ(empty.message, std::string("查询人员分组失败：") + api::kNoConnection);
  EXPECT_EQ(empty.requests, 1);
}

TEST(ReportKind, MarkersAreTestedPlansFirst) {
  using K = tj::rg_BaoBiaoZhongLei;
  // A name holding both markers is taken as a plan report because that marker is tested first.
  EXPECT_EQ(tj::rg_BaoBiaoLeiXing("人员分组完成进度统计表_任务计划完成进度统计表.grf"), K::kJiHua);
  EXPECT_EQ(tj::rg_BaoBiaoLeiXing("人员分组完成进度统计表.grf"), K::kFenZu);
  EXPECT_EQ(tj::rg_BaoBiaoLeiXing("任务计划完成进度.grf"), K::kNone);
  // One space is appended to the date text.
  EXPECT_EQ(tj::rg_QingQiuRiQiWenBen("2026-03-01"), "2026-03-01 ");
}

void ExpectRateTable() {
  // A total that is not positive, or empty, gives "100"; " 4x" and "+1" read as 4 and 1, giving
  // 25; 2 of 3 rounds to 66.6666666666667.
  struct Case {
    const char* total;
    const char* done;
    const char* rate;
  } cases[] = {{"3", "1", "33.3333333333333"},
               {"3", "2", "66.6666666666667"},
               {"5", "0", "0"},
               {"8", "5", "62.5"},
               {"0", "0", "100"},
               {"", "", "100"},
               {" 4x", "+1", "25"},
               {"-2", "1", "100"},
               {"1", "1", "100"}};
  for (const Case& c : cases) {
    EXPECT_EQ(tj::rg_WanChengLvWenBen(c.total, c.done), c.rate) << c.done << "/" << c.total;
  }
}

TEST(CompletionRate, TableOfCases) { ExpectRateTable(); }

TEST(CompletionRate, TableOfCasesUnderACommaDecimalLocale) {
  // The result is copied because the text setlocale returns may be overwritten by its next call.
  const std::string saved = std::setlocale(LC_ALL, nullptr);
  // When the locale is missing, setlocale returns null and leaves the current locale unchanged, so
  // skipping needs no restore.
  if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  char probe[16];
  std::snprintf(probe, sizeof probe, "%.1f", 0.5);
  // This confirms the locale really writes a decimal comma, so the table below shows that rates
  // keep a dot.
  EXPECT_STREQ(probe, "0,5");
  ExpectRateTable();
  // EXPECT failures do not return early, so the saved locale is always restored here.
  std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace

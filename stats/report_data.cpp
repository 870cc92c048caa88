/*
 * Builds the JSON text of a plan report or a group report, chosen by markers in the template name.
 * Gatherer walks nested queries, plans to staff to three counts or groups to staff to plans to
 * three counts, posting each through the given post function and counting every request in
 * out_.requests. The first failed request sets out_.ok to false, records the step and reason in
 * out_.message, and ends the walk. Rows go into an array under "tb1", written compactly; the
 * helpers below parse numbers, format completion rates and build the count conditions.
 */
#include "stats/report_data.h"

#include <json/json.h>

#include <charconv>
#include <limits>
#include <utility>

#include "shell/api/api.h"

namespace rg_com_ShuJuTongJi {

namespace {

// The rows of a query reply, or the reason it failed.
struct Reply {
  // Stays false unless the reply read as a success.
  bool ok = false;
  std::string reason;
  api::Node rows;  // null when the reply holds no row array
  api::Result result;
};

Reply Query(const rg_FaSongHanShu& post, int32_t& requests, std::string_view table, std::string_view field,
            const std::string& condition) {
  // The count rises before posting, so failed requests are counted too.
  ++requests;
  // The same body and reading as api::Query, posted through post.
  const api::Result result =
      api::ReadResult(std::to_string(api::kQuery), post(rg_ChaXunQingQiu(table, field, condition, "", -1, 0)));
  Reply r;
  if (!result.Ok()) {
    // An empty failure message is replaced by kHuiFuCuoWu, so the reason is never empty.
    r.reason = result.Message().empty() ? std::string(kHuiFuCuoWu) : result.Message();
    return r;
  }
  r.ok = true;
  // Rows are kept only when the reply holds an array.
  if (result.Rows().IsArray()) r.rows = result.Rows();
  r.result = result;
  return r;
}

// Gatherer keeps references to post and out, so it must not outlive them.
class Gatherer {
 public:
  Gatherer(std::string_view start, std::string_view end, const rg_FaSongHanShu& post, rg_BaoBiaoShuJuJieGuo& out)
      : start_(start), end_(end), post_(post), out_(out) {}

  // False when a request failed (out_ says which and why).
  bool Rows(const char* step, std::string_view table, std::string_view field, const std::string& condition,
            api::Node* rows) {
    // Failed returns true when r succeeded; on failure *rows is left untouched.
    Reply r = Query(post_, out_.requests, table, field, condition);
    if (!Failed(step, r)) return false;
    *rows = r.rows;
    return true;
  }

  // False (and out_ says which step failed and why) when r failed.
  bool Failed(const char* step, const Reply& r) {
    if (r.ok) return true;
    out_.ok = false;
    out_.message = std::string(step) + "失败：" + r.reason;
    return false;
  }

  // Mode 0 counts all numbers of the plan for the staff member, mode 1 those with status "1", mode
  // 2 those with status "0"; the first failure stops and leaves later entries empty.
  bool Counts(const std::string& uid, const std::string& kid, std::string counts[3]) {
    for (int32_t mode = 0; mode < 3; ++mode) {
      Reply r = Query(post_, out_.requests, "tj_renwujihua", "COUNT(*)", Condition(uid, kid, mode));
      if (!Failed("查询号码数量", r)) return false;
      counts[mode] = api::CountText(r.result);
    }
    return true;
  }

  std::string Condition(const std::string& uid, const std::string& kid, int32_t mode) const {
    return rg_HuoQuJiHuaHaoMaTiaoJian(uid, kid, mode);
  }

  // Plans whose sxtime lies within start to end, both ends inclusive. P plans with S staff each
  // cost 1 + P × (1 + 3 × S) requests.
  void PlanReport(Json::Value& data) {
    api::Node plans;
    if (!Rows("查询任务计划", "t_callplan", "*",
              api::MerchantCondition() + " and (sxtime>=" + api::Quoted(start_) + " and sxtime<=" + api::Quoted(end_) +
                  ")",
              &plans)) {
      // A failure leaves rows already appended in data; the caller drops them because out_.ok is
      // false.
      return;
    }
    for (const api::Node plan : plans.Elements()) {
      const std::string names = plan.Member("names").Text();
      const std::string kid = plan.Member("kid").Text();
      const std::string sxtime = plan.Member("sxtime").Text();
      api::Node staff;
      if (!Rows("查询计划人员", "renyuan", "*", api::MerchantCondition() + " and " + api::Equals("kid", kid), &staff)) {
        return;
      }
      for (const api::Node member : staff.Elements()) {
        const std::string renming = member.Member("renming").Text();
        const std::string uid = member.Member("uid").Text();
        std::string counts[3];
        if (!Counts(uid, kid, counts)) return;
        Json::Value row(Json::objectValue);
        row["callpnames"] = names;
        row["sxtime"] = sxtime;
        row["renming"] = renming;
        row["znum"] = counts[0];
        row["ywanc"] = counts[1];
        row["wwcnum"] = counts[2];
        // The rate is done over total: totals "8" and "3" give "37.5".
        row["wanchengl"] = rg_WanChengLvWenBen(counts[0], counts[1]);
        data.append(std::move(row));
        ++out_.rows;
      }
    }
  }

  // Groups, then each group's staff by rtypeid, then each staff member's plans within the period,
  // then the three counts per plan.
  void GroupReport(Json::Value& data) {
    api::Node groups;
    if (!Rows("查询人员分组", "t_agent_userlist_type", "*", api::MerchantCondition(), &groups)) return;
    for (const api::Node group : groups.Elements()) {
      const std::string hid = group.Member("hid").Text();
      const std::string group_names = group.Member("names").Text();
      api::Node staff;
      if (!Rows("查询分组人员", "t_agent_userlist", "*",
                api::MerchantCondition() + " and " + api::Equals("rtypeid", hid), &staff)) {
        return;
      }
      for (const api::Node member : staff.Elements()) {
        const std::string uid = member.Member("uid").Text();
        const std::string staff_names = member.Member("names").Text();
        api::Node plans;
        if (!Rows("查询人员计划", "renyuanjihuabiao", "*",
                  api::MerchantCondition() + " and (" + api::Equals("uid", uid) +
                      " and sxtime>=" + api::Quoted(start_) + " and sxtime<=" + api::Quoted(end_) + ")",
                  &plans)) {
          return;
        }
        for (const api::Node plan : plans.Elements()) {
          const std::string kid = plan.Member("kid").Text();
          const std::string plan_names = plan.Member("names").Text();
          const std::string sxtime = plan.Member("sxtime").Text();
          std::string counts[3];
          if (!Counts(uid, kid, counts)) return;
          Json::Value row(Json::objectValue);
          row["rentype_names"] = group_names;
          row["ren_names"] = staff_names;
          row["jihua_names"] = plan_names;
          row["jihua_time"] = sxtime;
          row["hao_zongshu"] = counts[0];
          row["hao_wancheng"] = counts[1];
          row["hao_weiwancheng"] = counts[2];
          row["hao_wanchenglv"] = rg_WanChengLvWenBen(counts[0], counts[1]);
          data.append(std::move(row));
          ++out_.rows;
        }
      }
    }
  }

 private:
  std::string start_, end_;
  const rg_FaSongHanShu& post_;
  rg_BaoBiaoShuJuJieGuo& out_;
};

std::string Write(const Json::Value& root) {
  Json::StreamWriterBuilder b;
  // No indentation, and UTF-8 text is written as is rather than escaped.
  b["indentation"] = "";
  b["emitUTF8"] = true;
  return Json::writeString(b, root);
}

}  // namespace

rg_BaoBiaoZhongLei rg_BaoBiaoLeiXing(std::string_view template_name) {
  // The plan marker is tested first, so a name holding both markers gives a plan report.
  if (template_name.find(kJiHuaBiaoJi) != std::string_view::npos) return rg_BaoBiaoZhongLei::kJiHua;
  if (template_name.find(kFenZuBiaoJi) != std::string_view::npos) return rg_BaoBiaoZhongLei::kFenZu;
  return rg_BaoBiaoZhongLei::kNone;
}

// Appends one space to the date text.
std::string rg_QingQiuRiQiWenBen(std::string_view yyyy_mm_dd) { return std::string(yyyy_mm_dd) + " "; }

// Skips leading whitespace, takes an optional sign, then reads digits up to the first non-digit: "
// 42abc" gives 42, "-7" gives -7, and "" or "abc" gives 0.
int64_t rg_WenBenDaoZhengShu(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r' ||
                             text[i] == '\v' || text[i] == '\f')) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const int digit = text[i] - '0';
    // This keeps value × 10 + digit within kMax; on overflow the value clamps to kMax (or -kMax
    // with a minus sign), and the remaining digits are skipped.
    if (value > (kMax - digit) / 10) {
      value = kMax;
      while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
      break;
    }
    value = value * 10 + digit;
  }
  return negative ? -value : value;
}

std::string rg_WanChengLvWenBen(std::string_view total_text, std::string_view done_text) {
  const int64_t total = rg_WenBenDaoZhengShu(total_text);
  const int64_t done = rg_WenBenDaoZhengShu(done_text);
  // A total of zero or less, unreadable included, reads as complete: "100".
  if (total <= 0) return "100";
  const double rate = static_cast<double>(done) / static_cast<double>(total) * 100;
  // A rate within 0.000001 of zero prints as "0".
  if (rate >= -0.000001 && rate <= 0.000001) return "0";
  // to_chars with a precision is printf's "%.*g" in the C locale, whatever the
  // process locale says; "%G" differs only in the case of the exponent.
  char buf[64];
  // 15 significant digits, shortest form: 1 done of 3 gives "33.3333333333333".
  const auto r = std::to_chars(buf, buf + sizeof buf, rate, std::chars_format::general, 15);
  std::string text(buf, r.ptr);
  for (char& c : text) {
    if (c == 'e') c = 'E';
  }
  return text;
}

std::string rg_HuoQuJiHuaHaoMaTiaoJian(std::string_view uid, std::string_view kid, int32_t mode) {
  const std::string head = api::MerchantCondition() + "  and ";
  const std::string pair = api::Equals("kid", kid) + " and " + api::Equals("user_uid", uid);
  if (mode == 0) return head + pair;
  // Mode 1 adds status "1", and any other mode adds status "0"; uid "7", kid "2" and mode 1 give
  // the merchant condition, then "  and (", the kid and user_uid matches, and the status "1"
  // match, then ")".
  return head + "(" + pair + " and " + api::Equals("status", mode == 1 ? "1" : "0") + ")";
}

rg_BaoBiaoShuJuJieGuo rg_ShengChengBaoBiaoWenBen(std::string_view template_name, std::string_view start,
                                                 std::string_view end) {
  // Posts each request body through rg_FaSongQingQiu.
  return rg_ShengChengBaoBiaoWenBen(template_name, start, end,
                                    [](const std::string& body) { return rg_FaSongQingQiu(body); });
}

rg_BaoBiaoShuJuJieGuo rg_ShengChengBaoBiaoWenBen(std::string_view template_name, std::string_view start,
                                                 std::string_view end, const rg_FaSongHanShu& post) {
  rg_BaoBiaoShuJuJieGuo out;
  out.kind = rg_BaoBiaoLeiXing(template_name);
  // An unknown template returns kind kNone with no request made and no text.
  if (out.kind == rg_BaoBiaoZhongLei::kNone) return out;
  Gatherer g(start, end, post, out);
  Json::Value data;  // null until the first row
  if (out.kind == rg_BaoBiaoZhongLei::kJiHua) {
    g.PlanReport(data);
    if (!out.ok) return out;
    Json::Value root(Json::objectValue);
    // The plan report writes "tb1" even with no rows, when data is still null.
    root["tb1"] = std::move(data);
    out.text = Write(root);
  } else {
    g.GroupReport(data);
    if (!out.ok) return out;
    // With no rows, the group report leaves out.text empty.
    if (out.rows > 0) {
      Json::Value root(Json::objectValue);
      root["tb1"] = std::move(data);
      out.text = Write(root);
    }
  }
  return out;
}

}  // namespace rg_com_ShuJuTongJi

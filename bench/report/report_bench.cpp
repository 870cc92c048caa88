// The statistics reports' data of both kinds for a merchant of 20 plans x 30
// staff members with 30 000 dispatched numbers, gathered by the report data
// builder against the in-process stand-in server over loopback HTTP: the time
// of each report and the number of requests it sends.

#include <httplib.h>
#include <json/json.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/text/codepage.h"
#include "server/server.h"
#include "shell/api/api.h"
#include "shell/api/globals.h"
#include "stats/report_data.h"

namespace {

// The numbers are spread so that each of the 20 × 30 = 600 plan and staff pairs gets 30 000 / 600
// = 50.
constexpr int kPlans = 20;
constexpr int kStaff = 30;
constexpr int kNumbers = 30000;  // 50 per plan and staff member

// Returns a null value on a parse error or a reader exception. Indexing into it then yields null
// members, whose asString() is "".
Json::Value Parse(const std::string& text) {
  Json::Value v;
  Json::CharReaderBuilder b;
  std::string errs;
  std::unique_ptr<Json::CharReader> r(b.newCharReader());
  try {
    if (!r->parse(text.data(), text.data() + text.size(), &v, &errs)) return Json::Value();
  } catch (const Json::Exception&) {
    return Json::Value();  // nested past the reader's limit
  }
  return v;
}

class Merchant {
 public:
  // Replies get up to 60 s to be read.
  explicit Merchant(int port) : client_("127.0.0.1", port) { client_.set_read_timeout(60, 0); }

  Json::Value Post(const std::string& utf8) {
    // The UTF-8 body is converted to GBK before it is sent, and the reply is parsed as JSON.
    auto res = client_.Post("/", plat::text::ToGbk(utf8), "application/x-www-form-urlencoded");
    if (!res) throw std::runtime_error("no reply");
    return Parse(res->body);
  }
  // A reply is keyed by its request type. Any code other than "0" throws, carrying the reply's
  // msg.
  void Expect(const Json::Value& reply, const char* type) {
    if (reply[type]["code"].asString() != "0") throw std::runtime_error(reply[type]["msg"].asString());
  }
  // Inserts with a 5004 request, then reads back one row of the merchant (5001, sorted by `id`
  // descending, page 0). It returns that row's `id`, which is the new row's id as long as nothing
  // else inserts into the table meanwhile.
  std::string Insert(const std::string& table, const std::string& field, const std::string& value,
                     const std::string& id) {
    Expect(Post("type=5004&userkey=" + key + "&table=" + table + "&field=" + field + "&value=" + value), "5004");
    Json::Value rows = Post("type=5001&userkey=" + key + "&table=" + table + "&field=*&condition=agentid=\"" + agentid +
                            "\"&sort=" + id + " DESC&page=0&num=1")["5001"]["dataoA"]["data"];
    return rows[0][id].asString();
  }

  std::string key, agentid;

 private:
  httplib::Client client_;
};

double Seconds(std::chrono::steady_clock::duration d) { return std::chrono::duration<double>(d).count(); }

}  // namespace

int main() {
  namespace fs = std::filesystem;
  // The process id in the folder name keeps concurrent runs apart.
  const fs::path dir = fs::temp_directory_path() / ("brenvo-report-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  brenvo::server::Server server;
  brenvo::server::Options o;
  o.port = 0;
  // Demo mode is not set here; the merchant is registered below instead.
  o.db_path = (dir / "server.db").string();
  const int port = server.Start(o);
  rg_FuWuQiDiZhi = "http://127.0.0.1:" + std::to_string(port);

  Merchant m(port);
  // Registers the merchant with a 1001 request, then logs in with 1002 to get the key and agentid.
  m.Expect(m.Post(" type=1001&phone=13600000000&password=bench12345&names=基准商户&address=地址&tel=13911112222"
                  "&creditnumber=110101199001011234"),
           "1001");
  Json::Value login = m.Post("type=1002&phone=13600000000&password=bench12345");
  m.Expect(login, "1002");
  m.key = login["1002"]["tempkey"].asString();
  m.agentid = login["1002"]["agentid"].asString();
  // The report builder's requests go through rg_FaSongQingQiu, which reads these globals.
  rg_DengLuXinXi.agentid = m.agentid;
  rg_DengLuXinXi.userkey = m.key;

  const std::string a = "\"" + m.agentid + "\"";
  // A single group is made, and every staff member belongs to it.
  const std::string hid =
      m.Insert("t_agent_userlist_type", "serialnumber,agentid,names", "\"1\"," + a + ",\"一组\"", "hid");
  std::vector<std::string> staff, plans;
  for (int i = 0; i < kStaff; ++i) {
    // Staff i gets phone 139000000 followed by 10 + i, i.e. 13900000010 to 13900000039.
    staff.push_back(m.Insert("t_agent_userlist", "agentid,rtypeid,phone,password,sex,idcard,names,uskey",
                             a + ",\"" + hid + "\",\"139000000" + std::to_string(10 + i) +
                                 "\",\"pw123456\",\"0\",\"110101199001011234\",\"员工" + std::to_string(i + 1) +
                                 "\",\"K\"",
                             "uid"));
  }
  for (int p = 0; p < kPlans; ++p) {
    // Plan p gets serial 9000 + p. Its day is p + 1, padded to two digits when p < 9; e.g. p = 0
    // gives day 01 and p = 9 gives day 10.
    plans.push_back(m.Insert("t_callplan", "callserialnumber,agentid,names,ts,sxtime",
                             "\"" + std::to_string(9000 + p) + "\"," + a + ",\"计划" + std::to_string(p + 1) +
                                 "\",\"提示\",\"2026-03-" + (p < 9 ? "0" : "") + std::to_string(p + 1) + " \"",
                             "kid"));
    // Each plan is linked to the one group.
    m.Expect(m.Post("type=5004&userkey=" + m.key + "&table=t_callplan_userlist&field=agentid,kid,hid&value=" + a +
                    ",\"" + plans.back() + "\",\"" + hid + "\""),
             "5004");
  }
  // The dispatched numbers go straight into the database (the dispatch itself is not measured).
  {
    // The numbers are inserted in one transaction through one prepared statement, reset after each
    // row.
    sqlite3* db = nullptr;
    sqlite3_open(o.db_path.c_str(), &db);
    sqlite3_busy_timeout(db, 10000);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO t_call_umberlist (agentid, user_uid, plan_hid, bid, tid, names, phone, status) "
                       "VALUES (?, ?, ?, ?, '1', '客户', ?, ?)",
                       -1, &s, nullptr);
    for (int n = 0; n < kNumbers; ++n) {
      // Number n goes to staff n % 30 and plan (n / 30) % 20. For example, n = 31 gives staff 1
      // and plan 1, and n = 600 gives staff 0 and plan 0 again.
      const std::string& uid = staff[static_cast<size_t>(n % kStaff)];
      const std::string& kid = plans[static_cast<size_t>((n / kStaff) % kPlans)];
      const std::string bid = std::to_string(n + 1), phone = std::to_string(13700000000LL + n);
      // The status cycles through 0, 1 and 2.
      const std::string status = std::to_string(n % 3);
      // SQLITE_TRANSIENT makes SQLite copy each value, since `bid`, `phone` and `status` are
      // remade every pass.
      sqlite3_bind_text(s, 1, m.agentid.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 2, uid.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 3, kid.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 4, bid.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 5, phone.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 6, status.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(s);
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }

  std::printf("merchant: %d plans x %d staff, %d dispatched numbers\n", kPlans, kStaff, kNumbers);
  // The builder sends each report request through this function.
  const rg_com_ShuJuTongJi::rg_FaSongHanShu post = [](const std::string& body) { return rg_FaSongQingQiu(body); };
  int status = 0;
  for (const char* name : {"任务计划完成进度统计表.grf", "人员分组完成进度统计表.grf"}) {
    double best = 1e9;
    rg_com_ShuJuTongJi::rg_BaoBiaoShuJuJieGuo r;
    for (int run = 0; run < 3; ++run) {
      // Each report is built three times and the shortest time is kept; the request, row and byte
      // counts printed below come from the last run.
      const auto t0 = std::chrono::steady_clock::now();
      r = rg_com_ShuJuTongJi::rg_ShengChengBaoBiaoWenBen(name, "2026-03-01 ", "2026-03-31 ", post);
      best = std::min(best, Seconds(std::chrono::steady_clock::now() - t0));
      // A failure stops the runs of this report only: the next report still runs, but main now
      // returns 1.
      if (!r.ok) {
        std::fprintf(stderr, "%s: %s\n", name, r.message.c_str());
        status = 1;
        break;
      }
    }
    // Milliseconds per request are best × 1000 / requests, printed as 0 when the report sent no
    // requests.
    std::printf("%s: %.3f s (best of 3), %d requests, %d rows, %zu bytes of report data, %.3f ms per request\n", name,
                best, r.requests, r.rows, r.text.size(), r.requests ? best * 1000 / r.requests : 0.0);
  }
  server.Stop();
  // The error_code overload keeps a failure to remove the folder from throwing.
  std::error_code ec;
  fs::remove_all(dir, ec);
  return status;
}

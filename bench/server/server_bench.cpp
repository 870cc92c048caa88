// Requests per second of brenvo-server over loopback: a 50-row page of numbers
// and a dispatch of 100 numbers, each from one or more concurrent clients.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <json/json.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>

#include "server/server.h"
#include "server/service.h"

namespace {

std::string Field(const std::string& reply, const char* type, const char* member) {
  Json::Value v;
  Json::CharReaderBuilder b;
  std::string errs;
  std::unique_ptr<Json::CharReader> r(b.newCharReader());
  try {
    if (!r->parse(reply.data(), reply.data() + reply.size(), &v, &errs)) return {};
  } catch (const Json::Exception&) {
    return {};  // nested past the reader's limit
  }
  return v[type][member].asString();
}

class Fixture {
 public:
  static Fixture& Get() {
    static Fixture f;
    return f;
  }
  int port = 0;
  std::string key, agentid, kid, uid, tid;
  std::string db_path;
  std::mutex refill;

  std::string Post(httplib::Client& c, const std::string& body) {
    auto res = c.Post("/", body, "application/x-www-form-urlencoded");
    if (!res) throw std::runtime_error("no reply");
    return res->body;
  }

  // Frees every number again (outside the timed part).
  void FreeAll() {
    sqlite3* db = nullptr;
    sqlite3_open(db_path.c_str(), &db);
    sqlite3_busy_timeout(db, 10000);
    sqlite3_exec(db, "UPDATE t_numberlist SET status = '0'; DELETE FROM t_call_umberlist;", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }

 private:
  Fixture() {
    dir_ = std::filesystem::temp_directory_path() / "brenvo-server-bench";
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    db_path = (dir_ / "bench.db").string();
    brenvo::server::Options o;
    o.port = 0;
    o.db_path = db_path;
    o.demo = true;
    port = server_.Start(o);
    httplib::Client c("127.0.0.1", port);
    std::string login = Post(c, "type=1002&phone=13800000000&password=demo123456");
    key = Field(login, "1002", "tempkey");
    agentid = Field(login, "1002", "agentid");
    // The demo merchant's first plan, one of its staff and a category of 20000 numbers.
    Json::Value rows;
    auto first = [&](const std::string& table, const std::string& id) {
      std::string r = Post(c, "type=5001&userkey=" + key + "&table=" + table + "&field=*&condition=agentid=\"" +
                                  agentid + "\"&sort=&page=-1&num=0");
      Json::Value v;
      Json::CharReaderBuilder b;
      std::string errs;
      std::unique_ptr<Json::CharReader> rd(b.newCharReader());
      try {
        if (!rd->parse(r.data(), r.data() + r.size(), &v, &errs)) return std::string();
      } catch (const Json::Exception&) {
        return std::string();  // nested past the reader's limit
      }
      return v["5001"]["dataoA"][0][id].asString();
    };
    kid = first("t_callplan", "kid");
    uid = first("callplanlist_vi", "uid");
    tid = first("t_numberType", "tid");
    sqlite3* db = nullptr;
    sqlite3_open(db_path.c_str(), &db);
    sqlite3_busy_timeout(db, 10000);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db,
                       "INSERT INTO t_numberlist (agentid, tid, phone, names, status, creationtime) "
                       "VALUES (?, ?, ?, 'bench', '0', '2026-01-01 00:00:00')",
                       -1, &s, nullptr);
    for (int i = 0; i < 20000; ++i) {
      std::string phone = std::to_string(15000000000LL + i);
      sqlite3_bind_text(s, 1, agentid.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 2, tid.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(s, 3, phone.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_step(s);
      sqlite3_reset(s);
    }
    sqlite3_finalize(s);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  ~Fixture() {
    server_.Stop();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  brenvo::server::Server server_;
};

void BM_PagedQuery50(benchmark::State& state) {
  Fixture& f = Fixture::Get();
  httplib::Client c("127.0.0.1", f.port);
  int page = static_cast<int>(state.thread_index()) * 7;
  for (auto _ : state) {
    std::string body = "type=5001&userkey=" + f.key + "&table=t_numberlist&field=*&condition=agentid=\"" + f.agentid +
                       "\" and tid=\"" + f.tid + "\"&sort=creationtime ASC&page=" + std::to_string(page++ % 400) +
                       "&num=50";
    benchmark::DoNotOptimize(f.Post(c, body));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PagedQuery50)->Threads(1)->Threads(4)->UseRealTime();

void BM_Dispatch100(benchmark::State& state) {
  Fixture& f = Fixture::Get();
  if (state.thread_index() == 0) f.FreeAll();
  httplib::Client c("127.0.0.1", f.port);
  const std::string body = "type=7001&userkey=" + f.key + "&plan_hid=" + f.kid + "&user_id=" + f.uid +
                           "&tid=" + f.tid + "&num=100";
  for (auto _ : state) {
    std::string reply = f.Post(c, body);
    if (Field(reply, "7001", "code") != "0") {
      state.PauseTiming();
      {
        std::lock_guard<std::mutex> lock(f.refill);
        f.FreeAll();
      }
      state.ResumeTiming();
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Dispatch100)->Threads(1)->Threads(4)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();

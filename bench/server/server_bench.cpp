// brenvo-server over loopback: requests per second of a 50-row page of numbers,
// of a single insert and of a dispatch of 100 numbers; a dispatch of 1 000 and
// 100 000 numbers against SQLite's own set-based statements, and an import of
// 100 000 numbers against one INSERT ... SELECT of the same rows; how long a
// dispatch of 100 000 holds an ordinary request; a server check while hundreds
// of clients trickle; keep-alive requests one after another; the resident memory
// that held and refused 60 MB uploads leave behind; the resident memory of a
// server process that answered unpaged queries of 100 000 numbers, and of one
// whose replies of that size 40 slow clients read.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <json/json.h>
#include <sqlite3.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/codepage.h"
#include "server/server.h"
#include "server/service.h"
#include "tests/support/raw_http.h"
#include "tests/support/server_process.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

Json::Value ParseJson(const std::string& text) {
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

std::string Field(const std::string& reply, const char* type, const char* member) {
  return ParseJson(reply)[type][member].asString();
}

// Resident memory of this process in MiB.
double RssMiB() { return static_cast<double>(brenvo::test::ResidentBytes()) / (1 << 20); }

// A folder of its own under the temporary folder, removed with the object:
// runs of the bench at the same time never share one.
class BenchFolder {
 public:
  explicit BenchFolder(const std::string& prefix) {
    std::string name = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!::mkdtemp(name.data())) throw std::runtime_error("cannot make a folder " + name);
    path_ = name;
  }
  ~BenchFolder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class Fixture {
 public:
  static constexpr int kNumbers = 100000;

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

  // A connection set up as the server sets up its own.
  sqlite3* Open() {
    sqlite3* db = nullptr;
    sqlite3_open(db_path.c_str(), &db);
    sqlite3_busy_timeout(db, 10000);
    sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA foreign_keys=ON;", nullptr, nullptr,
                 nullptr);
    return db;
  }

  // Runs sql (outside the timed part) through a third connection and empties the
  // write-ahead log, so that the next timed run, the server's or a floor, starts
  // from the same state: it has a log of its own to fill, and reads its pages
  // again (see WarmServer and WarmFloor).
  void Reset(const std::string& sql) {
    sqlite3_exec(other_db, (sql + "; PRAGMA wal_checkpoint(TRUNCATE);").c_str(), nullptr, nullptr, nullptr);
  }
  // Frees every number again.
  void FreeAll() { Reset("UPDATE t_numberlist SET status = '0' WHERE status <> '0'; DELETE FROM t_call_umberlist"); }

  std::string Server(const std::string& body) {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(120, 0);
    return Post(c, body);
  }
  // Reads the category's part of the numbers' index through the server, after
  // another connection wrote.
  void WarmServer(const std::string& category) {
    Server("type=5001&userkey=" + key + "&table=t_numberlist&field=COUNT(*)&condition=agentid=\"" + agentid +
           "\" and tid=\"" + category + "\"&sort=&page=-1&num=0");
  }
  // The same through the floor connection.
  void WarmFloor(const std::string& category) {
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(floor_db, "SELECT COUNT(*) FROM t_numberlist WHERE agentid = ? AND tid = ?", -1, &s, nullptr);
    sqlite3_bind_text(s, 1, agentid.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, category.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(s);
    sqlite3_finalize(s);
  }
  void WaitForImports() { server_.service().WaitForImports(); }

  // One connection, opened once and kept, times every floor: its schema is read
  // and its cache warm like the server's own.
  sqlite3* floor_db = nullptr;
  sqlite3* other_db = nullptr;  // for Reset

  std::string DispatchBody(int num) const {
    return "type=7001&userkey=" + key + "&plan_hid=" + kid + "&user_id=" + uid + "&tid=" + tid +
           "&num=" + std::to_string(num);
  }
  std::string PageBody(int page) const {
    return "type=5001&userkey=" + key + "&table=t_numberlist&field=*&condition=agentid=\"" + agentid + "\" and tid=\"" +
           tid + "\"&sort=creationtime ASC&page=" + std::to_string(page) + "&num=50";
  }

 private:
  Fixture() {
    db_path = (dir_.path() / "bench.db").string();
    brenvo::server::Options o;
    o.port = 0;
    o.db_path = db_path;
    o.demo = true;
    port = server_.Start(o);
    httplib::Client c("127.0.0.1", port);
    std::string login = Post(c, "type=1002&phone=13800000000&password=demo123456");
    key = Field(login, "1002", "tempkey");
    agentid = Field(login, "1002", "agentid");
    // The demo merchant's first plan, one of its staff and a category of 100 000 more numbers.
    auto first = [&](const std::string& table, const std::string& id) {
      std::string r = Post(c, "type=5001&userkey=" + key + "&table=" + table + "&field=*&condition=agentid=\"" +
                                  agentid + "\"&sort=&page=-1&num=0");
      return ParseJson(r)["5001"]["dataoA"][0][id].asString();
    };
    kid = first("t_callplan", "kid");
    uid = first("callplanlist_vi", "uid");
    tid = first("t_numberType", "tid");
    if (!brenvo::test::InsertNumbers(db_path, agentid, tid, kNumbers)) throw std::runtime_error("no numbers");
    floor_db = Open();
    other_db = Open();
  }
  ~Fixture() {
    sqlite3_close(other_db);
    sqlite3_close(floor_db);
    server_.Stop();
  }
  BenchFolder dir_{"brenvo-server-bench"};  // goes after the server has stopped
  brenvo::server::Server server_;
};

// Resident memory after 4 held and 20 refused uploads of 60 MB, each sent from a
// small buffer so that the client side adds nothing. Counters in MiB.
void BM_UploadResidentMemory(benchmark::State& state) {
  const BenchFolder dir("brenvo-server-bench-rss");
  brenvo::server::Server server;
  brenvo::server::Options o;
  o.port = 0;
  o.db_path = (dir.path() / "rss.db").string();
  o.demo = true;
  const int port = server.Start(o);
  httplib::Client c("127.0.0.1", port);
  auto login = c.Post("/", "type=1002&phone=13800000000&password=demo123456", "application/x-www-form-urlencoded");
  const std::string key = Field(login ? login->body : "", "1002", "tempkey");
  auto upload = [&] {
    auto reply = brenvo::test::UploadFromSmallBuffer(port, key, 60000000, std::chrono::seconds(120));
    return Field(reply.body, "up", "code");
  };
  double before = 0, after = 0;
  int held = 0, refused = 0;
  for (auto _ : state) {
    before = RssMiB();
    for (int i = 0; i < 24; ++i) (upload() == "0" ? held : refused) += 1;
    after = RssMiB();
  }
  server.Stop();
  state.counters["rss_before_MiB"] = before;
  state.counters["rss_after_MiB"] = after;
  state.counters["growth_MiB"] = after - before;
  state.counters["held"] = held;
  state.counters["refused"] = refused;
}
BENCHMARK(BM_UploadResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// The brenvo-server executable this bench runs as a process: the one built beside
// it, or $BRENVO_SERVER_EXE (to measure another build the same way).
std::string ServerExecutable() {
  const char* exe = std::getenv("BRENVO_SERVER_EXE");
  return exe && *exe ? exe : BRENVO_SERVER_EXE;
}

double Mib(uint64_t bytes) { return static_cast<double>(bytes) / (1 << 20); }

// A server process of ServerExecutable() whose demo merchant has 100 000 more
// numbers, or null with the bench skipped.
std::unique_ptr<brenvo::test::DemoServer> ServerWithNumbers(benchmark::State& state) {
  auto demo = std::make_unique<brenvo::test::DemoServer>(ServerExecutable(), 100000);
  if (demo->ready()) return demo;
  state.SkipWithError(("no server with numbers from " + ServerExecutable()).c_str());
  return nullptr;
}

// A brenvo-server process with 100 000 more numbers answers 13 unpaged queries
// of every number of the merchant (field=*, no page, 100 880 rows) one after
// another on one keep-alive connection. After each, a server check on the same
// connection, so that the server has finished with the reply before its memory
// is read. Counters in MiB of the server process's resident memory (VmRSS):
// before the first query, after the first and after the last, their difference,
// and the peak (VmHWM); reply_MiB and query_ms are the size and the median time
// of one query.
void BM_UnpagedQueryResidentMemory(benchmark::State& state) {
  constexpr int kQueries = 13;
  const auto demo = ServerWithNumbers(state);
  if (!demo) return;
  brenvo::test::ServerProcess& server = demo->process();
  const std::string query = demo->NumbersQuery("&sort=");
  double before = 0, first = 0, last = 0, reply_mib = 0;
  std::vector<double> times;
  int rows = 0;
  for (auto _ : state) {
    httplib::Client q("127.0.0.1", server.port());
    q.set_keep_alive(true);
    q.set_read_timeout(120, 0);
    before = Mib(server.Resident());
    for (int i = 0; i < kQueries; ++i) {
      auto start = Clock::now();
      auto reply = q.Post("/", query, "application/x-www-form-urlencoded");
      times.push_back(Ms(Clock::now() - start));
      auto checked = q.Post("/", "type=9999", "application/x-www-form-urlencoded");
      if (!reply || !checked) {
        state.SkipWithError("no reply");
        break;
      }
      reply_mib = Mib(reply->body.size());
      rows = static_cast<int>(ParseJson(reply->body)["5001"]["dataoA"].size());
      (i == 0 ? first : last) = Mib(server.Resident());
      std::printf("  after query %2d: resident %7.1f MiB\n", i + 1, Mib(server.Resident()));
    }
  }
  state.counters["rss_before_MiB"] = before;
  state.counters["rss_after_1_MiB"] = first;
  state.counters["rss_after_13_MiB"] = last;
  state.counters["growth_1_to_13_MiB"] = last - first;
  state.counters["rss_peak_MiB"] = Mib(server.PeakResident());
  state.counters["reply_MiB"] = reply_mib;
  state.counters["rows"] = rows;
  state.counters["query_ms"] = Median(times);
}
BENCHMARK(BM_UnpagedQueryResidentMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

// 40 clients each ask a brenvo-server process with 100 000 more numbers for every
// number of the merchant (an unpaged query, 100 880 rows) and read the reply at
// 20 KiB/s, above the least rate the server holds a reply to, for range(0)
// seconds. Counters in MiB of the server's resident memory (VmRSS), sampled every
// 250 ms: before the queries, the highest sample, and their difference; how many
// replies began to come (status 200) and how many were refused, and the bytes
// read in all.
void BM_SlowReadersResidentMemory(benchmark::State& state) {
  constexpr int kReaders = 40;
  constexpr double kRate = 20 << 10;
  const auto seconds = std::chrono::seconds(state.range(0));
  const auto demo = ServerWithNumbers(state);
  if (!demo) return;
  brenvo::test::ServerProcess& server = demo->process();
  const std::string query = demo->NumbersQuery("&sort=");
  double before = 0, peak = 0;
  int answered = 0, refused = 0;
  uint64_t read_in_all = 0;
  for (auto _ : state) {
    before = peak = Mib(server.Resident());
    struct Reader {
      int fd = -1;
      uint64_t got = 0;
      std::string head;
    };
    std::vector<Reader> readers(kReaders);
    for (auto& r : readers) {
      r.fd = brenvo::test::ConnectTo(server.port(), 32 << 10);
      if (r.fd >= 0) brenvo::test::SendAll(r.fd, brenvo::test::PostHead(query.size()) + query);
    }
    const auto start = Clock::now();
    auto next_sample = start;
    std::vector<char> buf(64 << 10);
    while (Clock::now() - start < seconds) {
      const auto now = Clock::now();
      const double owed = kRate * std::chrono::duration<double>(now - start).count();
      for (auto& r : readers) {
        if (r.fd < 0 || static_cast<double>(r.got) >= owed) continue;
        const size_t want = std::min(buf.size(), static_cast<size_t>(owed - static_cast<double>(r.got)) + 1);
        ssize_t n = recv(r.fd, buf.data(), want, MSG_DONTWAIT);
        if (n <= 0) continue;
        if (r.head.size() < 12) r.head.append(buf.data(), static_cast<size_t>(std::min<ssize_t>(n, 12)));
        r.got += static_cast<uint64_t>(n);
      }
      if (now >= next_sample) {
        peak = std::max(peak, Mib(server.Resident()));
        next_sample += std::chrono::milliseconds(250);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (auto& r : readers) {
      if (r.head.rfind("HTTP/1.1 200", 0) == 0) ++answered;
      if (r.head.rfind("HTTP/1.1 5", 0) == 0) ++refused;
      read_in_all += r.got;
      if (r.fd >= 0) close(r.fd);
    }
  }
  std::printf("  slow readers: resident before %.1f MiB, highest %.1f MiB (+%.1f MiB)\n", before, peak, peak - before);
  state.counters["rss_before_MiB"] = before;
  state.counters["rss_highest_MiB"] = peak;
  state.counters["rss_growth_MiB"] = peak - before;
  state.counters["answered"] = answered;
  state.counters["refused"] = refused;
  state.counters["read_MiB"] = Mib(read_in_all);
}
BENCHMARK(BM_SlowReadersResidentMemory)->Arg(75)->Iterations(1)->Unit(benchmark::kSecond);

void BM_PagedQuery50(benchmark::State& state) {
  Fixture& f = Fixture::Get();
  httplib::Client c("127.0.0.1", f.port);
  int page = static_cast<int>(state.thread_index()) * 7;
  for (auto _ : state) benchmark::DoNotOptimize(f.Post(c, f.PageBody(page++ % 400)));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PagedQuery50)->Threads(1)->Threads(4)->UseRealTime();

// Single inserts (a 5004 of one announcement) one after another, on a keep-alive
// connection of each thread: each is answered once its commit is stored.
void BM_Insert5004(benchmark::State& state) {
  Fixture& f = Fixture::Get();
  static std::atomic<int64_t> serial{1900000000000};
  httplib::Client c("127.0.0.1", f.port);
  c.set_keep_alive(true);
  for (auto _ : state) {
    const std::string body = "type=5004&userkey=" + f.key +
                             "&table=t_message&field=snaid,agentid,bt,nr,fabuzhe&value=\"" + std::to_string(++serial) +
                             "\",\"" + f.agentid + "\",\"bench\",\"insert\",\"bench\"";
    if (Field(f.Post(c, body), "5004", "code") != "0") {
      state.SkipWithError("5004 refused");
      break;
    }
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Insert5004)->Threads(1)->Threads(4)->UseRealTime();

void BM_Dispatch100(benchmark::State& state) {
  Fixture& f = Fixture::Get();
  if (state.thread_index() == 0) f.FreeAll();
  httplib::Client c("127.0.0.1", f.port);
  const std::string body = f.DispatchBody(100);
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

// Runs sql (with ?1 agentid, ?2 tid, ?3 count, ?4 uid, ?5 kid) in one transaction
// and returns its time.
double TimeSql(Fixture& f, const char* sql, int num) {
  sqlite3* db = f.floor_db;
  f.WarmFloor(f.tid);
  auto start = Clock::now();
  sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
  const char* tail = sql;
  while (tail && *tail) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, tail, -1, &s, &tail) != SQLITE_OK || !s) break;
    for (int i = 1; i <= sqlite3_bind_parameter_count(s); ++i) {
      const char* name = sqlite3_bind_parameter_name(s, i);
      std::string n = name ? name + 1 : "";
      if (n == "1") sqlite3_bind_text(s, i, f.agentid.c_str(), -1, SQLITE_TRANSIENT);
      if (n == "2") sqlite3_bind_text(s, i, f.tid.c_str(), -1, SQLITE_TRANSIENT);
      if (n == "3") sqlite3_bind_int(s, i, num);
      if (n == "4") sqlite3_bind_text(s, i, f.uid.c_str(), -1, SQLITE_TRANSIENT);
      if (n == "5") sqlite3_bind_text(s, i, f.kid.c_str(), -1, SQLITE_TRANSIENT);
    }
    while (sqlite3_step(s) == SQLITE_ROW) {
    }
    sqlite3_finalize(s);
  }
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  return Ms(Clock::now() - start);
}

// The least SQLite work that gives a dispatch's rows: one INSERT ... SELECT of the
// dispatch rows and one UPDATE of the same numbers, in one transaction.
constexpr const char* kFloorSql =
    "INSERT INTO t_call_umberlist (agentid, user_uid, plan_hid, bid, tid, names, phone, status, calltime, "
    "calldatetime, creationtime) SELECT agentid, ?4, ?5, bid, tid, names, phone, '0', '', '', '2026-01-01 00:00:00' "
    "FROM t_numberlist WHERE agentid = ?1 AND tid = ?2 AND status = '0' ORDER BY bid LIMIT ?3;"
    "UPDATE t_numberlist SET status = '1' WHERE bid IN (SELECT bid FROM t_numberlist WHERE agentid = ?1 AND "
    "tid = ?2 AND status = '0' ORDER BY bid LIMIT ?3);";
// One set-based UPDATE of the same numbers alone.
constexpr const char* kUpdateSql =
    "UPDATE t_numberlist SET status = '1' WHERE bid IN (SELECT bid FROM t_numberlist WHERE agentid = ?1 AND "
    "tid = ?2 AND status = '0' ORDER BY bid LIMIT ?3);";

// A 7001 of N numbers over HTTP against the floor above on the same database,
// each timed run from the same state (Fixture::Reset). Counters: medians in ms
// and the ratios x_floor (to the INSERT + UPDATE) and x_update (to the lone UPDATE).
void BM_DispatchVersusFloor(benchmark::State& state) {
  Fixture& f = Fixture::Get();
  const int num = static_cast<int>(state.range(0));
  httplib::Client c("127.0.0.1", f.port);
  c.set_read_timeout(120, 0);
  std::vector<double> dispatch, floor, update;
  // A first run of each floor reads the statements' pages and is not counted.
  f.FreeAll();
  TimeSql(f, kFloorSql, num);
  f.FreeAll();
  TimeSql(f, kUpdateSql, num);
  for (auto _ : state) {
    state.PauseTiming();
    f.FreeAll();
    floor.push_back(TimeSql(f, kFloorSql, num));
    f.FreeAll();
    update.push_back(TimeSql(f, kUpdateSql, num));
    f.FreeAll();
    f.WarmServer(f.tid);
    state.ResumeTiming();
    auto start = Clock::now();
    std::string reply = f.Post(c, f.DispatchBody(num));
    auto took = Clock::now() - start;
    if (Field(reply, "7001", "code") != "0") {
      state.SkipWithError(("7001 refused: " + reply).c_str());
      break;
    }
    dispatch.push_back(Ms(took));
    state.SetIterationTime(std::chrono::duration<double>(took).count());
  }
  f.FreeAll();
  state.counters["dispatch_ms"] = Median(dispatch);
  state.counters["floor_ms"] = Median(floor);
  state.counters["update_ms"] = Median(update);
  state.counters["x_floor"] = Median(dispatch) / std::max(Median(floor), 1e-6);
  state.counters["x_update"] = Median(dispatch) / std::max(Median(update), 1e-6);
}
BENCHMARK(BM_DispatchVersusFloor)->Arg(1000)->Iterations(21)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DispatchVersusFloor)->Arg(100000)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

int Count(sqlite3* db, const std::string& tid) {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, "SELECT COUNT(*) FROM t_numberlist WHERE tid = ?", -1, &s, nullptr);
  sqlite3_bind_text(s, 1, tid.c_str(), -1, SQLITE_TRANSIENT);
  const int n = sqlite3_step(s) == SQLITE_ROW ? sqlite3_column_int(s, 0) : -1;
  sqlite3_finalize(s);
  return n;
}

// An import of N numbers over HTTP (the 6001 request until its import has
// stored the last number) against one INSERT ... SELECT of the same rows
// (agentid, category, name, phone, status, creationtime, serial) from a table in
// memory, on the floor connection, each from the same state. Counters: medians in
// ms and x_floor.
void BM_ImportVersusFloor(benchmark::State& state) {
  Fixture& f = Fixture::Get();
  const int num = static_cast<int>(state.range(0));
  auto category = [&](const std::string& name) {
    f.Server("type=5004&userkey=" + f.key + "&table=t_numberType&field=serialnumber,agentid,names&value=\"" +
             std::to_string(1800000000000LL + num) + name + "\",\"" + f.agentid + "\",\"" + name + "\"");
    std::string r = f.Server("type=5001&userkey=" + f.key + "&table=t_numberType&field=tid&condition=agentid=\"" +
                             f.agentid + "\" and names=\"" + name + "\"&sort=&page=-1&num=0");
    return ParseJson(r)["5001"]["dataoA"][0]["tid"].asString();
  };
  const std::string import_tid = category("import" + std::to_string(num));
  const std::string floor_tid = category("floor" + std::to_string(num));
  // The upload as the client writes it, and the same items in a table for the floor.
  std::string text;
  sqlite3* db = f.floor_db;
  sqlite3_exec(db, "ATTACH ':memory:' AS src; CREATE TABLE src.items (n INTEGER PRIMARY KEY, names TEXT, phone TEXT)",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* fill = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO src.items (n, names, phone) VALUES (?, ?, ?)", -1, &fill, nullptr);
  for (int i = 0; i < num; ++i) {
    const std::string name = "客户\"" + std::to_string(i) + "'";
    const std::string phone = std::to_string(13600000000LL + i);
    text += (i ? "&" : "") + name + "_" + phone;
    sqlite3_bind_int(fill, 1, i);
    sqlite3_bind_text(fill, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(fill, 3, phone.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(fill);
    sqlite3_reset(fill);
  }
  sqlite3_finalize(fill);
  const std::string upload = plat::text::ToGbk(text) + std::string(1, '\0');
  const std::string floor_sql =
      "INSERT INTO t_numberlist (agentid, tid, phone, names, status, creationtime, serialnumber) SELECT '" + f.agentid +
      "', '" + floor_tid +
      "', phone, names, '0', '2026-01-01 00:00:00', CAST(3000000000 + n AS TEXT) FROM src.items "
      "ORDER BY n";
  // Both timed runs start alike: no rows of either category, the write-ahead log
  // empty, then the same count over the category read through each.
  auto reset = [&] { f.Reset("DELETE FROM t_numberlist WHERE tid IN ('" + import_tid + "', '" + floor_tid + "')"); };
  auto time_floor = [&] {
    f.WarmFloor(floor_tid);
    auto start = Clock::now();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    sqlite3_exec(db, floor_sql.c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return Ms(Clock::now() - start);
  };
  reset();
  time_floor();  // reads the statement's pages; not counted
  std::vector<double> import, floor;
  httplib::Client c("127.0.0.1", f.port);
  c.set_read_timeout(120, 0);
  for (auto _ : state) {
    state.PauseTiming();
    reset();
    floor.push_back(time_floor());
    httplib::Headers headers = {{"fy-type", "txt;1"}, {"fy_key", f.key}};
    auto up = c.Post("/", headers, upload, "application/x-www-form-urlencoded");
    const std::string filekey = up ? Field(up->body, "up", "msg") : "";
    const size_t cut = filekey.find('_');
    if (cut == std::string::npos) {
      state.SkipWithError("upload refused");
      break;
    }
    reset();
    f.WarmServer(import_tid);
    state.ResumeTiming();
    auto start = Clock::now();
    std::string reply = f.Post(c, "type=6001&userkey=" + filekey.substr(0, cut) +
                                      "&filekey=" + filekey.substr(cut + 1) + "&tid=" + import_tid);
    f.WaitForImports();
    auto took = Clock::now() - start;
    if (Field(reply, "6001", "code") != "0") {
      state.SkipWithError(("6001 refused: " + reply).c_str());
      break;
    }
    if (Count(db, import_tid) != num) {
      state.SkipWithError("the import stored another count");
      break;
    }
    import.push_back(Ms(took));
    state.SetIterationTime(std::chrono::duration<double>(took).count());
  }
  reset();
  sqlite3_exec(db, "DETACH src", nullptr, nullptr, nullptr);
  state.counters["import_ms"] = Median(import);
  state.counters["floor_ms"] = Median(floor);
  state.counters["x_floor"] = Median(import) / std::max(Median(floor), 1e-6);
}
BENCHMARK(BM_ImportVersusFloor)->Arg(100000)->Iterations(11)->UseManualTime()->Unit(benchmark::kMillisecond);

// An ordinary request (a 50-row page) sent again and again while a 7001 of
// 100 000 numbers runs. Counters: the 7001's time, the slowest page during it,
// and the median page on a quiet server.
void BM_PageDuringDispatch100000(benchmark::State& state) {
  Fixture& f = Fixture::Get();
  httplib::Client quiet("127.0.0.1", f.port);
  std::vector<double> alone;
  for (int i = 0; i < 50; ++i) {
    auto start = Clock::now();
    f.Post(quiet, f.PageBody(i));
    alone.push_back(Ms(Clock::now() - start));
  }
  double dispatch_ms = 0, worst = 0;
  for (auto _ : state) {
    state.PauseTiming();
    f.FreeAll();
    state.ResumeTiming();
    std::atomic<bool> done{false};
    std::vector<double> during;
    std::thread pages([&] {
      httplib::Client c("127.0.0.1", f.port);
      c.set_read_timeout(120, 0);
      for (int i = 0; !done; ++i) {
        auto start = Clock::now();
        f.Post(c, f.PageBody(i % 400));
        during.push_back(Ms(Clock::now() - start));
      }
    });
    httplib::Client c("127.0.0.1", f.port);
    c.set_read_timeout(120, 0);
    auto start = Clock::now();
    f.Post(c, f.DispatchBody(100000));
    dispatch_ms = Ms(Clock::now() - start);
    done = true;
    pages.join();
    worst = during.empty() ? 0 : *std::max_element(during.begin(), during.end());
  }
  f.FreeAll();
  state.counters["dispatch_ms"] = dispatch_ms;
  state.counters["worst_page_ms"] = worst;
  state.counters["quiet_page_ms"] = Median(alone);
}
BENCHMARK(BM_PageDuringDispatch100000)->Iterations(3)->Unit(benchmark::kMillisecond);

// A server check on a new connection while N clients trickle one byte a second,
// half inside their headers and half inside a body. Counter answer_ms: -1 when no
// answer came within 30 s.
void BM_CheckWhileTrickling(benchmark::State& state) {
  Fixture& f = Fixture::Get();
  const int n = static_cast<int>(state.range(0));
  double answer_ms = -1;
  for (auto _ : state) {
    std::vector<int> fds;
    for (int i = 0; i < n; ++i) {
      int fd = brenvo::test::ConnectTo(f.port);
      if (fd < 0) continue;
      std::string head = i % 2 ? std::string("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Pad: ")
                               : std::string("POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 100000\r\n\r\n");
      brenvo::test::SendAll(fd, head);
      fds.push_back(fd);
    }
    std::atomic<bool> stop{false};
    std::thread trickle([&] {
      while (!stop) {
        for (int fd : fds) send(fd, "a", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
        for (int i = 0; i < 10 && !stop; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    httplib::Client c("127.0.0.1", f.port);
    c.set_connection_timeout(30, 0);
    c.set_read_timeout(30, 0);
    auto start = Clock::now();
    auto res = c.Post("/", "type=9999", "application/x-www-form-urlencoded");
    answer_ms = res && Field(res->body, "9999", "code") == "0" ? Ms(Clock::now() - start) : -1;
    stop = true;
    trickle.join();
    for (int fd : fds) close(fd);
  }
  state.counters["answer_ms"] = answer_ms;
}
BENCHMARK(BM_CheckWhileTrickling)->Arg(200)->Iterations(1)->Unit(benchmark::kMillisecond);

// Server checks one after another on one keep-alive connection.
void BM_KeepAliveCheck(benchmark::State& state) {
  Fixture& f = Fixture::Get();
  httplib::Client c("127.0.0.1", f.port);
  c.set_keep_alive(true);
  for (auto _ : state) benchmark::DoNotOptimize(f.Post(c, "type=9999"));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_KeepAliveCheck)->UseRealTime()->MinTime(2.0);

}  // namespace

BENCHMARK_MAIN();

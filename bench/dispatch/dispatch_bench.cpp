// A dispatch of 1000 numbers to each of 100 staff members: through the dispatch
// dialog's run (the dialog driven offscreen, the final box answered), and the
// same 100 requests posted straight to the server from one client.
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <sqlite3.h>

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "plans/dispatch_dialog.h"
#include "platform/ui/boxes.h"
#include "platform/ui/ui_app.h"
#include "server/server.h"
#include "shell/api/api.h"
#include "shell/api/globals.h"
#include "tests/support/driver.h"

namespace {

// Each of the 100 staff members is given 1000 numbers, so the category is seeded with 100 × 1000 =
// 100 000 free numbers.
constexpr int kStaff = 100;
constexpr int kEach = 1000;
// The plan, the group, the category and the first staff uid share one value; the staff uids run
// from 880001 to 880100.
constexpr int kKid = 880001, kHid = 880001, kFirstUid = 880001, kTid = 880001;

class Fixture {
 public:
  // There is one fixture per process, shared by both benchmarks. It is built on the first call,
  // which starts the server and seeds the database, and it is destroyed at exit.
  static Fixture& Get() {
    static Fixture f;
    return f;
  }

  // Each call opens its own connection and runs every statement in `sql`. On the first failure it
  // frees SQLite's message, closes the connection and throws that message.
  void Sql(const std::string& sql) {
    sqlite3* db = nullptr;
    sqlite3_open(db_path_.c_str(), &db);
    sqlite3_busy_timeout(db, 10000);
    char* error = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error) != SQLITE_OK) {
      std::string what = error != nullptr ? error : "sql";
      sqlite3_free(error);
      sqlite3_close(db);
      throw std::runtime_error(what);
    }
    sqlite3_close(db);
  }

  // Every number of the category free again, nothing dispatched from it.
  void FreeAll() {
    // Both benchmarks call this outside the timed part, so each iteration starts with all 100 000
    // numbers free.
    Sql("UPDATE t_numberlist SET status = '0' WHERE tid = '" + std::to_string(kTid) +
        "'; DELETE FROM t_call_umberlist WHERE tid = '" + std::to_string(kTid) + "';");
  }

  std::string agentid;

 private:
  Fixture() {
    // A folder of this run's own: two runs at once must not remove each other's files.
    std::string name = (std::filesystem::temp_directory_path() / "brenvo-dispatch-bench-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in `name`'s own buffer, so `name` then holds the path of the
    // folder it made.
    if (!::mkdtemp(name.data())) throw std::runtime_error("cannot make a folder " + name);
    dir_ = name;
    db_path_ = (dir_ / "bench.db").string();
    brenvo::server::Options o;
    o.port = 0;
    o.db_path = db_path_;
    o.demo = true;
    // Port 0 lets the server pick a free port; Start returns the one it bound.
    const int port = server_.Start(o);
    rg_FuWuQiDiZhi = "http://127.0.0.1:" + std::to_string(port);
    // Sends server checks until one gets a non-empty reply, and throws if WaitUntil gives up
    // first.
    if (!brenvo::test::WaitUntil([] { return !rg_FaSongQingQiu("type=9999&u=xxxxxx").empty(); })) {
      throw std::runtime_error("no server");
    }
    const api::Result r = api::Login("13800000000", "demo123456");
    if (!r.Ok()) throw std::runtime_error("no login");
    // The agentid and tempkey go into the globals that later api calls read.
    agentid = r.reply.Member("agentid").Text();
    rg_DengLuXinXi.agentid = agentid;
    rg_DengLuXinXi.userkey = r.reply.Member("tempkey").Text();
    const std::string a = "'" + agentid + "'";
    // One transaction seeds everything. It adds plan kKid, group kHid linked to that plan, and 100
    // staff members from a recursive sequence x = 0..99 (uid 880001 + x, phone 'p' || x). It then
    // adds category kTid and 100 000 free numbers with serials 'b1'..'b100000'. Each phone is '15'
    // followed by x padded to nine digits, e.g. x = 7 gives 15000000007.
    Sql("BEGIN; INSERT INTO t_callplan (kid, callserialnumber, agentid, names) VALUES (" + std::to_string(kKid) +
        ", 'bench', " + a + ", '压测计划');" +
        "INSERT INTO t_agent_userlist_type (hid, serialnumber, agentid, names) VALUES (" + std::to_string(kHid) +
        ", 'bench', " + a + ", '压测组');" + "INSERT INTO t_callplan_userlist (agentid, kid, hid) VALUES (" + a +
        ", '" + std::to_string(kKid) + "', '" + std::to_string(kHid) + "');" +
        "WITH RECURSIVE n(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM n WHERE x < " + std::to_string(kStaff - 1) +
        ") INSERT INTO t_agent_userlist (uid, agentid, rtypeid, phone, names) SELECT " + std::to_string(kFirstUid) +
        " + x, " + a + ", '" + std::to_string(kHid) + "', 'p' || x, '压测' || x FROM n;" +
        "INSERT INTO t_numberType (tid, serialnumber, agentid, names) VALUES (" + std::to_string(kTid) + ", 'bench', " +
        a + ", '压测库');" + "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < " +
        std::to_string(kStaff * kEach) +
        ") INSERT INTO t_numberlist (agentid, tid, serialnumber, phone, names, status) SELECT " + a + ", '" +
        std::to_string(kTid) + "', 'b' || x, '15' || printf('%09d', x), 'n', '0' FROM n; COMMIT;");
  }
  // The server is stopped before the folder holding its database is removed.
  ~Fixture() {
    server_.Stop();
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path dir_;
  std::string db_path_;
  brenvo::server::Server server_;
};

// Returns the index of the first item whose text starts with `prefix` (rfind at position 0 is a
// prefix test), or -1 when no item does.
int32_t Index(const plat::ui::CheckListBox& list, const std::string& prefix) {
  for (int32_t i = 0; i < list.rg_QuXuanXiangShu(); ++i) {
    if (list.ItemText(i).rfind(prefix, 0) == 0) return i;
  }
  return -1;
}

// Through the dialog: from the click on "立即派发" until the run has ended.
void BM_DialogRun100x1000(benchmark::State& state) {
  Fixture& f = Fixture::Get();
  // One dialog is reused by every iteration, and ShowModal opens it again each time.
  rg_com_RenWuJiHua::rg_ChuangKou_PaFaHaoMa w;
  for (auto _ : state) {
    // Freeing the numbers and filling in the dialog stay outside the timing.
    state.PauseTiming();
    f.FreeAll();
    bool ok = false;
    // The lambda drives the dialog while ShowModal below runs. Every path through it ends in
    // w.Close(), which lets ShowModal return.
    brenvo::test::RunInsideModal(w, [&] {
      brenvo::test::WaitUntil([&] { return w.PlansLoaded() && w.CategoriesLoaded(); }, std::chrono::seconds(60));
      w.rg_JiHuaLieBiao.SelectItem(Index(w.rg_JiHuaLieBiao, "压测计划("));
      w.rg_FenLeiLieBiao.SelectItem(Index(w.rg_FenLeiLieBiao, "压测库("));
      w.rg_PaFaShuLiangKuang.SetText(std::to_string(kEach));
      brenvo::test::Click(w.rg_SheZhiAnNiu);
      // After the set button, the needed count must read 100 000 (100 × 1000). Otherwise the
      // dialog closes with `ok` still false and the benchmark stops with an error.
      if (w.rg_XuQiuHaoMa.Text() != std::to_string(kStaff * kEach)) return w.Close();
      // Answers are queued in order: the first box gets Yes, the second gets Ok.
      brenvo::test::AnswerNextMessageBox(plat::ui::kIdYes);
      brenvo::test::AnswerNextMessageBox(plat::ui::kIdOk);
      // Only the click and the wait for the run to end, at most 600 s, are timed.
      state.ResumeTiming();
      brenvo::test::Click(w.rg_LiJiPaFaAnNiu);
      ok = brenvo::test::WaitUntil([&] { return !w.Running(); }, std::chrono::seconds(600));
      state.PauseTiming();
      const auto boxes = brenvo::test::ShownModals();
      // Success also needs the last box shown to report 100 staff dispatched and 0 failed.
      ok = ok && !boxes.empty() && boxes.back().text == "操作完成!\n派发成功100人,失败0人。";
      w.Close();
    });
    w.ShowModal();
    brenvo::test::ProcessEvents();
    if (!ok) {
      state.SkipWithError("the run did not end as it should");
      break;
    }
    state.ResumeTiming();
  }
  // Each iteration counts as 100 000 numbers dispatched.
  state.SetItemsProcessed(state.iterations() * kStaff * kEach);
}
BENCHMARK(BM_DialogRun100x1000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same requests from one client straight to the server.
void BM_ServerOnly100x1000(benchmark::State& state) {
  Fixture& f = Fixture::Get();
  for (auto _ : state) {
    state.PauseTiming();
    f.FreeAll();
    state.ResumeTiming();
    // Sends one dispatch of 1000 numbers for each staff uid from 880001 to 880100, one after
    // another from this client.
    for (int i = 0; i < kStaff; ++i) {
      const api::Result r =
          api::Call(api::kDispatch, api::DispatchBody(std::to_string(kKid), std::to_string(kFirstUid + i),
                                                      std::to_string(kTid), std::to_string(kEach)));
      if (!r.Ok()) {
        state.SkipWithError(r.Message().c_str());
        break;
      }
    }
    // The break above leaves only the staff loop; this one also ends the benchmark loop.
    if (state.error_occurred()) break;
  }
  state.SetItemsProcessed(state.iterations() * kStaff * kEach);
}
BENCHMARK(BM_ServerOnly100x1000)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  // QT_QPA_PLATFORM keeps any value already set and is set to offscreen otherwise.
  qputenv("QT_QPA_PLATFORM",
          qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  plat::ui::InitUi();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  plat::ui::ShutDownUiCalls();
  return 0;
}

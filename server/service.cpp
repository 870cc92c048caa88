#include "server/service.h"

#include <ctime>
#include <set>
#include <stdexcept>
#include <utility>

#include "server/failure.h"
#include "server/service_common.h"

namespace brenvo::server {
namespace {

// Whether the thread handles a request that has not taken the database yet:
// false outside a request (an import, the start), which a stop never drops.
thread_local bool request_before_database = false;

const std::set<std::string>& KnownTypes() {
  static const std::set<std::string> types = {"1001", "1002", "5001", "5002", "5003",
                                              "5004", "6001", "6002", "7001", "9999"};
  return types;
}

// Reads the type of a body that failed to decode, for the member of its refusal.
std::string GuessType(std::string_view body) {
  size_t start = 0;
  while (start <= body.size()) {
    size_t end = body.find('&', start);
    if (end == std::string_view::npos) end = body.size();
    std::string_view pair = body.substr(start, end - start);
    start = end + 1;
    size_t eq = pair.find('=');
    if (eq == std::string_view::npos) continue;
    if (TrimBlanks(pair.substr(0, eq)) == "type") {
      std::string v(pair.substr(eq + 1));
      return KnownTypes().count(v) ? v : "0";
    }
  }
  return "0";
}

bool HasColumn(Database& db, const std::string& table, const std::string& column) {
  Statement s(db.handle(), "SELECT 1 FROM pragma_table_info(?) WHERE name = ?");
  s.Bind(1, table).Bind(2, column);
  return s.Step();
}

// Brings a database made by an earlier server up to the current tables, and
// stamps it as the server's. The caller holds a transaction.
void Upgrade(Database& db) {
  int64_t stamped = 0;
  {
    Statement id(db.handle(), "PRAGMA application_id");
    if (id.Step()) stamped = id.Int(0);
  }
  if (stamped != kApplicationId) db.Exec("PRAGMA application_id = " + std::to_string(kApplicationId));
  if (!HasColumn(db, "t_numberlist", "serialnumber")) {
    db.Exec("ALTER TABLE t_numberlist ADD COLUMN serialnumber TEXT NOT NULL DEFAULT ''");
    // Numbers stored before get serials in the order they were added.
    std::vector<std::pair<std::string, int64_t>> counts;
    {
      Statement s(db.handle(), "SELECT agentid, COUNT(*) FROM t_numberlist GROUP BY agentid");
      while (s.Step()) counts.emplace_back(s.Text(0), s.Int(1));
    }
    Statement fill(db.handle(),
                   "UPDATE t_numberlist SET serialnumber = CAST(? + r.n - 1 AS TEXT) FROM (SELECT bid, "
                   "ROW_NUMBER() OVER (ORDER BY bid) AS n FROM t_numberlist WHERE agentid = ?) r "
                   "WHERE t_numberlist.bid = r.bid");
    for (const auto& [agentid, count] : counts) {
      int64_t first = ReserveNumberSerials(db, agentid, count);
      fill.Bind(1, first).Bind(2, agentid);
      fill.Run();
      fill.Reset();
    }
  }
  db.Exec(NumberSerialIndexStatement());
}

// Refuses a file another program made before the server writes to it or changes its mode.
void RefuseAnotherProgramsFile(Database& db, const std::string& db_path) {
  const std::string why = ForeignDatabaseReason(db);
  if (why.empty()) return;
  throw std::runtime_error("the database " + db_path + " belongs to another program (" + why +
                           "); give the server a file of its own");
}

}  // namespace

Service::Service(const std::string& db_path, UploadLimits limits)
    : Service(db_path, ResolvedDatabasePath(db_path), limits) {}

Service::Service(const std::string& db_path, const std::string& resolved_path, UploadLimits limits)
    : db_(db_path, [&db_path](Database& db) { RefuseAnotherProgramsFile(db, db_path); }),
      limits_(limits),
      upload_folder_(resolved_path) {
  try {
    // One transaction: a start that fails halfway leaves the file's tables as
    // they were. WAL mode was set first, so that no rollback journal is left.
    Transaction tx(db_);
    for (const auto& s : SchemaStatements()) db_.Exec(s);
    Upgrade(db_);
    tx.Commit();
  } catch (const DbError& e) {
    throw DbError("cannot bring the database " + db_path + " up to date: " + e.what(), e.extended_code(),
                  e.sys_errno());
  }
  // An import a server stopped records its end ("interrupted"); one still marked
  // running ended with no end recorded, which 6002 tells as such. The state of old
  // imports goes after a week, when there is room to write: a start needs no write.
  std::time_t week_ago = std::time(nullptr) - 7 * 24 * 3600;
  std::tm tm{};
  localtime_r(&week_ago, &tm);
  char cutoff[32];
  std::strftime(cutoff, sizeof cutoff, "%Y-%m-%d %H:%M:%S", &tm);
  try {
    Statement old(db_.handle(), "DELETE FROM brenvo_imports WHERE updated < ?");
    old.Bind(1, std::string(cutoff));
    old.Run();
  } catch (const DbError&) {
    // A full disk: the next start removes them.
  }
}

Service::~Service() { StopImports(); }

void Service::StopImports() {
  stopping_ = true;
  std::vector<std::thread> threads;
  {
    std::lock_guard<std::mutex> lock(upload_mutex_);
    threads.swap(import_threads_);
    expiry_cv_.notify_all();
  }
  for (auto& t : threads) t.join();
  if (expiry_thread_.joinable()) expiry_thread_.join();
}

std::string Service::Refusal(const std::string& code, const std::string& msg) { return Wrap(code, Body("1", msg)); }

Service::RequestScope::RequestScope() : outer_(std::exchange(request_before_database, true)) {}

Service::RequestScope::~RequestScope() { request_before_database = outer_; }

Service::DatabaseHold::DatabaseHold(Service& service) : lock_(service.db_mutex_, std::defer_lock) {
  ++service.database_waiters_;
  lock_.lock();
  --service.database_waiters_;
  if (request_before_database && service.stop_begun_) {
    lock_.unlock();
    throw StopBegun{};
  }
  request_before_database = false;
}

void Service::BeginStop() { stop_begun_ = true; }

std::string Service::HandleForm(std::string_view body) {
  RequestScope request;
  FormResult parsed = ParseForm(body);
  if (!parsed.form) return Refusal(GuessType(body), parsed.error);
  const std::string* type = parsed.form->Find("type");
  if (!type) return Refusal("0", "缺少请求类型");
  if (!KnownTypes().count(*type)) return Refusal("0", "未知的请求类型");
  try {
    return Dispatch(*type, *parsed.form);
  } catch (const RequestError& e) {
    return Refusal(*type, e.what());
  } catch (const std::exception& e) {
    return Refusal(*type, TellFailure(*type, e));
  }
}

void Service::RefuseWritesWhen(std::function<std::string()> why) {
  std::lock_guard<std::mutex> lock(db_mutex_);
  db_.RefuseCommitsWhen(std::move(why));
}

bool Service::DatabaseMoved() { return db_.Moved(); }

void Service::CheckpointDatabase() {
  std::lock_guard<std::mutex> lock(db_mutex_);
  db_.Checkpoint();
}

void Service::UseConnectionForTests(const std::function<void(sqlite3*)>& use) {
  std::lock_guard<std::mutex> lock(db_mutex_);
  use(db_.handle());
}

std::string Service::Dispatch(const std::string& type, const Form& form) {
  if (type == "9999") return Ok(type, "服务器运行正常");
  if (type == "1001") return SignUp(form);
  if (type == "1002") return Login(form);
  if (type == "5001") return Query(form);
  if (type == "5002") return Update(form);
  if (type == "5003") return Delete(form);
  if (type == "5004") return Insert(form);
  if (type == "6001") return ImportStart(form);
  if (type == "6002") return ImportProgress(form);
  return DispatchNumbers(form);
}

}  // namespace brenvo::server

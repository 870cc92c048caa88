#pragma once
// The brenvo-server executable as a process of its own: started on a free port,
// its memory read from /proc, stopped with SIGTERM. Free of any test framework,
// so that the server bench uses it as the server tests do.

#include <signal.h>
#include <sqlite3.h>
#include <sys/types.h>

#include <json/json.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/raw_http.h"
#include "tests/support/sanitizer.h"

namespace brenvo::test {

// Resident memory figures mean little under a sanitizer's allocator
// (AddressSanitizer's or ThreadSanitizer's): a server built with one is not held
// to them.
inline constexpr bool kSanitizedBuild = kAddressSanitizer || kThreadSanitizer;

class ServerProcess {
 public:
  // Runs `exe` with `args` (which should hold "--port 0") and waits for its
  // "listening on" line; port() is 0 when the server did not start.
  ServerProcess(const std::string& exe, const std::vector<std::string>& args) : child_(Spawn(exe, args, false)) {
    if (child_.pid <= 0) return;
    const std::string line = ReadLine(child_.out);
    const std::string prefix = "listening on http://";
    const size_t colon = line.rfind(':');
    if (line.rfind(prefix, 0) == 0 && colon != std::string::npos) port_ = std::atoi(line.c_str() + colon + 1);
  }
  ~ServerProcess() { Stop(); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return child_.pid; }

  // Stops the server with SIGTERM; its exit status, 128 + the signal that ended
  // it, or -1 when it had to be killed.
  int Stop() {
    if (child_.pid > 0) status_ = StopWith(child_, SIGTERM);
    return status_;
  }

  // A line of /proc/<pid>/status in bytes ("VmRSS" resident now, "VmHWM" its
  // peak so far); 0 when unknown.
  size_t StatusBytes(const char* field) const {
    std::ifstream in("/proc/" + std::to_string(child_.pid) + "/status");
    const std::string name = std::string(field) + ":";
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind(name, 0) == 0) return std::stoul(line.substr(name.size())) * 1024;
    }
    return 0;
  }
  size_t Resident() const { return StatusBytes("VmRSS"); }
  size_t PeakResident() const { return StatusBytes("VmHWM"); }

 private:
  Child child_;
  int port_ = 0;
  int status_ = -1;
};

// Adds `count` free numbers of a merchant's category straight into a server's
// database file (the server may be running), with phones 15000000000 + i and
// serials 2000000000 + i. False when SQLite refused.
inline bool InsertNumbers(const std::string& db_path, const std::string& agentid, const std::string& tid, int count) {
  sqlite3* db = nullptr;
  bool ok = sqlite3_open(db_path.c_str(), &db) == SQLITE_OK;
  sqlite3_busy_timeout(db, 10000);
  ok = ok && sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_stmt* s = nullptr;
  ok = ok && sqlite3_prepare_v2(db,
                                "INSERT INTO t_numberlist (agentid, tid, phone, names, status, creationtime, "
                                "serialnumber) VALUES (?, ?, ?, 'bench', '0', '2026-01-01 00:00:00', ?)",
                                -1, &s, nullptr) == SQLITE_OK;
  for (int i = 0; ok && i < count; ++i) {
    const std::string phone = std::to_string(15000000000LL + i);
    const std::string serial = std::to_string(2000000000LL + i);
    sqlite3_bind_text(s, 1, agentid.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 2, tid.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 3, phone.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(s, 4, serial.c_str(), -1, SQLITE_TRANSIENT);
    ok = sqlite3_step(s) == SQLITE_DONE;
    sqlite3_reset(s);
  }
  sqlite3_finalize(s);
  ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  sqlite3_close(db);
  return ok;
}

// A brenvo-server process with the demo data on a database of its own, in a
// fresh folder that goes with the object, its demo merchant logged in and given
// `numbers` more free numbers of its first category: what the resident-memory
// tests and the bench start from. `args` go to the server besides its port,
// database and --demo. ready() is false when any of that failed.
class DemoServer {
 public:
  DemoServer(const std::string& exe, int numbers, std::vector<std::string> args = {})
      : folder_(NewFolder()), db_(folder_ + "/server.db"), server_(exe, Args(db_, std::move(args))) {
    if (server_.port() <= 0) return;
    const std::string login = "type=1002&phone=13800000000&password=demo123456";
    Json::Value reply;
    const int fd = ConnectTo(server_.port());
    if (fd >= 0 && SendAll(fd, PostHead(login.size()) + login)) {
      const std::string body = ReadReply(fd).body;
      std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
      std::string errors;
      reader->parse(body.data(), body.data() + body.size(), &reply, &errors);
    }
    if (fd >= 0) close(fd);
    if (!reply.isObject() || !reply["1002"].isObject()) return;
    key_ = reply["1002"]["tempkey"].asString();
    agentid_ = reply["1002"]["agentid"].asString();
    ready_ = !key_.empty() && !agentid_.empty() && InsertNumbers(db_, agentid_, "1", numbers);
  }
  ~DemoServer() {
    server_.Stop();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  DemoServer(const DemoServer&) = delete;
  DemoServer& operator=(const DemoServer&) = delete;

  bool ready() const { return ready_; }
  ServerProcess& process() { return server_; }
  int port() const { return server_.port(); }
  const std::string& db() const { return db_; }
  const std::string& key() const { return key_; }
  const std::string& agentid() const { return agentid_; }
  // The body of a query of every number of the merchant, unpaged, with `extra`
  // after it ("&page=0&num=50").
  std::string NumbersQuery(const std::string& extra = "") const {
    return "type=5001&userkey=" + key_ + "&table=t_numberlist&field=*&condition=agentid=\"" + agentid_ + "\"" + extra;
  }

 private:
  static std::string NewFolder() {
    std::string name = (std::filesystem::temp_directory_path() / "brenvo-server-process-XXXXXX").string();
    return ::mkdtemp(name.data()) ? name : std::string();
  }
  static std::vector<std::string> Args(const std::string& db, std::vector<std::string> args) {
    args.insert(args.begin(), {"--port", "0", "--db", db, "--demo"});
    return args;
  }

  std::string folder_, db_;
  ServerProcess server_;
  std::string key_, agentid_;
  bool ready_ = false;
};

}  // namespace brenvo::test

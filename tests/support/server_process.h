#pragma once
// The brenvo-server executable as a process of its own: started on a free port,
// its memory read from /proc, stopped with SIGTERM. Free of any test framework,
// so that the server bench uses it as the server tests do.

#include <signal.h>
#include <sqlite3.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace brenvo::test {

// Resident memory figures mean little under a sanitizer's allocator: a server built
// with one is not held to them.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitizedBuild = true;
#else
inline constexpr bool kSanitizedBuild = false;
#endif
#else
inline constexpr bool kSanitizedBuild = false;
#endif

class ServerProcess {
 public:
  // Runs `exe` with `args` (which should hold "--port 0") and waits for its
  // "listening on" line; port() is 0 when the server did not start.
  ServerProcess(const std::string& exe, const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      std::vector<char*> argv{const_cast<char*>(exe.c_str())};
      for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
      argv.push_back(nullptr);
      execv(exe.c_str(), argv.data());
      _exit(127);
    }
    close(fds[1]);
    if (pid_ < 0) {
      close(fds[0]);
      return;
    }
    out_ = fdopen(fds[0], "r");
    char line[256];
    const std::string prefix = "listening on http://";
    if (out_ && std::fgets(line, sizeof line, out_) && std::string(line).rfind(prefix, 0) == 0) {
      std::string rest = line + prefix.size();
      size_t colon = rest.rfind(':');
      if (colon != std::string::npos) port_ = std::atoi(rest.c_str() + colon + 1);
    }
  }
  ~ServerProcess() { Stop(); }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  int port() const { return port_; }
  pid_t pid() const { return pid_; }

  // Stops the server with SIGTERM; its exit status, or 128 + the signal that ended it.
  int Stop() {
    if (pid_ <= 0) return status_;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    if (out_) std::fclose(out_);
    out_ = nullptr;
    status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return status_;
  }

  // A line of /proc/<pid>/status in bytes ("VmRSS" resident now, "VmHWM" its
  // peak so far); 0 when unknown.
  size_t StatusBytes(const char* field) const {
    std::ifstream in("/proc/" + std::to_string(pid_) + "/status");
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
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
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

}  // namespace brenvo::test

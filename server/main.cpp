// brenvo-server: the stand-in merchant API server.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

#include "server/failure.h"
#include "server/server.h"

namespace {

// How main ends with a word on standard error: `line` goes through the queue,
// after what was told before it, and the exit waits at most 1 s for standard
// error to take it, so that a standard error nobody reads holds no exit up.
int EndWith(int status, const std::string& line) {
  brenvo::server::TellLine(line);
  brenvo::server::FlushTold(std::chrono::seconds(1));
  return status;
}

constexpr const char* kUsage =
    "usage: brenvo-server [--host 127.0.0.1] [--port 12369] [--db FILE] [--demo]\n"
    "                     [--demo-phone PHONE] [--demo-password PASSWORD]\n"
    "                     [--reply-memory MIB] [--reply-disk MIB] [--help]";

// A command line not understood: what is wrong, then the usage.
int Misused(const std::string& what) { return EndWith(2, "brenvo-server: " + what + "\n" + kUsage); }

// The options followed by a value.
constexpr std::string_view kValued[] = {"--host",          "--port",         "--db",        "--demo-phone",
                                        "--demo-password", "--reply-memory", "--reply-disk"};

}  // namespace

int main(int argc, char** argv) {
  // Before anything is opened: a standard descriptor left closed by whoever
  // started the server would be taken by a file of its own (the lock file, the
  // database), and every line told would be written into it.
  if (const int err = brenvo::server::OpenStandardDescriptors()) {
    return EndWith(1, std::string("brenvo-server: cannot open /dev/null: ") + std::strerror(err));
  }
  brenvo::server::Options options;
  bool db_given = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      // Through a thread of its own, as "listening on": a standard output
      // nobody reads holds the exit 1 s at most.
      brenvo::server::TellOutLine(kUsage);
      brenvo::server::FlushTold(std::chrono::seconds(1));
      return 0;
    }
    if (arg == "--demo") {
      options.demo = true;
      continue;
    }
    if (std::find(std::begin(kValued), std::end(kValued), arg) == std::end(kValued)) {
      return Misused("unknown option " + arg);
    }
    if (i + 1 >= argc) return Misused(arg + " needs a value");
    const std::string v = argv[++i];
    if (arg == "--host") {
      options.host = v;
    } else if (arg == "--port") {
      char* end = nullptr;
      long port = std::strtol(v.c_str(), &end, 10);
      if (*end || port < 0 || port > 65535) return EndWith(2, "brenvo-server: bad port " + v);
      options.port = static_cast<int>(port);
    } else if (arg == "--db") {
      if (v.empty()) {  // --db "$DB" with DB unset: a database that would keep nothing, unasked
        return EndWith(2, "brenvo-server: --db needs a file name (:memory: for a database that keeps nothing)");
      }
      options.db_path = v;
      db_given = true;
    } else if (arg == "--reply-memory" || arg == "--reply-disk") {
      // MiB of replies waiting for their readers, in memory and in files.
      char* end = nullptr;
      const unsigned long long mib = std::strtoull(v.c_str(), &end, 10);
      if (v.empty() || *end || v[0] == '-' || mib > (uint64_t{1} << 40)) {
        return EndWith(2, "brenvo-server: bad size " + v);
      }
      (arg == "--reply-memory" ? options.http.reply_memory : options.http.reply_spool_bytes) = uint64_t{mib} << 20;
    } else if (arg == "--demo-phone") {
      // "$PHONE" with PHONE unset, as for --db: refused even without --demo.
      if (v.empty()) return EndWith(2, std::string("brenvo-server: ") + brenvo::server::kNoDemoPhone);
      options.demo_phone = v;
    } else {  // --demo-password
      if (v.empty()) return EndWith(2, std::string("brenvo-server: ") + brenvo::server::kNoDemoPassword);
      options.demo_password = v;
    }
  }

  // Every open connection takes a descriptor: allow what the system allows.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  // Signals are taken by sigwait below; every thread started later inherits the mask.
  // A terminal closed (SIGHUP) stops the server as SIGTERM does, unless SIGHUP was
  // ignored when it started (nohup): a blocked signal reaches sigwait even when
  // ignored, so an ignored one stays out of the set.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  struct sigaction hangup {};
  if (sigaction(SIGHUP, nullptr, &hangup) != 0 || hangup.sa_handler != SIG_IGN) sigaddset(&stop_signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  brenvo::server::Server server;
  try {
    if (!db_given) {
      std::optional<std::string> path = brenvo::server::DefaultDatabasePath();
      if (!path) {
        // Not a shared folder such as /tmp: others could take the files, and it is wiped.
        return EndWith(2, "brenvo-server: no home folder for the default database: give --db FILE");
      }
      options.db_path = *path;
    }
    int port = server.Start(options);
    if (options.demo) {
      // Through the queue like every line of a running server: a standard error
      // nobody reads must not keep it from saying where it listens. When the
      // demo's phone had an account, the password given need not be its own.
      brenvo::server::TellLine("demo login: phone " + options.demo_phone +
                               (server.demo_was_there() ? " (already there; its password is unchanged)"
                                                        : ", password " + options.demo_password));
    }
    // Neither must a standard output nobody reads keep main from sigwait: the
    // stop waits for this line within the second it gives standard error.
    brenvo::server::TellOutLine("listening on http://" + options.host + ":" + std::to_string(port));
  } catch (const std::exception& e) {
    return EndWith(1, std::string("brenvo-server: ") + e.what());
  }
  int sig = 0;
  sigwait(&stop_signals, &sig);
  server.Stop();
  return 0;
}

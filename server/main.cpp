// brenvo-server: the stand-in merchant API server.
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>
#include <string>

#include "server/failure.h"
#include "server/server.h"

namespace {

void Usage() {
  std::fprintf(stderr,
               "usage: brenvo-server [--host 127.0.0.1] [--port 12369] [--db FILE] [--demo]\n"
               "                     [--demo-phone PHONE] [--demo-password PASSWORD]\n"
               "                     [--reply-memory MIB] [--reply-disk MIB]\n");
}

}  // namespace

int main(int argc, char** argv) {
  brenvo::server::Options options;
  bool db_given = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) return false;
      out = argv[++i];
      return true;
    };
    std::string v;
    if (arg == "--demo") {
      options.demo = true;
    } else if (arg == "--host" && value(v)) {
      options.host = v;
    } else if (arg == "--port" && value(v)) {
      char* end = nullptr;
      long port = std::strtol(v.c_str(), &end, 10);
      if (*end || port < 0 || port > 65535) {
        std::fprintf(stderr, "brenvo-server: bad port %s\n", v.c_str());
        return 2;
      }
      options.port = static_cast<int>(port);
    } else if (arg == "--db" && value(v)) {
      if (v.empty()) {  // --db "$DB" with DB unset: a database that would keep nothing, unasked
        std::fprintf(stderr, "brenvo-server: --db needs a file name (:memory: for a database that keeps nothing)\n");
        return 2;
      }
      options.db_path = v;
      db_given = true;
    } else if ((arg == "--reply-memory" || arg == "--reply-disk") && value(v)) {
      // MiB of replies waiting for their readers, in memory and in files.
      char* end = nullptr;
      const unsigned long long mib = std::strtoull(v.c_str(), &end, 10);
      if (v.empty() || *end || v[0] == '-' || mib > (uint64_t{1} << 40)) {
        std::fprintf(stderr, "brenvo-server: bad size %s\n", v.c_str());
        return 2;
      }
      (arg == "--reply-memory" ? options.http.reply_memory : options.http.reply_spool_bytes) = uint64_t{mib} << 20;
    } else if (arg == "--demo-phone" && value(v)) {
      options.demo_phone = v;
    } else if (arg == "--demo-password" && value(v)) {
      options.demo_password = v;
    } else if (arg == "--help" || arg == "-h") {
      Usage();
      return 0;
    } else {
      Usage();
      return 2;
    }
  }

  // Every open connection takes a descriptor: allow what the system allows.
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) == 0 && files.rlim_cur < files.rlim_max) {
    files.rlim_cur = files.rlim_max;
    setrlimit(RLIMIT_NOFILE, &files);
  }

  // Signals are taken by sigwait below; every thread started later inherits the mask.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  brenvo::server::Server server;
  try {
    if (!db_given) {
      std::optional<std::string> path = brenvo::server::DefaultDatabasePath();
      if (!path) {
        // Not a shared folder such as /tmp: others could take the files, and it is wiped.
        brenvo::server::TellLine("brenvo-server: no home folder for the default database: give --db FILE");
        brenvo::server::FlushTold(std::chrono::seconds(1));
        return 2;
      }
      options.db_path = *path;
    }
    int port = server.Start(options);
    if (options.demo) {
      // Through the queue like every line of a running server: a standard error
      // nobody reads must not keep it from saying where it listens.
      brenvo::server::TellLine("demo login: phone " + options.demo_phone + ", password " + options.demo_password);
    }
    std::printf("listening on http://%s:%d\n", options.host.c_str(), port);
    std::fflush(stdout);
  } catch (const std::exception& e) {
    brenvo::server::FlushTold(std::chrono::seconds(1));  // what was told before, first
    std::fprintf(stderr, "brenvo-server: %s\n", e.what());
    return 1;
  }
  int sig = 0;
  sigwait(&stop_signals, &sig);
  server.Stop();
  return 0;
}

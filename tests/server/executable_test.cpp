// The brenvo-server executable: its command line, the one "listening on" line,
// the demo data, a clean stop on SIGTERM and SIGINT, and what a refusal to
// start says.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string_view>
#include <thread>

#include "tests/server/raw_http.h"
#include "tests/server/server_fixture.h"
#include "tests/server/told.h"
#include "tests/support/child_process.h"
#include "tests/support/server_process.h"

namespace brenvo::server::testing {
namespace {

using brenvo::test::Child;
using brenvo::test::ReadLine;
using brenvo::test::Spawn;
using brenvo::test::StopWith;
using brenvo::test::WaitForExit;

class Executable : public ServerTest {};

TEST_F(Executable, DemoDataFillsEveryTableAndTheServerStopsCleanly) {
  const std::string db = (dir_ / "exe.db").string();
  const std::vector<std::string> args = {
      "--port", "0", "--db", db, "--demo", "--demo-phone", "13700000000", "--demo-password", "pw123456"};
  Child c = Spawn(BRENVO_SERVER_EXE, args);
  ASSERT_GT(c.pid, 0);
  Use(PortOf(ReadLine(c.out)));
  Session s = Login("13700000000", "pw123456");
  for (const char* table :
       {"t_agent", "t_agent_operator", "t_agent_userlist_type", "t_agent_userlist", "t_numberType", "t_numberlist",
        "t_callplan", "t_callplan_userlist", "t_call_umberlist", "t_message", "t_message_send_userlist",
        "callplanlist_vi", "renyuan", "t_callplan_userlistvi", "renyuanjihuabiao", "tj_renwujihua"}) {
    EXPECT_GT(Count(s, table), 0) << table;
  }
  for (const char* status : {"0", "1", "2"}) {
    EXPECT_GT(Count(s, "t_call_umberlist", std::string(" and status=\"") + status + "\""), 0) << status;
  }
  EXPECT_GT(Count(s, "t_agent_operator", " and types=\"1\""), 0);
  const int numbers = Count(s, "t_numberlist");
  std::string rest;
  EXPECT_EQ(StopWith(c, SIGTERM, &rest), 0);
  EXPECT_EQ(rest, "");  // one line on stdout, nothing more

  // The data stays; a second --demo adds nothing.
  Child again = Spawn(BRENVO_SERVER_EXE, args);
  ASSERT_GT(again.pid, 0);
  Use(PortOf(ReadLine(again.out)));
  Session s2 = Login("13700000000", "pw123456");
  EXPECT_EQ(s2.agentid, s.agentid);
  EXPECT_EQ(Count(s2, "t_numberlist"), numbers);
  EXPECT_EQ(Count(s2, "t_agent"), 1);
  EXPECT_EQ(StopWith(again, SIGINT, &rest), 0);
}

// Posts `count` bodies of `size` bytes at once, each on a connection of its own
// and made of `chunk` over and over, and returns their replies.
std::vector<RawReply> PostAtOnce(int port, int count, size_t size, const std::string& chunk) {
  std::vector<RawReply> replies(static_cast<size_t>(count));
  std::vector<std::thread> senders;
  for (auto& reply : replies) {
    senders.emplace_back([&reply, &chunk, port, size] {
      const int fd = brenvo::test::ConnectTo(port);
      bool sent = fd >= 0 && SendAll(fd, PostHead(size));
      for (size_t done = 0; sent && done < size; done += chunk.size()) {
        sent = SendAll(fd, std::string_view(chunk).substr(0, std::min(chunk.size(), size - done)));
      }
      reply = ReadReply(fd);
      if (fd >= 0) close(fd);
    });
  }
  for (auto& t : senders) t.join();
  return replies;
}

TEST_F(Executable, FormsOverTheirBoundTakeNoMemory) {
  brenvo::test::ServerProcess server(BRENVO_SERVER_EXE, {"--port", "0", "--db", (dir_ / "exe.db").string()});
  ASSERT_GT(server.port(), 0);
  const size_t before = server.Resident();
  // 48 forms of 60 MB at once without a login, each sent from a buffer of 1 MiB.
  const std::string chunk = "type=9999&pad=" + std::string((size_t{1} << 20) - 14, 'x');
  for (const auto& r : PostAtOnce(server.port(), 48, 60000000, chunk)) {
    EXPECT_EQ(r.status, 413);
    EXPECT_EQ(Msg(ParseJson(r.body), "0"), "请求内容过大");
  }
  // The peak of the process's resident memory, not only what is left at the end.
  const size_t peak = server.PeakResident();
  EXPECT_EQ(server.Stop(), 0);
  if (brenvo::test::kSanitizedBuild)
    GTEST_SKIP() << "resident memory not checked: the server is built with a sanitizer";
  EXPECT_LT(peak, before + (size_t{100} << 20))
      << "resident " << (before >> 20) << " MiB before, peak " << (peak >> 20) << " MiB";
}

TEST_F(Executable, FormsAtTheirBoundGiveTheirMemoryBack) {
  brenvo::test::ServerProcess server(BRENVO_SERVER_EXE, {"--port", "0", "--db", (dir_ / "exe.db").string()});
  ASSERT_GT(server.port(), 0);
  const size_t before = server.Resident();
  // Forms at the bound, of two-byte characters that take three once decoded,
  // far more at once than there are workers, three times over.
  const size_t bound = Options{}.http.max_anonymous_body;
  std::string chunk = "type=9999&pad=";
  while (chunk.size() < (size_t{1} << 20)) chunk += "\xD6\xD0";
  ASSERT_EQ(bound % chunk.size(), 0u);
  int served = 0;
  for (int round = 0; round < 3; ++round) {
    for (const auto& r : PostAtOnce(server.port(), 96, bound, chunk)) {
      // Those past the room for bodies without a session wait for none.
      EXPECT_TRUE(r.status == 200 || r.status == 503) << r.status;
      served += r.status == 200 && Code(ParseJson(r.body), "9999") == "0";
    }
  }
  EXPECT_GT(served, 0);
  const size_t after = server.Resident();
  EXPECT_EQ(server.Stop(), 0);
  if (brenvo::test::kSanitizedBuild)
    GTEST_SKIP() << "resident memory not checked: the server is built with a sanitizer";
  EXPECT_LT(after, before + (size_t{100} << 20))
      << "resident " << (before >> 20) << " MiB before, " << (after >> 20) << " MiB after";
}

TEST_F(Executable, RefusesABadCommandLine) {
  for (const auto& args : std::vector<std::vector<std::string>>{{"--port", "99999"}, {"--port"}, {"--what"}}) {
    Child c = Spawn(BRENVO_SERVER_EXE, args);
    ASSERT_GT(c.pid, 0);
    EXPECT_EQ(WaitForExit(c, std::chrono::seconds(30)), 2);
  }
}

// The executable with a standard error that nobody reads: it says where it
// listens, answers, and ends within 1.5 s of SIGTERM, its stop waiting at most
// 1 s for standard error, once. A sanitizer's runtime takes its own time to end
// a process (ThreadSanitizer's about 1 s), so the bound is the time of the same
// stop with standard error read (0.1 s without a sanitizer), plus that second
// and 0.4 s.
TEST_F(Executable, ServesAndStopsWithAStandardErrorNobodyReads) {
  // Runs the server with standard error on `err`, makes it tell lines, and
  // stops it; the seconds from SIGTERM to its end.
  auto stop_time = [&](int err, const std::string& db) -> double {
    Child c = Spawn(BRENVO_SERVER_EXE,
                    {"--port", "0", "--db", db, "--demo", "--reply-memory", "0", "--reply-disk", "0"}, false, err);
    if (c.pid <= 0) {
      ADD_FAILURE() << "cannot start the server";
      return 0;
    }
    struct Reap {
      Child& c;
      ~Reap() {
        if (c.pid > 0) WaitForExit(c, std::chrono::seconds(0));
      }
    } reap{c};
    const int port = PortOf(ReadLine(c.out, std::chrono::seconds(10)));
    if (port <= 0) {
      ADD_FAILURE() << "it did not say where it listens";
      return 0;
    }
    Use(port);
    client_->set_read_timeout(5, 0);
    const Options demo;
    const Session s = Login(demo.demo_phone, demo.demo_password);
    const std::string every_number =
        "type=5001&userkey=" + s.key + "&table=t_numberlist&field=*&condition=agentid=\"" + s.agentid + "\"";
    // Each of them is past both budgets: each is refused with a line.
    for (int i = 0; i < 10; ++i) {
      auto r = client_->Post("/", plat::text::ToGbk(every_number), "application/x-www-form-urlencoded");
      if (!r) {
        ADD_FAILURE() << "query " << i << " was not answered";
        return 0;
      }
      EXPECT_EQ(r->status, 503);
      EXPECT_EQ(Msg(ParseJson(r->body), "0"), "查询结果过大,请分页查询");
    }
    EXPECT_EQ(Code(Post("type=9999"), "9999"), "0");
    client_.reset();
    const auto sent = std::chrono::steady_clock::now();
    kill(c.pid, SIGTERM);
    EXPECT_EQ(WaitForExit(c, std::chrono::seconds(30)), 0);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
  };
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(null, 0);
  const double read = stop_time(null, (dir_ / "read.db").string());
  close(null);
  FullPipe err;
  const double unread = stop_time(err.write_end(), (dir_ / "unread.db").string());
  EXPECT_LT(unread, read + 1.4) << "the stop waited on standard error more than its second: " << read
                                << " s with standard error read, " << unread << " s unread";
}

// A refusal to start, a bad command line and the usage text, with a standard
// error nobody reads: each ends with its exit status, its line waited for at
// most 1 s.
TEST_F(Executable, EndsWithAStandardErrorNobodyReads) {
  // A port in use: a listening socket of the test's own.
  const int busy = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  ASSERT_EQ(bind(busy, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(busy, 1), 0);
  ASSERT_EQ(getsockname(busy, reinterpret_cast<sockaddr*>(&addr), &len), 0);
  const std::string db = (dir_ / "exe.db").string();
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
  } cases[] = {
      {"an empty database name", {"--port", "0", "--db", ""}, 2},
      {"a port in use", {"--port", std::to_string(ntohs(addr.sin_port)), "--db", db}, 1},
      {"a bad port", {"--port", "99999"}, 2},
      {"a bad size", {"--reply-disk", "-1"}, 2},
      {"an unknown option", {"--what"}, 2},
      {"the usage asked for", {"--help"}, 0},
  };
  // A process under a sanitizer takes its runtime's time to start and end.
  const auto bound = std::chrono::seconds(brenvo::test::kSanitizedBuild ? 10 : 2);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FullPipe err;
    Child child = Spawn(BRENVO_SERVER_EXE, c.args, false, err.write_end());
    err.CloseWriteEnd();
    ASSERT_GT(child.pid, 0);
    std::string out;
    EXPECT_EQ(WaitForExit(child, bound, &out), c.status) << "it did not end";
    EXPECT_EQ(out, "");
  }
  close(busy);
}

// Each refusal to start names what failed: the file, or the limit of the
// process. Run under the limit (prlimit), as another user, or without the
// right to pass the modes of files (setpriv): root may pass them, and a
// process limit does not count root's processes.
TEST_F(Executable, ARefusalToStartNamesTheFileOrTheLimitThatFailed) {
  const bool root = geteuid() == 0;
  const std::string no_thread =
      "brenvo-server: cannot start a thread (Resource temporarily unavailable): raise the process or memory limit";
  struct Case {
    const char* what;
    std::vector<std::string> before;  // the command the server runs under
    std::function<void(const std::filesystem::path& folder, const std::string& db)> make;
    const char* skipped;                                     // why the row cannot run here, or nothing
    std::function<std::string(const std::string& db)> line;  // none for the descriptor limit's, checked apart
    bool makes_nothing;
  } cases[] = {
      {"an address space with no room for the threads' stacks",
       {"/usr/bin/prlimit", "--as=268435456", "--"},
       nullptr,
       brenvo::test::kSanitizedBuild ? "a sanitizer reserves far more at once" : nullptr,
       [&](const std::string&) { return no_thread; },
       true},
      // Room for the main thread, the one that writes standard error and one
      // more, which a sanitizer takes as the process ends.
      {"a limit of three processes, as another user",
       {"/usr/bin/prlimit", "--nproc=3", "--", "/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups",
        "--"},
       [](const std::filesystem::path& folder, const std::string&) {
         EXPECT_EQ(chown(folder.c_str(), 65534, 65534), 0);
       },
       root ? nullptr : "the limit does not hold back an ordinary user's other processes",
       [&](const std::string&) { return no_thread; },
       true},
      {"8 descriptors",
       {"/usr/bin/prlimit", "--nofile=8", "--"},
       nullptr,
       brenvo::test::kSanitizedBuild
           ? "a sanitizer needs descriptors of its own (UndefinedBehaviorSanitizer a pipe to look at a type)"
           : nullptr,
       nullptr,
       false},
      {"a file-size limit of 0 bytes",
       {"/usr/bin/prlimit", "--fsize=0", "--"},
       nullptr,
       nullptr,
       [](const std::string& db) {
         return "brenvo-server: no room on disk for the database " + db +
                ": File too large (file size limited to 0 bytes)";
       },
       false},
      {"a folder where the log cannot be made",
       root ? std::vector<std::string>{"/usr/bin/setpriv", "--inh-caps=-all",
                                       "--bounding-set=-dac_override,-dac_read_search", "--"}
            : std::vector<std::string>{},
       [](const std::filesystem::path& folder, const std::string& db) {
         ServeAndStop(db);
         std::filesystem::permissions(folder, std::filesystem::perms(0555));
       },
       nullptr,
       [](const std::string& db) {
         return "brenvo-server: cannot make " + std::filesystem::canonical(db).string() + "-wal: Permission denied";
       },
       true},
      {"a damaged file",
       {},
       [](const std::filesystem::path&, const std::string& db) {
         ServeAndStop(db);
         std::fstream file(db, std::ios::in | std::ios::out | std::ios::binary);
         file.seekp(100);  // the first page's tree, past the header
         file << std::string(200, '\xff');
       },
       nullptr,
       [](const std::string& db) {
         return "brenvo-server: the database " + db + " is damaged (database disk image is malformed)";
       },
       true},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.skipped) {
      std::printf("  skipped %s: %s\n", c.what, c.skipped);
      continue;
    }
    const std::filesystem::path folder = dir_ / ("limit" + std::to_string(++n));
    std::filesystem::create_directories(folder);
    const std::string db = (folder / "s.db").string();
    if (c.make) c.make(folder, db);
    std::map<std::string, std::string> before;  // each file's contents
    for (const auto& e : std::filesystem::directory_iterator(folder)) before[e.path().string()] = Contents(e.path());

    std::vector<std::string> args = c.before;
    args.insert(args.end(), {BRENVO_SERVER_EXE, "--port", "0", "--db", db});
    Child child = Spawn(args[0], std::vector<std::string>(args.begin() + 1, args.end()));
    ASSERT_GT(child.pid, 0);
    const std::string out = ReadLine(child.out);
    EXPECT_EQ(out, "") << "it started";
    std::string err;
    const int status =
        out.empty() ? WaitForExit(child, std::chrono::seconds(30), nullptr, &err) : StopWith(child, SIGKILL);
    EXPECT_EQ(status, 1) << err;
    if (c.line) {
      EXPECT_EQ(err, c.line(db) + "\n");
    } else {
      // The file it could not open: the database, or one of its journal files.
      const std::string cause = ": Too many open files (descriptors limited to 8)\n";
      EXPECT_TRUE(err.starts_with("brenvo-server: cannot open " + db) && err.ends_with(cause) &&
                  std::count(err.begin(), err.end(), '\n') == 1)
          << err;
    }
    std::filesystem::permissions(folder, std::filesystem::perms(0755));
    if (c.makes_nothing) {
      std::map<std::string, std::string> now;
      for (const auto& e : std::filesystem::directory_iterator(folder)) now[e.path().string()] = Contents(e.path());
      EXPECT_TRUE(now == before) << "it made or changed files";
    }
  }
}

TEST_F(Executable, RefusesAnEmptyDatabaseNameAndMakesNothing) {
  // "--db ''" would serve from a database SQLite throws away at the stop, its
  // uploads in a new folder under TMPDIR. Run in a folder of its own, with a
  // temporary folder of its own.
  const std::filesystem::path cwd = dir_ / "cwd", tmp = dir_ / "tmp";
  std::filesystem::create_directories(cwd);
  std::filesystem::create_directories(tmp);
  Child c = Spawn("/usr/bin/env",
                  {"-C", cwd.string(), "TMPDIR=" + tmp.string(), BRENVO_SERVER_EXE, "--port", "0", "--db", ""});
  ASSERT_GT(c.pid, 0);
  const std::string line = ReadLine(c.out);
  EXPECT_EQ(line, "") << "it started";
  std::string err;
  const int status =
      line.empty() ? WaitForExit(c, std::chrono::seconds(30), nullptr, &err) : StopWith(c, SIGKILL, nullptr, &err);
  EXPECT_EQ(status, 2);
  EXPECT_EQ(err, "brenvo-server: --db needs a file name (:memory: for a database that keeps nothing)\n");
  EXPECT_TRUE(std::filesystem::is_empty(cwd));
  EXPECT_TRUE(std::filesystem::is_empty(tmp));
}

}  // namespace
}  // namespace brenvo::server::testing

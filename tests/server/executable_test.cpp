// The brenvo-server executable: its command line, the one "listening on" line,
// the demo data, a clean stop on SIGTERM and SIGINT whatever reads its standard
// output and error, and what a refusal to start says.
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

// What --help writes on standard output, and a bad command line on standard
// error after the line that names what is wrong.
const std::string kUsage =
    "usage: brenvo-server [--host 127.0.0.1] [--port 12369] [--db FILE] [--demo]\n"
    "                     [--demo-phone PHONE] [--demo-password PASSWORD]\n"
    "                     [--reply-memory MIB] [--reply-disk MIB] [--help]\n";

// A process a test started, killed when the test ends before it did.
struct Reaped {
  Child& c;
  ~Reaped() {
    if (c.pid > 0) WaitForExit(c, std::chrono::seconds(0));
  }
};

// A process under a sanitizer takes its runtime's time to start and end.
const auto kEndBound = std::chrono::seconds(brenvo::test::kSanitizedBuild ? 10 : 2);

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
  std::string rest, err;
  EXPECT_EQ(StopWith(c, SIGTERM, &rest, &err), 0);
  EXPECT_EQ(rest, "");  // one line on stdout, nothing more
  EXPECT_EQ(err, "demo login: phone 13700000000, password pw123456\n");

  // The data stays; a second --demo adds nothing, and its password changes
  // nothing: the line says so.
  std::vector<std::string> other = args;
  other.back() = "other999";
  Child again = Spawn(BRENVO_SERVER_EXE, other);
  ASSERT_GT(again.pid, 0);
  Use(PortOf(ReadLine(again.out)));
  Session s2 = Login("13700000000", "pw123456");
  EXPECT_EQ(s2.agentid, s.agentid);
  EXPECT_EQ(Count(s2, "t_numberlist"), numbers);
  EXPECT_EQ(Count(s2, "t_agent"), 1);
  EXPECT_NE(Code(Post("type=1002&phone=13700000000&password=other999"), "1002"), "0");
  err.clear();
  EXPECT_EQ(StopWith(again, SIGINT, &rest, &err), 0);
  EXPECT_EQ(err, "demo login: phone 13700000000 (already there; its password is unchanged)\n");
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

// A bad command line names what is wrong, an option or a missing value before
// the usage; --help writes the usage on standard output.
TEST_F(Executable, RefusesABadCommandLine) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  } cases[] = {
      {{"--port", "99999"}, 2, "", "brenvo-server: bad port 99999\n"},
      {{"--port"}, 2, "", "brenvo-server: --port needs a value\n" + kUsage},
      {{"--demo", "--demo-password"}, 2, "", "brenvo-server: --demo-password needs a value\n" + kUsage},
      {{"--bogus"}, 2, "", "brenvo-server: unknown option --bogus\n" + kUsage},
      {{"--demo", "--port", "0", "stray"}, 2, "", "brenvo-server: unknown option stray\n" + kUsage},
      {{"--help"}, 0, kUsage, ""},
      {{"--port", "0", "-h"}, 0, kUsage, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    Child child = Spawn(BRENVO_SERVER_EXE, c.args);
    ASSERT_GT(child.pid, 0);
    std::string out, err;
    EXPECT_EQ(WaitForExit(child, std::chrono::seconds(30), &out, &err), c.status);
    EXPECT_EQ(out, c.out);
    EXPECT_EQ(err, c.err);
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
    const Reaped reaped{c};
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
// most 1 s. The usage asked for is written on standard output, waited for
// within the same second when nobody reads that either.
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
    std::string out;          // on standard output, when it is read
    bool out_unread = false;  // standard output is a pipe nobody reads either
  } cases[] = {
      {"an empty database name", {"--port", "0", "--db", ""}, 2, ""},
      {"a port in use", {"--port", std::to_string(ntohs(addr.sin_port)), "--db", db}, 1, ""},
      {"a bad port", {"--port", "99999"}, 2, ""},
      {"a bad size", {"--reply-disk", "-1"}, 2, ""},
      {"an unknown option", {"--what"}, 2, ""},
      {"the usage asked for", {"--help"}, 0, kUsage},
      {"the usage asked for, standard output not read", {"--help"}, 0, "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FullPipe err, out_pipe;
    Child child = Spawn(BRENVO_SERVER_EXE, c.args, false, err.write_end(), 0, c.out_unread ? out_pipe.write_end() : -1);
    err.CloseWriteEnd();
    out_pipe.CloseWriteEnd();
    ASSERT_GT(child.pid, 0);
    std::string out;
    EXPECT_EQ(WaitForExit(child, kEndBound, &out), c.status) << "it did not end";
    EXPECT_EQ(out, c.out);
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
  const char* few_descriptors_skipped =
      brenvo::test::kSanitizedBuild
          ? "a sanitizer needs descriptors of its own (UndefinedBehaviorSanitizer a pipe to look at a type)"
          : nullptr;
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
      {"8 descriptors", {"/usr/bin/prlimit", "--nofile=8", "--"}, nullptr, few_descriptors_skipped, nullptr, false},
      // The log and its shared memory are opened first by the connection that
      // checks whose file it is.
      {"8 descriptors, on a file a server left with its log as it died",
       {"/usr/bin/prlimit", "--nofile=8", "--"},
       [](const std::filesystem::path&, const std::string& db) {
         Child died = Spawn(BRENVO_SERVER_EXE, {"--port", "0", "--db", db});
         EXPECT_NE(ReadLine(died.out), "") << "it did not start";
         StopWith(died, SIGKILL);
         EXPECT_TRUE(std::filesystem::exists(db + "-wal"));
       },
       few_descriptors_skipped,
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
    // Each file's contents, and the folders.
    const auto contents = [&folder] {
      std::map<std::string, std::string> files;
      for (const auto& e : std::filesystem::directory_iterator(folder)) {
        files[e.path().string()] = e.is_directory() ? "a folder" : Contents(e.path());
      }
      return files;
    };
    const auto before = contents();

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
      EXPECT_TRUE(contents() == before) << "it made or changed files";
    }
  }
}

// A standard output nobody reads (a supervisor's log pipe that stalls, a
// terminal stopped with Ctrl+S) holds no stop: the server serves, and SIGTERM
// ends it, its wait for the "listening on" line within the second it may wait
// for standard error. Standard output is full before the server starts.
TEST_F(Executable, AStandardOutputNobodyReadsHoldsNoStop) {
  for (const bool err_read : {true, false}) {
    SCOPED_TRACE(err_read ? "standard error read" : "standard error not read either");
    FullPipe out, err;
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(null, 0);
    const std::string db = (dir_ / (err_read ? "read.db" : "unread.db")).string();
    // With the demo, the stop has its login line to wait for on standard error.
    Child c = Spawn(BRENVO_SERVER_EXE, {"--port", "0", "--db", db, "--demo"}, false, err_read ? null : err.write_end(),
                    0, out.write_end());
    close(null);
    out.CloseWriteEnd();
    err.CloseWriteEnd();
    ASSERT_GT(c.pid, 0);
    const Reaped reaped{c};
    const int port = brenvo::test::ListeningPort(c.pid);
    ASSERT_GT(port, 0) << "it does not listen";
    Use(port);
    EXPECT_EQ(Code(Post("type=9999"), "9999"), "0");
    client_.reset();
    kill(c.pid, SIGTERM);
    EXPECT_EQ(WaitForExit(c, kEndBound), 0) << "SIGTERM did not end it within its bound";
  }
}

// Once its standard output is read, the server's one line there comes whole,
// naming the port it answers on, however long it waited.
TEST_F(Executable, SaysWhereItListensOnceItsStandardOutputIsRead) {
  FullPipe out;
  Child c = Spawn(BRENVO_SERVER_EXE, {"--port", "0", "--db", (dir_ / "exe.db").string()}, true, -1, 0, out.write_end());
  out.CloseWriteEnd();
  ASSERT_GT(c.pid, 0);
  const Reaped reaped{c};
  const int port = brenvo::test::ListeningPort(c.pid);
  ASSERT_GT(port, 0) << "it does not listen";
  const std::string line = out.ReadUntil([](const std::string& text) { return text.find('\n') != std::string::npos; });
  EXPECT_EQ(line, "listening on http://127.0.0.1:" + std::to_string(port) + "\n");
  Use(port);
  EXPECT_EQ(Code(Post("type=9999"), "9999"), "0");
  client_.reset();
  std::string err;
  EXPECT_EQ(StopWith(c, SIGTERM, nullptr, &err), 0) << err;
  EXPECT_EQ(out.ReadUntil([](const std::string&) { return false; }), line) << "more than the one line";
}

// An empty value, as "$VAR" gives with VAR unset, where a name or a login is
// needed. "--db ''" would serve from a database SQLite throws away at the stop,
// its uploads in a new folder under TMPDIR; an empty demo login would make
// accounts no client logs in to. Each runs in a folder of its own, with a
// temporary folder of its own, and makes nothing.
TEST_F(Executable, RefusesEmptyValuesAndMakesNothing) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"--db", ""}, "brenvo-server: --db needs a file name (:memory: for a database that keeps nothing)\n"},
      {{"--db", "s.db", "--demo", "--demo-password", ""}, "brenvo-server: --demo-password needs a password\n"},
      {{"--db", "s.db", "--demo", "--demo-phone", ""}, "brenvo-server: --demo-phone needs a phone\n"},
      {{"--db", "s.db", "--demo-phone", ""}, "brenvo-server: --demo-phone needs a phone\n"},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.err);
    const std::filesystem::path cwd = dir_ / ("cwd" + std::to_string(row)), tmp = dir_ / ("tmp" + std::to_string(row));
    ++row;
    std::filesystem::create_directories(cwd);
    std::filesystem::create_directories(tmp);
    std::vector<std::string> args = {"-C", cwd.string(), "TMPDIR=" + tmp.string(), BRENVO_SERVER_EXE, "--port", "0"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    Child child = Spawn("/usr/bin/env", args);
    ASSERT_GT(child.pid, 0);
    const std::string line = ReadLine(child.out);
    EXPECT_EQ(line, "") << "it started";
    std::string err;
    const int status = line.empty() ? WaitForExit(child, std::chrono::seconds(30), nullptr, &err)
                                    : StopWith(child, SIGKILL, nullptr, &err);
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err, c.err);
    EXPECT_TRUE(std::filesystem::is_empty(cwd));
    EXPECT_TRUE(std::filesystem::is_empty(tmp));
  }
}

}  // namespace
}  // namespace brenvo::server::testing

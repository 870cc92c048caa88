// What a database name is to the server: a file's name, never a URI; a
// symbolic link to a file not made yet leads to the file it will be; a name of
// something other than a regular file, a loop, or a name too long for the files
// named after it is refused before anything is made. And the standard
// descriptors a server is started without are never its files'.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <fstream>
#include <set>

#include "tests/server/server_fixture.h"
#include "tests/support/child_process.h"

namespace brenvo::server::testing {
namespace {

using brenvo::test::Child;
using brenvo::test::ListeningPort;
using brenvo::test::ReadLine;
using brenvo::test::Spawn;
using brenvo::test::StopWith;
using brenvo::test::WaitForExit;

constexpr auto kDeadline = std::chrono::seconds(30);

class DatabaseNames : public ServerTest {
 protected:
  // Runs the executable in the folder `cwd` (the test's folder when empty) and
  // expects it to serve; returns it running, its port in *port.
  Child ExpectStart(const std::vector<std::string>& args, int* port, const std::filesystem::path& cwd = {}) {
    std::vector<std::string> all = {"-C", (cwd.empty() ? dir_ : cwd).string(), BRENVO_SERVER_EXE};
    all.insert(all.end(), args.begin(), args.end());
    Child c = Spawn("/usr/bin/env", all);
    EXPECT_GT(c.pid, 0);
    *port = 0;
    if (c.pid <= 0) return c;
    const std::string line = ReadLine(c.out, kDeadline);
    EXPECT_EQ(line.rfind("listening on http://", 0), 0u) << line;
    if (line.rfind("listening on http://", 0) == 0) *port = std::atoi(line.c_str() + line.rfind(':') + 1);
    return c;
  }
  // Runs the executable and expects it to refuse to start: no "listening" line,
  // exit 1 and exactly "brenvo-server: `message`" on standard error.
  void ExpectRefusal(const std::vector<std::string>& args, const std::string& message) {
    Child c = Spawn(BRENVO_SERVER_EXE, args);
    ASSERT_GT(c.pid, 0);
    const std::string line = ReadLine(c.out, kDeadline);
    EXPECT_EQ(line, "") << "it started";
    std::string err;
    const int status = line.empty() ? WaitForExit(c, kDeadline, nullptr, &err) : StopWith(c, SIGKILL, nullptr, &err);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(err, "brenvo-server: " + message + "\n");
  }
  // Starts a server of this process on db_path and expects it to throw `message`.
  void ExpectLibraryRefusal(const std::string& db_path, const std::string& message) {
    Options o;
    o.port = 0;
    o.db_path = db_path;
    Server server;
    try {
      server.Start(o);
      ADD_FAILURE() << "a server started on " << db_path;
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
  // Every name under `folder`, links not followed.
  static std::set<std::string> NamesUnder(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
      names.insert(e.path().lexically_relative(folder).string());
    }
    return names;
  }
  // The held files in the folder (none when there is no such folder).
  static int HeldIn(const std::string& folder) {
    int n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
      n += e.path().filename().string().rfind("held-", 0) == 0;
    }
    return n;
  }
  static bool Exists(const std::string& path) { return std::filesystem::exists(std::filesystem::symlink_status(path)); }
};

// The standard descriptors a program leaves closed: each is /dev/null once a
// server has started, never one of its files. Run in this process: what is
// written to them is written nowhere until they are given back.
TEST_F(DatabaseNames, TheLibraryGivesClosedStandardDescriptorsNoFileOfItsOwn) {
  server_.Stop();
  std::array<int, 3> saved{};
  for (int fd = 0; fd <= 2; ++fd) saved[fd] = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  for (int fd = 0; fd <= 2; ++fd) close(fd);
  std::array<std::string, 3> opened;
  {
    Server server;
    Options o;
    o.port = 0;
    o.db_path = (dir_ / "closed.db").string();
    std::string failure;
    try {
      server.Start(o);
    } catch (const std::exception& e) {
      failure = e.what();
    }
    for (int fd = 0; fd <= 2; ++fd) {
      std::error_code ec;
      opened[fd] = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), ec).string();
    }
    server.Stop();
    for (int fd = 0; fd <= 2; ++fd) {
      dup2(saved[fd], fd);
      close(saved[fd]);
    }
    EXPECT_EQ(failure, "");
  }
  for (int fd = 0; fd <= 2; ++fd) EXPECT_EQ(opened[fd], "/dev/null") << "descriptor " << fd;
  EXPECT_EQ(std::filesystem::file_size(dir_ / "closed.db.lock"), 0u);
}

// An init script or a supervisor may start the server with standard
// descriptors closed: the lock file, the listener and the database would take
// them, and the lines told would be written into the database or its lock file.
TEST_F(DatabaseNames, AServerStartedWithStandardDescriptorsClosedWritesNothingIntoItsFiles) {
  const Options demo;
  for (const auto& [what, closed] : std::vector<std::pair<std::string, unsigned>>{
           {"0, 1 and 2", brenvo::test::kAllStandard},
           {"2", brenvo::test::kStderr},
           {"1", brenvo::test::kStdout},
       }) {
    SCOPED_TRACE("closed: " + what);
    // A database made by a clean start.
    const std::string db = (dir_ / ("closed-" + std::to_string(closed) + ".db")).string();
    const std::vector<std::string> args = {"--port", "0", "--db", db, "--demo"};
    int port = 0;
    Child clean = ExpectStart(args, &port);
    ASSERT_GT(port, 0);
    ASSERT_EQ(StopWith(clean, SIGTERM), 0);
    const auto numbers = SqlOn(db, "SELECT COUNT(*) FROM t_numberlist");
    ASSERT_NE(numbers, std::vector<std::string>{"0"});

    Child c = Spawn(BRENVO_SERVER_EXE, args, true, -1, closed);
    ASSERT_GT(c.pid, 0);
    port = ListeningPort(c.pid);
    EXPECT_GT(port, 0) << "it does not listen";
    if (port > 0) {
      Use(port);
      Login(demo.demo_phone, demo.demo_password);
    }
    EXPECT_EQ(StopWith(c, SIGTERM), 0);
    EXPECT_EQ(SqlOn(db, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    EXPECT_EQ(SqlOn(db, "SELECT COUNT(*) FROM t_numberlist"), numbers);
    EXPECT_EQ(std::filesystem::file_size(db + ".lock"), 0u);
  }
}

// SQLite reads a name that begins with "file:" as a URI: the server's lock and
// SQLite's file would part, a query could keep the database in memory or turn
// SQLite's locking off. Each name here is a file of exactly that name in the
// folder the server runs in, and each server keeps its own rows.
TEST_F(DatabaseNames, ANameThatBeginsWithFileIsAFileOfThatName) {
  const std::filesystem::path cwd = dir_ / "cwd";
  std::filesystem::create_directories(cwd);
  const std::vector<std::string> names = {
      "data.db", "file:data.db", "file::memory:", "file:", "file:n.db?nolock=1", "file:m?mode=memory"};
  const auto phone = [](size_t i) { return std::to_string(13900000000 + i); };
  // All at once, as servers on different files may run: data.db and
  // file:data.db side by side.
  const auto start_all = [&] {
    std::vector<std::pair<Child, int>> servers;
    for (const auto& name : names) {
      int port = 0;
      Child c = ExpectStart({"--port", "0", "--db", name}, &port, cwd);
      servers.emplace_back(c, port);
    }
    return servers;
  };
  auto servers = start_all();
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    if (servers[i].second <= 0) continue;
    Use(servers[i].second);
    NewMerchant(phone(i));
  }
  for (auto& [c, port] : servers) EXPECT_EQ(StopWith(c, SIGTERM), 0);
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(SqlOn((cwd / names[i]).string(), "SELECT phone FROM t_agent_operator"),
              std::vector<std::string>{phone(i)});
  }

  // Across a restart each finds its own merchant and no other.
  servers = start_all();
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    if (servers[i].second <= 0) continue;
    Use(servers[i].second);
    Login(phone(i), "secret123");
    const std::string other = phone((i + 1) % names.size());
    EXPECT_NE(Code(Post("type=1002&phone=" + other + "&password=secret123"), "1002"), "0") << other;
  }
  for (auto& [c, port] : servers) EXPECT_EQ(StopWith(c, SIGTERM), 0);
}

// A first start through a symbolic link to a file not made yet: the lock file
// and the upload folder are named after the file the link leads to, as every
// later start, which resolves the link, names them, so that the files a server
// that died held are found.
TEST_F(DatabaseNames, AFirstStartThroughALinkToAFileNotMadeYetNamesItsFilesAfterTheFile) {
  // dir_/via/s.db -> t.db -> ../a.db, with via a link to deep/links: the file
  // is deep/a.db, found from the folder each link is really in.
  std::filesystem::create_directories(dir_ / "deep" / "links");
  std::filesystem::create_directory_symlink(dir_ / "deep" / "links", dir_ / "via");
  std::filesystem::create_symlink("t.db", dir_ / "deep" / "links" / "s.db");
  std::filesystem::create_symlink("../a.db", dir_ / "deep" / "links" / "t.db");
  const std::string link = (dir_ / "via" / "s.db").string();
  const std::string db = (dir_ / "deep" / "a.db").string();
  const std::vector<std::string> links = {link, (dir_ / "deep" / "links" / "s.db").string(),
                                          (dir_ / "deep" / "links" / "t.db").string()};
  const auto made_after_a_link = [&] {
    std::vector<std::string> made;
    for (const auto& l : links) {
      for (const char* suffix : {".lock", ".uploads"}) {
        if (Exists(l + suffix)) made.push_back(l + suffix);
      }
    }
    return made;
  };

  int port = 0;
  Child first = ExpectStart({"--port", "0", "--db", link}, &port);
  ASSERT_GT(port, 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(db));
  EXPECT_EQ(made_after_a_link(), std::vector<std::string>{});
  Use(port);
  const Session s = NewMerchant("13800000001");
  for (int i = 0; i < 2; ++i) {
    Json::Value up = Upload(Items(300), s.key);
    ASSERT_EQ(Code(up, "up"), "0") << Msg(up, "up");
  }
  EXPECT_EQ(HeldIn(db + ".uploads"), 2);
  client_.reset();
  ASSERT_EQ(StopWith(first, SIGKILL), 128 + SIGKILL);

  Child again = ExpectStart({"--port", "0", "--db", link}, &port);
  ASSERT_GT(port, 0);
  EXPECT_EQ(HeldIn(db + ".uploads") + HeldIn(link + ".uploads"), 0) << "the files the server that died held stay";
  EXPECT_EQ(StopWith(again, SIGTERM), 0);
  EXPECT_EQ(made_after_a_link(), std::vector<std::string>{});
  EXPECT_TRUE(Exists(db + ".lock"));
}

// A name of something other than a regular file, or a loop of symbolic links,
// is refused before a lock is taken: nothing is made beside it.
TEST_F(DatabaseNames, ANameOfSomethingOtherThanAFileIsRefusedAndNothingIsMade) {
  const std::filesystem::path odd = dir_ / "odd";
  std::filesystem::create_directories(odd / "folder");
  ASSERT_EQ(mkfifo((odd / "fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink("loop-b", odd / "loop-a");
  std::filesystem::create_symlink("loop-a", odd / "loop-b");
  const int sock = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string sock_path = (odd / "socket").string();
  ASSERT_LT(sock_path.size(), sizeof address.sun_path);
  sock_path.copy(address.sun_path, sock_path.size());
  ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  std::filesystem::create_symlink(odd / "folder", odd / "to-folder");
  const auto not_regular = [](const std::string& name, const std::string& kind) {
    return "the database " + name + " is not a regular file (" + kind + ")";
  };
  const std::string folder = (odd / "folder").string(), fifo = (odd / "fifo").string(),
                    loop = (odd / "loop-a").string(), to_folder = (odd / "to-folder").string();
  const std::vector<std::pair<std::string, std::string>> cases = {
      {folder, not_regular(folder, "a directory")},
      {to_folder, not_regular(to_folder, "a directory")},
      {fifo, not_regular(fifo, "a FIFO")},
      {"/dev/null", not_regular("/dev/null", "a device")},
      {sock_path, not_regular(sock_path, "a socket")},
      {loop, "cannot open " + loop + ": Too many levels of symbolic links"},
  };
  // Beside /dev/null only what was there before the test, and what the test
  // made (as root) goes again.
  const std::vector<std::string> beside_dev_null = {"/dev/null.lock", "/dev/null-journal", "/dev/null-wal",
                                                    "/dev/null-shm", "/dev/null.uploads"};
  std::vector<bool> there_before;
  for (const auto& f : beside_dev_null) there_before.push_back(Exists(f));
  // Nor may its rights change (a server that took it for its database, as
  // root, made it its owner's only): they are given back.
  struct stat dev_null {};
  ASSERT_EQ(stat("/dev/null", &dev_null), 0);
  for (const auto& [name, message] : cases) {
    SCOPED_TRACE(name);
    const auto before = NamesUnder(odd);
    ExpectRefusal({"--port", "0", "--db", name}, message);
    ExpectLibraryRefusal(name, message);
    EXPECT_EQ(NamesUnder(odd), before);
  }
  for (size_t i = 0; i < beside_dev_null.size(); ++i) {
    if (there_before[i] || !Exists(beside_dev_null[i])) continue;
    ADD_FAILURE() << beside_dev_null[i] << " was made";
    std::error_code ec;
    std::filesystem::remove_all(beside_dev_null[i], ec);
  }
  struct stat now {};
  if (stat("/dev/null", &now) == 0 && now.st_mode != dev_null.st_mode) {
    ADD_FAILURE() << "the mode of /dev/null became " << std::oct << (now.st_mode & 07777);
    chmod("/dev/null", dev_null.st_mode & 07777);
  }
  close(sock);
}

// A name whose files ("-journal", "-wal", ".lock", ".uploads" added) would
// pass 255 bytes in their folder, or past what SQLite opens, is refused
// before anything is made; at the bounds it is served.
TEST_F(DatabaseNames, ANameTooLongForItsFilesIsRefusedAndNothingIsMade) {
  const std::filesystem::path folder = dir_ / "long";
  std::filesystem::create_directories(folder);
  // A folder under `folder` whose name makes the whole name of a file `last`
  // bytes long in it exactly `whole` bytes with its folder.
  const auto deep_name = [&](size_t whole, const std::string& last) {
    std::filesystem::path path = folder;
    while (path.string().size() + 1 + 200 + 1 + last.size() < whole) path /= std::string(200, 'd');
    const size_t left = whole - path.string().size() - 1 - last.size() - 1;
    path /= std::string(left, 'e');
    std::filesystem::create_directories(path);
    return (path / last).string();
  };
  const std::string at_bound = (folder / std::string(247, 'a')).string();
  const std::string past_bound = (folder / std::string(248, 'b')).string();
  const std::string past_name_max = (folder / std::string(300, 'c')).string();
  const std::string link = (folder / "short.db").string();
  std::filesystem::create_symlink(std::string(248, 'f'), link);
  const std::string whole_at_bound = deep_name(504, "w.db");
  const std::string whole_past_bound = deep_name(505, "x.db");
  ASSERT_EQ(whole_at_bound.size(), 504u);
  ASSERT_EQ(whole_past_bound.size(), 505u);
  const auto too_long = [](const std::string& name) {
    return "the database " + name +
           " has a name too long (at most 247 bytes in its last part and 504 in all, with symbolic links resolved)";
  };
  for (const std::string& name : {past_bound, past_name_max, link, whole_past_bound}) {
    SCOPED_TRACE(name.substr(name.rfind('/')));
    const auto before = NamesUnder(folder);
    ExpectLibraryRefusal(name, too_long(name));
    EXPECT_EQ(NamesUnder(folder), before);
  }
  ExpectRefusal({"--port", "0", "--db", past_bound}, too_long(past_bound));
  for (const std::string& name : {at_bound, whole_at_bound}) {
    SCOPED_TRACE(name.substr(name.rfind('/')));
    Options o;
    o.port = 0;
    o.db_path = name;
    Server server;
    EXPECT_GT(server.Start(o), 0);
    server.Stop();
    EXPECT_EQ(SqlOn(name, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  }
}

}  // namespace
}  // namespace brenvo::server::testing

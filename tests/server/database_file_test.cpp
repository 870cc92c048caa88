// One server per database file, whatever name reaches it: a second one, started
// while the first runs, ends at once and changes nothing of what the first
// holds. And the database file, with its journal files, is readable by its owner
// only.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

#include "server/database_lock.h"
#include "tests/server/server_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/gate.h"

namespace brenvo::server::testing {
namespace {

using brenvo::test::Child;
using brenvo::test::ReadLine;
using brenvo::test::Spawn;
using brenvo::test::StopWith;
using brenvo::test::WaitForExit;

constexpr auto kDeadline = std::chrono::seconds(30);

// Whether this process holds SQLite's shared lock on the file at path: a POSIX
// read lock over bytes 0x40000002-0x400001FF, which a connection in WAL mode
// keeps while it is open.
bool HoldsSqliteLock(const std::string& path) {
  struct stat st {};
  if (stat(path.c_str(), &st) != 0) return false;
  std::ifstream locks("/proc/locks");
  const std::string file = ":" + std::to_string(st.st_ino);
  for (std::string line; std::getline(locks, line);) {
    std::istringstream fields(line);
    std::string id, kind, advisory, type, pid, device, start, end;
    fields >> id >> kind >> advisory >> type >> pid >> device >> start >> end;
    if (kind == "POSIX" && type == "READ" && pid == std::to_string(getpid()) && device.size() > file.size() &&
        device.compare(device.size() - file.size(), file.size(), file) == 0 && start == "1073741826" &&
        end == "1073742335") {
      return true;
    }
  }
  return false;
}

// How many descriptors of this process are open on the file at path.
int OpenDescriptors(const std::string& path) {
  struct stat file {};
  if (stat(path.c_str(), &file) != 0) return -1;
  int count = 0;
  for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
    struct stat st {};
    if (stat(e.path().c_str(), &st) == 0 && st.st_dev == file.st_dev && st.st_ino == file.st_ino) ++count;
  }
  return count;
}

class OneServerPerDatabase : public ServerTest {
 protected:
  void TearDown() override {
    batches_.Open();
    DatabaseFileLock::SetBeforeOpenForTests({});
    ServerTest::TearDown();
  }

  // Runs the executable with these arguments and expects it to refuse to
  // start: no "listening" line, a non-zero exit and `message` on stderr.
  void ExpectRefusal(const std::vector<std::string>& args, const std::string& message) {
    Child c = Spawn(BRENVO_SERVER_EXE, args);
    ASSERT_GT(c.pid, 0);
    const std::string line = ReadLine(c.out, kDeadline);
    EXPECT_EQ(line, "") << "it started beside the other server";
    std::string err;
    const int status = line.empty() ? WaitForExit(c, kDeadline, nullptr, &err) : StopWith(c, SIGKILL);
    EXPECT_EQ(status, 1) << (status == -1 ? "it neither served nor ended" : "");
    EXPECT_NE(err.find(message), std::string::npos) << err;
  }
  // Options of a server of this process on the database at db_path, any port.
  static Options On(const std::string& db_path) {
    Options o;
    o.port = 0;
    o.db_path = db_path;
    return o;
  }
  // Starts a second Server of this process on the database at db_path and
  // expects it to refuse it with `message` (by default: the file is in use).
  void ExpectLibraryRefusal(const std::string& db_path, std::string message = {}) {
    if (message.empty()) message = "another server is using the database " + db_path;
    Server second;
    try {
      second.Start(On(db_path));
      ADD_FAILURE() << "a second server started on the database";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), message);
    }
  }
  // What a server started on a file with a second name says, without "brenvo-server: ".
  static std::string SecondName(const std::string& db_path) {
    return "the database " + db_path + " has another name (a hard link); give it one name before starting the server";
  }
  // Runs the executable and expects it to serve; returns it running, its port
  // in *port when asked.
  Child ExpectStart(const std::vector<std::string>& args, int* port = nullptr) {
    Child c = Spawn(BRENVO_SERVER_EXE, args);
    EXPECT_GT(c.pid, 0);
    if (c.pid <= 0) return c;
    const std::string line = ReadLine(c.out, kDeadline);
    EXPECT_EQ(line.rfind("listening on http://", 0), 0u) << line;
    if (port) *port = std::atoi(line.c_str() + line.rfind(':') + 1);
    return c;
  }

  // Names of the first server's database file other than the one it was given,
  // each with what it is.
  std::vector<std::pair<std::string, std::string>> OtherNames() {
    std::filesystem::create_hard_link(DatabaseFile(), dir_ / "link.db");
    std::filesystem::create_symlink(DatabaseFile(), dir_ / "symlink.db");
    std::filesystem::create_directory_symlink(dir_, dir_ / "folder");
    std::filesystem::create_directories(dir_ / "sub");
    return {
        {"a hard link", (dir_ / "link.db").string()},
        {"a symbolic link to the file", (dir_ / "symlink.db").string()},
        {"a symbolic link to its folder", (dir_ / "folder" / "server.db").string()},
        {"a way through \"..\"", (dir_ / "sub" / ".." / "server.db").string()},
        {"a doubled slash", dir_.string() + "//server.db"},
        {"a relative path", std::filesystem::relative(DatabaseFile()).string()},
    };
  }

  // Every name under the test's folder (links not followed), the upload folder's
  // files with them, but the lock file a server refused on the hard link may
  // leave.
  std::set<std::string> Names() {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir_)) {
      names.insert(e.path().lexically_relative(dir_).string());
    }
    names.erase("link.db.lock");
    return names;
  }

  // The upload, held since before the second server came, imports its `count`
  // numbers, and the database file is whole.
  void ExpectHeldUploadImports(const std::string& upload, const std::string& tid, const Session& s, int count) {
    Json::Value start = Start(upload, tid);
    ASSERT_EQ(Code(start, "6001"), "0") << Msg(start, "6001");
    server_.service().WaitForImports();
    EXPECT_EQ(Count(s, "t_numberlist"), count);
    EXPECT_EQ(Sql("SELECT COUNT(*) FROM t_numberlist"), std::vector<std::string>{std::to_string(count)});
    EXPECT_EQ(Sql("PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  }

  brenvo::test::Gate batches_;  // where imports wait before each batch, when asked
};

TEST_F(OneServerPerDatabase, ASecondServerEndsAtOnceAndTheFirstKeepsItsUploadsImportsAndLargeForms) {
  Session s = NewMerchant("13800000001");
  std::string tid = AddCategory(s, "分类");
  // An upload held, not yet imported, and an import held before its first batch.
  Json::Value held = Upload(Items(300), s.key);
  ASSERT_EQ(Code(held, "up"), "0") << Msg(held, "up");
  Json::Value running = Upload(Items(1000), s.key);
  ASSERT_EQ(Code(running, "up"), "0") << Msg(running, "up");
  server_.service().SetBeforeBatch([this](int64_t) { batches_.Wait(); });
  ASSERT_EQ(Code(Start(Msg(running, "up"), tid), "6001"), "0");
  const std::string state = "SELECT state FROM brenvo_imports WHERE filekey = '" + Msg(running, "up") + "'";
  ASSERT_EQ(Sql(state), std::vector<std::string>{"running"});
  const auto files = HeldFiles();
  ASSERT_EQ(files.size(), 1u);
  const std::string folder = server_.service().upload_folder();

  const std::string refusal = "brenvo-server: another server is using the database " + DatabaseFile();
  ExpectRefusal({"--port", "0", "--db", DatabaseFile()}, refusal);
  ExpectRefusal({"--port", std::to_string(port_), "--db", DatabaseFile(), "--demo"}, refusal);

  // Nothing of the first server's changed.
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  EXPECT_TRUE(std::filesystem::exists(files[0]));
  EXPECT_EQ(Sql(state), std::vector<std::string>{"running"});
  batches_.Open();
  server_.service().WaitForImports();
  Json::Value progress = Post("type=6002&userkey=" + s.key + "&user_filekey=" + Msg(running, "up"));
  EXPECT_EQ(Code(progress, "6002"), "0") << Msg(progress, "6002");
  EXPECT_EQ(Msg(progress, "6002"), "导入完成,成功导入1000个号码");

  // Forms large enough to be read into files of the upload folder.
  const std::string pad = "&pad=" + std::string(Options{}.http.memory_body, 'x');
  Json::Value insert =
      Post("type=5004&userkey=" + s.key + "&table=t_numberType&field=serialnumber,agentid,names&value=\"" +
           NextSerial() + "\",\"" + s.agentid + "\",\"大表单\"" + pad);
  EXPECT_EQ(Code(insert, "5004"), "0") << Msg(insert, "5004");
  Json::Value query = Post("type=5001&userkey=" + s.key + "&table=t_numberType&field=names&condition=agentid=\"" +
                           s.agentid + "\"&sort=&page=-1&num=0" + pad);
  EXPECT_EQ(Code(query, "5001"), "0") << Msg(query, "5001");
  EXPECT_EQ(query["5001"]["dataoA"].size(), 2u);

  // The held upload imports.
  Json::Value start = Start(Msg(held, "up"), tid);
  ASSERT_EQ(Code(start, "6001"), "0") << Msg(start, "6001");
  server_.service().WaitForImports();
  EXPECT_EQ(Count(s, "t_numberlist"), 1300);
}

TEST_F(OneServerPerDatabase, ASecondServerOnAnyNameOfTheFileEndsAndChangesNothing) {
  Session s = NewMerchant("13800000001");
  const std::string tid = AddCategory(s, "分类");
  Json::Value held = Upload(Items(300), s.key);
  ASSERT_EQ(Code(held, "up"), "0") << Msg(held, "up");
  const auto names = OtherNames();

  for (const auto& [what, name] : names) {
    SCOPED_TRACE(what + ": " + name);
    const auto before = Names();
    ExpectRefusal({"--port", "0", "--db", name}, "brenvo-server: another server is using the database " + name);
    EXPECT_EQ(Names(), before);
  }
  EXPECT_EQ(HeldFiles().size(), 1u);
  ExpectHeldUploadImports(Msg(held, "up"), tid, s, 300);
}

TEST_F(OneServerPerDatabase, TheLibraryRefusesASecondServerOnAnyNameOfTheFile) {
  Session s = NewMerchant("13800000001");
  const std::string tid = AddCategory(s, "分类");
  Json::Value held = Upload(Items(300), s.key);
  ASSERT_EQ(Code(held, "up"), "0") << Msg(held, "up");
  const auto names = OtherNames();
  ASSERT_TRUE(HoldsSqliteLock(DatabaseFile()));

  for (const auto& [what, name] : names) {
    SCOPED_TRACE(what + ": " + name);
    const auto before = Names();
    ExpectLibraryRefusal(name);
    // The first server's SQLite connection keeps its lock: no descriptor of the
    // file was closed in this process.
    EXPECT_TRUE(HoldsSqliteLock(DatabaseFile()));
    EXPECT_EQ(Names(), before);
  }
  EXPECT_EQ(HeldFiles().size(), 1u);
  ExpectHeldUploadImports(Msg(held, "up"), tid, s, 300);

  // Once the first has stopped, a file with two names is refused under either;
  // with one name again, it starts.
  server_.Stop();
  const std::string link = names[0].second;
  ExpectLibraryRefusal(link, SecondName(link));
  ExpectLibraryRefusal(DatabaseFile(), SecondName(DatabaseFile()));
  std::filesystem::remove(link);
  Server second;
  EXPECT_GT(second.Start(On(DatabaseFile())), 0);
  second.Stop();
}

TEST_F(OneServerPerDatabase, ANameThatBecomesAHeldFileWhileItIsOpenedIsRefusedAndTheHolderKeepsItsLocks) {
  Session s = NewMerchant("13800000001");
  const std::string tid = AddCategory(s, "分类");
  Json::Value held = Upload(Items(300), s.key);
  ASSERT_EQ(Code(held, "up"), "0") << Msg(held, "up");
  ASSERT_TRUE(HoldsSqliteLock(DatabaseFile()));

  // The name is free when the second server looks at it and a hard link to the
  // first server's file when it opens it.
  const std::string name = (dir_ / "other.db").string();
  DatabaseFileLock::SetBeforeOpenForTests([&] { std::filesystem::create_hard_link(DatabaseFile(), name); });
  ExpectLibraryRefusal(name);
  DatabaseFileLock::SetBeforeOpenForTests({});
  EXPECT_FALSE(std::filesystem::exists(name + ".uploads"));
  EXPECT_TRUE(HoldsSqliteLock(DatabaseFile()));
  ExpectHeldUploadImports(Msg(held, "up"), tid, s, 300);
  EXPECT_TRUE(HoldsSqliteLock(DatabaseFile()));

  // The descriptor the second server opened closes with the first server's own.
  server_.Stop();
  EXPECT_EQ(OpenDescriptors(DatabaseFile()), 0);
}

TEST_F(OneServerPerDatabase, AServerThatCannotListenChangesNothing) {
  const std::filesystem::path other = dir_ / "other.db";
  // What a server that died left beside its database.
  std::filesystem::create_directories(other.string() + ".uploads");
  std::ofstream(other.string() + ".uploads/held-AbCdEf") << "left behind";

  ExpectRefusal({"--port", std::to_string(port_), "--db", other.string(), "--demo"},
                "brenvo-server: cannot listen on 127.0.0.1:" + std::to_string(port_));
  EXPECT_FALSE(std::filesystem::exists(other));
  EXPECT_TRUE(std::filesystem::exists(other.string() + ".uploads/held-AbCdEf"));
  EXPECT_EQ(Code(Post("type=9999"), "9999"), "0");
}

TEST_F(OneServerPerDatabase, TheLibraryRefusesASecondServerUntilTheFirstStops) {
  const Options o = On(DatabaseFile());
  Server second;
  try {
    second.Start(o);
    ADD_FAILURE() << "a second server started on the database";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ(std::string(e.what()), "another server is using the database " + DatabaseFile());
  }
  EXPECT_EQ(Code(Post("type=9999"), "9999"), "0");
  EXPECT_TRUE(std::filesystem::is_directory(server_.service().upload_folder()));

  // Servers that keep nothing share nothing.
  Options memory;
  memory.port = 0;
  Server a, b;
  EXPECT_GT(a.Start(memory), 0);
  EXPECT_GT(b.Start(memory), 0);

  server_.Stop();
  EXPECT_GT(second.Start(o), 0);
  second.Stop();
}

TEST_F(OneServerPerDatabase, TheDatabaseIsFreeOnceItsServerStopsOrIsKilled) {
  server_.Stop();
  const std::vector<std::string> args = {"--port", "0", "--db", DatabaseFile()};
  const std::string refusal = "another server is using the database " + DatabaseFile();
  Child first = ExpectStart(args);
  ASSERT_GT(first.pid, 0);
  ExpectRefusal(args, refusal);
  EXPECT_EQ(StopWith(first, SIGKILL), 128 + SIGKILL);

  Child second = ExpectStart(args);
  ASSERT_GT(second.pid, 0);
  ExpectRefusal(args, refusal);
  EXPECT_EQ(StopWith(second, SIGTERM), 0);

  Child third = ExpectStart(args);
  ASSERT_GT(third.pid, 0);
  EXPECT_EQ(StopWith(third, SIGINT), 0);
  EXPECT_EQ(Mode(DatabaseFile() + ".lock"), 0600u);
}

TEST_F(OneServerPerDatabase, AfterACrashAFileWithASecondNameIsRefusedUntilItHasOneAndThenKeepsEveryCommit) {
  // A server that dies with its last commits in its write-ahead log, "crash.db-wal".
  const std::string db = (dir_ / "crash.db").string();
  int port = 0;
  Child first = ExpectStart({"--port", "0", "--db", db}, &port);
  ASSERT_GT(port, 0);
  client_ = std::make_unique<httplib::Client>("127.0.0.1", port);
  Session s = NewMerchant("13800000001");
  const std::string tid = AddCategory(s, "分类");
  const std::string snaid = NextSerial();
  Json::Value message = Insert(s, "t_message", "snaid,agentid,bt,nr,fabuzhe",
                               "\"" + snaid + "\",\"" + s.agentid + "\",\"标题\",\"内容\",\"管理员\"");
  ASSERT_EQ(Msg(message, "5004"), "添加成功");
  Json::Value up = Upload(Items(400), s.key);
  ASSERT_EQ(Code(up, "up"), "0") << Msg(up, "up");
  ASSERT_EQ(Code(Start(Msg(up, "up"), tid), "6001"), "0");
  const std::string progress = "type=6002&userkey=" + s.key + "&user_filekey=" + Msg(up, "up");
  const auto deadline = std::chrono::steady_clock::now() + kDeadline;
  while (Msg(Post(progress), "6002") != "导入完成,成功导入400个号码" && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_EQ(Msg(Post(progress), "6002"), "导入完成,成功导入400个号码");
  client_.reset();
  ASSERT_EQ(StopWith(first, SIGKILL), 128 + SIGKILL);

  // The rows are in the log only: the database file alone lacks them.
  const auto stored = [&](const std::string& path) {
    std::vector<std::string> rows;
    for (const char* table : {"t_message", "t_numberlist"}) {
      const bool made = SqlOn(path, std::string("SELECT 1 FROM sqlite_master WHERE name = '") + table + "'").size();
      rows.push_back(made ? SqlOn(path, std::string("SELECT COUNT(*) FROM ") + table)[0] : "0");
    }
    return rows;
  };
  const std::string copy = (dir_ / "copy.db").string();
  std::filesystem::copy_file(db, copy);
  EXPECT_EQ(stored(copy), (std::vector<std::string>{"0", "0"}));
  ASSERT_TRUE(std::filesystem::exists(db + "-wal"));
  const std::vector<std::string> files = {db, db + "-wal", db + "-shm"};
  std::vector<std::string> before;
  for (const auto& f : files) before.push_back(Contents(f));

  const std::string link = (dir_ / "hard.db").string();
  std::filesystem::create_hard_link(db, link);
  for (const std::string& name : {link, db}) {
    SCOPED_TRACE(name);
    ExpectRefusal({"--port", "0", "--db", name}, "brenvo-server: " + SecondName(name) + "\n");
    ExpectLibraryRefusal(name, SecondName(name));
    for (size_t i = 0; i < files.size(); ++i) EXPECT_TRUE(Contents(files[i]) == before[i]) << files[i] << " changed";
    EXPECT_FALSE(std::filesystem::exists(link + "-wal"));
  }

  // With one name again, the server finds the log and has every row it reported.
  std::filesystem::remove(link);
  Child again = ExpectStart({"--port", "0", "--db", db});
  ASSERT_GT(again.pid, 0);
  EXPECT_EQ(StopWith(again, SIGTERM), 0);
  EXPECT_EQ(SqlOn(db, "SELECT COUNT(*) FROM t_message WHERE snaid = '" + snaid + "'"), std::vector<std::string>{"1"});
  EXPECT_EQ(SqlOn(db, "SELECT COUNT(*) FROM t_numberlist WHERE tid = '" + tid + "'"), std::vector<std::string>{"400"});
  EXPECT_EQ(SqlOn(db, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
}

TEST_F(OneServerPerDatabase, AServerStartedThroughASymbolicLinkRemovesTheFilesOneThatDiedHeld) {
  // A server on a.db that dies holding two uploads.
  const std::string db = (dir_ / "a.db").string();
  int port = 0;
  Child first = ExpectStart({"--port", "0", "--db", db}, &port);
  ASSERT_GT(port, 0);
  client_ = std::make_unique<httplib::Client>("127.0.0.1", port);
  Session s = NewMerchant("13800000001");
  for (int i = 0; i < 2; ++i) {
    Json::Value up = Upload(Items(300), s.key);
    ASSERT_EQ(Code(up, "up"), "0") << Msg(up, "up");
  }
  client_.reset();
  const auto held = [&] {
    int n = 0;
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(db + ".uploads", ec)) {
      n += e.path().filename().string().rfind("held-", 0) == 0;
    }
    return n;
  };
  ASSERT_EQ(held(), 2);
  ASSERT_EQ(StopWith(first, SIGKILL), 128 + SIGKILL);
  ASSERT_EQ(held(), 2);

  // A server started through a symbolic link to the file finds them by the file.
  std::filesystem::create_directories(dir_ / "links");
  const std::string link = (dir_ / "links" / "s.db").string();
  std::filesystem::create_symlink(db, link);
  Child second = ExpectStart({"--port", "0", "--db", link});
  ASSERT_GT(second.pid, 0);
  EXPECT_EQ(held(), 0) << "the files the server that died held are still there";
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link + ".uploads")));
  EXPECT_EQ(StopWith(second, SIGTERM), 0);
  EXPECT_FALSE(std::filesystem::exists(db + ".uploads")) << "the empty upload folder stayed after the stop";
}

// Sets TMPDIR while it lives.
class TemporaryFolderForTests {
 public:
  explicit TemporaryFolderForTests(const std::string& folder) {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TemporaryFolderForTests() {
    if (old_)
      setenv("TMPDIR", old_->c_str(), 1);
    else
      unsetenv("TMPDIR");
  }

 private:
  std::optional<std::string> old_;
};

TEST_F(OneServerPerDatabase, TheLibraryRefusesAnEmptyNameBeforeItListensOrMakesAnything) {
  // "" would open a database SQLite throws away, its uploads in a new folder
  // under TMPDIR; an empty demo login would make accounts no client logs in to.
  const std::filesystem::path tmp = dir_ / "tmp", fresh = dir_ / "fresh";
  std::filesystem::create_directories(tmp);
  std::filesystem::create_directories(fresh);
  const TemporaryFolderForTests use(tmp.string());
  Options no_name = On(""), no_password = On((fresh / "demo.db").string());
  no_password.demo = true;
  no_password.demo_password = "";
  Options no_phone = no_password;
  no_phone.demo_password = "demo123456";
  no_phone.demo_phone = "";
  const struct {
    Options options;
    std::string message;
  } cases[] = {
      {no_name, "the database needs a file name (:memory: for a database that keeps nothing)"},
      {no_password, "--demo-password needs a password"},
      {no_phone, "--demo-phone needs a phone"},
  };
  for (const auto& c : cases) {
    // On the first server's port, it is refused before the port is tried.
    for (const int port : {port_, 0}) {
      SCOPED_TRACE(c.message + ", port " + std::to_string(port));
      Options o = c.options;
      o.port = port;
      Server server;
      try {
        server.Start(o);
        ADD_FAILURE() << "a server started";
      } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), c.message);
      }
      EXPECT_TRUE(std::filesystem::is_empty(tmp));
      EXPECT_TRUE(std::filesystem::is_empty(fresh));
    }
  }
  EXPECT_EQ(Code(Post("type=9999"), "9999"), "0");
}

class PrivateDatabase : public ServerTest {
 protected:
  void SetUp() override {
    // What the files would get by default, whatever the tests were run with.
    old_mask_ = umask(022);
    ServerTest::SetUp();
  }
  void TearDown() override {
    ServerTest::TearDown();
    umask(old_mask_);
  }
  // The database's journal files that exist now; each must be the owner's only.
  std::vector<std::string> JournalFiles() {
    std::vector<std::string> found;
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
      if (std::filesystem::exists(DatabaseFile() + suffix)) found.push_back(DatabaseFile() + suffix);
    }
    return found;
  }
  mode_t old_mask_ = 0;
};

TEST_F(PrivateDatabase, TheDatabaseAndItsJournalFilesAreTheOwnersOnly) {
  // A new database, written to: its journal files stay while the server runs.
  NewMerchant("13800000001");
  EXPECT_EQ(Mode(DatabaseFile()), 0600u);
  EXPECT_FALSE(JournalFiles().empty());
  for (const auto& f : JournalFiles()) EXPECT_EQ(Mode(f), 0600u) << f;

  // An existing database made readable by all, with journal files left by a
  // server that died, started under its name and through a symbolic link: the
  // files the link leads to are the ones made private.
  server_.Stop();
  client_.reset();
  const std::string link = (dir_ / "link.db").string();
  std::filesystem::create_symlink(DatabaseFile(), link);
  for (const std::string& name : {DatabaseFile(), link}) {
    SCOPED_TRACE(name);
    Child died = Spawn(BRENVO_SERVER_EXE, {"--port", "0", "--db", DatabaseFile()});
    ASSERT_GT(died.pid, 0);
    const std::string line = ReadLine(died.out, std::chrono::seconds(30));
    ASSERT_EQ(line.rfind("listening on http://127.0.0.1:", 0), 0u) << line;
    client_ = std::make_unique<httplib::Client>("127.0.0.1", std::atoi(line.c_str() + line.rfind(':') + 1));
    const Session s = Login("13800000001", "secret123");
    Json::Value added = Insert(s, "t_message", "snaid,agentid,bt,nr,fabuzhe",
                               "\"" + NextSerial() + "\",\"" + s.agentid + "\",\"标题\",\"内容\",\"管理员\"");
    ASSERT_EQ(Msg(added, "5004"), "添加成功");
    ASSERT_EQ(StopWith(died, SIGKILL), 128 + SIGKILL);
    ASSERT_EQ(JournalFiles().size(), 2u);
    for (const char* suffix : {"", "-wal", "-shm"}) {
      const std::string file = DatabaseFile() + suffix;
      ASSERT_GT(std::filesystem::file_size(file), 0u) << file;
      std::filesystem::permissions(file, std::filesystem::perms(0644));
    }

    Server server;
    Options o;
    o.port = 0;
    o.db_path = name;
    client_ = std::make_unique<httplib::Client>("127.0.0.1", server.Start(o));
    Login("13800000001", "secret123");
    EXPECT_EQ(Mode(DatabaseFile()), 0600u);
    EXPECT_EQ(JournalFiles().size(), 2u);
    for (const auto& f : JournalFiles()) EXPECT_EQ(Mode(f), 0600u) << f;
    client_.reset();
  }
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_FALSE(std::filesystem::exists(link + "-wal"));
  RestartServer();
}

}  // namespace
}  // namespace brenvo::server::testing

// What the database keeps and whose file it is: each answered write is synced
// before its reply, a file of another program is refused untouched, one an
// earlier server made is taken and stamped, a start that fails changes nothing,
// a file moved or removed under a running server takes no writes until it is
// back under its name and holds every commit after the stop, the default
// database is kept in the user's own folder or not at all, and files of
// another user are refused untouched.
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>

#include "server/schema.h"
#include "tests/server/server_fixture.h"
#include "tests/server/told.h"
#include "tests/support/child_process.h"

namespace brenvo::server::testing {
namespace {

using brenvo::test::Child;
using brenvo::test::ReadLine;
using brenvo::test::Spawn;
using brenvo::test::StopWith;
using brenvo::test::WaitForExit;

constexpr auto kDeadline = std::chrono::seconds(30);

// Runs the statements on the database file at path (made when missing) past any server.
void RunOn(const std::string& path, const std::vector<std::string>& statements) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  for (const auto& sql : statements) {
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(db);
  }
  sqlite3_close(db);
}

// Every name under `folder`, links not followed, with its type and mode, its
// owner and, for a file, its size and a hash of its contents.
std::map<std::string, std::string> StateUnder(const std::filesystem::path& folder) {
  std::map<std::string, std::string> state;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    struct stat st {};
    EXPECT_EQ(lstat(e.path().c_str(), &st), 0) << e.path();
    std::ostringstream what;
    what << "mode " << std::oct << st.st_mode << std::dec << " of " << st.st_uid;
    if (S_ISREG(st.st_mode)) {
      const std::string bytes = Contents(e.path());
      what << ", " << bytes.size() << " bytes hashed " << std::hex << std::hash<std::string>{}(bytes);
    }
    state[e.path().lexically_relative(folder).string()] = what.str();
  }
  return state;
}

// Makes `db` a file in rollback mode (0644) with a journal beside it that a
// program left as it ended in the middle of a transaction: the file holds some
// of the transaction's pages, the journal the pages as they were.
void MakeFileWithAJournalToRollBack(const std::string& db) {
  const std::string writer = db + ".writer";
  sqlite3* w = nullptr;
  ASSERT_EQ(sqlite3_open(writer.c_str(), &w), SQLITE_OK);
  // A cache of two pages spills the transaction's pages into the file.
  for (const char* sql :
       {"CREATE TABLE notes (x)", "INSERT INTO notes VALUES ('kept')", "PRAGMA cache_size=2", "BEGIN",
        "INSERT INTO notes SELECT randomblob(3000) FROM (WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM "
        "c WHERE n < 50) SELECT n FROM c)"}) {
    EXPECT_EQ(sqlite3_exec(w, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(w);
  }
  ASSERT_TRUE(std::filesystem::exists(writer + "-journal"));
  std::filesystem::copy_file(writer, db);
  std::filesystem::copy_file(writer + "-journal", db + "-journal");
  sqlite3_close(w);
  std::filesystem::remove(writer);
  std::filesystem::permissions(db + "-journal", std::filesystem::perms(0644));
}

class DatabaseKeeping : public ServerTest {
 protected:
  // The executable on `db`: it must refuse to start, with exit 1 and `line` on
  // standard error.
  void ExpectExecutableRefusal(const std::string& db, const std::string& line) {
    Child c = Spawn(BRENVO_SERVER_EXE, {"--port", "0", "--db", db});
    ASSERT_GT(c.pid, 0);
    const std::string out = ReadLine(c.out, kDeadline);
    EXPECT_EQ(out, "") << "it started";
    std::string err;
    const int status = out.empty() ? WaitForExit(c, kDeadline, nullptr, &err) : StopWith(c, SIGKILL);
    EXPECT_EQ(status, 1);
    EXPECT_NE(err.find(line + "\n"), std::string::npos) << err;
  }
  // A server of this process on `db`: Start must throw `what`.
  void ExpectLibraryRefusal(const std::string& db, const std::string& what) {
    Options o;
    o.port = 0;
    o.db_path = db;
    Server server;
    try {
      server.Start(o);
      ADD_FAILURE() << "it started";
    } catch (const std::runtime_error& e) {
      EXPECT_EQ(std::string(e.what()), what);
    }
  }
  // The executable serving `args`, the client pointed at its port: false when
  // it did not start.
  bool ServeExecutable(const std::vector<std::string>& args, Child& c) {
    c = Spawn(BRENVO_SERVER_EXE, args);
    if (c.pid <= 0) return false;
    const std::string line = ReadLine(c.out, kDeadline);
    if (line.rfind("listening on http://127.0.0.1:", 0) != 0) {
      ADD_FAILURE() << "it did not start: " << line;
      StopWith(c, SIGKILL);
      return false;
    }
    Use(PortOf(line));
    return true;
  }
  // Stops the executable `c` serving `db`, a file moved or removed while it
  // ran: it exits 0, having told that for a write of each of `types` and at
  // its stop, and leaves nothing in the log under the file's name to be
  // replayed into a file later put there.
  void ExpectStopOfAMovedFile(Child& c, const std::string& db, const std::vector<std::string>& types) {
    client_.reset();
    std::string err;
    EXPECT_EQ(StopWith(c, SIGTERM, nullptr, &err), 0);
    const std::string said = "the database " + db + " was moved or removed while the server ran\n";
    for (const auto& type : types) {
      EXPECT_NE(err.find("brenvo-server: " + type + ": " + said), std::string::npos) << err;
    }
    EXPECT_NE(err.find("\nbrenvo-server: " + said), std::string::npos) << err;
    const std::string log = db + "-wal";
    EXPECT_TRUE(!std::filesystem::exists(log) || std::filesystem::file_size(log) == 0)
        << std::filesystem::file_size(log) << " bytes left in " << log;
  }
  // Adds a message whose snaid is new; its reply's msg.
  std::string AddMessage(const Session& s, std::string* snaid) {
    *snaid = NextSerial();
    const Json::Value r = Insert(s, "t_message", "snaid,agentid,bt,nr,fabuzhe",
                                 "\"" + *snaid + "\",\"" + s.agentid + "\",\"标题\",\"内容\",\"管理员\"");
    return Msg(r, "5004");
  }
  int64_t ApplicationId(const std::string& db) {
    const auto rows = SqlOn(db, "PRAGMA application_id");
    return rows.empty() ? -1 : std::stoll(rows[0]);
  }
};

TEST_F(DatabaseKeeping, AnotherProgramsFileIsRefusedBeforeAnythingIsWrittenOrItsModeChanged) {
  // The server's own tables, with a table where the server keeps its view renyuan.
  std::vector<std::string> with_table = {"CREATE TABLE renyuan (oid, agentid, uid)"};
  for (const auto& s : SchemaStatements()) with_table.push_back(s);
  // What the start must throw for a file the row's reason makes another program's.
  const auto other = [](const char* why) {
    return [why](const std::string& db) {
      return "the database " + db + " belongs to another program (" + why + "); give the server a file of its own";
    };
  };
  const auto rollback = [](const std::string& db) {
    return "the database " + db + " has a journal to roll back, " + db +
           "-journal: let the program that wrote it open the file first, or give the server a file of its own";
  };
  const struct {
    const char* what;
    std::vector<std::string> statements;  // none: a text file
    std::function<std::string(const std::string&)> refusal;
    std::string name = "";                                   // of the file, when not "otherN.db"
    std::function<void(const std::string&)> make = nullptr;  // makes the file in place of the statements
  } cases[] = {
      {"a table of one of the server's names with other columns",
       {"CREATE TABLE t_numberlist (x)", "INSERT INTO t_numberlist VALUES (1)"},
       other("its table t_numberlist has a column x the server does not make")},
      {"only a view of one of the server's names",
       {"CREATE VIEW renyuan AS SELECT 1 AS x"},
       other("it has no table t_agent")},
      {"the server's tables with a table in place of one of its views", with_table,
       other("its renyuan is a table, not a view")},
      {"a file another program stamped",
       {"PRAGMA application_id = 7", "CREATE TABLE notes (x)"},
       other("its application id is 7")},
      {"a file that is no SQLite database",
       {},
       [](const std::string& db) {
         return "the database " + db + " is not an SQLite database (file is not a database)";
       }},
      // Read as immutable: a connection that reads it, read-only or not, makes
      // its "-wal" and "-shm".
      {"a file in WAL mode with no log beside it",
       {"PRAGMA journal_mode=WAL", "CREATE TABLE notes (x)"},
       other("it has no table t_agent")},
      {"the same under a name with characters a URI reads as its own",
       {"PRAGMA journal_mode=WAL", "CREATE TABLE notes (x)"},
       other("it has no table t_agent"),
       "odd ?immutable=0&mode=memory#%41 名.db"},
      // Read through a read-only connection: a read-write one would roll the
      // journal back, changing the file and removing the journal.
      {"a file with a journal to roll back", {}, rollback, "", MakeFileWithAJournalToRollBack},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string db = (dir_ / (c.name.empty() ? "other" + std::to_string(++n) + ".db" : c.name)).string();
    if (c.make) {
      c.make(db);
    } else if (c.statements.empty()) {
      std::ofstream(db) << std::string(8192, 'x');
    } else {
      RunOn(db, c.statements);
    }
    std::filesystem::permissions(db, std::filesystem::perms(0644));
    const std::string before = Contents(db);
    ASSERT_FALSE(before.empty());
    // What is beside the file stays as it was: nothing, but for the row's journal.
    std::map<std::string, std::string> beside;
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
      if (std::filesystem::exists(db + suffix)) beside[suffix] = Contents(db + suffix);
    }

    ExpectExecutableRefusal(db, "brenvo-server: " + c.refusal(db));
    ExpectLibraryRefusal(db, c.refusal(db));
    EXPECT_TRUE(Contents(db) == before) << "the file changed";
    EXPECT_EQ(Mode(db), 0644u);
    for (const char* suffix : {"-journal", "-wal", "-shm", ".uploads"}) {
      if (beside.count(suffix)) {
        EXPECT_TRUE(Contents(db + suffix) == beside[suffix]) << suffix << " changed";
        EXPECT_EQ(Mode(db + suffix), 0644u) << suffix;
      } else {
        EXPECT_FALSE(std::filesystem::exists(db + suffix)) << suffix;
      }
    }
  }

  // A file in WAL mode of a program that died with a commit in its log: read,
  // and refused, the log is neither moved into the file nor removed.
  const std::string live = (dir_ / "live.db").string();
  const std::string died = (dir_ / "died.db").string();
  sqlite3* running = nullptr;
  ASSERT_EQ(sqlite3_open(live.c_str(), &running), SQLITE_OK);
  for (const char* sql : {"PRAGMA journal_mode=WAL", "PRAGMA wal_autocheckpoint=0", "CREATE TABLE notes (x)",
                          "INSERT INTO notes VALUES ('kept')"}) {
    EXPECT_EQ(sqlite3_exec(running, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql;
  }
  std::filesystem::copy_file(live, died);
  std::filesystem::copy_file(live + "-wal", died + "-wal");
  sqlite3_close(running);
  const std::string file = Contents(died), log = Contents(died + "-wal");
  ASSERT_FALSE(log.empty());
  ExpectExecutableRefusal(died, "brenvo-server: " + other("it has no table t_agent")(died));
  ExpectLibraryRefusal(died, other("it has no table t_agent")(died));
  EXPECT_TRUE(Contents(died) == file) << "the file changed";
  EXPECT_TRUE(Contents(died + "-wal") == log) << "the log changed";
  EXPECT_EQ(SqlOn(died, "SELECT x FROM notes"), std::vector<std::string>{"kept"});
}

TEST_F(DatabaseKeeping, ADatabaseAnEarlierServerMadeStartsWithItsRowsAndIsStamped) {
  Session s = NewMerchant("13800000001");
  ImportNumbers(s, AddCategory(s, "分类"), 5);
  server_.Stop();
  EXPECT_EQ(ApplicationId(DatabaseFile()), kApplicationId);
  const struct {
    const char* what;
    std::vector<std::string> statements;
  } cases[] = {
      {"as the last servers left it: nothing stamped", {"PRAGMA application_id = 0"}},
      {"as the first servers left it: no serials, no tables of the server's own bookkeeping",
       {"PRAGMA application_id = 0", "DROP INDEX i_number_serial", "ALTER TABLE t_numberlist DROP COLUMN serialnumber",
        "DROP TABLE brenvo_counters", "DROP TABLE brenvo_imports"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RunOn(DatabaseFile(), c.statements);
    ASSERT_EQ(ApplicationId(DatabaseFile()), 0);
    RestartServer();
    s = Login("13800000001", "secret123");
    EXPECT_EQ(Count(s, "t_numberlist"), 5);
    server_.Stop();
    EXPECT_EQ(ApplicationId(DatabaseFile()), kApplicationId);
    EXPECT_EQ(SqlOn(DatabaseFile(), "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  }
  RestartServer();
}

TEST_F(DatabaseKeeping, AStartThatFailsWhileBringingTheTablesUpToDateLeavesTheFileAsItWas) {
  Session s = NewMerchant("13800000001");
  ImportNumbers(s, AddCategory(s, "分类"), 5);
  server_.Stop();
  // A database of the first servers, whose owner added a trigger that refuses
  // the serials the upgrade gives its numbers.
  RunOn(DatabaseFile(),
        {"PRAGMA application_id = 0", "DROP INDEX i_number_serial", "ALTER TABLE t_numberlist DROP COLUMN serialnumber",
         "DROP TABLE brenvo_counters", "DROP TABLE brenvo_imports",
         "CREATE TRIGGER keep_numbers BEFORE UPDATE ON t_numberlist BEGIN "
         "SELECT RAISE(ABORT, 'numbers stay as they are'); END"});
  const std::string before = Contents(DatabaseFile());
  const auto up_to_date = [](const std::string& db, const std::string& why) {
    return "cannot bring the database " + db + " up to date: " + why;
  };
  ExpectLibraryRefusal(DatabaseFile(), up_to_date(DatabaseFile(), "numbers stay as they are"));
  EXPECT_TRUE(Contents(DatabaseFile()) == before) << "the file changed";
  EXPECT_EQ(SqlOn(DatabaseFile(), "SELECT COUNT(*) FROM sqlite_schema WHERE name LIKE 'brenvo_%'"),
            std::vector<std::string>{"0"});

  RunOn(DatabaseFile(), {"DROP TRIGGER keep_numbers"});
  RestartServer();
  s = Login("13800000001", "secret123");
  EXPECT_EQ(Count(s, "t_numberlist"), 5);

  // A file stamped as the server's, in rollback mode and readable by all, whose
  // numbers' table has other columns: the upgrade fails on it. The file is then
  // in WAL mode and its owner's only, its tables as they were, and no journal
  // is left to roll back.
  const std::string stamped = (dir_ / "stamped.db").string();
  RunOn(stamped, {"PRAGMA application_id = " + std::to_string(kApplicationId), "CREATE TABLE t_numberlist (x)",
                  "INSERT INTO t_numberlist VALUES ('kept')"});
  std::filesystem::permissions(stamped, std::filesystem::perms(0644));
  const std::string refusal = up_to_date(stamped, "no such column: agentid");
  ExpectExecutableRefusal(stamped, "brenvo-server: " + refusal);
  ExpectLibraryRefusal(stamped, refusal);
  EXPECT_EQ(SqlOn(stamped, "SELECT name FROM sqlite_schema"), std::vector<std::string>{"t_numberlist"});
  EXPECT_EQ(SqlOn(stamped, "SELECT x FROM t_numberlist"), std::vector<std::string>{"kept"});
  for (const char* suffix : {"-journal", "-wal", "-shm"}) {
    EXPECT_FALSE(std::filesystem::exists(stamped + suffix)) << suffix;
  }
}

TEST_F(DatabaseKeeping, AFileRemovedWhileTheServerRunsTakesNoMoreWritesAndTheStopSaysSo) {
  const std::string db = (dir_ / "gone.db").string();
  Child c;
  ASSERT_TRUE(ServeExecutable({"--port", "0", "--db", db, "--demo"}, c));
  Session s = Login("13800000000", "demo123456");
  const std::string tid = Rows(s, "t_numberType")[0]["tid"].asString();
  const Json::Value up = Upload(Items(10), s.key);
  ASSERT_EQ(Code(up, "up"), "0") << Msg(up, "up");
  ASSERT_TRUE(std::filesystem::remove(db));

  const Json::Value insert = Insert(s, "t_numberType", "serialnumber,agentid,names",
                                    "\"" + NextSerial() + "\",\"" + s.agentid + "\",\"新分类\"");
  EXPECT_EQ(Code(insert, "5004"), "1");
  EXPECT_EQ(Msg(insert, "5004"), "服务器内部错误");
  const Json::Value import = Start(Msg(up, "up"), tid);
  EXPECT_EQ(Code(import, "6001"), "1");
  EXPECT_EQ(Msg(import, "6001"), "导入失败,已导入0个号码: 服务器内部错误");
  // What it has can still be read.
  EXPECT_GT(Count(s, "t_numberType"), 0);

  ExpectStopOfAMovedFile(c, db, {"5004", "6001"});
}

TEST_F(DatabaseKeeping, AFileMovedWhileTheServerRunsTakesWritesOnlyUnderItsNameAndKeepsThemAllAtTheStop) {
  namespace fs = std::filesystem;
  const struct {
    const char* what;
    std::function<void(const fs::path& from, const fs::path& to)> move;
  } ways[] = {
      {"mv", [](const fs::path& from, const fs::path& to) { fs::rename(from, to); }},
      {"ln and rm",
       [](const fs::path& from, const fs::path& to) {
         fs::create_hard_link(from, to);
         fs::remove(from);
       }},
  };
  int n = 0;
  for (const auto& way : ways) {
    SCOPED_TRACE(way.what);
    const fs::path folder = dir_ / ("way" + std::to_string(++n));
    fs::create_directories(folder);
    const std::string db = (folder / "s.db").string(), moved = (folder / "moved.db").string();
    Child c;
    ASSERT_TRUE(ServeExecutable({"--port", "0", "--db", db}, c));
    // A young database: everything it holds is still in its log.
    const Session s = NewMerchant("13800000001");
    std::vector<std::string> stored;
    std::string snaid;
    ASSERT_EQ(AddMessage(s, &snaid), "添加成功");
    stored.push_back(snaid);

    way.move(db, moved);
    EXPECT_EQ(AddMessage(s, &snaid), "服务器内部错误");
    EXPECT_GT(Count(s, "t_message"), 0) << "reads answer";
    // Back under its name, it takes writes again.
    way.move(moved, db);
    ASSERT_EQ(AddMessage(s, &snaid), "添加成功");
    stored.push_back(snaid);
    way.move(db, moved);
    EXPECT_EQ(AddMessage(s, &snaid), "服务器内部错误");

    ExpectStopOfAMovedFile(c, db, {"5004"});
    // The file alone, in a folder of its own, holds every write answered as stored.
    const fs::path alone = folder / "alone";
    fs::create_directories(alone);
    fs::copy_file(moved, alone / "moved.db");
    const std::string copy = (alone / "moved.db").string();
    EXPECT_EQ(SqlOn(copy, "SELECT snaid FROM t_message ORDER BY rowid"), stored);
    EXPECT_EQ(SqlOn(copy, "SELECT phone FROM t_agent_operator"), std::vector<std::string>{"13800000001"});
    EXPECT_EQ(SqlOn(copy, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  }
}

TEST_F(DatabaseKeeping, ADatabaseLinkRetargetedWhileTheServerRunsStillTakesWrites) {
  namespace fs = std::filesystem;
  // --db names a link to a file not made yet; another file stands beside it.
  const std::string link = (dir_ / "link.db").string(), db = (dir_ / "a.db").string(), other = (dir_ / "b.db").string();
  fs::create_symlink("a.db", link);
  std::ofstream(other) << "another file";
  Child c;
  ASSERT_TRUE(ServeExecutable({"--port", "0", "--db", link}, c));
  const Session s = NewMerchant("13800000001");
  std::vector<std::string> stored(2);
  ASSERT_EQ(AddMessage(s, &stored[0]), "添加成功");

  fs::remove(link);
  fs::create_symlink("b.db", link);
  EXPECT_EQ(AddMessage(s, &stored[1]), "添加成功");

  client_.reset();
  std::string err;
  EXPECT_EQ(StopWith(c, SIGTERM, nullptr, &err), 0);
  EXPECT_EQ(err.find("moved or removed"), std::string::npos) << err;
  EXPECT_EQ(SqlOn(db, "SELECT snaid FROM t_message ORDER BY rowid"), stored);
  EXPECT_EQ(Contents(other), "another file");
}

TEST_F(DatabaseKeeping, AStopThatCannotCheckpointAMovedFileSaysWhy) {
  const Session s = NewMerchant("13800000001");
  std::string snaid;
  ASSERT_EQ(AddMessage(s, &snaid), "添加成功");
  // A reader in the middle of a read keeps the checkpoint from emptying the log.
  sqlite3* reader = nullptr;
  ASSERT_EQ(sqlite3_open(DatabaseFile().c_str(), &reader), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(reader, "BEGIN; SELECT COUNT(*) FROM t_message", nullptr, nullptr, nullptr), SQLITE_OK);
  std::filesystem::rename(DatabaseFile(), dir_ / "moved.db");
  server_.service().UseConnectionForTests([](sqlite3* db) { sqlite3_busy_timeout(db, 100); });
  CaptureTold();
  server_.Stop();
  const std::string told = CapturedTold();
  sqlite3_close(reader);
  const std::string db = DatabaseFile();
  EXPECT_NE(told.find("brenvo-server: the database " + db + " was moved or removed while the server ran\n"),
            std::string::npos)
      << told;
  EXPECT_NE(told.find("brenvo-server: cannot checkpoint the database " + db + ": database is locked\n"),
            std::string::npos)
      << told;
}

// The unix VFS, made the default while the object lives, with the syncs of
// every write-ahead log counted: the server opens its database through it.
class CountedLogSyncs {
 public:
  CountedLogSyncs() {
    real_ = sqlite3_vfs_find("unix");
    EXPECT_NE(real_, nullptr);
    if (!real_) return;
    vfs_ = *real_;
    vfs_.zName = "brenvo-counted-log-syncs";
    vfs_.szOsFile = static_cast<int>(sizeof(File)) + real_->szOsFile;
    vfs_.pNext = nullptr;
    vfs_.xOpen = &Open;
    EXPECT_EQ(sqlite3_vfs_register(&vfs_, 1), SQLITE_OK);
  }
  ~CountedLogSyncs() {
    if (!real_) return;
    sqlite3_vfs_unregister(&vfs_);
    sqlite3_vfs_register(real_, 1);
  }
  CountedLogSyncs(const CountedLogSyncs&) = delete;
  CountedLogSyncs& operator=(const CountedLogSyncs&) = delete;

  static int Syncs() { return syncs_.load(); }

 private:
  // The file the unix VFS opened follows this one in the memory SQLite gives.
  struct File {
    sqlite3_file base;
    sqlite3_file* real;
    bool log;
  };
  static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* out_flags) {
    File* f = reinterpret_cast<File*>(file);
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->log = (flags & SQLITE_OPEN_WAL) != 0;
    const int rc = real_->xOpen(real_, name, f->real, flags, out_flags);
    f->base.pMethods = f->real->pMethods ? &kMethods : nullptr;
    return rc;
  }
  static int Close(sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); }
  static int Read(sqlite3_file* f, void* data, int n, sqlite3_int64 at) {
    return Real(f)->pMethods->xRead(Real(f), data, n, at);
  }
  static int Write(sqlite3_file* f, const void* data, int n, sqlite3_int64 at) {
    return Real(f)->pMethods->xWrite(Real(f), data, n, at);
  }
  static int Truncate(sqlite3_file* f, sqlite3_int64 size) { return Real(f)->pMethods->xTruncate(Real(f), size); }
  static int Sync(sqlite3_file* f, int flags) {
    if (reinterpret_cast<File*>(f)->log) ++syncs_;
    return Real(f)->pMethods->xSync(Real(f), flags);
  }
  static int FileSize(sqlite3_file* f, sqlite3_int64* size) { return Real(f)->pMethods->xFileSize(Real(f), size); }
  static int Lock(sqlite3_file* f, int level) { return Real(f)->pMethods->xLock(Real(f), level); }
  static int Unlock(sqlite3_file* f, int level) { return Real(f)->pMethods->xUnlock(Real(f), level); }
  static int CheckReservedLock(sqlite3_file* f, int* out) {
    return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
  }
  static int FileControl(sqlite3_file* f, int op, void* arg) {
    return Real(f)->pMethods->xFileControl(Real(f), op, arg);
  }
  static int SectorSize(sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); }
  static int DeviceCharacteristics(sqlite3_file* f) { return Real(f)->pMethods->xDeviceCharacteristics(Real(f)); }
  static int ShmMap(sqlite3_file* f, int region, int size, int extend, void volatile** out) {
    return Real(f)->pMethods->xShmMap(Real(f), region, size, extend, out);
  }
  static int ShmLock(sqlite3_file* f, int offset, int n, int flags) {
    return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
  }
  static void ShmBarrier(sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); }
  static int ShmUnmap(sqlite3_file* f, int remove) { return Real(f)->pMethods->xShmUnmap(Real(f), remove); }
  static int Fetch(sqlite3_file* f, sqlite3_int64 at, int n, void** out) {
    return Real(f)->pMethods->xFetch(Real(f), at, n, out);
  }
  static int Unfetch(sqlite3_file* f, sqlite3_int64 at, void* p) { return Real(f)->pMethods->xUnfetch(Real(f), at, p); }

  static constexpr sqlite3_io_methods kMethods = {
      3,
      &Close,
      &Read,
      &Write,
      &Truncate,
      &Sync,
      &FileSize,
      &Lock,
      &Unlock,
      &CheckReservedLock,
      &FileControl,
      &SectorSize,
      &DeviceCharacteristics,
      &ShmMap,
      &ShmLock,
      &ShmBarrier,
      &ShmUnmap,
      &Fetch,
      &Unfetch,
  };
  static inline sqlite3_vfs* real_ = nullptr;
  static inline sqlite3_vfs vfs_{};
  static inline std::atomic<int> syncs_{0};
};

class SyncedWrites : public ServerTest {
 protected:
  void SetUp() override {
    syncs_.emplace();
    ServerTest::SetUp();
  }
  void TearDown() override {
    ServerTest::TearDown();
    syncs_.reset();
  }
  std::optional<CountedLogSyncs> syncs_;
};

TEST_F(SyncedWrites, EachWriteIsInTheSyncedLogBeforeItsReply) {
  Session s = NewMerchant("13800000001");
  const std::string tid = AddCategory(s, "分类");
  const std::string hid = AddGroup(s, "组");
  const std::string uid = AddStaff(s, hid, "13500000001");
  const std::string kid = AddPlan(s, "计划");
  Link(s, kid, hid);
  const Json::Value up = Upload(Items(20), s.key);
  ASSERT_EQ(Code(up, "up"), "0") << Msg(up, "up");
  // Each a single request whose reply says its write is stored.
  const struct {
    const char* type;
    std::function<Json::Value()> write;
  } writes[] = {
      {"1001",
       [&] {
         return Post(
             "type=1001&phone=13800000002&password=secret123&names=商户&address=地址&tel=13911112222"
             "&creditnumber=110101199001011234");
       }},
      {"5004",
       [&] {
         return Insert(s, "t_message", "snaid,agentid,bt,nr,fabuzhe",
                       "\"" + NextSerial() + "\",\"" + s.agentid + "\",\"标题\",\"内容\",\"管理员\"");
       }},
      {"5002", [&] { return Update(s, "t_numberType", "names=\"改名\"", "tid=\"" + tid + "\""); }},
      {"6001", [&] { return Start(Msg(up, "up"), tid); }},
      {"7001",
       [&] {
         return Post("type=7001&userkey=" + s.key + "&plan_hid=" + kid + "&user_id=" + uid + "&tid=" + tid + "&num=5");
       }},
      {"5003",
       [&] { return Delete(s, "t_call_umberlist", "plan_hid=\"" + kid + "\" and agentid=\"" + s.agentid + "\""); }},
  };
  for (const auto& w : writes) {
    SCOPED_TRACE(w.type);
    const int before = CountedLogSyncs::Syncs();
    const Json::Value reply = w.write();
    ASSERT_EQ(Code(reply, w.type), "0") << Msg(reply, w.type);
    EXPECT_GT(CountedLogSyncs::Syncs(), before) << "answered with no sync of the log";
  }
}

// The executable started with no --db under an environment of its own: a
// folder for the row, `env` as the `env` program takes it (-u NAME, NAME=VALUE),
// the umask. Its exit status once it has refused to start, or 0 once it served
// and stopped on SIGTERM; what it wrote on standard error in *err.
int RunWithEnvironment(const std::filesystem::path& folder, const std::vector<std::string>& env, const char* mask,
                       std::string* err) {
  std::vector<std::string> args = {"-c", "cd \"$1\" && umask \"$2\" && shift 2 && exec env \"$@\"", "sh",
                                   folder.string(), mask};
  args.insert(args.end(), env.begin(), env.end());
  args.insert(args.end(), {BRENVO_SERVER_EXE, "--port", "0"});
  Child c = Spawn("/bin/sh", args);
  if (c.pid <= 0) return -1;
  const std::string line = ReadLine(c.out, kDeadline);
  if (line.rfind("listening on http://", 0) != 0) return WaitForExit(c, kDeadline, nullptr, err);
  const int status = StopWith(c, SIGTERM, nullptr, err);
  return status == 0 ? 0 : 1000 + status;
}

TEST_F(DatabaseKeeping, TheDefaultDatabaseIsKeptInTheUsersOwnFolderOrNotAtAll) {
  const std::string no_home = "brenvo-server: no home folder for the default database: give --db FILE\n";
  const struct {
    const char* what;
    std::vector<std::string> env;  // beside TMPDIR; "@" stands for the row's folder
    std::function<void(const std::filesystem::path&)> before;
    bool needs_root;
    int status;
    std::string err;                           // a line it must write ("@" for the row's folder), "" for none
    std::string db;                            // where the database must be, under the row's folder
    std::vector<std::string> private_folders;  // made or kept 0700, under the row's folder
  } cases[] = {
      {"no HOME and no XDG_DATA_HOME", {}, nullptr, false, 2, no_home, "", {}},
      {"a relative HOME",
       {"HOME=home"},
       [](auto& f) { std::filesystem::create_directory(f / "home"); },
       false,
       2,
       no_home,
       "",
       {}},
      {"a HOME that does not exist", {"HOME=@/home"}, nullptr, false, 2, no_home, "", {}},
      {"a relative XDG_DATA_HOME and no HOME", {"XDG_DATA_HOME=data"}, nullptr, false, 2, no_home, "", {}},
      {"an absolute XDG_DATA_HOME not made yet",
       {"XDG_DATA_HOME=@/data"},
       nullptr,
       false,
       0,
       "",
       "data/brenvo/brenvo-server.db",
       {"data", "data/brenvo"}},
      {"HOME with a relative XDG_DATA_HOME",
       {"HOME=@/home", "XDG_DATA_HOME=data"},
       [](auto& f) { std::filesystem::create_directory(f / "home"); },
       false,
       0,
       "",
       "home/.local/share/brenvo/brenvo-server.db",
       {"home/.local", "home/.local/share", "home/.local/share/brenvo"}},
      {"a brenvo folder of the user's that all may write to",
       {"XDG_DATA_HOME=@/data"},
       [](auto& f) {
         std::filesystem::create_directories(f / "data" / "brenvo");
         std::filesystem::permissions(f / "data" / "brenvo", std::filesystem::perms(0777));
       },
       false,
       0,
       "",
       "data/brenvo/brenvo-server.db",
       {"data/brenvo"}},
      {"a brenvo folder of another user's",
       {"XDG_DATA_HOME=@/data"},
       [](auto& f) {
         std::filesystem::create_directories(f / "data" / "brenvo");
         std::filesystem::permissions(f / "data" / "brenvo", std::filesystem::perms(0777));
         EXPECT_EQ(chown((f / "data" / "brenvo").c_str(), 65534, 65534), 0);
       },
       true,
       1,
       "brenvo-server: the folder @/data/brenvo is not the user's own\n",
       "",
       {}},
      {"a brenvo link of another user's to a folder of root's all may write to",
       {"XDG_DATA_HOME=@/data"},
       [](auto& f) {
         std::filesystem::create_directories(f / "data");
         std::filesystem::create_directories(f / "shared");
         std::filesystem::permissions(f / "shared", std::filesystem::perms(01777));
         std::filesystem::create_directory_symlink("../shared", f / "data" / "brenvo");
         EXPECT_EQ(lchown((f / "data" / "brenvo").c_str(), 65534, 65534), 0);
       },
       true,
       1,
       "brenvo-server: the folder @/data/brenvo is not the user's own\n",
       "",
       {}},
      {"a folder holding brenvo of another user's, as under sudo keeping HOME",
       {"HOME=@/home"},
       [](auto& f) {
         std::filesystem::create_directories(f / "home" / ".local" / "share");
         for (const char* d : {"home", "home/.local", "home/.local/share"}) {
           EXPECT_EQ(chown((f / d).c_str(), 65534, 65534), 0) << d;
         }
       },
       true,
       1,
       "brenvo-server: the folder @/home/.local/share is not the user's own\n",
       "",
       {}},
      {"a HOME of another user's with none of the folders on the way",
       {"HOME=@/home"},
       [](auto& f) {
         std::filesystem::create_directories(f / "home");
         EXPECT_EQ(chown((f / "home").c_str(), 65534, 65534), 0);
       },
       true,
       1,
       "brenvo-server: the folder @/home is not the user's own\n",
       "",
       {}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.needs_root && geteuid() != 0) {
      std::printf("  skipped as an ordinary user: %s\n", c.what);
      continue;
    }
    const std::filesystem::path folder = dir_ / ("env" + std::to_string(++n));
    const std::filesystem::path tmp = folder / "tmp";
    std::filesystem::create_directories(tmp);
    if (c.before) c.before(folder);
    const auto at = [&](std::string text) {
      for (size_t i; (i = text.find('@')) != std::string::npos;) text.replace(i, 1, folder.string());
      return text;
    };
    std::vector<std::string> env = {"-u", "HOME", "-u", "XDG_DATA_HOME", "TMPDIR=" + tmp.string()};
    for (const auto& e : c.env) env.push_back(at(e));
    const auto state = StateUnder(folder);

    std::string err;
    EXPECT_EQ(RunWithEnvironment(folder, env, "000", &err), c.status) << err;
    if (!c.err.empty()) {
      EXPECT_NE(err.find(at(c.err)), std::string::npos) << err;
    }
    EXPECT_TRUE(std::filesystem::is_empty(tmp)) << "made under TMPDIR";
    if (c.db.empty()) {
      EXPECT_EQ(StateUnder(folder), state) << "it made or changed files";
    } else {
      EXPECT_TRUE(std::filesystem::is_regular_file(folder / c.db));
      EXPECT_EQ(Mode((folder / c.db).string()), 0600u);
    }
    for (const auto& f : c.private_folders) EXPECT_EQ(Mode((folder / f).string()), 0700u) << f;
  }
}

// A database file that another user made first in a folder all may write to,
// or its journal file, lock file or upload folder, is refused before anything
// is written or a mode changed: its owner could read the phones and password
// hashes, or change them under the server.
TEST_F(DatabaseKeeping, AnotherUsersDatabaseFileOrItsNeighbourIsRefusedUntouched) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can give a file to another user";
  int n = 0;
  for (const std::string suffix : {"", "-journal", "-wal", "-shm", ".lock", ".uploads"}) {
    SCOPED_TRACE("another user's " + (suffix.empty() ? std::string("database file") : suffix));
    std::filesystem::path folder = dir_ / ("shared" + std::to_string(++n));
    std::filesystem::create_directories(folder);
    folder = std::filesystem::canonical(folder);
    std::filesystem::permissions(folder, std::filesystem::perms(01777));
    const std::string db = (folder / "s.db").string();
    if (!suffix.empty()) ServeAndStop(db);  // the server's own database
    const std::string theirs = db + suffix;
    if (suffix == ".uploads") {
      std::filesystem::create_directory(theirs);
    } else {
      std::ofstream(theirs).flush();
    }
    ASSERT_EQ(chown(theirs.c_str(), 65534, 65534), 0);
    const auto state = StateUnder(folder);

    const std::string refusal =
        theirs + " belongs to another user (uid 65534); start the server as that user or give it a file of its own";
    ExpectExecutableRefusal(db, "brenvo-server: " + refusal);
    ExpectLibraryRefusal(db, refusal);
    EXPECT_EQ(StateUnder(folder), state) << "it made or changed files";
  }
}

}  // namespace
}  // namespace brenvo::server::testing

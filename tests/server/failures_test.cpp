// A failure the user cannot help is told by its cause in a short text of the
// server's; the cause's own text goes to standard error, never to the client.
#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <exception>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "server/db.h"
#include "server/failure.h"
#include "server/held_file.h"
#include "tests/server/failing_disk.h"
#include "tests/server/server_fixture.h"
#include "tests/server/told.h"

namespace brenvo::server::testing {
namespace {

using Fault = FailingDisk::Fault;

// Runs each test against the server with a short busy timeout on its database connection, and with
// a FailingDisk so a test can make the unix VFS's writes fail. Tests post raw request text through
// PostTold and get back both the reply and the server's standard error for that request, so they
// can check the message the client sees and the cause that was logged.
class Failures : public ServerTest {
 protected:
  // The 50 ms busy timeout makes a write that meets a WriteLockHolder's lock give up as busy after
  // about 50 ms of waiting, which keeps the busy cases quick.
  void SetUp() override {
    ServerTest::SetUp();
    // A write held by another connection fails soon, whatever the wait.
    server_.service().UseConnectionForTests([](sqlite3* db) { sqlite3_busy_timeout(db, 50); });
  }

  // A request's reply, and what the server wrote to standard error meanwhile.
  struct Told {
    // The parsed reply, for Code and Msg to read.
    Json::Value reply;
    // The raw reply text is kept so a test can check that the cause's own text never appears in
    // what the client receives. The err field holds everything the server wrote to standard error
    // during the request.
    std::string body, err;
  };
  // The request is written in UTF-8 here and converted to GBK before it is posted. The capture
  // covers only this one post, so err holds only this request's output.
  Told PostTold(const std::string& utf8) {
    CaptureTold();
    const std::string body = PostBytes(plat::text::ToGbk(utf8));
    std::string err = CapturedTold();
    return {ParseJson(body), body, std::move(err)};
  }

  // Constructing it checks that the VFS calls were replaced. Its destructor clears any fault, so a
  // test that stops early does not leave later tests writing to a failing disk.
  FailingDisk disk_;  // no fault outlives the test
};

// The kept row is written before any fault is set, so after each failed request the table can be
// checked to still hold exactly that row, unchanged.
TEST_F(Failures, ATableWriteTheDatabaseFailsIsToldByItsCause) {
  Session s = NewMerchant("13800000001");
  const std::string kept = NextSerial();
  ASSERT_EQ(Code(Insert(s, "t_message", "snaid,agentid,bt,nr,fabuzhe",
                        "\"" + kept + "\",\"" + s.agentid + "\",\"标题\",\"内容\",\"管理员\""),
                 "5004"),
            "0");
  struct Case {
    const char* what;
    // The kNone case holds the write lock instead of setting a disk fault, so every case in this
    // table fails.
    Fault fault;  // kNone: another connection holds the write lock
    const char* msg;
    const char* cause;  // on standard error
  };
  // A full quota gets the same client message as a full disk, but SQLite reports it as an I/O
  // error with the errno's text added in parentheses. A failing device (EIO) is reported to the
  // client as an internal error.
  const Case cases[] = {
      {"full disk", Fault::kFull, "服务器磁盘空间不足", "database or disk is full"},
      {"full quota", Fault::kQuota, "服务器磁盘空间不足", "disk I/O error (Disk quota exceeded)"},
      {"failing device", Fault::kDevice, "服务器内部错误", "disk I/O error (Input/output error)"},
      {"busy", Fault::kNone, "服务器繁忙,请稍后再试", "database is locked"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each cause is tried against two requests: an insert of a new row and an update of the kept
    // row.
    const std::pair<std::string, std::string> requests[] = {
        {"5004", "type=5004&userkey=" + s.key + "&table=t_message&field=snaid,agentid,bt,nr,fabuzhe&value=\"" +
                     NextSerial() + "\",\"" + s.agentid + "\",\"新标题\",\"新内容\",\"管理员\""},
        {"5002", "type=5002&userkey=" + s.key + "&table=t_message&value=nr=\"改过\"&condition=snaid=\"" + kept + "\""},
    };
    for (const auto& [type, body] : requests) {
      SCOPED_TRACE(type);
      // The fault is set just before the post and cleared just after it. Any lock is released when
      // the lambda returns. Together these mean the checks and the next request run on a working
      // database.
      Told told = [&] {
        std::optional<WriteLockHolder> lock;
        // Its BEGIN IMMEDIATE transaction holds the write lock until the holder is destroyed.
        if (c.fault == Fault::kNone) lock.emplace(DatabaseFile());
        FailingDisk::Fail(c.fault);
        Told t = PostTold(body);
        FailingDisk::Fail(Fault::kNone);
        return t;
      }();
      EXPECT_EQ(Code(told.reply, type), "1");
      EXPECT_EQ(Msg(told.reply, type), c.msg);
      // The server writes exactly one line per failure, in the form "brenvo-server: <type>:
      // <cause>".
      EXPECT_EQ(told.err, "brenvo-server: " + type + ": " + c.cause + "\n");
      EXPECT_EQ(told.body.find(c.cause), std::string::npos) << told.body;
    }
    // Neither the failed insert nor the failed update may leave a trace: the table still holds
    // only the kept row, with its original text 内容.
    EXPECT_EQ(Sql("SELECT snaid, nr FROM t_message"), std::vector<std::string>{kept + "|内容"});
  }
  // The database works again once the disk has room and the lock is free.
  EXPECT_EQ(Code(Update(s, "t_message", "nr=\"改过\"", "snaid=\"" + kept + "\""), "5002"), "0");
  // With the fault cleared and no lock held, the same update now succeeds and its change is
  // stored.
  EXPECT_EQ(Sql("SELECT snaid, nr FROM t_message"), std::vector<std::string>{kept + "|改过"});
}

// Only a write that would duplicate a unique key reads as a duplicate (with the
// texts of operators and plan links); the other rules a write can break are
// told as data that does not fit.
TEST_F(Failures, OnlyAUniqueOrPrimaryKeyFailureIsToldAsADuplicate) {
  Session s = NewMerchant("13800000001");
  const std::string A = s.agentid;
  const std::string first = NextSerial(), second = NextSerial();
  // The two titles are distinct now. The unique index on (agentid, bt) created below makes a later
  // write of title 标题一 a duplicate.
  for (const auto& [serial, title] : {std::pair{first, "标题一"}, {second, "标题二"}}) {
    ASSERT_EQ(Code(Insert(s, "t_message", "snaid,agentid,bt,nr,fabuzhe",
                          "\"" + serial + "\",\"" + A + "\",\"" + title + "\",\"内容\",\"管理员\""),
                   "5004"),
              "0");
  }
  // An insert or update that reuses this operator's phone is expected to be reported as "phone
  // already in use".
  ASSERT_EQ(Code(Insert(s, "t_agent_operator", "agentid,types,names,phone,password",
                        "\"" + A + "\",\"1\",\"普通\",\"13600000001\",\"pw1234\""),
                 "5004"),
            "0");
  const std::string hid = AddGroup(s, "一组");
  const std::string kid = AddPlan(s, "计划");
  // Linking this plan and group a second time is expected to be reported as "already arranged".
  Link(s, kid, hid);

  // Rules a write can break, set off by what test_mode holds: the writes of the
  // triggers below meet them.
  for (const char* sql : {
           "CREATE TABLE test_mode (mode TEXT NOT NULL)",
           "INSERT INTO test_mode VALUES ('')",
           "CREATE UNIQUE INDEX test_unique_title ON t_message(agentid, bt)",
           "CREATE TABLE test_keyed (k TEXT PRIMARY KEY)",
           "INSERT INTO test_keyed VALUES ('taken')",
           "CREATE TABLE test_not_null (x NOT NULL)",
           "CREATE TABLE test_checked (x CHECK (x > 0))",
           "CREATE TABLE test_parent (id INTEGER PRIMARY KEY)",
           "CREATE TABLE test_child (p REFERENCES test_parent(id))",
       }) {
    // test_mode holds a single row. It starts as '', which matches none of the triggers'
    // conditions, so only the tables' own rules can refuse a write.
    Sql(sql);
  }
  // Each statement in the trigger body writes only when test_mode names its rule, so each mode
  // sets off exactly one failure. 'primary key' inserts the existing key 'taken'. 'not null'
  // inserts NULL. 'check' inserts 0, which fails x > 0. 'foreign key' references parent 42, which
  // does not exist. 'trigger' aborts with a text of its own.
  const std::string rules =
      " BEGIN"
      " INSERT INTO test_keyed SELECT 'taken' WHERE (SELECT mode FROM test_mode) = 'primary key';"
      " INSERT INTO test_not_null SELECT NULL WHERE (SELECT mode FROM test_mode) = 'not null';"
      " INSERT INTO test_checked SELECT 0 WHERE (SELECT mode FROM test_mode) = 'check';"
      " INSERT INTO test_child SELECT 42 WHERE (SELECT mode FROM test_mode) = 'foreign key';"
      " SELECT RAISE(ABORT, 'refused by a rule') WHERE (SELECT mode FROM test_mode) = 'trigger';"
      " END";
  // This creates six AFTER triggers, one per table and operation, such as test_t_message_INSERT,
  // so each write the cases make runs the rules.
  for (const char* table : {"t_message", "t_agent_operator", "t_callplan_userlist"}) {
    for (const char* op : {"INSERT", "UPDATE"}) {
      Sql(std::string("CREATE TRIGGER test_") + table + "_" + op + " AFTER " + op + " ON " + table + rules);
    }
  }

  // These are request prefixes. Each case appends the values that make its write collide or pass
  // the tables' own checks.
  const std::string message = "type=5004&userkey=" + s.key + "&table=t_message&field=snaid,agentid,bt,nr,fabuzhe";
  const std::string new_message = message + "&value=\"" + NextSerial() + "\",\"" + A + "\",";
  const std::string change_message =
      "type=5002&userkey=" + s.key + "&table=t_message&condition=snaid=\"" + second + "\"&value=";
  const std::string new_operator = "type=5004&userkey=" + s.key +
                                   "&table=t_agent_operator&field=agentid,types,names,phone,password&value=\"" + A +
                                   "\",\"1\",\"新\",";
  const std::string change_operator =
      "type=5002&userkey=" + s.key + "&table=t_agent_operator&condition=phone=\"13600000001\"&value=";
  const std::string new_link =
      "type=5004&userkey=" + s.key + "&table=t_callplan_userlist&field=agentid,kid,hid&value=\"" + A + "\",";
  // This group is not linked to the plan, so linking it passes the table's own duplicate check.
  // Only the primary key or foreign key rule from the trigger can refuse it.
  const std::string other_group = AddGroup(s, "二组");
  const std::string kDuplicate = "数据重复", kUnfit = "数据不符合要求";
  const std::string kPhone = "该手机号已被使用", kLinked = "该分组已经安排在此任务计划中";
  struct Case {
    std::string mode, type, body, msg;
    std::string cause;  // on standard error; none for a duplicate
  };
  // With mode '' the table's own unique rule fails. With 'primary key' it is the trigger's write
  // to test_keyed. Both are reported with the table's duplicate text and log nothing, so their
  // cause is empty.
  const Case cases[] = {
      {"", "5004", new_message + "\"标题一\",\"内容\",\"管理员\"", kDuplicate, ""},
      {"primary key", "5004", new_message + "\"标题三\",\"内容\",\"管理员\"", kDuplicate, ""},
      {"not null", "5004", new_message + "\"标题三\",\"内容\",\"管理员\"", kUnfit,
       "NOT NULL constraint failed: test_not_null.x"},
      {"check", "5004", new_message + "\"标题三\",\"内容\",\"管理员\"", kUnfit, "CHECK constraint failed: x > 0"},
      {"foreign key", "5004", new_message + "\"标题三\",\"内容\",\"管理员\"", kUnfit, "FOREIGN KEY constraint failed"},
      {"trigger", "5004", new_message + "\"标题三\",\"内容\",\"管理员\"", kUnfit, "refused by a rule"},
      {"", "5002", change_message + "bt=\"标题一\"", kDuplicate, ""},
      {"primary key", "5002", change_message + "nr=\"改过\"", kDuplicate, ""},
      {"not null", "5002", change_message + "nr=\"改过\"", kUnfit, "NOT NULL constraint failed: test_not_null.x"},
      {"check", "5002", change_message + "nr=\"改过\"", kUnfit, "CHECK constraint failed: x > 0"},
      {"foreign key", "5002", change_message + "nr=\"改过\"", kUnfit, "FOREIGN KEY constraint failed"},
      {"trigger", "5002", change_message + "nr=\"改过\"", kUnfit, "refused by a rule"},
      {"", "5004", new_operator + "\"13600000001\",\"pw1234\"", kPhone, ""},
      {"primary key", "5004", new_operator + "\"13600000002\",\"pw1234\"", kPhone, ""},
      {"not null", "5004", new_operator + "\"13600000002\",\"pw1234\"", kUnfit,
       "NOT NULL constraint failed: test_not_null.x"},
      {"", "5002", change_operator + "phone=\"13800000001\"", kPhone, ""},
      {"check", "5002", change_operator + "names=\"改过\"", kUnfit, "CHECK constraint failed: x > 0"},
      {"", "5004", new_link + "\"" + kid + "\",\"" + hid + "\"", kLinked, ""},
      {"primary key", "5004", new_link + "\"" + kid + "\",\"" + other_group + "\"", kLinked, ""},
      {"foreign key", "5004", new_link + "\"" + kid + "\",\"" + other_group + "\"", kUnfit,
       "FOREIGN KEY constraint failed"},
  };
  // This snapshot of all three tables (message titles and bodies, operator phones and names, and
  // the count of links) is compared at the end to show that no failed write changed anything.
  const auto before =
      Sql("SELECT group_concat(bt || nr) FROM t_message UNION ALL SELECT group_concat(phone || names) "
          "FROM t_agent_operator UNION ALL SELECT COUNT(*) FROM t_callplan_userlist");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type + " " + c.body + " (" + c.mode + ")");
    // The mode is set through the test's own SQL before each request, so the triggers select this
    // case's rule.
    Sql("UPDATE test_mode SET mode = '" + c.mode + "'");
    Told told = PostTold(c.body);
    EXPECT_EQ(Code(told.reply, c.type), "1");
    EXPECT_EQ(Msg(told.reply, c.type), c.msg);
    // A duplicate writes nothing to standard error. Every other failure writes one line naming its
    // cause.
    EXPECT_EQ(told.err, c.cause.empty() ? "" : "brenvo-server: " + c.type + ": " + c.cause + "\n");
    if (!c.cause.empty()) {
      EXPECT_EQ(told.body.find(c.cause), std::string::npos) << told.body;
    }
  }
  EXPECT_EQ(Sql("SELECT group_concat(bt || nr) FROM t_message UNION ALL SELECT group_concat(phone || names) "
                "FROM t_agent_operator UNION ALL SELECT COUNT(*) FROM t_callplan_userlist"),
            before);
}

// A login writes its time: while another program holds the write lock (the
// sqlite3 shell, a backup), it waits for the lock as every write does, and is
// told as busy only once the wait is over.
TEST_F(Failures, ALoginWaitsForTheWriteLockAsEveryWriteDoes) {
  // This is the merchant whose login, posted below, writes its time and so needs the write lock.
  NewMerchant("13800000001");
  // The server's waits for the lock, up to 2 s each, seen as they begin.
  struct Wait {
    // This is set by the busy handler on the server's thread and read by the test thread, so it is
    // atomic.
    std::atomic<bool> begun{false};
    // This is SQLite's busy handler. tries counts the earlier calls for the same lock attempt.
    // Returning 1 retries and 0 gives up with SQLITE_BUSY. Calls with tries 0 through 1999 sleep 1
    // ms each, so the wait lasts at least about 2 s before the call with tries 2000 gives up.
    static int Busy(void* self, int tries) {
      static_cast<Wait*>(self)->begun = true;
      if (tries >= 2000) return 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return 1;
    }
  } wait;
  // Setting a busy handler replaces the 50 ms busy timeout that SetUp installed on this
  // connection.
  server_.service().UseConnectionForTests([&](sqlite3* db) { sqlite3_busy_handler(db, &Wait::Busy, &wait); });

  // In the first run the lock is freed while the login waits and the login must succeed. In the
  // second run the lock outlasts the wait and the login must be reported as busy.
  for (const bool freed : {true, false}) {
    SCOPED_TRACE(freed ? "lock freed while the login waits" : "lock held past the wait");
    // Reset so that begun reflects only this run's wait.
    wait.begun = false;
    // The lock is taken before the login thread starts, so the login's write must meet it.
    std::optional<WriteLockHolder> lock(std::in_place, DatabaseFile());
    std::atomic<bool> answered{false};
    Told told;
    // told and answered are written on this thread. told is read only after join.
    std::thread login([&] {
      told = PostTold("type=1002&phone=13800000001&password=secret123");
      answered = true;
    });
    // Poll until the login has begun waiting for the lock, or has already answered (meaning it
    // never waited). The 30 s deadline keeps a hang from stalling the test.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!wait.begun && !answered && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(wait.begun) << "the login did not wait for the lock";
    // The login is now inside the busy handler's retries. Freeing the lock here lets a later retry
    // take it. Holding it means all 2000 tries run out.
    if (freed) lock.reset();
    login.join();
    // In the second run this frees the lock only after the login has been reported as busy. In the
    // first run the lock is already gone.
    lock.reset();
    if (freed) {
      EXPECT_EQ(Code(told.reply, "1002"), "0") << Msg(told.reply, "1002");
      // A successful login returns a 32-character tempkey.
      EXPECT_EQ(told.reply["1002"]["tempkey"].asString().size(), 32u);
      EXPECT_EQ(told.err, "");
    } else {
      EXPECT_EQ(Code(told.reply, "1002"), "1");
      EXPECT_EQ(Msg(told.reply, "1002"), "服务器繁忙,请稍后再试");
      EXPECT_EQ(told.err, "brenvo-server: 1002: database is locked\n");
    }
  }
}

// How each cause reads: a full disk (SQLite's own, or a write, sync or truncation
// the system refused for want of room, quota or the file-size limit), a busy or locked database, a
// duplicate, data that breaks another rule, and anything else. The cause's own
// text goes to standard error with the request's type.
TEST(FailureText, IsChosenByTheCause) {
  struct Case {
    const char* what;
    std::exception_ptr error;
    const char* msg;
    const char* err;
  };
  // This builds a DbError from SQLite's message, its result code and the system errno, where 0
  // means none. When an errno is given, the logged text has its description in parentheses.
  auto db = [](const char* what, int code, int sys_errno = 0) {
    return std::make_exception_ptr(DbError(what, code, sys_errno));
  };
  // A full-disk message is chosen for SQLITE_FULL, and for a write, sync, directory sync,
  // truncation, shared-memory growth or journal open whose errno is ENOSPC, EDQUOT or EFBIG. A
  // read with ENOSPC, or any error with EIO, is an internal error. Every kind of busy or locked
  // code is reported as busy.
  const Case cases[] = {
      {"full", db("database or disk is full", SQLITE_FULL), "服务器磁盘空间不足", "database or disk is full"},
      {"write, no space", db("disk I/O error", SQLITE_IOERR_WRITE, ENOSPC), "服务器磁盘空间不足",
       "disk I/O error (No space left on device)"},
      {"sync, quota", db("disk I/O error", SQLITE_IOERR_FSYNC, EDQUOT), "服务器磁盘空间不足",
       "disk I/O error (Disk quota exceeded)"},
      {"folder sync, quota", db("disk I/O error", SQLITE_IOERR_DIR_FSYNC, EDQUOT), "服务器磁盘空间不足",
       "disk I/O error (Disk quota exceeded)"},
      {"truncate, no space", db("disk I/O error", SQLITE_IOERR_TRUNCATE, ENOSPC), "服务器磁盘空间不足",
       "disk I/O error (No space left on device)"},
      {"log memory, no space", db("disk I/O error", SQLITE_IOERR_SHMSIZE, ENOSPC), "服务器磁盘空间不足",
       "disk I/O error (No space left on device)"},
      {"write, file-size limit", db("disk I/O error", SQLITE_IOERR_WRITE, EFBIG), "服务器磁盘空间不足",
       "disk I/O error (File too large)"},
      {"truncate, file-size limit", db("disk I/O error", SQLITE_IOERR_TRUNCATE, EFBIG), "服务器磁盘空间不足",
       "disk I/O error (File too large)"},
      {"new journal, quota", db("unable to open database file", SQLITE_CANTOPEN, EDQUOT), "服务器磁盘空间不足",
       "unable to open database file (Disk quota exceeded)"},
      {"write, device", db("disk I/O error", SQLITE_IOERR_WRITE, EIO), "服务器内部错误",
       "disk I/O error (Input/output error)"},
      {"read, no space", db("disk I/O error", SQLITE_IOERR_READ, ENOSPC), "服务器内部错误",
       "disk I/O error (No space left on device)"},
      {"busy", db("database is locked", SQLITE_BUSY), "服务器繁忙,请稍后再试", "database is locked"},
      {"busy snapshot", db("database is locked", SQLITE_BUSY_SNAPSHOT), "服务器繁忙,请稍后再试", "database is locked"},
      {"locked", db("database table is locked", SQLITE_LOCKED), "服务器繁忙,请稍后再试", "database table is locked"},
      {"locked shared cache", db("database table is locked: t", SQLITE_LOCKED_SHAREDCACHE), "服务器繁忙,请稍后再试",
       "database table is locked: t"},
      {"unique", db("UNIQUE constraint failed: t.x", SQLITE_CONSTRAINT_UNIQUE), "数据重复",
       "UNIQUE constraint failed: t.x"},
      {"primary key", db("UNIQUE constraint failed: t.k", SQLITE_CONSTRAINT_PRIMARYKEY), "数据重复",
       "UNIQUE constraint failed: t.k"},
      {"not null", db("NOT NULL constraint failed: t.x", SQLITE_CONSTRAINT_NOTNULL), "数据不符合要求",
       "NOT NULL constraint failed: t.x"},
      {"constraint", db("constraint failed", SQLITE_CONSTRAINT), "数据不符合要求", "constraint failed"},
      {"corrupt", db("database disk image is malformed", SQLITE_CORRUPT), "服务器内部错误",
       "database disk image is malformed"},
      {"file, no space", std::make_exception_ptr(FileError("cannot write an upload", ENOSPC)), "服务器磁盘空间不足",
       "cannot write an upload (No space left on device)"},
      // A held file's own failure names its errno already: once is enough.
      {"file, said", std::make_exception_ptr(FileError("cannot create a file in /f: No space left on device", ENOSPC)),
       "服务器磁盘空间不足", "cannot create a file in /f: No space left on device"},
      {"file, file-size limit", std::make_exception_ptr(FileError("cannot write an upload", EFBIG)),
       "服务器磁盘空间不足", "cannot write an upload (File too large)"},
      {"file, other", std::make_exception_ptr(FileError("cannot map a file", ENOMEM)), "服务器内部错误",
       "cannot map a file (Cannot allocate memory)"},
      {"no memory", std::make_exception_ptr(std::bad_alloc()), "服务器内部错误", "std::bad_alloc"},
      {"other", std::make_exception_ptr(std::runtime_error("mapping failed")), "服务器内部错误", "mapping failed"},
  };
  // Each error is thrown and caught as a std::exception, so TellFailure receives only the base
  // reference, as the server's handler does, and must pick the message from the error's dynamic
  // type and fields.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string msg;
    CaptureTold();
    try {
      std::rethrow_exception(c.error);
    } catch (const std::exception& e) {
      // The type given here, 5004, is the one that appears in the logged line's prefix.
      msg = TellFailure("5004", e);
    }
    // Exactly one line is logged per failure, whatever the cause.
    EXPECT_EQ(CapturedTold(), std::string("brenvo-server: 5004: ") + c.err + "\n");
    EXPECT_EQ(msg, c.msg);
  }
}

}  // namespace
}  // namespace brenvo::server::testing

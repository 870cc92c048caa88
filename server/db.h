#pragma once
// A small RAII layer over SQLite: one connection, prepared statements, text binding.

#include <sqlite3.h>

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace brenvo::server {

// A failure of the database: what() is SQLite's message, or names the file that failed.
class DbError : public std::runtime_error {
 public:
  // `code`: SQLite's result code, extended (SQLITE_CONSTRAINT_UNIQUE) or not;
  // `sys_errno`: the errno of the system call behind the failure, or 0.
  DbError(const std::string& what, int code, int sys_errno = 0)
      : std::runtime_error(what), extended_code_(code), sys_errno_(sys_errno) {}
  int code() const { return extended_code_ & 0xFF; }  // primary SQLite result code
  int extended_code() const { return extended_code_; }
  // The errno of the system call behind the failure, 0 when there is none or it
  // is unknown: SQLite reads it for I/O failures and files it cannot open only.
  int sys_errno() const { return sys_errno_; }
  // Whether the write would have duplicated a unique or primary key.
  bool duplicate() const {
    return extended_code_ == SQLITE_CONSTRAINT_UNIQUE || extended_code_ == SQLITE_CONSTRAINT_PRIMARYKEY;
  }

 private:
  int extended_code_;
  int sys_errno_;
};

class Statement {
 public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, std::string_view text);  // 1-based
  // Binds text without copying it: it must stay unchanged until Reset().
  Statement& BindStatic(int index, std::string_view text);
  Statement& Bind(int index, int64_t value);
  Statement& BindAll(const std::vector<std::string>& values, int first = 1);

  bool Step();   // true while a row is ready
  void Run();    // steps to the end
  void Reset();  // ready to run again with new bindings
  int Columns() const;
  std::string Name(int col) const;
  std::string Text(int col) const;  // NULL reads as empty text
  int64_t Int(int col) const;
  bool IsNull(int col) const;

 private:
  Statement& BindText(int index, std::string_view text, sqlite3_destructor_type keep);
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

class Database {
 public:
  // Opens or creates, WAL mode, each commit synced; group and others lose their
  // rights on the file and its journal files (found under the name SQLite
  // opened, symbolic links resolved), and one of them that belongs to another
  // user is refused (OtherUsersFile). `check`, when given and the file exists,
  // first runs on a connection that only reads it, before the file is opened
  // to write, and leaves the file, its mode and the files beside it as they
  // were: a file in WAL mode (header bytes 18-19 are 2) with no "-wal" beside
  // it is read as immutable, through a URI built here with the name
  // percent-encoded, and any other through a read-only connection. What the
  // check throws leaves the constructor; a file whose rollback journal would
  // have to be rolled back before it can be read is refused with DbError
  // (SQLITE_READONLY_ROLLBACK) "the database PATH has a journal to roll back,
  // JOURNAL: ...". A journal file that cannot be opened or made is named:
  // "cannot open FILE-shm: Too many open files (descriptors limited to 8)",
  // "cannot make FILE-wal: Permission denied".
  explicit Database(const std::string& path, const std::function<void(Database&)>& check = {});
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  void Exec(const std::string& sql);
  // From now on each commit first asks `why`: a text (not "") refuses it. The
  // transaction then rolls back, and the statement or the COMMIT that would have
  // committed it throws DbError(that text, SQLITE_READONLY_DBMOVED). `why` runs
  // on the committing thread, inside SQLite, and must not use the connection
  // but to ask Moved(). An empty function ends it. Not while another thread
  // uses the connection.
  void RefuseCommitsWhen(std::function<std::string()> why);
  // Whether the file's name, as SQLite opened it (symbolic links resolved), no
  // longer leads to the file the connection holds: it was moved, renamed or
  // removed (SQLite's SQLITE_FCNTL_HAS_MOVED). SQLite then checkpoints nothing
  // when the connection closes. False for a database in memory.
  bool Moved() const;
  // Moves every commit of the write-ahead log into the database file, wherever
  // the file now is, and empties the log (a TRUNCATE checkpoint). Throws DbError.
  void Checkpoint();
  int64_t LastInsertId() const;
  int Changes() const;
  sqlite3* handle() const { return db_; }

 private:
  struct Reader {};
  // The connection that only reads the existing file at `path` for the check
  // (see the constructor); none when there is no file.
  Database(const std::string& path, Reader);
  // Opens the connection to `name` with `flags`; failures name `path`.
  void Open(const std::string& name, int flags, const std::string& path);
  static int OnCommit(void* self);
  sqlite3* db_ = nullptr;
  std::function<std::string()> refuse_commits_;
};

// Whether the database named `path` keeps nothing: "" and ":memory:" both give
// a database SQLite throws away when it closes. Such a database takes no lock
// and keeps its uploads in a private folder of its own.
bool InMemory(const std::string& path);

// The string the database at `path` is opened by, by SQLite and by the
// server's own opens of the file: `path` itself when it is absolute or keeps
// nothing, else "./" and `path`. Never a URI: SQLite (built with URI names on,
// as Debian's is) reads a name that begins with "file:" as one, whose query
// can keep the database in memory or turn SQLite's locking off, while the
// server's own opens, its lock file and its upload folder take the name as a
// file's.
std::string OpenedDatabaseName(const std::string& path);

// The absolute name of the database file at `path` with symbolic links
// resolved, in the folders on its way and the file itself: what its lock file
// and its upload folder are named after, so that every spelling of the path,
// through symbolic links or not, finds them (a hard link is another name: the
// server refuses a file that has one). A symbolic link to a file not made yet
// is followed to the name the file will have. The name as given for a database
// in memory, or when it cannot be resolved (a loop of symbolic links).
std::string ResolvedDatabasePath(const std::string& path);

// Throws std::runtime_error for a database name no server can keep a database
// under, naming it as given; it only looks, and opens or makes nothing.
// Refused: a name too long for the files named after it ("-journal",
// "-wal", ".lock", ".uploads" added to its last part, given or resolved, would
// pass 255 bytes, or, resolved, it is past what SQLite takes with "-journal"
// added); a name that leads to something other than a regular file ("the
// database NAME is not a regular file (a directory)", a FIFO, a device, a
// socket); a loop of symbolic links, or another failure to look the name up
// ("cannot open NAME: ..."). A name that does not exist yet, or a symbolic
// link to one, is taken. `resolved_path` is ResolvedDatabasePath(path).
// Databases in memory pass.
void CheckDatabaseName(const std::string& path, const std::string& resolved_path);
// What a file of the database (the database file, a journal file, the lock
// file, the upload folder) that belongs to another user, `uid`, is refused with:
// its owner could read the database, or change it under the server.
std::string OtherUsersFile(const std::string& name, unsigned uid);
// Throws std::runtime_error (OtherUsersFile) when the database file at
// `resolved_path` (ResolvedDatabasePath), its "-journal", "-wal" or "-shm",
// its lock file or its upload folder exists and belongs to another user. It
// only looks. Databases in memory pass.
void RefuseOtherUsersFiles(const std::string& resolved_path);
// What a name refused for leading to something of `mode` (st_mode) other
// than a regular file is refused with.
std::string NotARegularFile(const std::string& path, unsigned mode);

// Begins on construction; rolls back unless Commit() was called.
class Transaction {
 public:
  explicit Transaction(Database& db);
  ~Transaction();
  void Commit();

 private:
  Database& db_;
  bool done_ = false;
};

}  // namespace brenvo::server

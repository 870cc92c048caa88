#include "server/db.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "server/failure.h"

namespace brenvo::server {
namespace {

// The errno an open file of the database kept from its last failed system call
// (the unix VFS keeps one), or 0.
int LastErrnoOf(sqlite3_file* file) {
  if (!file || !file->pMethods || !file->pMethods->xFileControl) return 0;  // not open, or in memory
  int error = 0;
  return file->pMethods->xFileControl(file, SQLITE_FCNTL_LAST_ERRNO, &error) == SQLITE_OK ? error : 0;
}

// The errno behind a failure with result code rc (extended), or 0: there is one
// for an I/O failure or a file that could not be opened only. SQLite records it
// for the connection (sqlite3_system_errno) when a statement fails, but not when
// its commit does, which is where the write-ahead log is written; the unix VFS
// keeps the errno of each file's last failed call. So an I/O failure's comes from
// the log (or journal), else the database file, else the connection.
int SystemErrno(sqlite3* db, int rc) {
  if (!db) return 0;
  const int primary = rc & 0xFF;
  if (primary == SQLITE_CANTOPEN) return sqlite3_system_errno(db);
  if (primary != SQLITE_IOERR) return 0;
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_JOURNAL_POINTER, &file) == SQLITE_OK) {
    if (const int error = LastErrnoOf(file)) return error;
  }
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) == SQLITE_OK) {
    if (const int error = LastErrnoOf(file)) return error;
  }
  return sqlite3_system_errno(db);
}

// The database holds password hashes: its file is readable by its owner only,
// and so are its journal files, which SQLite makes with the file's mode. Files
// made by an earlier server lose what others were allowed. `file` is the name
// SQLite opened, symbolic links resolved, which it names the journal files
// after. A journal file that is not a regular file (a symbolic link) is left as
// it is: chmod would change what it leads to. Only names are used: a descriptor
// of the file or its shared memory closed here would drop SQLite's locks.
void KeepPrivate(const std::string& file) {
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    const std::string name = file + suffix;
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) continue;
    if (st.st_uid != ::geteuid()) throw std::runtime_error(OtherUsersFile(name, st.st_uid));
    if (!S_ISREG(st.st_mode) || (st.st_mode & 077) == 0) continue;
    if (::chmod(name.c_str(), st.st_mode & 0700) != 0) {
      throw DbError("cannot protect " + name + ": " + std::strerror(errno), SQLITE_PERM);
    }
  }
}

// Reads the first bytes of the database file open on `db` into `header`,
// zero-filled past the file's end. Read through SQLite's own descriptor of the
// file: a descriptor opened and closed here would drop the locks SQLite holds
// on the file for the connections of the process. False when it cannot be read.
bool ReadHeader(sqlite3* db, unsigned char (&header)[20]) {
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods) {
    return false;
  }
  const int rc = file->pMethods->xRead(file, header, sizeof header, 0);
  return rc == SQLITE_OK || rc == SQLITE_IOERR_SHORT_READ;
}

// Whether the database file open on `db` is in WAL mode (bytes 18 and 19 of
// its header are 2) with no "-wal" beside it.
bool InWalModeWithoutLog(sqlite3* db) {
  unsigned char header[20] = {};
  if (!ReadHeader(db, header) || header[18] != 2 || header[19] != 2) return false;
  struct stat st {};
  return ::lstat(sqlite3_filename_wal(sqlite3_db_filename(db, "main")), &st) != 0 && errno == ENOENT;
}

// The URI that opens the file named `name` (absolute, or beginning with "./")
// as immutable: read only, without locks, journals or logs. Every byte but the
// unreserved ones and "/" is percent-encoded, so that no "?", "#" or "%" of the
// name is read as the URI's.
std::string ImmutableUri(const std::string& name) {
  // "file://" and an empty authority before an absolute name, which may itself
  // begin with "//".
  std::string uri = name.front() == '/' ? "file://" : "file:";
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const unsigned char c : name) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 0xF];
    }
  }
  return uri + "?immutable=1";
}

// The failure `e` of the connection `db` to open or make a journal file of its
// database, told with that file's name; "" for any other failure. In WAL mode
// (byte 18 of the header is 2) it is the log, or, once the log is there, its
// shared memory, which SQLite opens after it; else the rollback journal.
std::string JournalFailure(sqlite3* db, const DbError& e) {
  // SQLite had to make the file and the folder refused it (EACCES).
  const bool cannot_make = e.extended_code() == SQLITE_READONLY_DIRECTORY;
  if (!cannot_make && e.code() != SQLITE_CANTOPEN) return {};
  const char* opened = sqlite3_db_filename(db, "main");
  if (!opened || !*opened) return {};
  unsigned char header[20] = {};
  const bool wal = ReadHeader(db, header) && header[18] == 2;
  std::string name = opened;
  struct stat log {};
  name += !wal ? "-journal" : ::lstat((name + "-wal").c_str(), &log) != 0 || !S_ISREG(log.st_mode) ? "-wal" : "-shm";
  if (cannot_make) return "cannot make " + name + ": " + std::strerror(EACCES);
  return "cannot open " + name + ": " + (e.sys_errno() != 0 ? ErrnoText(e.sys_errno()) : std::string(e.what()));
}

// Why the commit under way is refused, set by the commit hook on the thread that
// commits and taken by the failure that follows on that thread.
thread_local std::string refused_commit;

// The failure of a statement or an exec that ended with rc: a commit the hook
// refused is told by the hook's reason, as SQLITE_READONLY_DBMOVED.
[[noreturn]] void ThrowFailure(sqlite3* db, int rc, std::string msg) {
  if (rc == SQLITE_CONSTRAINT_COMMITHOOK && !refused_commit.empty()) {
    std::string why = std::move(refused_commit);
    refused_commit.clear();
    throw DbError(why, SQLITE_READONLY_DBMOVED);
  }
  throw DbError(msg, rc, SystemErrno(db, rc));
}

// The connection reports extended result codes, so rc is one.
[[noreturn]] void Throw(sqlite3* db, int rc) { ThrowFailure(db, rc, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)); }

}  // namespace

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
  int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) Throw(db, rc);
}

Statement::~Statement() { sqlite3_finalize(stmt_); }

Statement& Statement::BindText(int index, std::string_view text, sqlite3_destructor_type keep) {
  // Empty text has no address of its own, which would bind NULL.
  int rc = sqlite3_bind_text(stmt_, index, text.empty() ? "" : text.data(), static_cast<int>(text.size()), keep);
  if (rc != SQLITE_OK) Throw(db_, rc);
  return *this;
}

Statement& Statement::Bind(int index, std::string_view text) { return BindText(index, text, SQLITE_TRANSIENT); }

Statement& Statement::BindStatic(int index, std::string_view text) { return BindText(index, text, SQLITE_STATIC); }

Statement& Statement::Bind(int index, int64_t value) {
  int rc = sqlite3_bind_int64(stmt_, index, value);
  if (rc != SQLITE_OK) Throw(db_, rc);
  return *this;
}

Statement& Statement::BindAll(const std::vector<std::string>& values, int first) {
  for (size_t i = 0; i < values.size(); ++i) Bind(first + static_cast<int>(i), values[i]);
  return *this;
}

bool Statement::Step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Throw(db_, rc);
}

void Statement::Run() {
  while (Step()) {
  }
}

void Statement::Reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

int Statement::Columns() const { return sqlite3_column_count(stmt_); }

std::string Statement::Name(int col) const {
  const char* n = sqlite3_column_name(stmt_, col);
  return n ? n : "";
}

std::string Statement::Text(int col) const {
  const unsigned char* p = sqlite3_column_text(stmt_, col);
  if (!p) return {};
  return std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(sqlite3_column_bytes(stmt_, col)));
}

int64_t Statement::Int(int col) const { return sqlite3_column_int64(stmt_, col); }

bool Statement::IsNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }

bool InMemory(const std::string& path) { return path.empty() || path == ":memory:"; }

std::string OpenedDatabaseName(const std::string& path) {
  if (InMemory(path) || path.front() == '/') return path;
  return "./" + path;
}

std::string ResolvedDatabasePath(const std::string& path) {
  if (InMemory(path)) return path;
  namespace fs = std::filesystem;
  std::error_code ec;
  fs::path name = fs::absolute(path, ec);
  if (ec) return path;
  // weakly_canonical leaves a last element that is a symbolic link to nothing
  // as it is, while the open that makes the file makes the one it leads to: it
  // is followed as that open follows it, at most 40 links deep as the system.
  for (int links = 0; links <= 40; ++links) {
    const fs::path real = fs::weakly_canonical(name, ec);
    if (ec) return path;
    if (!fs::is_symlink(fs::symlink_status(real, ec))) return real.string();
    const fs::path target = fs::read_symlink(real, ec);
    if (ec) return path;
    name = target.is_absolute() ? target : real.parent_path() / target;
  }
  return path;
}

namespace {

// The longest text added to the database file's name for a file named after
// it ("-journal", ".uploads"; "-wal", "-shm" and ".lock" are shorter).
constexpr size_t kLongestSuffix = 8;
// The longest name of a file in a folder (NAME_MAX, on every file system the
// server is meant for).
constexpr size_t kLongestFileName = 255;

std::string TooLong(const std::string& path, size_t whole) {
  return "the database " + path + " has a name too long (at most " + std::to_string(kLongestFileName - kLongestSuffix) +
         " bytes in its last part and " + std::to_string(whole) + " in all, with symbolic links resolved)";
}

}  // namespace

std::string OtherUsersFile(const std::string& name, unsigned uid) {
  return name + " belongs to another user (uid " + std::to_string(uid) +
         "); start the server as that user or give it a file of its own";
}

void RefuseOtherUsersFiles(const std::string& resolved_path) {
  if (InMemory(resolved_path)) return;
  for (const char* suffix : {"", "-journal", "-wal", "-shm", ".lock", ".uploads"}) {
    const std::string name = resolved_path + suffix;
    struct stat st {};
    if (::lstat(name.c_str(), &st) == 0 && st.st_uid != ::geteuid()) {
      throw std::runtime_error(OtherUsersFile(name, st.st_uid));
    }
  }
}

std::string NotARegularFile(const std::string& path, unsigned mode) {
  const char* kind = S_ISDIR(mode)                    ? "a directory"
                     : S_ISFIFO(mode)                 ? "a FIFO"
                     : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                     : S_ISSOCK(mode)                 ? "a socket"
                                                      : "another kind of file";
  return "the database " + path + " is not a regular file (" + kind + ")";
}

void CheckDatabaseName(const std::string& path, const std::string& resolved_path) {
  if (InMemory(path)) return;
  // SQLite opens a file's journal under its full name (links resolved) with
  // "-journal" added, and refuses a name whose journal's would not fit.
  const sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
  const size_t whole = (vfs ? static_cast<size_t>(vfs->mxPathname) : 512) - kLongestSuffix;
  for (const std::string& name : {path, resolved_path}) {
    if (std::filesystem::path(name).filename().string().size() > kLongestFileName - kLongestSuffix) {
      throw std::runtime_error(TooLong(path, whole));
    }
  }
  if (resolved_path.size() > whole) throw std::runtime_error(TooLong(path, whole));
  struct stat st {};
  if (::stat(OpenedDatabaseName(path).c_str(), &st) != 0) {
    const int err = errno;
    if (err == ENOENT) return;  // made at the start, or through the link that leads to it
    if (err == ENAMETOOLONG) throw std::runtime_error(TooLong(path, whole));
    throw std::runtime_error("cannot open " + path + ": " + std::strerror(err));
  }
  if (!S_ISREG(st.st_mode)) throw std::runtime_error(NotARegularFile(path, st.st_mode));
}

void Database::Open(const std::string& name, int flags, const std::string& path) {
  int rc = sqlite3_open_v2(name.c_str(), &db_, flags | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    const int code = db_ ? sqlite3_extended_errcode(db_) : rc;
    const int sys_errno = SystemErrno(db_, code);
    sqlite3_close(db_);
    db_ = nullptr;
    throw DbError("cannot open " + path + ": " + (sys_errno != 0 ? ErrnoText(sys_errno) : msg), code, sys_errno);
  }
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, 5000);
}

Database::Database(const std::string& path, Reader) {
  if (InMemory(path)) return;
  const std::string name = OpenedDatabaseName(path);
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0 && errno == ENOENT) return;  // the read-write open makes it
  // Opening reads nothing yet: the first statement would. A read-only
  // connection to a file in WAL mode makes its "-wal" and "-shm" when they are
  // missing; read as immutable, such a file takes no lock and no file is made.
  Open(name, SQLITE_OPEN_READONLY, path);
  if (InWalModeWithoutLog(db_)) {
    sqlite3_close(db_);
    db_ = nullptr;
    Open(ImmutableUri(name), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, path);
  }
  // Nor is a log left beside the file moved into it as the connection closes.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
}

Database::Database(const std::string& path, const std::function<void(Database&)>& check) {
  // Nothing is written, nor any mode changed, before the check has read the
  // file, through a connection of its own that only reads (a read-write one
  // would roll back a journal left beside the file as it reads).
  if (check) {
    Database reader(path, Reader{});
    if (reader.db_) {
      try {
        check(reader);
      } catch (const DbError& e) {
        if (e.extended_code() != SQLITE_READONLY_ROLLBACK) {
          // The log beside the file, or its shared memory, could not be opened.
          const std::string journal_failure = JournalFailure(reader.db_, e);
          if (journal_failure.empty()) throw;
          throw DbError(journal_failure, e.extended_code(), e.sys_errno());
        }
        const char* journal = sqlite3_filename_journal(sqlite3_db_filename(reader.db_, "main"));
        throw DbError("the database " + path + " has a journal to roll back, " + (journal ? journal : "") +
                          ": let the program that wrote it open the file first, or give the server a file of its own",
                      SQLITE_READONLY_ROLLBACK);
      }
    }
  }
  // No descriptor of the file is opened here: closing it would drop the locks
  // SQLite holds on the file for every connection of the process. The server
  // makes a new database file (0600) and holds it before it opens it here.
  Open(OpenedDatabaseName(path), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, path);
  try {
    if (!InMemory(path)) KeepPrivate(sqlite3_db_filename(db_, "main"));
    Exec("PRAGMA journal_mode=WAL");
    // Each commit's log is synced before the commit returns, and so before the
    // client is told its write was stored: with NORMAL, a power cut or a crash of
    // the system could take back commits already answered.
    Exec("PRAGMA synchronous=FULL");
    Exec("PRAGMA foreign_keys=ON");
    // A read opens the log and its shared memory now, so that a failure to
    // open or make them is told with their names.
    Exec("SELECT count(*) FROM sqlite_schema");
  } catch (const DbError& e) {
    const std::string journal = JournalFailure(db_, e);
    sqlite3_close(db_);
    db_ = nullptr;
    if (!journal.empty()) throw DbError(journal, e.extended_code(), e.sys_errno());
    throw;
  } catch (...) {
    sqlite3_close(db_);
    db_ = nullptr;
    throw;
  }
}

Database::~Database() { sqlite3_close(db_); }

void Database::Exec(const std::string& sql) {
  char* err = nullptr;
  int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string msg = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    ThrowFailure(db_, rc, std::move(msg));
  }
}

void Database::RefuseCommitsWhen(std::function<std::string()> why) {
  refuse_commits_ = std::move(why);
  sqlite3_commit_hook(db_, refuse_commits_ ? &Database::OnCommit : nullptr, this);
}

int Database::OnCommit(void* self) {
  // Called from inside SQLite: nothing may be thrown through it.
  try {
    std::string why = static_cast<Database*>(self)->refuse_commits_();
    if (why.empty()) return 0;
    refused_commit = std::move(why);
  } catch (const std::exception& e) {
    refused_commit = e.what();
  }
  return 1;  // rolls the transaction back
}

bool Database::Moved() const {
  int moved = 0;
  return sqlite3_file_control(db_, "main", SQLITE_FCNTL_HAS_MOVED, &moved) == SQLITE_OK && moved != 0;
}

void Database::Checkpoint() {
  const int rc = sqlite3_wal_checkpoint_v2(db_, "main", SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
  if (rc != SQLITE_OK) Throw(db_, rc);
}

int64_t Database::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }

int Database::Changes() const { return sqlite3_changes(db_); }

Transaction::Transaction(Database& db) : db_(db) { db_.Exec("BEGIN IMMEDIATE"); }

Transaction::~Transaction() {
  if (!done_) {
    try {
      db_.Exec("ROLLBACK");
    } catch (...) {
    }
  }
}

void Transaction::Commit() {
  db_.Exec("COMMIT");
  done_ = true;
}

}  // namespace brenvo::server

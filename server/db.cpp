#include "server/db.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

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

// The connection reports extended result codes, so rc is one.
[[noreturn]] void Throw(sqlite3* db, int rc) {
  throw DbError(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc), rc, SystemErrno(db, rc));
}

// The database holds password hashes: its file is readable by its owner only,
// and so are its journal files, which SQLite makes with the file's mode. Files
// made by an earlier server lose what others were allowed.
void KeepPrivate(const std::string& path) {
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    const std::string file = path + suffix;
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0 || (st.st_mode & 077) == 0) continue;
    if (::chmod(file.c_str(), st.st_mode & 0700) != 0) {
      throw DbError("cannot protect " + file + ": " + std::strerror(errno), SQLITE_PERM);
    }
  }
}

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

Database::Database(const std::string& path) {
  // No descriptor of the file is opened here: closing it would drop the locks
  // SQLite holds on the file for every connection of the process. The server
  // makes a new database file (0600) and holds it before it opens it here.
  int rc = sqlite3_open_v2(OpenedDatabaseName(path).c_str(), &db_,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    std::string msg = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    const int code = db_ ? sqlite3_extended_errcode(db_) : rc;
    const int sys_errno = SystemErrno(db_, code);
    sqlite3_close(db_);
    db_ = nullptr;
    throw DbError("cannot open " + path + ": " + msg, code, sys_errno);
  }
  sqlite3_extended_result_codes(db_, 1);
  if (!InMemory(path)) {
    try {
      KeepPrivate(path);
    } catch (...) {
      sqlite3_close(db_);
      db_ = nullptr;
      throw;
    }
  }
  sqlite3_busy_timeout(db_, 5000);
  Exec("PRAGMA journal_mode=WAL");
  Exec("PRAGMA synchronous=NORMAL");
  Exec("PRAGMA foreign_keys=ON");
}

Database::~Database() { sqlite3_close(db_); }

void Database::Exec(const std::string& sql) {
  char* err = nullptr;
  int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string msg = err ? err : sqlite3_errstr(rc);
    sqlite3_free(err);
    throw DbError(msg, rc, SystemErrno(db_, rc));
  }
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

#pragma once
// One server per database file, whatever name reaches it: an exclusive lock on
// "<database file>.lock" and one on a byte of the database file itself, both of
// which the kernel frees when their holder ends, however it ends.

#include <sys/types.h>

#include <functional>
#include <string>

namespace brenvo::server {

// The lock file: taken first, before the server binds its port.
class DatabaseLock {
 public:
  // Takes the lock of the database at db_path, creating the lock file (0600)
  // when missing: "<resolved_path>.lock", where resolved_path is
  // ResolvedDatabasePath(db_path) (db.h); ":memory:" and "" take none. Throws
  // std::runtime_error when another holder has it ("another server is using the
  // database FILE", FILE db_path) or the lock file cannot be opened.
  DatabaseLock(const std::string& db_path, const std::string& resolved_path);
  ~DatabaseLock();  // frees the lock; the file stays
  DatabaseLock(const DatabaseLock&) = delete;
  DatabaseLock& operator=(const DatabaseLock&) = delete;

 private:
  int fd_ = -1;
};

// The database file itself, held by its inode, so that a hard link to it finds
// it held too. Taken once the port is bound, before the database opens; it must
// outlive the database's SQLite connection (see the .cpp).
class DatabaseFileLock {
 public:
  // Opens the database file at db_path by the string SQLite is given
  // (OpenedDatabaseName in db.h), creating it (0600) when missing, and takes
  // the lock; ":memory:" and "" take none. Throws std::runtime_error when
  // another server, of this process or another, holds the file ("another server
  // is using the database FILE"), when the file has more than one name ("the
  // database FILE has another name (a hard link); ..."), which a log left by a
  // server that died would not be found under, or when it cannot be opened or
  // locked, or is not a regular file. A refused file is let go at once.
  explicit DatabaseFileLock(const std::string& db_path);
  ~DatabaseFileLock();  // frees the lock: only once no SQLite connection of this server is open on the file
  DatabaseFileLock(const DatabaseFileLock&) = delete;
  DatabaseFileLock& operator=(const DatabaseFileLock&) = delete;

  // For tests: called by every later constructor between its look at the path
  // and its open of it; an empty function ends that.
  static void SetBeforeOpenForTests(std::function<void()> hook);

 private:
  void Release();
  int fd_ = -1;
  dev_t dev_ = 0;
  ino_t ino_ = 0;
};

}  // namespace brenvo::server

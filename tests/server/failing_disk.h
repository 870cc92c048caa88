#pragma once
// Real database failures for the server's tests: a disk whose writes fail on
// demand as a full disk, a full quota or a failing device makes them fail, and a
// second connection that holds the database's write lock.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace brenvo::server::testing {

// While a fault is set, the system calls by which SQLite's unix VFS writes its
// files fail with the fault's errno: ENOSPC for a full disk, EDQUOT for a full
// quota, EIO for a failing device. What comes of that is SQLite's own doing, as
// on a real disk: the result code (SQLITE_FULL, SQLITE_IOERR_WRITE), the errno
// each file keeps of its last failed call (SQLITE_FCNTL_LAST_ERRNO) and the one
// the VFS tells the connection (xGetLastError reads errno).
//
// The calls are replaced once for the whole process, before main and so before
// any connection opens; a fault reaches every connection, those already open
// too, and all their writes, the shared memory file's growth included. The
// program's own writes, reads and SQLite's locks work as ever.
class FailingDisk {
 public:
  enum class Fault { kNone, kFull, kQuota, kDevice };

  FailingDisk() { EXPECT_TRUE(installed_) << "the unix VFS's writes could not be replaced"; }
  ~FailingDisk() { Fail(Fault::kNone); }
  FailingDisk(const FailingDisk&) = delete;
  FailingDisk& operator=(const FailingDisk&) = delete;

  // From now on every write fails with this fault (kNone: none does).
  static void Fail(Fault fault) { errno_ = ErrnoOf(fault); }

 private:
  static int ErrnoOf(Fault fault) {
    switch (fault) {
      case Fault::kNone:
        break;
      case Fault::kFull:
        return ENOSPC;
      case Fault::kQuota:
        return EDQUOT;
      case Fault::kDevice:
        return EIO;
    }
    return 0;
  }

  using Pwrite64 = ssize_t (*)(int, const void*, size_t, off64_t);
  using Pwrite = ssize_t (*)(int, const void*, size_t, off_t);
  using Write = ssize_t (*)(int, const void*, size_t);

  // Which of these the VFS uses depends on how SQLite was built.
  static ssize_t FailingPwrite64(int fd, const void* data, size_t size, off64_t offset) {
    if (const int error = errno_.load()) return Failed(error);
    return pwrite64_(fd, data, size, offset);
  }
  static ssize_t FailingPwrite(int fd, const void* data, size_t size, off_t offset) {
    if (const int error = errno_.load()) return Failed(error);
    return pwrite_(fd, data, size, offset);
  }
  static ssize_t FailingWrite(int fd, const void* data, size_t size) {
    if (const int error = errno_.load()) return Failed(error);
    return write_(fd, data, size);
  }
  static ssize_t Failed(int error) {
    errno = error;
    return -1;
  }

  // Replaces the call `name` of the VFS (one it has) by `failing`, which calls
  // `real`, the one it had, while no fault is set.
  template <typename Call>
  static bool Replace(sqlite3_vfs* vfs, const char* name, Call& real, Call failing) {
    real = reinterpret_cast<Call>(vfs->xGetSystemCall(vfs, name));
    if (!real) return true;  // not built in
    return vfs->xSetSystemCall(vfs, name, reinterpret_cast<sqlite3_syscall_ptr>(failing)) == SQLITE_OK;
  }
  static bool Install() {
    sqlite3_vfs* vfs = sqlite3_vfs_find("unix");
    if (!vfs || vfs->iVersion < 3 || !vfs->xSetSystemCall || !vfs->xGetSystemCall) return false;
    const bool replaced = Replace(vfs, "pwrite64", pwrite64_, &FailingPwrite64) &&
                          Replace(vfs, "pwrite", pwrite_, &FailingPwrite) &&
                          Replace(vfs, "write", write_, &FailingWrite);
    return replaced && (pwrite64_ || pwrite_ || write_);
  }

  static inline std::atomic<int> errno_{0};  // of the fault set, or 0
  static inline Pwrite64 pwrite64_ = nullptr;
  static inline Pwrite pwrite_ = nullptr;
  static inline Write write_ = nullptr;
  static inline const bool installed_ = Install();
};

// A second connection on a database file that holds its write lock while it
// lives, with a write of its own under way: the server's writes wait out their
// busy timeout and fail (SQLITE_BUSY).
class WriteLockHolder {
 public:
  explicit WriteLockHolder(const std::string& db_file) {
    EXPECT_EQ(sqlite3_open(db_file.c_str(), &db_), SQLITE_OK);
    sqlite3_busy_timeout(db_, 10000);  // for a write of the server's to end
    for (const char* sql :
         {"BEGIN IMMEDIATE", "CREATE TABLE IF NOT EXISTS test_held (x)", "INSERT INTO test_held VALUES (1)"}) {
      EXPECT_EQ(sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sql << ": " << sqlite3_errmsg(db_);
    }
  }
  ~WriteLockHolder() {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db_);
  }
  WriteLockHolder(const WriteLockHolder&) = delete;
  WriteLockHolder& operator=(const WriteLockHolder&) = delete;

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace brenvo::server::testing

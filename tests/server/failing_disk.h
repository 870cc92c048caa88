#pragma once
// Real database failures for the server's tests: a disk whose writes fail on
// demand as a full disk or quota does, and a second connection that holds the
// database's write lock.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <cerrno>
#include <string>

namespace brenvo::server::testing {

// While one lives, SQLite's default VFS (for connections opened from then on)
// is the unix one with writes that fail while a fault is set: as a full disk
// makes the unix VFS fail (SQLITE_FULL), or with SQLITE_IOERR_WRITE and the
// errno of a full quota (EDQUOT) or of a failing device (EIO). Reads, locks and
// the shared memory of the write-ahead log work as ever.
class FailingDisk {
 public:
  enum class Fault { kNone, kFull, kQuota, kDevice };

  FailingDisk() {
    Setup();
    sqlite3_vfs_register(&vfs_, 1);
  }
  // Connections opened through it keep working: the VFS and its methods stay.
  ~FailingDisk() {
    Fail(Fault::kNone);
    sqlite3_vfs_unregister(&vfs_);
  }
  FailingDisk(const FailingDisk&) = delete;
  FailingDisk& operator=(const FailingDisk&) = delete;

  // From now on every write fails with this fault (kNone: none does).
  static void Fail(Fault fault) {
    fault_ = fault;
    if (fault == Fault::kNone) last_errno_ = 0;
  }

 private:
  struct File {
    sqlite3_file base;
    sqlite3_file* real;  // the unix VFS's file, in the room after this one
  };
  static sqlite3_file* Real(sqlite3_file* f) { return reinterpret_cast<File*>(f)->real; }

  static int Write(sqlite3_file* f, const void* data, int amount, sqlite3_int64 offset) {
    switch (fault_.load()) {
      case Fault::kNone:
        break;
      case Fault::kFull:
        last_errno_ = ENOSPC;
        return SQLITE_FULL;
      case Fault::kQuota:
        last_errno_ = EDQUOT;
        return SQLITE_IOERR_WRITE;
      case Fault::kDevice:
        last_errno_ = EIO;
        return SQLITE_IOERR_WRITE;
    }
    return Real(f)->pMethods->xWrite(Real(f), data, amount, offset);
  }
  static int GetLastError(sqlite3_vfs*, int size, char* text) {
    const int e = last_errno_.load();
    return e != 0 ? e : unix_->xGetLastError(unix_, size, text);
  }
  static int Open(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* out_flags) {
    File* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    const int rc = unix_->xOpen(unix_, name, file->real, flags, out_flags);
    file->base.pMethods = file->real->pMethods ? &methods_ : nullptr;
    return rc;
  }

  static void Setup() {
    static const bool done = [] {
      unix_ = sqlite3_vfs_find("unix");
      EXPECT_NE(unix_, nullptr);
      vfs_ = *unix_;
      vfs_.pNext = nullptr;
      vfs_.zName = "brenvo-failing-disk";
      vfs_.szOsFile = static_cast<int>(sizeof(File)) + unix_->szOsFile;
      vfs_.xOpen = Open;
      vfs_.xGetLastError = GetLastError;
      methods_.iVersion = 3;
      methods_.xClose = [](sqlite3_file* f) { return Real(f)->pMethods->xClose(Real(f)); };
      methods_.xRead = [](sqlite3_file* f, void* data, int amount, sqlite3_int64 offset) {
        return Real(f)->pMethods->xRead(Real(f), data, amount, offset);
      };
      methods_.xWrite = Write;
      methods_.xTruncate = [](sqlite3_file* f, sqlite3_int64 size) {
        return Real(f)->pMethods->xTruncate(Real(f), size);
      };
      methods_.xSync = [](sqlite3_file* f, int flags) { return Real(f)->pMethods->xSync(Real(f), flags); };
      methods_.xFileSize = [](sqlite3_file* f, sqlite3_int64* size) {
        return Real(f)->pMethods->xFileSize(Real(f), size);
      };
      methods_.xLock = [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xLock(Real(f), lock); };
      methods_.xUnlock = [](sqlite3_file* f, int lock) { return Real(f)->pMethods->xUnlock(Real(f), lock); };
      methods_.xCheckReservedLock = [](sqlite3_file* f, int* out) {
        return Real(f)->pMethods->xCheckReservedLock(Real(f), out);
      };
      methods_.xFileControl = [](sqlite3_file* f, int op, void* arg) {
        // The errno of the last failed call, as the unix VFS keeps it for each file.
        if (op == SQLITE_FCNTL_LAST_ERRNO && last_errno_ != 0) {
          *static_cast<int*>(arg) = last_errno_;
          return SQLITE_OK;
        }
        return Real(f)->pMethods->xFileControl(Real(f), op, arg);
      };
      methods_.xSectorSize = [](sqlite3_file* f) { return Real(f)->pMethods->xSectorSize(Real(f)); };
      methods_.xDeviceCharacteristics = [](sqlite3_file* f) {
        return Real(f)->pMethods->xDeviceCharacteristics(Real(f));
      };
      methods_.xShmMap = [](sqlite3_file* f, int page, int size, int extend, void volatile** out) {
        return Real(f)->pMethods->xShmMap(Real(f), page, size, extend, out);
      };
      methods_.xShmLock = [](sqlite3_file* f, int offset, int n, int flags) {
        return Real(f)->pMethods->xShmLock(Real(f), offset, n, flags);
      };
      methods_.xShmBarrier = [](sqlite3_file* f) { Real(f)->pMethods->xShmBarrier(Real(f)); };
      methods_.xShmUnmap = [](sqlite3_file* f, int remove) { return Real(f)->pMethods->xShmUnmap(Real(f), remove); };
      methods_.xFetch = [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** out) {
        return Real(f)->pMethods->xFetch(Real(f), offset, amount, out);
      };
      methods_.xUnfetch = [](sqlite3_file* f, sqlite3_int64 offset, void* p) {
        return Real(f)->pMethods->xUnfetch(Real(f), offset, p);
      };
      return true;
    }();
    (void)done;
  }

  static inline sqlite3_vfs* unix_ = nullptr;
  static inline sqlite3_vfs vfs_{};
  static inline sqlite3_io_methods methods_{};
  static inline std::atomic<Fault> fault_{Fault::kNone};
  static inline std::atomic<int> last_errno_{0};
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

#pragma once
// One server per database file: an exclusive lock on "<database file>.lock",
// which the kernel frees when its holder ends, however it ends.

#include <string>

namespace brenvo::server {

class DatabaseLock {
 public:
  // Takes the lock of the database at db_path, creating the lock file (0600)
  // when missing; ":memory:" and "" take none. Throws std::runtime_error when
  // another holder has it ("another server is using the database FILE") or the
  // lock file cannot be opened.
  explicit DatabaseLock(const std::string& db_path);
  ~DatabaseLock();  // frees the lock; the file stays
  DatabaseLock(const DatabaseLock&) = delete;
  DatabaseLock& operator=(const DatabaseLock&) = delete;

 private:
  int fd_ = -1;
};

}  // namespace brenvo::server

#include "server/database_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <utility>
#include <vector>

#include "server/db.h"
#include "server/failure.h"

namespace brenvo::server {
namespace {

std::string InUse(const std::string& db_path) { return "another server is using the database " + db_path; }

std::string SecondName(const std::string& db_path) {
  return "the database " + db_path + " has another name (a hard link); give it one name before starting the server";
}

// The byte of the database file that holds it to one server. SQLite's unix VFS
// locks only 0x40000000-0x400001FF of a database file (its pending, reserved and
// shared bytes), in rollback and WAL mode alike; a lock over those would make
// SQLite's own locks fail as busy.
constexpr off_t kHeldByte = 0x40000200;

// The database files the servers of this process hold, by inode, each with the
// descriptors of it that refused servers opened. SQLite's locks on a file are
// POSIX locks, which any close of any descriptor of that file in the process
// drops: a descriptor of a held file is closed only with its holder's own.
struct HeldFiles {
  std::mutex mutex;
  std::map<std::pair<dev_t, ino_t>, std::vector<int>> files;
  std::function<void()> before_open;  // for tests
};

// Takes an exclusive open-file-description lock on `length` bytes of the file
// from `start` (0: to its end, however it grows) without waiting; 0, or the errno
// (EAGAIN when another holds them).
int LockForWriting(int fd, off_t start, off_t length) {
  struct flock range {};
  range.l_type = F_WRLCK;
  range.l_whence = SEEK_SET;
  range.l_start = start;
  range.l_len = length;
  while (::fcntl(fd, F_OFD_SETLK, &range) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

HeldFiles& Held() {
  static HeldFiles* held = new HeldFiles;  // never destroyed: a server may stop while the process exits
  return *held;
}

}  // namespace

DatabaseLock::DatabaseLock(const std::string& db_path, const std::string& resolved_path) {
  if (InMemory(db_path)) return;
  // Named after the file with links resolved, so that a symbolic link to it
  // finds the same lock (a hard link does not: DatabaseFileLock holds it). Being
  // a file of its own, it can be taken before the server knows it can listen,
  // without making a database file.
  const std::string path = resolved_path + ".lock";
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) throw std::runtime_error("cannot open " + path + ": " + ErrnoText(errno));
  struct stat st {};
  const bool known = ::fstat(fd_, &st) == 0;
  // Made by another user since the server looked (RefuseOtherUsersFiles).
  if (known && st.st_uid != ::geteuid()) {
    ::close(fd_);
    fd_ = -1;
    throw std::runtime_error(OtherUsersFile(path, st.st_uid));
  }
  // An open-file-description lock: it conflicts with any other open of the file,
  // in this process too, and goes when the descriptor is closed or the process ends.
  if (const int err = LockForWriting(fd_, 0, 0)) {
    ::close(fd_);
    fd_ = -1;
    if (err == EAGAIN || err == EACCES) throw std::runtime_error(InUse(db_path));
    throw std::runtime_error("cannot lock " + path + ": " + std::strerror(err));
  }
  if (known && (st.st_mode & 0777) != 0600) ::fchmod(fd_, 0600);
}

DatabaseLock::~DatabaseLock() {
  if (fd_ >= 0) ::close(fd_);
}

DatabaseFileLock::DatabaseFileLock(const std::string& db_path) {
  if (InMemory(db_path)) return;
  // The very string SQLite is given, so that the file locked is the file it opens.
  const std::string name = OpenedDatabaseName(db_path);
  HeldFiles& held = Held();
  // A file a server of this process holds is not even opened: closing the
  // descriptor would drop that server's SQLite locks.
  std::function<void()> before_open;
  {
    std::lock_guard<std::mutex> guard(held.mutex);
    struct stat st {};
    if (::stat(name.c_str(), &st) == 0 && held.files.count({st.st_dev, st.st_ino})) {
      throw std::runtime_error(InUse(db_path));
    }
    before_open = held.before_open;
  }
  if (before_open) before_open();
  // Not waiting, should the name have become something other than a file since
  // the server looked at it (CheckDatabaseName in db.h).
  const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
  if (fd < 0) throw std::runtime_error("cannot open " + db_path + ": " + ErrnoText(errno));
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const int err = errno;
    ::close(fd);
    throw std::runtime_error("cannot read " + db_path + ": " + std::strerror(err));
  }
  if (!S_ISREG(st.st_mode)) {
    ::close(fd);
    throw std::runtime_error(NotARegularFile(db_path, st.st_mode));
  }
  {
    std::lock_guard<std::mutex> guard(held.mutex);
    auto [it, added] = held.files.try_emplace({st.st_dev, st.st_ino});
    if (!added) {
      // The name led to a held file after all (it changed since the look above):
      // the descriptor stays open until the holder lets the file go.
      it->second.push_back(fd);
      throw std::runtime_error(InUse(db_path));
    }
  }
  fd_ = fd;
  dev_ = st.st_dev;
  ino_ = st.st_ino;
  // Made by another user since the server looked (RefuseOtherUsersFiles).
  if (st.st_uid != ::geteuid()) {
    Release();
    throw std::runtime_error(OtherUsersFile(db_path, st.st_uid));
  }
  // An open-file-description lock: it conflicts with every other open of the
  // file (a hard link's too), and goes with this descriptor or the process.
  if (const int err = LockForWriting(fd_, kHeldByte, 1)) {
    Release();  // no server of this process had the file
    if (err == EAGAIN || err == EACCES) throw std::runtime_error(InUse(db_path));
    throw std::runtime_error("cannot lock " + db_path + ": " + std::strerror(err));
  }
  // SQLite names the write-ahead log after the name it is given: a server that
  // died under one name leaves commits in "<name>-wal" that a server opened
  // under another name would not see, and would overwrite. So a file with a
  // second name is not opened at all. Asked only now, under the lock, so that a
  // second server beside a running one is told that it is in use.
  struct stat now {};
  if (::fstat(fd_, &now) != 0) {
    const int err = errno;
    Release();
    throw std::runtime_error("cannot read " + db_path + ": " + std::strerror(err));
  }
  if (now.st_nlink > 1) {
    Release();
    throw std::runtime_error(SecondName(db_path));
  }
}

DatabaseFileLock::~DatabaseFileLock() { Release(); }

void DatabaseFileLock::Release() {
  if (fd_ < 0) return;
  HeldFiles& held = Held();
  std::lock_guard<std::mutex> guard(held.mutex);
  // Every descriptor of the file goes before the file leaves the set, so that no
  // server that opens it next loses its SQLite locks to one of these closes.
  ::close(fd_);
  fd_ = -1;
  auto it = held.files.find({dev_, ino_});
  if (it != held.files.end()) {
    for (int fd : it->second) ::close(fd);
    held.files.erase(it);
  }
}

void DatabaseFileLock::SetBeforeOpenForTests(std::function<void()> hook) {
  HeldFiles& held = Held();
  std::lock_guard<std::mutex> guard(held.mutex);
  held.before_open = std::move(hook);
}

}  // namespace brenvo::server

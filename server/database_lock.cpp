#include "server/database_lock.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace brenvo::server {

DatabaseLock::DatabaseLock(const std::string& db_path) {
  if (db_path.empty() || db_path == ":memory:") return;
  // Named after the file itself, so that a link to it finds the same lock.
  std::error_code ec;
  std::filesystem::path real = std::filesystem::weakly_canonical(db_path, ec);
  const std::string path = (ec ? std::filesystem::path(db_path) : real).string() + ".lock";
  // The lock is on a file of its own: a lock on the database file would go with
  // the first close of any descriptor of it in this process, and with it SQLite's.
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd_ < 0) throw std::runtime_error("cannot open " + path + ": " + std::strerror(errno));
  // An open-file-description lock: it conflicts with any other open of the file,
  // in this process too, and goes when the descriptor is closed or the process ends.
  struct flock whole {};
  whole.l_type = F_WRLCK;
  whole.l_whence = SEEK_SET;
  int rc;
  do {
    rc = ::fcntl(fd_, F_OFD_SETLK, &whole);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    ::close(fd_);
    fd_ = -1;
    if (err == EAGAIN || err == EACCES) throw std::runtime_error("another server is using the database " + db_path);
    throw std::runtime_error("cannot lock " + path + ": " + std::strerror(err));
  }
  struct stat st {};
  if (::fstat(fd_, &st) == 0 && (st.st_mode & 0777) != 0600) ::fchmod(fd_, 0600);
}

DatabaseLock::~DatabaseLock() {
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace brenvo::server

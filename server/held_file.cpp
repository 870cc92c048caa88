/*
 * Keeps request bodies and uploads as files on disk. UploadFolder makes the private folder and
 * clears it of files a stopped server left. HeldFile creates a file there, appends to it, and
 * removes it when the object is destroyed or assigned over, and MappedFile maps a finished file
 * read-only. Failures throw FileError carrying the errno, which NoSpaceLeft sorts into a full disk
 * or not. A process-wide byte budget lets tests make writes fail as on a full disk.
 */
#include "server/held_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

#include "server/db.h"

namespace brenvo::server {
namespace {

constexpr const char kFilePrefix[] = "held-";

// errno is read first, before building the message can change it, and kept in the FileError so
// callers can tell a full disk from other failures.
FileError Failure(const std::string& what, const std::string& path) {
  const int error = errno;
  return FileError(what + " " + path + ": " + std::strerror(error), error);
}

// The bytes held files may still take in all (LimitSpaceForTests), or -1.
std::atomic<int64_t> space_for_tests{-1};

// How many of `wanted` bytes the limit lets a write take, taken from it.
size_t TakeSpace(size_t wanted) {
  // Several writes may take from the budget at once, hence the compare-and-swap loop. A failed
  // exchange reloads room, and the limit may have been lifted meanwhile, so the check stays inside
  // the loop. With 10 bytes left and 25 wanted, 10 are granted and the budget drops to 0; the next
  // call gets 0.
  int64_t room = space_for_tests.load();
  int64_t take = 0;
  do {
    if (room < 0) return wanted;
    take = std::min<int64_t>(room, static_cast<int64_t>(wanted));
  } while (!space_for_tests.compare_exchange_weak(room, room - take));
  return static_cast<size_t>(take);
}

}  // namespace

bool NoSpaceLeft(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// Any negative value becomes -1, the mark for no limit.
void HeldFile::LimitSpaceForTests(int64_t bytes) { space_for_tests = bytes < 0 ? -1 : bytes; }

HeldFile::~HeldFile() { Drop(); }

// The source is left with no path and no descriptor, so its destructor neither closes nor unlinks
// the file that moved.
HeldFile::HeldFile(HeldFile&& other) noexcept
    : path_(std::exchange(other.path_, {})),
      fd_(std::exchange(other.fd_, -1)),
      size_(std::exchange(other.size_, 0)),
      write_error_(std::exchange(other.write_error_, 0)) {}

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
  if (this != &other) {
    // Drop comes first, so the file this object held is closed and removed before it takes the
    // other's.
    Drop();
    path_ = std::exchange(other.path_, {});
    fd_ = std::exchange(other.fd_, -1);
    size_ = std::exchange(other.size_, 0);
    write_error_ = std::exchange(other.write_error_, 0);
  }
  return *this;
}

void HeldFile::Drop() {
  Close();
  if (!path_.empty()) ::unlink(path_.c_str());
  path_.clear();
  size_ = 0;
}

HeldFile HeldFile::Create(const std::string& folder) {
  std::string name = folder + "/" + kFilePrefix + "XXXXXX";
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  // mkostemp fills in the XXXXXX of the writable buffer and creates the file exclusively, so the
  // path is read back from buf. O_CLOEXEC keeps the descriptor from passing to child processes.
  int fd = ::mkostemp(buf.data(), O_CLOEXEC);  // 0600
  if (fd < 0) throw Failure("cannot create a file in", folder);
  HeldFile f;
  f.path_ = buf.data();
  f.fd_ = fd;
  return f;
}

bool HeldFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (fd_ < 0) {
      write_error_ = EBADF;
      return false;
    }
    // Under a test budget a write asks for at most the bytes granted, and a grant of 0 is treated
    // as a failed write with ENOSPC.
    const size_t room = TakeSpace(bytes.size());
    ssize_t n = -1;
    if (room == 0) {
      errno = ENOSPC;
    } else {
      n = ::write(fd_, bytes.data(), room);
    }
    // An interrupted write is retried, and a short write loops on with the rest.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      // A write of 0 bytes has no errno of its own, so it is reported as EIO.
      write_error_ = n == 0 ? EIO : errno;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
    // size_ counts only the bytes actually written.
    size_ += static_cast<uint64_t>(n);
  }
  return true;
}

void HeldFile::Close() {
  // A second call does nothing, since fd_ is -1 after the first.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

MappedFile::MappedFile(const std::string& path) {
  // O_NOFOLLOW refuses a symbolic link as the last part of the path.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) throw Failure("cannot open", path);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    throw Failure("cannot read", path);
  }
  size_ = static_cast<size_t>(st.st_size);
  // An empty file is not mapped, since mmap refuses a length of 0. data_ stays null, and bytes()
  // is then empty.
  if (size_ > 0) {
    // Read whole by every user: its pages are mapped in one go, not one fault each.
    data_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    if (data_ == MAP_FAILED) {
      data_ = nullptr;
      ::close(fd);
      throw Failure("cannot map", path);
    }
  }
  ::close(fd);
}

MappedFile::~MappedFile() {
  if (data_) ::munmap(data_, size_);
}

UploadFolder::UploadFolder(const std::string& db_file) {
  // A database in memory gets a fresh folder under TMPDIR, or under /tmp when TMPDIR is unset or
  // empty.
  if (InMemory(db_file)) {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : "/tmp";
    std::string name = base + "/brenvo-server-XXXXXX";
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw Failure("cannot create a folder in", base);  // 0700
    path_ = buf.data();
    return;
  }
  path_ = db_file + ".uploads";
  // An existing folder is accepted here and checked next.
  if (::mkdir(path_.c_str(), 0700) != 0 && errno != EEXIST) throw Failure("cannot create", path_);
  // Only a real folder of this user is used, never a link to somewhere else.
  struct stat st {};
  if (::lstat(path_.c_str(), &st) != 0) throw Failure("cannot read", path_);
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
    // lstat sees a symbolic link as a link, so it lands here. errno is set so that the message and
    // the FileError carry a cause.
    errno = EPERM;
    throw Failure("not a private folder:", path_);
  }
  // Only the permission bits are compared, and a folder of 0755 is narrowed to 0700.
  if ((st.st_mode & 0777) != 0700 && ::chmod(path_.c_str(), 0700) != 0) throw Failure("cannot protect", path_);
  // Held files do not outlive the server that held them.
  if (DIR* d = ::opendir(path_.c_str())) {
    // Only names that begin with kFilePrefix are removed; the comparison uses the prefix's size
    // less its closing zero. Flags 0 keep unlinkat from removing folders, and a folder that cannot
    // be opened is left as it is.
    while (dirent* e = ::readdir(d)) {
      if (std::strncmp(e->d_name, kFilePrefix, sizeof kFilePrefix - 1) == 0) {
        ::unlinkat(::dirfd(d), e->d_name, 0);
      }
    }
    ::closedir(d);
  }
}

UploadFolder::~UploadFolder() {
  // Fails, and leaves the folder, while anything else is in it.
  ::rmdir(path_.c_str());
}

}  // namespace brenvo::server

#include "server/held_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <utility>
#include <vector>

namespace brenvo::server {
namespace {

constexpr const char kFilePrefix[] = "held-";

std::runtime_error Failure(const std::string& what, const std::string& path) {
  return std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

}  // namespace

HeldFile::~HeldFile() { Drop(); }

HeldFile::HeldFile(HeldFile&& other) noexcept
    : path_(std::exchange(other.path_, {})), fd_(std::exchange(other.fd_, -1)), size_(std::exchange(other.size_, 0)) {}

HeldFile& HeldFile::operator=(HeldFile&& other) noexcept {
  if (this != &other) {
    Drop();
    path_ = std::exchange(other.path_, {});
    fd_ = std::exchange(other.fd_, -1);
    size_ = std::exchange(other.size_, 0);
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
  int fd = ::mkostemp(buf.data(), O_CLOEXEC);  // 0600
  if (fd < 0) throw Failure("cannot create a file in", folder);
  HeldFile f;
  f.path_ = buf.data();
  f.fd_ = fd;
  return f;
}

bool HeldFile::Write(std::string_view bytes) {
  while (!bytes.empty()) {
    if (fd_ < 0) return false;
    ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
    size_ += static_cast<uint64_t>(n);
  }
  return true;
}

void HeldFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

MappedFile::MappedFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) throw Failure("cannot open", path);
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    ::close(fd);
    throw Failure("cannot read", path);
  }
  size_ = static_cast<size_t>(st.st_size);
  if (size_ > 0) {
    data_ = ::mmap(nullptr, size_, PROT_READ, MAP_PRIVATE, fd, 0);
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

UploadFolder::UploadFolder(const std::string& db_path) {
  if (db_path.empty() || db_path == ":memory:") {
    const char* tmp = std::getenv("TMPDIR");
    std::string base = tmp && *tmp ? tmp : "/tmp";
    std::string name = base + "/brenvo-server-XXXXXX";
    std::vector<char> buf(name.begin(), name.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw Failure("cannot create a folder in", base);  // 0700
    path_ = buf.data();
    return;
  }
  path_ = db_path + ".uploads";
  if (::mkdir(path_.c_str(), 0700) != 0 && errno != EEXIST) throw Failure("cannot create", path_);
  // Only a real folder of this user is used, never a link to somewhere else.
  struct stat st {};
  if (::lstat(path_.c_str(), &st) != 0) throw Failure("cannot read", path_);
  if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid()) {
    errno = EPERM;
    throw Failure("not a private folder:", path_);
  }
  if ((st.st_mode & 0777) != 0700 && ::chmod(path_.c_str(), 0700) != 0) throw Failure("cannot protect", path_);
  // Held files do not outlive the server that held them.
  if (DIR* d = ::opendir(path_.c_str())) {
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

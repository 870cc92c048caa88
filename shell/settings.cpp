#include "shell/settings.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/text/ascii.h"

namespace fs = std::filesystem;

namespace {
std::mutex folder_mutex;
std::string folder_override;
}  // namespace

void settings::OverrideProgramFolder(const std::string& folder) {
  std::lock_guard lock(folder_mutex);
  folder_override = folder;
  if (!folder_override.empty() && folder_override.back() != '/') folder_override.push_back('/');
}

std::string rg_QuYunXingMuLu() {
  {
    std::lock_guard lock(folder_mutex);
    if (!folder_override.empty()) return folder_override;
  }
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return {};
  std::string folder = exe.parent_path().string();
  if (folder.empty()) return {};
  if (folder.back() != '/') folder.push_back('/');
  return folder;
}

namespace {

constexpr size_t kMaxValue = 10239;

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  size_t e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t begin = 0;
  while (begin < text.size()) {
    size_t end = text.find('\n', begin);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(begin, end - begin);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    begin = end + 1;
  }
  return lines;
}

// "[name]" gives name; anything else gives no section.
bool SectionName(const std::string& line, std::string* name) {
  std::string t = Trim(line);
  if (t.size() < 2 || t.front() != '[' || t.back() != ']') return false;
  *name = Trim(t.substr(1, t.size() - 2));
  return true;
}

bool KeyValue(const std::string& line, std::string* key, std::string* value) {
  size_t eq = line.find('=');
  if (eq == std::string::npos) return false;
  *key = Trim(line.substr(0, eq));
  *value = Trim(line.substr(eq + 1));
  return !key->empty();
}

// Sets key in section; a missing key goes after the section's last line, a missing
// section at the end of the file.
void SetKey(std::vector<std::string>& lines, const std::string& section, const std::string& key,
            const std::string& value) {
  bool in_section = false, section_seen = false;
  size_t insert_at = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string name, k, v;
    if (SectionName(lines[i], &name)) {
      if (in_section) {  // end of our section: insert before the next one
        insert_at = i;
        break;
      }
      in_section = plat::text::SameAsciiName(name, section);
      if (in_section) {
        section_seen = true;
        insert_at = i + 1;
      }
      continue;
    }
    if (in_section) {
      if (KeyValue(lines[i], &k, &v) && plat::text::SameAsciiName(k, key)) {
        lines[i] = k + "=" + value;
        return;
      }
      if (!Trim(lines[i]).empty()) insert_at = i + 1;
    }
  }
  if (!section_seen) {
    lines.push_back("[" + section + "]");
    insert_at = lines.size();
  }
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert_at), key + "=" + value);
}

// Opens path without blocking and keeps the descriptor only for a regular file (with
// own_only, one of this user's). Anything else seen at the path first (a folder, a
// device, a FIFO, a socket) is not opened at all, and one that took its place before
// the open is closed again at once. On failure errno is ENOENT when nothing is there,
// EINVAL for another kind of file, EPERM for another user's file, else open's.
int OpenRegular(const std::string& path, int flags, bool own_only, mode_t mode = 0) {
  struct stat st {};
  const int seen = (flags & O_NOFOLLOW) != 0 ? ::lstat(path.c_str(), &st) : ::stat(path.c_str(), &st);
  if (seen == 0 && !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    errno = EINVAL;
    return -1;
  }
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (own_only && st.st_uid != ::geteuid())) {
    const int why = S_ISREG(st.st_mode) ? EPERM : EINVAL;
    ::close(fd);
    errno = why;
    return -1;
  }
  return fd;
}

// On failure errno says why (EIO for a write that took nothing).
bool WriteAll(int fd, std::string_view bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = ::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

// Makes a name just made or replaced in the folder of path last through a power cut.
// A folder that cannot be opened is not synced; one whose file system cannot sync a
// folder (EINVAL) counts as synced.
bool SyncFolder(const std::string& path) {
  std::string folder = fs::path(path).parent_path().string();
  if (folder.empty()) folder = ".";
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return true;
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL;
  ::close(fd);
  return ok;
}

// At most limit bytes from the start of fd.
bool ReadUpTo(int fd, size_t limit, std::string* bytes) {
  bytes->clear();
  char buf[4096];
  while (bytes->size() < limit) {
    const size_t want = std::min(sizeof buf, limit - bytes->size());
    const ssize_t n = ::pread(fd, buf, want, static_cast<off_t>(bytes->size()));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    bytes->append(buf, static_cast<size_t>(n));
  }
  return true;
}

enum class FileRead { kMissing, kRead, kRefused };

// Which file a descriptor or a path leads to.
struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileId&) const = default;
};

FileId IdOf(const struct stat& st) { return {st.st_dev, st.st_ino}; }

// The whole of a settings file, and which file it was (through a link, the file the
// link led to); kRefused when something is there that cannot be read (no permission,
// or no regular file).
FileRead ReadSettingsFile(const std::string& file, std::string* bytes, FileId* id = nullptr) {
  bytes->clear();
  const int fd = OpenRegular(file, O_RDONLY, false);
  if (fd < 0) return errno == ENOENT ? FileRead::kMissing : FileRead::kRefused;
  struct stat st {};
  const bool ok = ::fstat(fd, &st) == 0 && ReadUpTo(fd, std::numeric_limits<size_t>::max(), bytes);
  ::close(fd);
  if (id != nullptr) *id = IdOf(st);
  return ok ? FileRead::kRead : FileRead::kRefused;
}

std::atomic<std::chrono::milliseconds::rep> lock_wait{std::chrono::milliseconds(2000).count()};

// flock(fd, how) without blocking, tried again until the lock is had or the lock wait
// has passed (through interruptions by signals; no signal or alarm of its own, as
// other threads run). On failure errno is EWOULDBLOCK when another holder kept the
// lock for the whole wait, else flock's (a file system without flock).
bool LockFile(int fd, int how) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::milliseconds(lock_wait.load());
  for (;;) {
    if (::flock(fd, how | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return false;
    const auto left = end - Clock::now();
    if (left <= Clock::duration::zero()) {
      errno = EWOULDBLOCK;
      return false;
    }
    std::this_thread::sleep_for(std::min<Clock::duration>(left, std::chrono::milliseconds(10)));
  }
}

std::mutex hooks_mutex;
settings::WriteHooks write_hooks;

// A copy of one hook, called outside the hooks' mutex.
template <typename Hook>
Hook HookOf(Hook settings::WriteHooks::*which) {
  std::lock_guard lock(hooks_mutex);
  return write_hooks.*which;
}

void RunHook(std::function<void()> settings::WriteHooks::*which) {
  if (const auto hook = HookOf(which)) hook();
}

// The errno a test makes the temporary file's write fail with; 0 for none.
int TemporaryWriteError() {
  const auto hook = HookOf(&settings::WriteHooks::temporary_write_error);
  return hook ? hook() : 0;
}

// Writers of settings files take this mutex, then flock on a lock file beside the
// file; without a lock file (the folder refuses one) the mutex holds alone.
std::mutex write_mutex;

// The mutex is waited on for as long as it takes (only the login writes); the lock
// file for the lock wait, after which the writer gives up (GaveUp).
class WriteLock {
 public:
  explicit WriteLock(const std::string& file) {
    if (!write_mutex.try_lock()) {
      RunHook(&settings::WriteHooks::waiting);
      write_mutex.lock();
    }
    const std::string path = file + ".lock";
    fd_ = OpenRegular(path, O_RDWR | O_CREAT | O_NOFOLLOW, false, S_IRUSR | S_IWUSR);
    if (fd_ < 0 && errno == EACCES) fd_ = OpenRegular(path, O_RDONLY | O_NOFOLLOW, false);
    if (fd_ < 0) return;
    if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
    if (errno == EWOULDBLOCK) {
      RunHook(&settings::WriteHooks::waiting);
      if (LockFile(fd_, LOCK_EX)) return;
      gave_up_ = errno == EWOULDBLOCK;
    }
    ::close(fd_);  // a file system without flock: the mutex alone
    fd_ = -1;
  }
  ~WriteLock() {
    if (fd_ >= 0) ::close(fd_);
    write_mutex.unlock();
  }
  WriteLock(const WriteLock&) = delete;
  WriteLock& operator=(const WriteLock&) = delete;

  // Another process held the lock file for the whole lock wait.
  bool GaveUp() const { return gave_up_; }

 private:
  int fd_ = -1;
  bool gave_up_ = false;
};

// A write that failed for want of room (a full disk, a quota, the file-size limit
// the process was started under), which the shorter in-place rewrite may still fit.
bool NoRoom(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

enum class Replaced { kDone, kFailed, kRewriteInPlace };

// Writes text to a new file of its own name beside file, readable by the owner only,
// syncs it and renames it over file, then syncs the folder. kRewriteInPlace when the
// folder takes no new file, or the new one no bytes for want of room.
Replaced ReplaceFile(const std::string& file, const std::string& text) {
  std::string temp = file + ".XXXXXX.tmp";
  const int fd = ::mkostemps(temp.data(), 4, O_CLOEXEC);
  if (fd < 0) return Replaced::kRewriteInPlace;
  int error = 0;
  if (::fchmod(fd, S_IRUSR | S_IWUSR) != 0) {
    error = errno;
  } else if (const int made_to_fail = TemporaryWriteError(); made_to_fail != 0) {
    error = made_to_fail;
  } else if (!WriteAll(fd, text) || ::fdatasync(fd) != 0) {
    error = errno;
  }
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error == 0 && std::rename(temp.c_str(), file.c_str()) == 0) {
    return SyncFolder(file) ? Replaced::kDone : Replaced::kFailed;
  }
  ::unlink(temp.c_str());
  return NoRoom(error) ? Replaced::kRewriteInPlace : Replaced::kFailed;
}

// posix_fallocate, which gives its error instead of setting errno.
bool Reserve(int fd, size_t length) {
  if (length == 0) return true;
  int error;
  while ((error = ::posix_fallocate(fd, 0, static_cast<off_t>(length))) == EINTR) {
  }
  errno = error;
  return error == 0;
}

// Rewrites file through its own descriptor: only a regular file of the user's (a link
// to one will do), and only the one that was read (`read`: its device and inode), made
// owner-only first. The new length is reserved before any old byte changes, so a full
// disk or a file-size limit leaves the old text whole; then the text is written, cut
// to its length and synced. A crash in the middle can still leave the file cut.
bool RewriteInPlace(const std::string& file, const std::string& text, const FileId& read) {
  const int fd = OpenRegular(file, O_RDWR, true);
  if (fd < 0) return false;
  struct stat st {};
  bool ok = ::fstat(fd, &st) == 0 && IdOf(st) == read && ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 &&
            Reserve(fd, text.size()) && WriteAll(fd, text) && ::ftruncate(fd, static_cast<off_t>(text.size())) == 0 &&
            ::fdatasync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  return ok;
}

}  // namespace

void settings::SetWriteHooksForTests(WriteHooks hooks) {
  std::lock_guard lock(hooks_mutex);
  write_hooks = std::move(hooks);
}

void settings::SetLockWaitForTests(std::chrono::milliseconds wait) { lock_wait.store(wait.count()); }

void settings::IgnoreFileSizeSignal() {
  struct sigaction current {};
  if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) std::signal(SIGXFSZ, SIG_IGN);
}

std::string rg_DuPeiZhiXiang(const std::string& file, const std::string& section, const std::string& key,
                             const std::string& default_value) {
  if (file.empty() || section.empty() || key.empty()) return {};
  std::string bytes;
  ReadSettingsFile(file, &bytes);
  std::string found = default_value;
  bool in_section = false;
  for (const std::string& line : SplitLines(bytes)) {
    std::string name, k, v;
    if (SectionName(line, &name)) {
      in_section = plat::text::SameAsciiName(name, section);
      continue;
    }
    if (in_section && KeyValue(line, &k, &v) && plat::text::SameAsciiName(k, key)) {
      if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
        v = v.substr(1, v.size() - 2);
      found = v;
      break;
    }
  }
  if (found.size() > kMaxValue) found.resize(kMaxValue);
  return found;
}

int settings::WriteValues(const std::string& file, const std::string& section,
                          const std::vector<std::pair<std::string, std::string>>& values) {
  if (file.empty() || section.empty()) return 0;
  for (const auto& [key, value] : values) {
    if (key.empty()) return 0;
    // A value spanning lines would break the file apart.
    if (value.find_first_of("\r\n") != std::string::npos) return 0;
  }
  WriteLock lock(file);
  if (lock.GaveUp()) return 0;
  std::string bytes;
  FileId read;
  const FileRead found = ReadSettingsFile(file, &bytes, &read);
  if (found == FileRead::kRefused) return 0;  // what cannot be read is never replaced
  std::vector<std::string> lines = SplitLines(bytes);
  for (const auto& [key, value] : values) SetKey(lines, section, key, value);
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  RunHook(&WriteHooks::holding);

  switch (ReplaceFile(file, text)) {
    case Replaced::kDone:
      return 1;
    case Replaced::kFailed:
      return 0;
    case Replaced::kRewriteInPlace:
      break;
  }
  // No new file could be written, but the file that was read may still be the user's.
  return found == FileRead::kRead && RewriteInPlace(file, text, read) ? 1 : 0;
}

int rg_XiePeiZhiXiang(const std::string& file, const std::string& section, const std::string& key,
                      const std::string& value) {
  if (key.empty()) return 0;
  return settings::WriteValues(file, section, {{key, value}});
}

namespace settings {
namespace {

constexpr char kSealedPrefix[] = "enc:v1:";
constexpr size_t kKeySize = 32, kNonceSize = 12, kTagSize = 16;

std::string Base64(const std::string& bytes) {
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

bool Unbase64(const std::string& text, std::string* bytes) {
  if (text.empty() || text.size() % 4 != 0) return false;
  std::string out(text.size() / 4 * 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  if (n < 0) return false;
  size_t pad = static_cast<size_t>(std::count(text.end() - 2, text.end(), '='));
  out.resize(static_cast<size_t>(n) - pad);
  *bytes = out;
  return true;
}

std::string NewKey() {
  std::string key(kKeySize, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), static_cast<int>(kKeySize)) != 1) return {};
  return key;
}

enum class Made { kMade, kThere, kFailed };

// Makes the key file where there is none: the key goes to a new file of its own name,
// synced, that is then linked into place (and the folder synced), so a key that another
// process makes at the same moment is never overwritten (kThere: read that one), and a
// key that has its name has its bytes on disk.
Made MakeKeyFile(const std::string& path, std::string* key) {
  // A folder made here is the user's alone; one that was already there (it may be
  // shared, such as /tmp) keeps its mode.
  const fs::path folder = fs::path(path).parent_path();
  std::error_code ec;
  if (!folder.empty() && fs::create_directories(folder, ec)) ::chmod(folder.c_str(), S_IRWXU);
  *key = NewKey();
  if (key->empty()) return Made::kFailed;
  std::string temp = path + ".XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return Made::kFailed;
  bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, *key) && ::fdatasync(fd) == 0;
  if (::close(fd) != 0) ok = false;
  int placed = ok ? ::link(temp.c_str(), path.c_str()) : -1;
  if (ok && placed != 0 && errno != EEXIST)  // a file system without hard links
    placed = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE);
  const int why = errno;
  ::unlink(temp.c_str());
  if (placed == 0) return SyncFolder(path) ? Made::kMade : Made::kFailed;
  return ok && why == EEXIST ? Made::kThere : Made::kFailed;
}

// The user's key, made on first use when create is set: where there is no file, or an
// empty one. Empty when it cannot be had (another process holding the key's lock for
// the whole lock wait too); a path that holds no usable key file, or a file of another
// length, is then left as it is.
std::string UserKey(bool create) {
  const std::string path = KeyFilePath();
  if (path.empty()) return {};
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool writable = create;
    int fd = create ? OpenRegular(path, O_RDWR, true) : -1;
    if (fd < 0 && (!create || errno == EACCES)) {
      writable = false;
      fd = OpenRegular(path, O_RDONLY, true);
    }
    if (fd < 0) {
      if (errno != ENOENT || !create) return {};
      std::string key;
      const Made made = MakeKeyFile(path, &key);
      if (made == Made::kMade) return key;
      if (made == Made::kFailed) return {};
      continue;  // another writer made it first
    }
    std::string key;
    bool ok = LockFile(fd, LOCK_SH) && ReadUpTo(fd, kKeySize + 1, &key);
    if (ok && key.empty() && writable) {
      // An empty key never sealed anything: fill it, unless another writer has done so
      // since. A file of any other length may be anything but a key, and is never
      // written.
      ok = LockFile(fd, LOCK_EX) && ReadUpTo(fd, kKeySize + 1, &key);
      if (ok && key.empty()) {
        key = NewKey();
        ok = !key.empty() && ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && WriteAll(fd, key) && ::fdatasync(fd) == 0;
        if (!ok) ::ftruncate(fd, 0);  // left empty, to be filled next time
      }
    }
    ::close(fd);
    return ok && key.size() == kKeySize ? key : std::string();
  }
  return {};
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

}  // namespace

std::string UserFolder(const char* variable, const char* under_home) {
  // Relative values are ignored, as the base-directory rules ask.
  auto absolute = [](const char* path) { return path != nullptr && path[0] == '/'; };
  if (const char* x = std::getenv(variable); absolute(x)) return x;
  if (const char* h = std::getenv("HOME"); absolute(h)) return std::string(h) + "/" + under_home;
  return {};
}

std::string KeyFilePath() {
  if (const char* p = std::getenv("BRENVO_KEY_FILE"); p != nullptr && *p != '\0') return p;
  const std::string config = UserFolder("XDG_CONFIG_HOME", ".config");
  return config.empty() ? std::string() : config + "/brenvo/conf.key";
}

std::string SealPassword(const std::string& clear) {
  if (clear.empty()) return {};
  std::string key = UserKey(true);
  if (key.empty()) return {};  // never fall back to clear text
  unsigned char nonce[kNonceSize];
  if (RAND_bytes(nonce, sizeof nonce) != 1) return {};
  CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  std::string sealed(kNonceSize + clear.size() + kTagSize, '\0');
  auto* out = reinterpret_cast<unsigned char*>(sealed.data());
  std::copy(nonce, nonce + kNonceSize, out);
  int len = 0, total = 0;
  if (!ctx ||
      EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                         nonce) != 1 ||
      EVP_EncryptUpdate(ctx.get(), out + kNonceSize, &len, reinterpret_cast<const unsigned char*>(clear.data()),
                        static_cast<int>(clear.size())) != 1)
    return {};
  total = len;
  if (EVP_EncryptFinal_ex(ctx.get(), out + kNonceSize + total, &len) != 1) return {};
  total += len;
  if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, out + kNonceSize + total) != 1) return {};
  return kSealedPrefix + Base64(sealed);
}

std::string OpenPassword(const std::string& stored) {
  const std::string prefix = kSealedPrefix;
  if (stored.compare(0, prefix.size(), prefix) != 0) return stored;  // an older clear value
  std::string sealed;
  if (!Unbase64(stored.substr(prefix.size()), &sealed) || sealed.size() < kNonceSize + kTagSize) return {};
  std::string key = UserKey(false);
  if (key.empty()) return {};
  const auto* in = reinterpret_cast<const unsigned char*>(sealed.data());
  size_t body = sealed.size() - kNonceSize - kTagSize;
  std::string clear(body, '\0');
  CipherCtx ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
  int len = 0;
  unsigned char tag[kTagSize];
  std::copy(in + kNonceSize + body, in + sealed.size(), tag);
  if (!ctx ||
      EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                         in) != 1 ||
      EVP_DecryptUpdate(ctx.get(), reinterpret_cast<unsigned char*>(clear.data()), &len, in + kNonceSize,
                        static_cast<int>(body)) != 1 ||
      EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, tag) != 1)
    return {};
  int tail = 0;
  if (EVP_DecryptFinal_ex(ctx.get(), reinterpret_cast<unsigned char*>(clear.data()) + len, &tail) != 1) return {};
  return clear;
}

}  // namespace settings

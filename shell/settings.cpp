#include "shell/settings.h"

#include <fcntl.h>
#include <openssl/evp.h>
#include <openssl/rand.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <string_view>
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

std::vector<std::string> ReadLines(const std::string& file, bool* exists) {
  std::vector<std::string> lines;
  std::ifstream in(file, std::ios::binary);
  *exists = static_cast<bool>(in);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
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

}  // namespace

namespace settings {
namespace {

// Writes bytes to path as a file only its owner can read or write. The mode is given
// to open() rather than through the umask, which is shared by every thread.
bool WritePrivateFile(const std::string& path, std::string_view bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
  if (fd < 0) return false;
  // A file that was already there keeps its old mode through open().
  bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
  for (size_t done = 0; ok && done < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0)
      ok = false;
    else
      done += static_cast<size_t>(n);
  }
  if (::close(fd) != 0) ok = false;
  return ok;
}

}  // namespace
}  // namespace settings

std::string rg_DuPeiZhiXiang(const std::string& file, const std::string& section, const std::string& key,
                             const std::string& default_value) {
  if (file.empty() || section.empty() || key.empty()) return {};
  bool exists = false;
  std::vector<std::string> lines = ReadLines(file, &exists);
  std::string found = default_value;
  bool in_section = false;
  for (const std::string& line : lines) {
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

int rg_XiePeiZhiXiang(const std::string& file, const std::string& section, const std::string& key,
                      const std::string& value) {
  if (file.empty() || section.empty() || key.empty()) return 0;
  // A value spanning lines would break the file apart.
  if (value.find_first_of("\r\n") != std::string::npos) return 0;
  bool exists = false;
  std::vector<std::string> lines = ReadLines(file, &exists);

  bool in_section = false, section_seen = false, written = false;
  size_t insert_at = lines.size();
  for (size_t i = 0; i < lines.size() && !written; ++i) {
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
        written = true;
      } else if (!Trim(lines[i]).empty()) {
        insert_at = i + 1;
      }
    }
  }
  if (!written) {
    if (!section_seen) {
      lines.push_back("[" + section + "]");
      insert_at = lines.size();
    }
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(insert_at), key + "=" + value);
  }

  // Write a sibling file readable by the owner only, then move it into place.
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  const std::string tmp = file + ".tmp";
  std::remove(tmp.c_str());  // a file or link left there is never written through
  if (!settings::WritePrivateFile(tmp, text)) {
    std::remove(tmp.c_str());
    return 0;
  }
  if (std::rename(tmp.c_str(), file.c_str()) != 0) {
    std::remove(tmp.c_str());
    return 0;
  }
  return 1;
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

// Reads the user's key, making it on first use. Empty when it cannot be had.
std::string UserKey(bool create) {
  std::string path = KeyFilePath();
  if (path.empty()) return {};
  {
    std::ifstream in(path, std::ios::binary);
    std::string key((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (key.size() == kKeySize) return key;
  }
  if (!create) return {};
  // A folder made here is the user's alone; one that was already there (it may be
  // shared, such as /tmp) keeps its mode.
  const fs::path folder = fs::path(path).parent_path();
  std::error_code ec;
  if (!folder.empty() && fs::create_directories(folder, ec)) chmod(folder.c_str(), S_IRWXU);
  std::string key(kKeySize, '\0');
  if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), static_cast<int>(kKeySize)) != 1) return {};
  if (!WritePrivateFile(path, key)) return {};
  return key;
}

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

}  // namespace

std::string KeyFilePath() {
  if (const char* p = std::getenv("BRENVO_KEY_FILE"); p != nullptr && *p != '\0') return p;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x != nullptr && *x != '\0')
    return std::string(x) + "/brenvo/conf.key";
  if (const char* h = std::getenv("HOME"); h != nullptr && *h != '\0')
    return std::string(h) + "/.config/brenvo/conf.key";
  return {};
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

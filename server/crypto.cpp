/*
 * Stores passwords as PBKDF2-HMAC-SHA256 text, checks them, and makes random strings from
 * OpenSSL's generator. HashPassword draws a 16-byte salt, derives a 32-byte key and writes
 * "pbkdf2-sha256$count$salt$hash" in lower-case hex. VerifyPassword parses that text back, derives
 * again with the stored salt and count, and compares the results. A failure of the generator or of
 * PBKDF2 throws std::runtime_error.
 */
#include "server/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>
#include <vector>

namespace brenvo::server {
namespace {

constexpr int kIterations = 60000;
constexpr size_t kHashBytes = 32;

std::string ToHex(const unsigned char* p, size_t n, bool upper) {
  const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  out.reserve(n * 2);
  for (size_t i = 0; i < n; ++i) {
    // Each byte gives two digits, high nibble first, so 0x3c becomes "3c".
    out.push_back(digits[p[i] >> 4]);
    out.push_back(digits[p[i] & 15]);
  }
  return out;
}

bool FromHex(std::string_view hex, std::vector<unsigned char>& out) {
  if (hex.size() % 2) return false;
  out.clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    int v = 0;
    for (int k = 0; k < 2; ++k) {
      char c = hex[i + k];
      // Only lower-case digits are taken, as ToHex writes them for hashes; an 'A' gives -1 and the
      // whole text is refused.
      int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (d < 0) return false;
      v = v * 16 + d;
    }
    out.push_back(static_cast<unsigned char>(v));
  }
  return true;
}

void RandomBytes(unsigned char* p, size_t n) {
  if (RAND_bytes(p, static_cast<int>(n)) != 1) throw std::runtime_error("RAND_bytes failed");
}

std::vector<unsigned char> Derive(std::string_view password, const std::vector<unsigned char>& salt, int iterations) {
  std::vector<unsigned char> out(kHashBytes);
  if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()), salt.data(), static_cast<int>(salt.size()),
                        iterations, EVP_sha256(), static_cast<int>(out.size()), out.data()) != 1) {
    throw std::runtime_error("PBKDF2 failed");
  }
  return out;
}

}  // namespace

std::string HashPassword(std::string_view password) {
  std::vector<unsigned char> salt(16);
  RandomBytes(salt.data(), salt.size());
  auto hash = Derive(password, salt, kIterations);
  return "pbkdf2-sha256$" + std::to_string(kIterations) + "$" + ToHex(salt.data(), salt.size(), false) + "$" +
         ToHex(hash.data(), hash.size(), false);
}

bool VerifyPassword(std::string_view password, std::string_view stored) {
  constexpr std::string_view kPrefix = "pbkdf2-sha256$";
  if (stored.substr(0, kPrefix.size()) != kPrefix) return false;
  stored.remove_prefix(kPrefix.size());
  size_t a = stored.find('$');
  if (a == std::string_view::npos) return false;
  size_t b = stored.find('$', a + 1);
  if (b == std::string_view::npos) return false;
  int iterations = 0;
  for (char c : stored.substr(0, a)) {
    // Checked before the multiply: the largest value this lets through is 10000000 * 10 + 9, which
    // still fits an int.
    if (c < '0' || c > '9' || iterations > 10000000) return false;
    iterations = iterations * 10 + (c - '0');
  }
  std::vector<unsigned char> salt, expected;
  // The stored count is used rather than kIterations, so hashes made with another count still
  // verify; a zero count, or a hash that is not 32 bytes, is refused.
  if (iterations <= 0 || !FromHex(stored.substr(a + 1, b - a - 1), salt) || !FromHex(stored.substr(b + 1), expected) ||
      expected.size() != kHashBytes) {
    return false;
  }
  auto got = Derive(password, salt, iterations);
  // CRYPTO_memcmp takes the same time wherever the bytes differ.
  return CRYPTO_memcmp(got.data(), expected.data(), kHashBytes) == 0;
}

std::string Md5HexUpper(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int len = 0;
  EVP_MD_CTX* ctx = EVP_MD_CTX_new();
  EVP_DigestInit_ex(ctx, EVP_md5(), nullptr);
  EVP_DigestUpdate(ctx, bytes.data(), bytes.size());
  EVP_DigestFinal_ex(ctx, digest, &len);
  EVP_MD_CTX_free(ctx);
  // For MD5, len is 16, which gives 32 upper-case digits.
  return ToHex(digest, len, true);
}

std::string RandomHex(size_t bytes) {
  std::vector<unsigned char> p(bytes);
  RandomBytes(p.data(), p.size());
  return ToHex(p.data(), p.size(), false);
}

std::string RandomAlnum(size_t length) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  std::string out;
  while (out.size() < length) {
    unsigned char b[64];
    RandomBytes(b, sizeof b);
    for (unsigned char c : b) {
      // 256 = 4 * 62 + 8, so taking c % 62 over every byte would favour the first eight
      // characters; dropping 248 to 255 leaves exactly four byte values for each character.
      if (c < 248 && out.size() < length) out.push_back(kAlphabet[c % 62]);  // 248 = 4 * 62
    }
  }
  return out;
}

}  // namespace brenvo::server

/*
 * Computes the digest through OpenSSL's EVP interface and writes each byte as two upper-case
 * hexadecimal digits, high nibble first.
 */
#include "shell/md5.h"

#include <openssl/evp.h>

#include <memory>

namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong {

std::string rg_JiSuanMD5(std::string_view bytes) {
  if (bytes.empty()) return {};
  // The unique_ptr frees the context on every return, including the early returns on failure.
  std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  if (ctx == nullptr || EVP_DigestInit_ex(ctx.get(), EVP_md5(), nullptr) != 1 ||
      EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1 ||
      EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) {
    return {};
  }
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  text.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    // Example: the byte 0x3C gives '3' from the high nibble, then 'C' from the low nibble.
    text.push_back(kHex[digest[i] >> 4]);
    text.push_back(kHex[digest[i] & 0x0F]);
  }
  return text;
}

}  // namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong

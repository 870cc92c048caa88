#pragma once
// Password hashing and random keys (OpenSSL).

#include <string>
#include <string_view>

namespace brenvo::server {

// "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>" with a fresh 16-byte salt.
std::string HashPassword(std::string_view password);
// False for a wrong password or a stored text that is not a hash.
bool VerifyPassword(std::string_view password, std::string_view stored);

std::string Md5HexUpper(std::string_view bytes);
std::string RandomHex(size_t bytes);     // 2 * bytes lower-case hex digits
std::string RandomAlnum(size_t length);  // letters and digits

}  // namespace brenvo::server

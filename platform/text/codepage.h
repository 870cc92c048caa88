#pragma once
// The ANSI code page of the program is code page 936 (GBK). Program texts are UTF-8.

#include <optional>
#include <string>
#include <string_view>

namespace plat::text {

// UTF-8 to GBK bytes. A character GBK cannot hold, or a byte that is not valid UTF-8,
// becomes "?".
std::string ToGbk(std::string_view utf8);
// The same, counting in `replaced` the characters (and stray bytes) that became "?".
std::string ToGbk(std::string_view utf8, size_t& replaced);

// GBK bytes to UTF-8. Empty when the bytes are not valid GBK.
std::optional<std::string> FromGbk(std::string_view gbk);

// GBK bytes to UTF-8, each undecodable byte becoming "?".
std::string FromGbkLossy(std::string_view gbk);

}  // namespace plat::text

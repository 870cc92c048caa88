#pragma once
// ASCII alone, whatever the locale: the blanks around a number in a text, and
// names compared as protocols and key lists spell them (ASCII letters in either
// case, every other byte as it is).

#include <cstddef>
#include <string_view>

namespace plat::text {

// The blanks of the C locale's isspace: space, \t, \n, \v, \f and \r.
constexpr bool AsciiBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

constexpr char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

constexpr bool SameAsciiName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  }
  return true;
}

}  // namespace plat::text

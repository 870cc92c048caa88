#pragma once
// Decoding of the form bodies the client posts: key=value pairs joined by "&",
// each value percent-decoded once and then decoded from code page 936 to UTF-8.

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace brenvo::server {

// Percent-decodes once: "%XX" with two hex digits becomes that byte; any other
// "%" stays as it is, and "+" stays "+".
std::string PercentDecode(std::string_view raw);

struct Form {
  std::map<std::string, std::string> values;  // UTF-8; the first of repeated keys wins

  const std::string* Find(const std::string& key) const;
};

struct FormResult {
  std::optional<Form> form;
  std::string error;  // a message for the user when form is empty
};

// Keys are trimmed of blanks; empty pairs ("&&", a trailing "&") are skipped.
// A pair without "=", an empty key, a value that is not valid GBK or holds a zero
// character other than at its end is refused. Trailing zero characters are dropped.
FormResult ParseForm(std::string_view body);

}  // namespace brenvo::server

/*
 * Escapes values for request bodies in two layers. QuoteLiteral backslash-escapes for quoted
 * literals. EscapeRaw converts to GBK and percent-escapes each byte outside the unreserved set.
 * Literal applies them in that order.
 */
#include "shell/api/quoting.h"

#include "platform/text/codepage.h"

namespace api {
namespace {

bool IsUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
         c == '_' || c == '~';
}

}  // namespace

std::string QuoteLiteral(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    // For example, a"b becomes a\"b and a\b becomes a\\b.
    if (c == '\\' || c == '"') out.push_back('\\');
    out.push_back(c);
  }
  return out;
}

std::string EscapeRaw(std::string_view value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  const std::string gbk = plat::text::ToGbk(value);
  std::string out;
  out.reserve(gbk.size() * 3);
  for (char ch : gbk) {
    // The cast to unsigned char keeps bytes from 0x80 up from indexing kHex with a negative
    // number. Byte 0xD6 becomes "%D6" and a space becomes "%20".
    const auto c = static_cast<unsigned char>(ch);
    if (IsUnreserved(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

std::string Literal(std::string_view value) { return EscapeRaw(QuoteLiteral(value)); }

}  // namespace api

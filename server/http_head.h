#pragma once
// The head of an HTTP/1.x request (request line and header fields), read from
// bytes a client sent, and the reply head the server writes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brenvo::server {

struct HttpHead {
  std::string method, target;
  int minor = 1;                                            // HTTP/1.minor
  std::vector<std::pair<std::string, std::string>> fields;  // names as sent, values without outer blanks

  uint64_t content_length = 0;
  bool transfer_encoding = false;  // any Transfer-Encoding: not taken, the body has no known end
  bool keep_alive = true;
  bool expect_continue = false;  // an HTTP/1.1 client waits for "100 Continue" before its body

  // The value of the first field of that name (names compare without case).
  const std::string* Find(std::string_view name) const;
  bool Has(std::string_view name) const { return Find(name) != nullptr; }
};

// Longest head taken, and most header fields.
inline constexpr size_t kMaxHeadBytes = 16 << 10;
inline constexpr size_t kMaxHeadFields = 100;

// Where a search for the end of a head stands, so that it goes on from there
// when more bytes have come.
struct HeadScan {
  size_t line_start = 0, searched = 0;
  bool request_line_seen = false;
};

// The length of the head at the start of bytes, up to and including the empty
// line that ends it ("\r\n\r\n" or bare "\n" line ends), or npos while it has
// not all come. Empty lines before the request line are part of the head. Called
// again with the same scan on the same bytes grown, it reads only the new ones.
size_t FindHeadEnd(std::string_view bytes, HeadScan& scan);
size_t FindHeadEnd(std::string_view bytes);

// Reads a head as FindHeadEnd delimits it. Refuses (nullopt) a request line that
// is not "METHOD SP target SP HTTP/1.0|1.1", a field that is not "name: value"
// with a token name and no control characters, a folded line, more than
// kMaxHeadFields fields, and a Content-Length that is not digits or differs
// between its copies.
std::optional<HttpHead> ParseHead(std::string_view head);

// "HTTP/1.1 <status> <reason>" with the content type, length and, when the
// connection is to close, "Connection: close"; the body follows the empty line.
std::string ReplyHead(int status, size_t content_length, bool close);

}  // namespace brenvo::server

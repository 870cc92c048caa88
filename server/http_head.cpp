/*
 * Turns the bytes of an HTTP/1.0 or 1.1 request head into an HttpHead, and writes the head of a
 * JSON reply. FindHeadEnd is called as bytes arrive, carrying its HeadScan between calls, until it
 * returns the head's length. ParseHead then reads exactly those bytes: the request line, then each
 * field, deriving content_length, keep_alive and expect_continue as it goes. The token, trimming
 * and list helpers here are shared by both.
 */
#include "server/http_head.h"

#include <algorithm>

#include "platform/text/ascii.h"

namespace brenvo::server {
namespace {

bool TokenChar(unsigned char c) {
  if (c >= '0' && c <= '9') return true;
  // Setting bit 0x20 maps 'A'..'Z' onto 'a'..'z' and leaves lower case as it is, so one range test
  // accepts both cases.
  if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
  switch (c) {
    case '!':
    case '#':
    case '$':
    case '%':
    case '&':
    case '\'':
    case '*':
    case '+':
    case '-':
    case '.':
    case '^':
    case '_':
    case '`':
    case '|':
    case '~':
      return true;
    default:
      return false;
  }
}

bool Token(std::string_view s) {
  // An empty name or method is never a token.
  if (s.empty()) return false;
  for (char c : s) {
    if (!TokenChar(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

using plat::text::SameAsciiName;

// Only spaces and tabs are optional white space here; other blanks stay in the value.
std::string_view TrimOws(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// Calls f for each element of a comma-separated list, without outer blanks.
template <class F>
void EachListItem(std::string_view list, F f) {
  while (true) {
    size_t comma = list.find(',');
    std::string_view item = TrimOws(list.substr(0, comma));
    // Empty items are skipped, so "5, ,5" calls f with "5" twice and an all-blank list calls it
    // never.
    if (!item.empty()) f(item);
    if (comma == std::string_view::npos) return;
    list.remove_prefix(comma + 1);
  }
}

// Splits the next line off text; its "\r\n" or "\n" end is dropped.
std::string_view NextLine(std::string_view& text) {
  size_t nl = text.find('\n');
  std::string_view line = text.substr(0, nl);
  // A last line without '\n' takes the rest of text and leaves text empty.
  text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

}  // namespace

const std::string* HttpHead::Find(std::string_view name) const {
  for (const auto& [n, v] : fields) {
    if (SameAsciiName(n, name)) return &v;
  }
  return nullptr;
}

size_t FindHeadEnd(std::string_view bytes, HeadScan& scan) {
  while (true) {
    // The search restarts at whichever is later: the unfinished line's start or the end of the
    // last search. Old bytes are not read twice, and a line's length is still measured from its
    // start. For "GET / HTTP/1.1\r\n\r\n" the first '\n' is at 15, which marks the request line.
    // The next is at 17, where the one-byte line is "\r", so 18 is returned.
    size_t nl = bytes.find('\n', std::max(scan.line_start, scan.searched));
    if (nl == std::string_view::npos) {
      // line_start stays at the unfinished line, so the next call measures it whole.
      scan.searched = bytes.size();
      return std::string_view::npos;
    }
    size_t len = nl - scan.line_start;
    bool empty = len == 0 || (len == 1 && bytes[scan.line_start] == '\r');
    scan.line_start = nl + 1;
    if (!empty) {
      scan.request_line_seen = true;
    } else if (scan.request_line_seen) {
      return scan.line_start;
    }
  }
}

size_t FindHeadEnd(std::string_view bytes) {
  HeadScan scan;
  return FindHeadEnd(bytes, scan);
}

std::optional<HttpHead> ParseHead(std::string_view head) {
  HttpHead h;
  std::string_view line;
  do {
    // A head of nothing but empty lines is refused.
    if (head.empty()) return std::nullopt;
    line = NextLine(head);
  } while (line.empty());

  size_t sp1 = line.find(' ');
  if (sp1 == std::string_view::npos) return std::nullopt;
  size_t sp2 = line.find(' ', sp1 + 1);
  // Exactly two spaces: a third, even inside the target, refuses the line.
  if (sp2 == std::string_view::npos || line.find(' ', sp2 + 1) != std::string_view::npos) return std::nullopt;
  std::string_view method = line.substr(0, sp1), target = line.substr(sp1 + 1, sp2 - sp1 - 1),
                   version = line.substr(sp2 + 1);
  if (!Token(method) || target.empty()) return std::nullopt;
  for (char c : target) {
    unsigned char u = static_cast<unsigned char>(c);
    if (u <= ' ' || u == 0x7F) return std::nullopt;
  }
  if (version == "HTTP/1.1") {
    h.minor = 1;
  } else if (version == "HTTP/1.0") {
    h.minor = 0;
  } else {
    return std::nullopt;
  }
  h.method = std::string(method);
  h.target = std::string(target);

  bool length_seen = false;
  bool close = false, keep_alive_token = false;
  while (true) {
    line = NextLine(head);
    if (line.empty()) break;
    if (line.front() == ' ' || line.front() == '\t') return std::nullopt;  // folded
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || !Token(line.substr(0, colon))) return std::nullopt;
    std::string_view value = TrimOws(line.substr(colon + 1));
    for (char c : value) {
      unsigned char u = static_cast<unsigned char>(c);
      if ((u < ' ' && u != '\t') || u == 0x7F) return std::nullopt;
    }
    // The count is checked before adding, so a head with kMaxHeadFields + 1 fields is refused.
    if (h.fields.size() >= kMaxHeadFields) return std::nullopt;
    std::string_view name = line.substr(0, colon);
    h.fields.emplace_back(std::string(name), std::string(value));

    if (SameAsciiName(name, "Content-Length")) {
      bool ok = true;
      size_t items = 0;
      EachListItem(value, [&](std::string_view item) {
        ++items;
        uint64_t n = 0;
        for (char c : item) {
          // Checking n before each digit keeps n * 10 + 9 below 2^64, since n is at most 2^60
          // there.
          if (c < '0' || c > '9' || n > (uint64_t{1} << 60)) {
            ok = false;
            return;
          }
          n = n * 10 + static_cast<uint64_t>(c - '0');
        }
        // Copies may repeat within one field ("5, 5") or across fields, but any differing value
        // refuses the head.
        if (length_seen && n != h.content_length) ok = false;
        h.content_length = n;
        length_seen = true;
      });
      // A Content-Length with no digits at all (an empty value) is refused too.
      if (!ok || items == 0) return std::nullopt;
    } else if (SameAsciiName(name, "Transfer-Encoding")) {
      // Any value counts, whatever its coding.
      h.transfer_encoding = true;
    } else if (SameAsciiName(name, "Connection")) {
      EachListItem(value, [&](std::string_view item) {
        close = close || SameAsciiName(item, "close");
        keep_alive_token = keep_alive_token || SameAsciiName(item, "keep-alive");
      });
    } else if (SameAsciiName(name, "Expect")) {
      // An HTTP/1.0 client may not understand "100 Continue": it is never sent one.
      h.expect_continue = h.expect_continue || (h.minor >= 1 && SameAsciiName(value, "100-continue"));
    }
  }
  // "close" always wins. Otherwise HTTP/1.1 stays open, and HTTP/1.0 only with a "keep-alive"
  // token.
  h.keep_alive = !close && (h.minor == 1 || keep_alive_token);
  return h;
}

std::string ReplyHead(int status, size_t content_length, bool close) {
  // Statuses not listed below still go out, with the reason "Error".
  const char* reason = "Error";
  switch (status) {
    case 200:
      reason = "OK";
      break;
    case 400:
      reason = "Bad Request";
      break;
    case 404:
      reason = "Not Found";
      break;
    case 408:
      reason = "Request Timeout";
      break;
    case 411:
      reason = "Length Required";
      break;
    case 413:
      reason = "Payload Too Large";
      break;
    case 431:
      reason = "Request Header Fields Too Large";
      break;
    case 500:
      reason = "Internal Server Error";
      break;
    case 503:
      reason = "Service Unavailable";
      break;
    case 507:
      reason = "Insufficient Storage";
      break;
    default:
      break;
  }
  std::string head =
      "HTTP/1.1 " + std::to_string(status) + " " + reason +
      "\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: " + std::to_string(content_length) + "\r\n";
  if (close) head += "Connection: close\r\n";
  head += "\r\n";
  return head;
}

}  // namespace brenvo::server

/*
 * Checks, writes and repairs UTF-8. IsShortestScalar is the shared test of whether a decoded
 * sequence is already canonical. IsUtf8 rejects any sequence that fails it, while DecodeReplyUtf8
 * copies passing sequences as they stand and rewrites failing ones through AppendUtf8.
 * DecodeReplyUtf8 builds no new string while its input stays canonical and returns a prefix of the
 * input instead.
 */
#include "platform/text/reply_utf8.h"

#include <cstdint>

namespace plat::text {
namespace {

// True when a sequence of len bytes decoding to cp is already the one valid
// encoding of a Unicode scalar value, so its bytes can be copied as they are.
bool IsShortestScalar(uint32_t cp, size_t len) {
  // Lengths 5 and 6 fall to false: such sequences either hold a value that fits in four bytes or
  // go past U+10FFFF.
  switch (len) {
    case 2:
      return cp >= 0x80;
    case 3:
      return cp >= 0x800 && (cp < 0xD800 || cp > 0xDFFF);
    case 4:
      return cp >= 0x10000 && cp <= 0x10FFFF;
    default:
      return false;
  }
}

}  // namespace

bool IsUtf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      ++i;
      continue;
    }
    // A length of 0 marks a continuation byte (0x80-0xBF) or 0xF8-0xFF; 0xC0 and 0xC1 get length 2
    // here and fail later as overlong.
    const size_t len = b < 0xC0 ? 0 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF8 ? 4 : 0;
    // Written as len > n - i so the sum cannot overflow; a sequence cut by the end of the text
    // fails.
    if (len == 0 || len > n - i) return false;
    // 0x7F >> len keeps the lead byte's payload bits: 0x1F, 0x0F and 0x07 for lengths 2 to 4. E2
    // 82 AC gives 2, then (2<<6)|0x02 = 0x82, then (0x82<<6)|0x2C = 0x20AC.
    uint32_t cp = b & (0x7Fu >> len);
    for (size_t k = 1; k < len; ++k) {
      if ((p[i + k] & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    if (!IsShortestScalar(cp, len)) return false;
    i += len;
  }
  return true;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string DecodeReplyUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const size_t n = bytes.size();
  std::string out;
  size_t copied = 0;  // bytes before this index are in out already
  size_t i = 0;
  while (i < n) {
    const unsigned char b = p[i];
    if (b < 0x80) {
      if (b == 0) break;
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp;
    if (b < 0xC0) break;  // a continuation byte cannot begin a sequence
    if (b < 0xE0) {
      len = 2;
      cp = b & 0x1F;
    } else if (b < 0xF0) {
      len = 3;
      cp = b & 0x0F;
    } else if (b < 0xF8) {
      len = 4;
      cp = b & 0x07;
    } else if (b < 0xFC) {
      len = 5;
      cp = b & 0x03;
    } else if (b < 0xFE) {
      len = 6;
      cp = b & 0x01;
    } else
      break;  // 0xFE, 0xFF
    bool whole = true;
    for (size_t k = 1; k < len; ++k) {
      if (i + k >= n || (p[i + k] & 0xC0) != 0x80) {
        whole = false;
        break;
      }
      cp = (cp << 6) | (p[i + k] & 0x3F);
    }
    if (!whole) break;
    // Canonical sequences stay where they are and are copied later in one block with the bytes
    // around them.
    if (IsShortestScalar(cp, len)) {
      i += len;
      continue;
    }
    if (cp == 0) break;
    // A rewrite is never longer than its source: overlong forms shrink, surrogates become a
    // three-byte U+FFFD, values past U+10FFFF go from four or more bytes to three. So n bytes are
    // enough.
    if (out.empty()) out.reserve(n);
    // Flushes the canonical bytes pending since the last rewrite. For "A" C1 81 "B", C1 81 decodes
    // to 0x41 in two bytes, so out gets "A" then "A", copied becomes 3, and the trailing "B" is
    // added at the end: "AAB".
    out.append(bytes.data() + copied, i - copied);
    if (cp >= 0xD800 && (cp <= 0xDFFF || cp > 0x10FFFF)) cp = 0xFFFD;
    AppendUtf8(out, cp);
    i += len;
    copied = i;
  }
  // copied stays 0 only when nothing was rewritten, since each rewrite moves it past a sequence of
  // at least two bytes.
  if (copied == 0) return std::string(bytes.substr(0, i));
  out.append(bytes.data() + copied, i - copied);
  return out;
}

}  // namespace plat::text

#include "platform/text/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <stdexcept>

namespace plat::text {
namespace {

// One iconv descriptor per conversion and call: iconv_t is not safe to share
// between threads, and opening one is cheap next to a network round trip.
class Converter {
 public:
  Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  }
  ~Converter() { iconv_close(cd_); }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  // Converts as much as possible. Returns false at an invalid or unconvertible
  // sequence (in_left/in_ptr then point at it) or true when done.
  bool Run(const char*& in, size_t& in_left, std::string& out) {
    char buffer[4096];
    while (in_left > 0) {
      char* out_ptr = buffer;
      size_t out_left = sizeof buffer;
      size_t rc = iconv(cd_, const_cast<char**>(&in), &in_left, &out_ptr, &out_left);
      out.append(buffer, static_cast<size_t>(out_ptr - buffer));
      if (rc == static_cast<size_t>(-1)) {
        if (errno == E2BIG) continue;
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        return false;
      }
    }
    return true;
  }

 private:
  iconv_t cd_;
};

// Length of the UTF-8 sequence that starts with byte c, or 1 for a stray byte.
size_t Utf8SequenceLength(unsigned char c) {
  if (c < 0x80) return 1;
  if ((c & 0xE0) == 0xC0) return 2;
  if ((c & 0xF0) == 0xE0) return 3;
  if ((c & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

std::string ToGbk(std::string_view utf8) {
  size_t replaced = 0;
  return ToGbk(utf8, replaced);
}

std::string ToGbk(std::string_view utf8, size_t& replaced) {
  replaced = 0;
  std::string out;
  out.reserve(utf8.size());
  Converter conv("GBK", "UTF-8");
  const char* in = utf8.data();
  size_t left = utf8.size();
  while (!conv.Run(in, left, out)) {
    out.push_back('?');
    ++replaced;
    size_t skip = Utf8SequenceLength(static_cast<unsigned char>(*in));
    if (skip > left) skip = left;
    // A cut or malformed sequence gives one "?" for its lead byte only.
    for (size_t i = 1; i < skip; ++i) {
      if ((static_cast<unsigned char>(in[i]) & 0xC0) != 0x80) {
        skip = 1;
        break;
      }
    }
    in += skip;
    left -= skip;
  }
  return out;
}

std::optional<std::string> FromGbk(std::string_view gbk) {
  std::string out;
  out.reserve(gbk.size() * 3 / 2);
  Converter conv("UTF-8", "GBK");
  const char* in = gbk.data();
  size_t left = gbk.size();
  if (!conv.Run(in, left, out)) return std::nullopt;
  return out;
}

std::string FromGbkLossy(std::string_view gbk) {
  std::string out;
  Converter conv("UTF-8", "GBK");
  const char* in = gbk.data();
  size_t left = gbk.size();
  while (!conv.Run(in, left, out)) {
    out.push_back('?');
    ++in;
    --left;
  }
  return out;
}

}  // namespace plat::text

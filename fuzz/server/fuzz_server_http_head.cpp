// Request heads as clients may send them, whole or a few bytes at a time: the
// end of a head is found at the same place however the bytes come, and reading
// a head either refuses it or gives a request line and fields without line ends.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "server/http_head.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace brenvo::server;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t whole = FindHeadEnd(bytes);
  if (whole != std::string_view::npos && (whole == 0 || whole > size)) std::abort();

  HeadScan scan;
  const size_t step = size ? data[0] % 7 + 1 : 1;
  size_t end = std::string_view::npos;
  for (size_t n = 0; n < size && end == std::string_view::npos;) {
    n = std::min(size, n + step);
    end = FindHeadEnd(bytes.substr(0, n), scan);
  }
  if (end != whole) std::abort();

  for (std::string_view head : {bytes, bytes.substr(0, std::min(whole, size))}) {
    auto h = ParseHead(head);
    if (!h) continue;
    if (h->method.empty() || h->target.empty() || h->fields.size() > kMaxHeadFields) std::abort();
    for (const auto& [name, value] : h->fields) {
      if (name.empty() || name.find_first_of(": \r\n") != std::string::npos) std::abort();
      if (value.find_first_of("\r\n") != std::string::npos) std::abort();
    }
  }
  return 0;
}

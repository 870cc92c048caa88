#pragma once
// Posting to the API server: one libcurl easy handle per request, nothing kept
// between requests.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace api {

// Everything a transfer leaves behind. Callers of rg_FaSongQingQiu see only the body;
// the rest is kept for diagnostics and tests.
struct Transfer {
  int result = 0;      // CURLcode; 0 when the transfer completed
  long status = 0;     // HTTP status of the last response, 0 when none came
  long redirects = 0;  // redirects followed
  double total_seconds = 0;
  std::string set_cookie;  // value of the last Set-Cookie header line
  std::string location;    // value of the last Location header line
  std::string body;        // the reply bytes as they arrived (after content decoding)
};

// libcurl's process-wide state. The program sets it up before any other thread
// starts and releases it at exit, once every transfer has ended; a transfer that
// comes without StartTransport sets it up itself.
void StartTransport();
void StopTransport();

// Largest reply body kept by default; a longer reply is abandoned and reads as empty.
inline constexpr size_t kMaxReplyBytes = size_t{256} << 20;

// POSTs body bytes (sent as they are, exact length, form content type) to url.
// header_lines are program texts such as "fy_key:abc"; each is sent in GBK as one
// request header line, in order. A line holding CR or LF is not sent.
// Bounds: at most 10 redirects, 10 s to connect, the transfer is abandoned when it
// moves less than 1 byte/s for 60 s; TLS peer and host checks stay on; no proxy.
Transfer PostBytes(std::string_view url, std::string_view body, const std::vector<std::string>& header_lines = {},
                   size_t max_reply_bytes = kMaxReplyBytes);

// PostBytes to the API base URL (rg_FuWuQiDiZhi) with the reply decoded like
// rg_FaSongQingQiu's. The file upload of the number import posts this way.
std::string PostToServer(std::string_view body, const std::vector<std::string>& header_lines);

}  // namespace api

// Converts the body text to GBK, posts it to the API base URL (rg_FuWuQiDiZhi, no path
// added) and returns the reply decoded as UTF-8 (plat::text::DecodeReplyUtf8). A failed
// transfer gives whatever body bytes arrived, usually none: the empty text.
std::string rg_FaSongQingQiu(std::string_view body);

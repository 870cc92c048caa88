#pragma once
// Posting to the API server: one libcurl easy handle per request, nothing kept
// between requests.

#include <chrono>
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
  std::string body;        // the reply bytes (after content decoding); none when result is not 0
};

// libcurl's process-wide state. The program sets it up before any other thread
// starts and releases it at exit, once every transfer has ended; a transfer that
// comes without StartTransport sets it up itself.
void StartTransport();
void StopTransport();

// Largest reply body kept by default; a longer reply is abandoned and reads as empty.
inline constexpr size_t kMaxReplyBytes = size_t{256} << 20;

// A transfer that moves fewer than kSlowestBytesPerSecond bytes a second over the
// low-speed window is given up, one that trickles as one that is silent.
inline constexpr long kSlowestBytesPerSecond = 64;
inline constexpr std::chrono::seconds kLowSpeedWindow{60};
// Tests shorten the window and set kLowSpeedWindow back when they are done.
void SetLowSpeedWindowForTests(std::chrono::seconds window);

// POSTs body bytes (sent as they are, exact length, form content type) to url.
// header_lines are program texts such as "fy_key:abc"; each is sent in GBK as one
// request header line, in order. A line holding CR or LF is not sent.
// Bounds: at most 10 redirects, 10 s to connect, and the transfer is given up when
// it moves less than 64 bytes a second over 60 s. There is no overall time-out: a
// server that keeps sending faster holds the request as long as its reply lasts
// (at most max_reply_bytes). TLS peer and host checks stay on; no proxy.
// A transfer that ends in an error keeps no body, whatever bytes came.
Transfer PostBytes(std::string_view url, std::string_view body, const std::vector<std::string>& header_lines = {},
                   size_t max_reply_bytes = kMaxReplyBytes);

// PostBytes to the API base URL (rg_FuWuQiDiZhi) with the reply decoded like
// rg_FaSongQingQiu's. The file upload of the number import posts this way.
std::string PostToServer(std::string_view body, const std::vector<std::string>& header_lines);

}  // namespace api

// Converts the body text to GBK, posts it to the API base URL (rg_FuWuQiDiZhi, no path
// added) and returns the reply decoded as UTF-8 (plat::text::DecodeReplyUtf8). A failed
// transfer gives the empty text, whatever body bytes arrived.
std::string rg_FaSongQingQiu(std::string_view body);

/*
 * Posts requests to the API server through libcurl, with one easy handle for each call. The
 * process-wide libcurl setup runs once through call_once, and StopTransport releases it only when
 * that setup succeeded. PostBytes sets the handle's options, collects the reply through OnBody
 * under a size cap, and collects the Set-Cookie and Location values through OnHeader into the same
 * Transfer. PostToServer and rg_FaSongQingQiu post to the server's base URL and decode the reply.
 */
#include "shell/api/transport.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <mutex>

#include "platform/text/ascii.h"
#include "platform/text/codepage.h"
#include "platform/text/reply_utf8.h"
#include "shell/api/globals.h"

namespace api {
namespace {

// Atomic and read at each PostBytes, so a change affects only transfers that start afterwards.
std::atomic<long> g_low_speed_seconds{kLowSpeedWindow.count()};
std::once_flag g_curl_once;
std::atomic<bool> g_curl_ready{false};

void EnsureCurlInitialised() {
  // The flag records whether setup succeeded. call_once does not run again after a failure, so the
  // setup is never retried.
  std::call_once(g_curl_once, [] { g_curl_ready.store(curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK); });
}

struct Sink {
  Transfer* transfer;
  size_t limit;
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const size_t n = size * count;
  // Written as a subtraction so that size plus n cannot wrap; body.size() never exceeds the limit,
  // so the subtraction cannot wrap either. With a limit of 100, a 90-byte body and a 20-byte
  // chunk, 20 > 10, and returning 0 makes libcurl stop with a write error.
  if (n > sink->limit - sink->transfer->body.size()) return 0;  // abandons the transfer
  sink->transfer->body.append(data, n);
  return n;
}

// Value of a header line "Name: value\r\n" when its name is `name` (any case).
bool HeaderValue(std::string_view line, std::string_view name, std::string& value) {
  // The name must be followed directly by ':', so "Set-Cookie :" with a blank before the colon
  // does not match.
  if (line.size() <= name.size() || line[name.size()] != ':') return false;
  if (!plat::text::SameAsciiName(line.substr(0, name.size()), name)) return false;
  std::string_view v = line.substr(name.size() + 1);
  while (!v.empty() && (v.front() == ' ' || v.front() == '\t')) v.remove_prefix(1);
  while (!v.empty() && (v.back() == '\r' || v.back() == '\n' || v.back() == ' ')) v.remove_suffix(1);
  value.assign(v);
  return true;
}

size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t n = size * count;
  const std::string_view line(data, n);
  // A Set-Cookie line is not tested again as Location. When redirects are followed, libcurl passes
  // on the header lines of each response, so a later value replaces an earlier one.
  if (!HeaderValue(line, "set-cookie", transfer->set_cookie)) {
    HeaderValue(line, "location", transfer->location);
  }
  return n;
}

struct EasyHandle {
  // curl_easy_init can return null; PostBytes checks for this before using the handle.
  CURL* curl = curl_easy_init();
  curl_slist* headers = nullptr;
  ~EasyHandle() {
    if (curl) curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
  }
};

}  // namespace

void SetLowSpeedWindowForTests(std::chrono::seconds window) { g_low_speed_seconds.store(window.count()); }

void StartTransport() { EnsureCurlInitialised(); }

void StopTransport() {
  if (g_curl_ready.exchange(false)) curl_global_cleanup();
}

Transfer PostBytes(std::string_view url, std::string_view body, const std::vector<std::string>& header_lines,
                   size_t max_reply_bytes) {
  EnsureCurlInitialised();
  Transfer transfer;
  EasyHandle h;
  if (!h.curl) {
    transfer.result = CURLE_FAILED_INIT;
    return transfer;
  }
  CURL* c = h.curl;
  const std::string url_bytes = plat::text::ToGbk(url);
  curl_easy_setopt(c, CURLOPT_URL, url_bytes.c_str());
  curl_easy_setopt(c, CURLOPT_TCP_FASTOPEN, 1L);
  curl_easy_setopt(c, CURLOPT_POST, 1L);
  for (const std::string& line : header_lines) {
    // A line holding CR or LF is skipped, so one entry cannot add a second header line.
    if (line.find_first_of("\r\n") != std::string::npos) continue;
    curl_slist* next = curl_slist_append(h.headers, plat::text::ToGbk(line).c_str());
    // If the append fails, the list built so far is kept.
    if (next) h.headers = next;
  }
  if (h.headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, h.headers);
  // The size is set before COPYPOSTFIELDS, so libcurl copies exactly body.size() bytes, embedded
  // NULs included. An empty body passes "" because data() may be null.
  curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
  curl_easy_setopt(c, CURLOPT_COPYPOSTFIELDS, body.empty() ? "" : body.data());
  // The empty string accepts every encoding libcurl supports, and the body is stored after
  // decoding.
  curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 10L);
  // An empty proxy string turns off any proxy, including one named in the environment.
  curl_easy_setopt(c, CURLOPT_PROXY, "");
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 10L);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, kSlowestBytesPerSecond);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, g_low_speed_seconds.load());
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_PROXY_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(c, CURLOPT_PROXY_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // called from worker threads
  // The sink lives on the stack for the whole of curl_easy_perform.
  Sink sink{&transfer, max_reply_bytes};
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, &OnBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &sink);
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, &OnHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);

  transfer.result = curl_easy_perform(c);
  // Bytes of a transfer given up (too slow, too long, cut short) are no reply,
  // even when they read as one.
  if (transfer.result != CURLE_OK) transfer.body.clear();
  // The status is read even after a failure, and stays 0 when no response came.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &transfer.status);
  curl_easy_getinfo(c, CURLINFO_REDIRECT_COUNT, &transfer.redirects);
  curl_easy_getinfo(c, CURLINFO_TOTAL_TIME, &transfer.total_seconds);
  return transfer;
}

std::string PostToServer(std::string_view body, const std::vector<std::string>& header_lines) {
  // A failed transfer keeps no body, so what gets decoded here is empty.
  return plat::text::DecodeReplyUtf8(PostBytes(rg_FuWuQiDiZhi.Get(), body, header_lines).body);
}

}  // namespace api

// No extra header lines are sent, and the text is converted to GBK before posting.
std::string rg_FaSongQingQiu(std::string_view body) { return api::PostToServer(plat::text::ToGbk(body), {}); }

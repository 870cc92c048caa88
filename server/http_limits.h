#pragma once
// The bounds the HTTP side of brenvo-server reads requests within.

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace brenvo::server {

struct HttpLimits {
  // The head of a request must be in within head_timeout of the connection being
  // ready for it (accepted, or its last reply sent); a connection that sends
  // nothing of a next request for idle_timeout is closed without a reply.
  std::chrono::milliseconds head_timeout{10000};
  std::chrono::milliseconds idle_timeout{5000};
  // A body, and a reply, must move at min_rate bytes a second or more once
  // grace has passed: after t seconds at least (t - grace) * min_rate bytes.
  // Refused requests get a reply before their connection closes.
  std::chrono::milliseconds grace{10000};
  uint64_t min_rate = 16 << 10;
  uint64_t max_body = uint64_t{64} << 20;
  // Bodies up to memory_body bytes are read into memory, larger ones into a file
  // of the upload folder; the files of requests being read hold at most
  // spool_bytes together, and a body that would pass it is refused.
  size_t memory_body = 16 << 10;
  uint64_t spool_bytes = uint64_t{1} << 30;
  // Connections open at once (at least one); more wait in the listening queue.
  size_t max_connections = 2048;
  // Requests are handled by this many workers (at least one). A request reaches
  // a worker only once it has come whole, so a slow client holds a connection,
  // never a worker.
  size_t workers = 64;
};

}  // namespace brenvo::server

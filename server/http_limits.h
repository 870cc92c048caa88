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
  // Refused requests get a reply before their connection closes; one refused
  // while its body is still to come gets it at once, and its body is then read
  // and dropped within the same bounds before the connection closes.
  std::chrono::milliseconds grace{10000};
  uint64_t min_rate = 16 << 10;
  // Bodies over max_body are refused at their head, and so are those over
  // max_anonymous_body of requests that name no live session there: every
  // form, whose key is in its body. The client's forms are far smaller.
  uint64_t max_body = uint64_t{64} << 20;
  uint64_t max_anonymous_body = uint64_t{8} << 20;
  // Bodies up to memory_body bytes are read into memory, larger ones into a file
  // of the upload folder. Such a file holds room by the bytes that have come,
  // not by the length declared, until its request has been handled: at most
  // spool_bytes together for requests that name a live session at their head,
  // and apart from them anonymous_spool_bytes for the others, so that clients
  // without a login cannot take the room of uploads. A body whose bytes would
  // pass its budget is refused then, and its file removed.
  size_t memory_body = 16 << 10;
  uint64_t spool_bytes = uint64_t{896} << 20;
  uint64_t anonymous_spool_bytes = uint64_t{128} << 20;
  // Replies built and not yet sent wait in memory up to reply_memory bytes over
  // every connection, head included; a reply that would pass it waits in a file
  // of the spool folder, within reply_spool_bytes over every connection, and is
  // sent from there. A reply that finds both full is refused with 503 ("busy"),
  // and one larger than each of them on its own with 503 ("too large, ask for
  // pages"), before any file is written. The room goes back once the reply is
  // sent or its connection closes. Replies of at most 4 KiB are always held,
  // counted on top. Outside both budgets are the reply being built (one at a
  // time: queries run under the database lock) and those a worker is putting
  // behind their head or writing to their file once the lock is free (at most
  // one a worker).
  uint64_t reply_memory = uint64_t{64} << 20;
  uint64_t reply_spool_bytes = uint64_t{1} << 30;
  // Connections open at once (at least one); more wait in the listening queue.
  // Fewer when the descriptor limit (RLIMIT_NOFILE's soft limit when the front
  // starts) has no room for them: a connection may take two descriptors (its
  // socket, and a file for its body or its reply), and those open when the
  // front starts, 8 more and one for each worker are kept for the server's own
  // files, so that a full house of connections never leaves an upload without a
  // file.
  size_t max_connections = 2048;
  // Requests are handled by this many workers (at least one). A request reaches
  // a worker only once it has come whole, so a slow client holds a connection,
  // never a worker. When the descriptor limit leaves room for fewer than 64
  // connections, workers give up their descriptors first, down to 4.
  size_t workers = 64;
};

}  // namespace brenvo::server

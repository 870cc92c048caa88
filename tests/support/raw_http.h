#pragma once
// A client that writes HTTP bytes by hand, for what a library client never sends:
// partial, slow, pipelined or malformed requests, and bodies sent from a small
// buffer however large they are. Free of any test framework, so that the server
// bench uses it as the server tests do.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace brenvo::test {

// A connection to 127.0.0.1:port, or -1. With a receive window (bytes), the
// client's side holds little of what it has not read, as a distant client's
// would: the rest stays with the server.
inline int ConnectTo(int port, int receive_window = 0) {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return -1;
  if (receive_window > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_window, sizeof receive_window);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(port));
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

inline bool SendAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// True once the server has given up on the connection: it closed it, or
// answered it before closing.
inline bool Dropped(int fd) {
  pollfd p{fd, POLLIN, 0};
  return poll(&p, 1, 0) > 0;
}

struct RawReply {
  int status = 0;  // 0 when no whole reply came
  std::string head, body;
};

// Reads one reply (framed by its Content-Length) from fd; `pending` keeps bytes
// read past it for the next call. Gives up after `wait` without a byte.
inline RawReply ReadReply(int fd, std::string& pending, std::chrono::seconds wait = std::chrono::seconds(30)) {
  RawReply r;
  if (fd < 0) return r;
  char buf[65536];
  for (;;) {
    size_t end = pending.find("\r\n\r\n");
    if (end != std::string::npos) {
      std::string head = pending.substr(0, end + 4);
      size_t length = 0;
      for (const char* name : {"Content-Length:", "content-length:"}) {
        size_t at = head.find(name);
        if (at != std::string::npos) length = std::stoul(head.substr(at + 15));
      }
      if (pending.size() >= end + 4 + length) {
        r.head = head;
        r.status = head.rfind("HTTP/1.", 0) == 0 && head.size() > 12 ? std::atoi(head.c_str() + 9) : 0;
        r.body = pending.substr(end + 4, length);
        pending.erase(0, end + 4 + length);
        return r;
      }
    }
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(std::chrono::milliseconds(wait).count())) != 1) return r;
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n <= 0) return r;
    pending.append(buf, static_cast<size_t>(n));
  }
}

inline RawReply ReadReply(int fd, std::chrono::seconds wait = std::chrono::seconds(30)) {
  std::string pending;
  return ReadReply(fd, pending, wait);
}

// How the server ended the connection: in order (its end of the stream came),
// with a reset, or not within the time waited. Bytes that come before the end
// are added to *extra when given.
enum class ConnectionEnd { kNone, kInOrder, kReset };
inline ConnectionEnd WaitForEnd(int fd, std::chrono::seconds wait, std::string* extra = nullptr) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  char buf[4096];
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 100) != 1) continue;
    ssize_t n = recv(fd, buf, sizeof buf, 0);
    if (n == 0) return ConnectionEnd::kInOrder;
    if (n < 0) return ConnectionEnd::kReset;
    if (extra) extra->append(buf, static_cast<size_t>(n));
  }
  return ConnectionEnd::kNone;
}

// Whether the server closes the connection (reads end) within `wait`.
inline bool ClosedWithin(int fd, std::chrono::seconds wait) { return WaitForEnd(fd, wait) != ConnectionEnd::kNone; }

// Whether the server ends the connection in order within `wait`: it read all it
// was sent, or nothing was left unread, so no reset came.
inline bool EndsInOrderWithin(int fd, std::chrono::seconds wait, std::string* extra = nullptr) {
  return WaitForEnd(fd, wait, extra) == ConnectionEnd::kInOrder;
}

inline std::string PostHead(size_t length, const std::string& extra = "") {
  return "POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n" + extra +
         "Content-Length: " + std::to_string(length) + "\r\n\r\n";
}

// Posts the form `body` on a connection of its own and reads its reply (status
// 0 when none came within `wait`).
inline RawReply PostOnce(int port, std::string_view body, std::chrono::seconds wait = std::chrono::seconds(30)) {
  const int fd = ConnectTo(port);
  if (fd < 0) return {};
  RawReply r = SendAll(fd, PostHead(body.size()) + std::string(body)) ? ReadReply(fd, wait) : RawReply{};
  close(fd);
  return r;
}

// Uploads `size` bytes of readable items as text under the session `key` on a
// connection of its own, sent from a buffer of 1 MiB so that the client side
// holds little of it, and returns the reply.
inline RawReply UploadFromSmallBuffer(int port, const std::string& key, size_t size,
                                      std::chrono::seconds wait = std::chrono::seconds(30)) {
  // Built once: a caller measuring the process's memory sees no client buffers come and go.
  static const std::string chunk = [] {
    std::string c;
    while (c.size() < (size_t{1} << 20)) c += "customer_13700001234&";
    c.resize(size_t{1} << 20);
    return c;
  }();
  char mib[32];
  std::snprintf(mib, sizeof mib, "%.2f", static_cast<double>(size) / (1 << 20));
  const int fd = ConnectTo(port);
  if (fd < 0) return {};
  bool sent = SendAll(fd, PostHead(size, "fy-type: txt;" + std::string(mib) + "\r\nfy_key: " + key + "\r\n"));
  for (size_t done = 0; sent && done < size; done += chunk.size()) {
    sent = SendAll(fd, std::string_view(chunk).substr(0, std::min(chunk.size(), size - done)));
  }
  RawReply r = ReadReply(fd, wait);
  close(fd);
  return r;
}

// Resident memory of this process in bytes (0 when unknown).
inline size_t ResidentBytes() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoul(line.substr(6)) * 1024;
  }
  return 0;
}

}  // namespace brenvo::test

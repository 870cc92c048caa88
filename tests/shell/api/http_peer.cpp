/*
 * Implements the test HTTP peer on plain POSIX sockets. The constructor binds a listening socket
 * on a kernel-chosen loopback port, opens a self-pipe and starts a thread running Serve. Serve
 * answers one connection at a time: Answer reads a whole request, records it under the mutex,
 * picks the canned reply and sends it at once or through Trickle. The destructor writes to the
 * pipe to wake the poll in Serve or Trickle, then joins the thread before closing the descriptors.
 * The free helpers pick headers and bodies out of raw request text.
 */
#include "tests/shell/api/http_peer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <stdexcept>

namespace apitest {
namespace {

std::string Lower(std::string s) {
  // Passing each byte through unsigned char keeps std::tolower defined for bytes above 127.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

int BindLoopback() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  if (fd < 0) throw std::runtime_error("socket");
  int one = 1;
  // SO_REUSEADDR lets the same port be bound again right after an earlier socket on it has closed.
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the kernel for a free ephemeral port, and PortOf reads back the one it chose.
  addr.sin_port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    close(fd);
    throw std::runtime_error("bind");
  }
  return fd;
}

int PortOf(int fd) {
  sockaddr_in addr{};
  socklen_t len = sizeof addr;
  getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  return ntohs(addr.sin_port);
}

}  // namespace

RawHttpPeer::RawHttpPeer(std::vector<std::string> replies) : RawHttpPeer(std::move(replies), Pace{}) {}

RawHttpPeer::RawHttpPeer(std::vector<std::string> replies, Pace pace) : replies_(std::move(replies)), pace_(pace) {
  listen_fd_ = BindLoopback();
  // The backlog of 16 lets clients connect while an earlier request is still being answered.
  if (listen(listen_fd_, 16) != 0) throw std::runtime_error("listen");
  port_ = PortOf(listen_fd_);
  // The pipe's read end is polled alongside the sockets so the destructor can wake the thread.
  if (pipe(wake_) != 0) throw std::runtime_error("pipe");
  thread_ = std::thread([this] { Serve(); });
}

RawHttpPeer::~RawHttpPeer() {
  const char c = 'x';
  (void)!write(wake_[1], &c, 1);
  thread_.join();
  close(listen_fd_);
  close(wake_[0]);
  close(wake_[1]);
}

std::vector<std::string> RawHttpPeer::requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void RawHttpPeer::Serve() {
  for (;;) {
    pollfd fds[2] = {{listen_fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    // The timeout is infinite, so only a connection or the pipe wakes the loop. A failed poll,
    // such as one cut short by a signal, is simply retried.
    if (poll(fds, 2, -1) < 0) continue;
    // The wake-up is checked before the listening socket, so shutdown wins over a pending
    // connection.
    if (fds[1].revents) return;
    if (fds[0].revents & POLLIN) {
      const int fd = accept(listen_fd_, nullptr, nullptr);
      if (fd >= 0) {
        // Connections are handled in turn on this one thread, so a paced reply holds up the next
        // accept until it ends.
        Answer(fd);
        close(fd);
      }
    }
  }
}

void RawHttpPeer::Answer(int fd) {
  std::string request;
  char buffer[65536];
  size_t body_start = std::string::npos;
  size_t want = 0;
  for (;;) {
    // Until the blank line is seen, the headers are searched again after each read. Once it is
    // found, want is the head length plus Content-Length; for example, a 100-byte head with
    // Content-Length: 20 gives 120.
    if (body_start == std::string::npos) {
      const size_t end = request.find("\r\n\r\n");
      if (end != std::string::npos) {
        body_start = end + 4;
        const std::string length = HeaderOf(request.substr(0, body_start), "content-length");
        want = body_start + (length.empty() ? 0 : std::stoul(length));
      }
    }
    if (body_start != std::string::npos && request.size() >= want) break;
    const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
    // End of stream or an error stops reading, and whatever arrived is still recorded and
    // answered.
    if (n <= 0) break;
    request.append(buffer, static_cast<size_t>(n));
  }
  std::string reply;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back(request);
    // k is this request's index capped at the last reply. With three replies, the fifth request
    // gets replies_[2].
    const size_t k = std::min(requests_.size(), replies_.size()) - 1;
    reply = replies_.empty() ? std::string() : replies_[k];
  }
  if (pace_.bytes > 0) {
    Trickle(fd, reply);
    return;
  }
  size_t sent = 0;
  while (sent < reply.size()) {
    const ssize_t n = send(fd, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) break;
    sent += static_cast<size_t>(n);
  }
  // Closing the sending side marks the end of the reply for clients that read until end of stream.
  shutdown(fd, SHUT_WR);
}

void RawHttpPeer::Trickle(int fd, const std::string& reply) {
  using Clock = std::chrono::steady_clock;
  // The bound is measured once from the start of answering, not per step.
  const Clock::time_point end = Clock::now() + pace_.bound;
  size_t sent = 0;
  for (;;) {
    if (sent < reply.size()) {
      const ssize_t n = send(fd, reply.data() + sent, std::min(pace_.bytes, reply.size() - sent), MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<size_t>(n);
    }
    const Clock::time_point now = Clock::now();
    if (now >= end) return;
    // While bytes remain it waits one step. Once all are sent it waits out the rest of the bound,
    // so a reply shorter than its Content-Length stalls the client.
    const auto wait = sent < reply.size() ? pace_.every : end - now;
    pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    // Rounding up to whole milliseconds keeps a sub-millisecond wait from becoming a zero timeout
    // that spins.
    const int ready = poll(fds, 2, static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(wait).count()));
    if (ready < 0) continue;
    if (fds[1].revents) return;  // the peer is going away
    char c = 0;
    // Readable data is consumed one byte at a time so poll does not stay ready on it.
    if (fds[0].revents && recv(fd, &c, 1, 0) <= 0) return;  // the client closed
  }
}

std::string RawHttpPeer::Response(int status, const std::string& body, const std::string& extra_headers) {
  // extra_headers must end each of its lines with CRLF itself, since only the blank line follows
  // it.
  return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " + std::to_string(body.size()) +
         "\r\nConnection: close\r\n" + extra_headers + "\r\n" + body;
}

std::string BodyOf(const std::string& request) {
  const size_t end = request.find("\r\n\r\n");
  // Without the blank line there is no body, and the empty string is returned.
  return end == std::string::npos ? std::string() : request.substr(end + 4);
}

bool HasHeader(const std::string& request, const std::string& name) {
  const std::string head = Lower(request.substr(0, request.find("\r\n\r\n") + 2));
  return head.find("\r\n" + Lower(name) + ":") != std::string::npos;
}

std::string HeaderOf(const std::string& request, const std::string& name) {
  const std::string head = request.substr(0, request.find("\r\n\r\n") + 2);
  const std::string lower = Lower(head);
  // Putting CRLF before the name matches only a header name at a line start, never the request
  // line or a value.
  const size_t at = lower.find("\r\n" + Lower(name) + ":");
  if (at == std::string::npos) return {};
  // Skips the CRLF, the name and the colon, then any spaces. For "\r\nContent-Length: 12\r\n" the
  // value is "12".
  size_t begin = at + 2 + name.size() + 1;
  while (begin < head.size() && head[begin] == ' ') ++begin;
  return head.substr(begin, head.find("\r\n", begin) - begin);
}

int ClosedPort() {
  const int fd = BindLoopback();
  const int port = PortOf(fd);
  close(fd);  // bound but never listening, then released: connections are refused
  return port;
}

}  // namespace apitest

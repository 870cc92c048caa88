#pragma once
// A tiny HTTP peer for transport tests: listens on an ephemeral loopback port,
// records the raw bytes of every request and answers each with a canned reply.

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace apitest {

class RawHttpPeer {
 public:
  // How a paced peer sends: `bytes` at a time, one step every `every`. Once the
  // reply is out it keeps the connection open (a reply shorter than its
  // Content-Length then stalls); it closes when the client does, and in any
  // case `bound` after it began to answer, so that a client that never gives up
  // still ends. bytes 0: the whole reply at once, then the sending side closes.
  struct Pace {
    size_t bytes = 0;
    std::chrono::milliseconds every{0};
    std::chrono::milliseconds bound{0};
  };

  // replies[k] answers the k-th request; the last one answers every later request.
  explicit RawHttpPeer(std::vector<std::string> replies);
  RawHttpPeer(std::vector<std::string> replies, Pace pace);
  ~RawHttpPeer();
  RawHttpPeer(const RawHttpPeer&) = delete;
  RawHttpPeer& operator=(const RawHttpPeer&) = delete;

  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  std::vector<std::string> requests() const;

  // A complete response with Content-Length and Connection: close.
  static std::string Response(int status, const std::string& body, const std::string& extra_headers = "");

 private:
  void Serve();
  void Answer(int fd);
  void Trickle(int fd, const std::string& reply);

  std::vector<std::string> replies_;
  Pace pace_;
  int listen_fd_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};

// The body of a raw request (after the blank line).
std::string BodyOf(const std::string& request);
// The value of a header of a raw request, "" when absent (name matched in any case).
std::string HeaderOf(const std::string& request, const std::string& name);
bool HasHeader(const std::string& request, const std::string& name);

// A loopback port that nothing listens on.
int ClosedPort();

}  // namespace apitest

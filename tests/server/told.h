#pragma once
// Standard error as the server tells it. Its lines are written by a thread of
// their own: a capture first waits until what was told before it is written,
// and its end until what was told since is, so that no test races the writer.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include "server/failure.h"

namespace brenvo::server::testing {

// Tests count every line they cause: the limit of one line a second of each
// kind is off unless a test turns it on (ToldInterval).
inline const bool kEveryLineTold = (SetToldIntervalForTests(std::chrono::milliseconds(0)), true);

inline void CaptureTold() {
  EXPECT_TRUE(FlushToldForTests()) << "lines told before the capture were not written";
  ::testing::internal::CaptureStderr();
}

inline std::string CapturedTold() {
  EXPECT_TRUE(FlushToldForTests()) << "lines told were not written";
  return ::testing::internal::GetCapturedStderr();
}

// The limit of one line a second of each kind at `interval` while the object lives.
class ToldInterval {
 public:
  explicit ToldInterval(std::chrono::milliseconds interval) { SetToldIntervalForTests(interval); }
  ~ToldInterval() { SetToldIntervalForTests(std::chrono::milliseconds(0)); }
  ToldInterval(const ToldInterval&) = delete;
  ToldInterval& operator=(const ToldInterval&) = delete;
};

// A pipe filled to the brim before anyone writes to it, so that a write waits
// until someone reads. It is filled through an open file description of its
// own: its ends stay blocking, as a standard error is. When the object goes it
// is read to its end, for at most 10 s, so that no writer is left waiting on it,
// whatever the test did.
class FullPipe {
 public:
  FullPipe() {
    if (pipe2(fds_, O_CLOEXEC) != 0) {
      ADD_FAILURE() << "cannot make a pipe";
      return;
    }
    const std::string self = "/proc/self/fd/" + std::to_string(fds_[1]);
    const int filler = open(self.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    EXPECT_GE(filler, 0) << "cannot open " << self;
    const std::string block(4096, 'x');
    for (ssize_t n; filler >= 0 && (n = write(filler, block.data(), block.size())) > 0;) {
      fill_ += static_cast<size_t>(n);
    }
    if (filler >= 0) close(filler);
    EXPECT_GT(fill_, 0u);
  }
  ~FullPipe() {
    CloseWriteEnd();
    if (fds_[0] < 0) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    char buf[4096];
    while (std::chrono::steady_clock::now() < deadline) {
      pollfd p{fds_[0], POLLIN, 0};
      if (poll(&p, 1, 100) <= 0) continue;
      if (read(fds_[0], buf, sizeof buf) <= 0) break;  // no writer is left
    }
    close(fds_[0]);
  }
  FullPipe(const FullPipe&) = delete;
  FullPipe& operator=(const FullPipe&) = delete;

  int write_end() const { return fds_[1]; }
  void CloseWriteEnd() {
    if (fds_[1] >= 0) close(fds_[1]);
    fds_[1] = -1;
  }

  // Reads what was written after the fill until `done` holds of it, or for at
  // most `limit`; what was read.
  std::string ReadUntil(const std::function<bool(const std::string&)>& done,
                        std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    char buf[4096];
    while (!done(text_) && std::chrono::steady_clock::now() < deadline) {
      pollfd p{fds_[0], POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      const ssize_t n = read(fds_[0], buf, sizeof buf);
      if (n <= 0) break;
      Take(buf, static_cast<size_t>(n));
    }
    return text_;
  }
  // Reads what the pipe holds now, without waiting; all that was read after the fill.
  std::string ReadAvailable() {
    char buf[4096];
    for (pollfd p{fds_[0], POLLIN, 0}; poll(&p, 1, 0) > 0 && (p.revents & POLLIN);) {
      const ssize_t n = read(fds_[0], buf, sizeof buf);
      if (n <= 0) break;
      Take(buf, static_cast<size_t>(n));
    }
    return text_;
  }

 private:
  void Take(const char* data, size_t n) {
    const size_t skip = std::min(skip_left(), n);
    read_ += n;
    text_.append(data + skip, n - skip);
  }

  size_t skip_left() const { return read_ < fill_ ? fill_ - read_ : 0; }

  int fds_[2] = {-1, -1};
  size_t fill_ = 0;  // bytes of the fill
  size_t read_ = 0;  // bytes read, with the fill's
  std::string text_;
};

// Standard error of this process is a FullPipe while the object lives.
class BlockedStderr {
 public:
  BlockedStderr() {
    EXPECT_TRUE(FlushToldForTests()) << "lines told before were not written";
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    dup2(pipe_.write_end(), STDERR_FILENO);
  }
  ~BlockedStderr() {
    // Standard error comes back before the pipe is drained: a writer that was
    // waiting on the pipe writes what follows to it.
    dup2(saved_, STDERR_FILENO);
    close(saved_);
  }
  BlockedStderr(const BlockedStderr&) = delete;
  BlockedStderr& operator=(const BlockedStderr&) = delete;

  FullPipe& pipe() { return pipe_; }

 private:
  FullPipe pipe_;
  int saved_ = -1;
};

}  // namespace brenvo::server::testing

/*
 * Starts Xvfb as a child process, reads the display number the server writes into a pipe, and
 * stops and reaps that child in the destructor through the shared pid_.
 */
#include "tests/support/display/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

namespace brenvo::test {

Xvfb::Xvfb(int width, int height) {
  int fds[2];
  // Without a pipe, pid_ stays -1 and display_ stays empty, so the destructor does nothing.
  if (pipe(fds) != 0) return;
  const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
  pid_ = fork();
  if (pid_ == 0) {
    close(fds[0]);
    // The server goes with the test, even one that crashed, and keeps no pipe
    // of the test runner open.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    int null = open("/dev/null", O_RDWR);
    if (null >= 0) {
      dup2(null, STDOUT_FILENO);
      dup2(null, STDERR_FILENO);
    }
    const std::string fd = std::to_string(fds[1]);
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", screen.c_str(), "-dpi", "96",
           static_cast<char*>(nullptr));
    // Reached only when exec fails; _exit leaves the parent's copied state untouched.
    _exit(127);
  }
  close(fds[1]);
  if (pid_ < 0) {
    close(fds[0]);
    return;
  }
  // The server writes its display number once it listens.
  std::string number;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd p{fds[0], POLLIN, 0};
    // Polling in 100 ms steps lets the deadline be checked.
    if (poll(&p, 1, 100) <= 0) continue;
    char buf[16];
    const ssize_t n = read(fds[0], buf, sizeof buf);
    // End of file means the server exited before writing.
    if (n <= 0) break;
    number.append(buf, static_cast<size_t>(n));
    if (const size_t end = number.find('\n'); end != std::string::npos) {
      // For example, "99\n" gives ":99".
      display_ = ":" + number.substr(0, end);
      break;
    }
  }
  close(fds[0]);
}

Xvfb::~Xvfb() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  // Reaping leaves no zombie process.
  waitpid(pid_, &status, 0);
}

}  // namespace brenvo::test

#pragma once
// A program run as a child process: the lines it writes on stdout, what it
// writes on stderr, and how it ends. Every wait has a deadline. Free of any test
// framework, so that benchmarks use it as the tests do.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace brenvo::test {

struct Child {
  pid_t pid = -1;
  int out = -1;  // its stdout
  int err = -1;  // its stderr, when captured
};

// Standard descriptors a child may be started with closed (Spawn's `closed`),
// as an init script or a supervisor may start a program.
enum Closed : unsigned { kStdin = 1, kStdout = 2, kStderr = 4, kAllStandard = 7 };

// Runs exe with args, its stdout read through Child::out (or written to
// stdout_fd when that is given: Child::out then ends at once) and, with
// capture_stderr, its stderr through Child::err (else it writes to ours, or to
// stderr_fd when that is given). The standard descriptors in `closed` (Closed)
// are closed in the child instead; Child::out then ends at once.
inline Child Spawn(const std::string& exe, const std::vector<std::string>& args, bool capture_stderr = true,
                   int stderr_fd = -1, unsigned closed = 0, int stdout_fd = -1) {
  // Everything the child needs is made before the fork: it only execs.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(exe.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int out[2], err[2] = {-1, -1};
  if (pipe2(out, O_CLOEXEC) != 0) return {};
  if (capture_stderr && pipe2(err, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return {};
  }
  pid_t pid = fork();
  if (pid == 0) {
    dup2(stdout_fd >= 0 ? stdout_fd : out[1], STDOUT_FILENO);
    if (capture_stderr) {
      dup2(err[1], STDERR_FILENO);
    } else if (stderr_fd >= 0) {
      dup2(stderr_fd, STDERR_FILENO);
    }
    for (int fd = 0; fd <= 2; ++fd) {
      if (closed & (1u << fd)) close(fd);
    }
    execv(exe.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  if (capture_stderr) close(err[1]);
  if (pid < 0) {
    close(out[0]);
    if (capture_stderr) close(err[0]);
    return {};
  }
  return {pid, out[0], err[0]};
}

// The next line of fd, without its newline; what came of it when the stream
// ends or the deadline passes first.
inline std::string ReadLine(int fd, std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  std::string line;
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return line;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char ch;
    if (read(fd, &ch, 1) != 1 || ch == '\n') return line;
    line += ch;
  }
}

// What is left to read of fd until the writer closes it ("" for no fd).
inline std::string ReadAll(int fd) {
  std::string text;
  if (fd < 0) return text;
  char buf[4096];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) != 0;) {
    if (n > 0)
      text.append(buf, static_cast<size_t>(n));
    else if (errno != EINTR)
      break;
  }
  return text;
}

// Waits for the child to end by itself within the deadline; its exit status
// (128 + the signal when a signal ended it), or -1 when it was still running
// (it is then killed). Reads what is left of its stdout and stderr.
inline int WaitForExit(Child& c, std::chrono::milliseconds deadline, std::string* out = nullptr,
                       std::string* err = nullptr) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  int status = 0;
  bool ended = false;
  while (!ended) {
    pid_t r = waitpid(c.pid, &status, WNOHANG);
    ended = r == c.pid;
    if (!ended && std::chrono::steady_clock::now() > end) break;
    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!ended) {
    kill(c.pid, SIGKILL);
    waitpid(c.pid, &status, 0);
  }
  std::string rest_out = ReadAll(c.out), rest_err = ReadAll(c.err);
  if (out) *out += rest_out;
  if (err) *err += rest_err;
  close(c.out);
  if (c.err >= 0) close(c.err);
  c = Child{};
  if (!ended) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// The TCP port the child `pid` listens on, found through /proc (its sockets,
// and the listening ones among them), or 0 when it does not listen within the
// deadline. Only once it runs a program other than this one: until it has
// exec'd, it holds this process's descriptors.
inline int ListeningPort(pid_t pid, std::chrono::milliseconds deadline = std::chrono::seconds(30)) {
  const std::string proc = "/proc/" + std::to_string(pid);
  const auto end = std::chrono::steady_clock::now() + deadline;
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  for (;; std::this_thread::sleep_for(std::chrono::milliseconds(10))) {
    if (std::chrono::steady_clock::now() > end) return 0;
    if (std::filesystem::read_symlink(proc + "/exe", ec) == self) continue;
    std::set<std::string> sockets;  // inodes
    for (const auto& e : std::filesystem::directory_iterator(proc + "/fd", ec)) {
      const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
      if (!ec && target.rfind("socket:[", 0) == 0) sockets.insert(target.substr(8, target.size() - 9));
    }
    for (const char* table : {"/net/tcp", "/net/tcp6"}) {
      std::ifstream in(proc + table);
      std::string line;
      std::getline(in, line);  // the heading
      while (std::getline(in, line)) {
        // sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid timeout inode
        std::istringstream fields(line);
        std::string sl, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
        fields >> sl >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
        const size_t colon = local.rfind(':');
        if (state == "0A" && sockets.count(inode) && colon != std::string::npos) {
          return static_cast<int>(std::stoul(local.substr(colon + 1), nullptr, 16));
        }
      }
    }
  }
}

// Sends sig and waits for the child to end; as WaitForExit.
inline int StopWith(Child& c, int sig, std::string* out = nullptr, std::string* err = nullptr) {
  kill(c.pid, sig);
  return WaitForExit(c, std::chrono::seconds(30), out, err);
}

}  // namespace brenvo::test

#include "server/http_front.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

#include "server/failure.h"

namespace brenvo::server {
namespace {

constexpr uint64_t kListenerId = 0;
constexpr uint64_t kWakeId = 1;
// Reads of one connection in a row before the others get their turn.
constexpr int kReadsPerTurn = 16;
// How long a connection closed after a refusal is still read (and what comes
// dropped), so that the client reads the refusal instead of a reset.
constexpr auto kLinger = std::chrono::seconds(2);

// What a line of a request body's or a reply's file that failed tells: no room
// on disk for a 507, or else the cause of a 500.
Told FileFailure(int status) { return status == 507 ? Told::kNoRoomOnDisk : Told::kHttpFailure; }
constexpr auto kSweepEvery = std::chrono::milliseconds(100);
// At a stop, how often the connections whose replies are sent are looked at
// for their clients' acknowledgement.
constexpr auto kStopPoll = std::chrono::milliseconds(10);
// Replies this small are held in memory whatever its budget: a connection has
// one reply at a time, so together they take at most max_connections times
// this, and the reply of a request that changed data (all of them are small) is
// never swapped for a refusal.
constexpr uint64_t kSmallReply = 4 << 10;
// The front's lines on standard error name it in place of a request's type,
// which it never reads.
constexpr std::string_view kFront = "http";
// The two budgets of spooled_.
constexpr int kSessionSpool = 0;
constexpr int kAnonymousSpool = 1;

bool Blocked(int err) { return err == EAGAIN || err == EWOULDBLOCK; }

// Descriptors kept for the server's files opened later, besides those open when
// the front starts serving (as the workers are fitted: when its threads start,
// and those the server will still open) and one for each worker: epoll and the
// wake-up, the database's temporary files and statement journals, an import's
// upload. A worker opens a file at a time (an upload it writes, a body it maps).
constexpr size_t kSpareDescriptors = 8;
// The connections a descriptor limit should leave room for: below that, workers
// give up their descriptors first, down to kFewestWorkers.
constexpr size_t kFullHouse = 64;
constexpr size_t kFewestWorkers = 4;

// How many descriptors the process has open.
size_t OpenDescriptors(rlim_t limit) {
  if (DIR* dir = opendir("/proc/self/fd")) {
    size_t open = 0;
    while (const dirent* e = readdir(dir)) open += e->d_name[0] != '.';
    closedir(dir);
    return open - 1;  // the folder's own
  }
  // No /proc, or no descriptor left to read it with.
  size_t open = 0;
  for (rlim_t fd = 0; fd < std::min<rlim_t>(limit, 1 << 16); ++fd) {
    open += fcntl(static_cast<int>(fd), F_GETFD) != -1;
  }
  return open;
}

// At least one connection and one worker, whatever was asked.
HttpLimits Usable(HttpLimits limits) {
  limits.workers = std::max<size_t>(limits.workers, 1);
  limits.max_connections = std::max<size_t>(limits.max_connections, 1);
  return limits;
}

// The descriptor limit (RLIMIT_NOFILE's soft limit), and the descriptors it
// leaves for the workers and connections beside those open, `to_come` more and
// the spare ones; nothing when there is no limit.
struct DescriptorRoom {
  rlim_t limit;
  rlim_t left;
};
std::optional<DescriptorRoom> DescriptorsLeft(size_t to_come) {
  rlimit files{};
  if (getrlimit(RLIMIT_NOFILE, &files) != 0 || files.rlim_cur == RLIM_INFINITY) return std::nullopt;
  const rlim_t kept = OpenDescriptors(files.rlim_cur) + to_come + kSpareDescriptors;
  return DescriptorRoom{files.rlim_cur, files.rlim_cur > kept ? files.rlim_cur - kept : 0};
}

// How many connections `left` descriptors leave room for beside `workers`
// workers. Each connection takes its socket and at most one file besides (its
// body being read into a file, or its reply being sent from one), so that a
// full house never leaves a file without a descriptor.
size_t ConnectionsBeside(rlim_t left, size_t workers) {
  return left > workers ? static_cast<size_t>((left - workers) / 2) : 0;
}

// Fits the workers to `left` descriptors: when they would leave room for fewer
// connections than a full house (or than were asked), they give up their
// descriptors first, down to kFewestWorkers.
void FitWorkers(HttpLimits& limits, rlim_t left) {
  const size_t wanted = std::min(limits.max_connections, kFullHouse);
  if (ConnectionsBeside(left, limits.workers) >= wanted) return;
  const rlim_t spare = left > 2 * wanted ? left - 2 * wanted : 0;
  limits.workers =
      std::max(std::min(limits.workers, kFewestWorkers), static_cast<size_t>(std::min<rlim_t>(limits.workers, spare)));
}

// Whether the client has acknowledged every byte sent on the socket, its end
// included: what it has not read is then in its own system's hands.
bool Delivered(int fd) {
  int unacknowledged = 0;
  return ioctl(fd, SIOCOUTQ, &unacknowledged) == 0 && unacknowledged == 0;
}

}  // namespace

struct HttpFront::Connection {
  enum class State { kHead, kBody, kHandling, kWrite, kLinger };

  uint64_t id = 0;
  int fd = -1;
  bool dead = false;  // closed; erased once the current turn of the loop is over
  State state = State::kHead;
  uint32_t watched = 0;  // the events asked of epoll; 0 when not in it

  std::string in;  // read and not used yet: a head coming, or the start of a next request
  HeadScan scan;
  Clock::time_point ready;  // when it became ready for its next request

  HttpRequest request;
  bool head_read = false;
  bool keep_alive = true;
  uint64_t body_left = 0, body_got = 0;
  Clock::time_point body_start;
  uint64_t reserved = 0;        // spool bytes its body file holds, until its request has been handled
  int spool = kAnonymousSpool;  // the budget they count against
  bool to_file = false;
  std::optional<HttpReply> answer;  // a refusal to send instead of handling the request
  bool dropping = false;            // its answer is sent or on its way; the body is read only to be dropped

  Outgoing out;
  uint64_t out_pos = 0;
  Clock::time_point write_start;
  bool close_after = false;

  Clock::time_point linger_start;
  Clock::time_point stop_deadline;  // at a stop, when its reply has had its time
};

HttpFront::Room::Room(Room&& other) noexcept
    : pool_(std::exchange(other.pool_, nullptr)), bytes_(std::exchange(other.bytes_, 0)) {}

HttpFront::Room& HttpFront::Room::operator=(Room&& other) noexcept {
  if (this != &other) {
    Free();
    pool_ = std::exchange(other.pool_, nullptr);
    bytes_ = std::exchange(other.bytes_, 0);
  }
  return *this;
}

void HttpFront::Room::Free() {
  if (pool_) pool_->fetch_sub(bytes_);
  pool_ = nullptr;
  bytes_ = 0;
}

std::optional<HttpFront::Room> HttpFront::Room::Take(std::atomic<uint64_t>& pool, uint64_t bytes, uint64_t budget) {
  uint64_t used = pool.load();
  do {
    if (bytes > budget || used > budget - bytes) return std::nullopt;
  } while (!pool.compare_exchange_weak(used, used + bytes));
  Room room;
  room.pool_ = &pool;
  room.bytes_ = bytes;
  return room;
}

HttpFront::Room HttpFront::Room::Force(std::atomic<uint64_t>& pool, uint64_t bytes) {
  pool.fetch_add(bytes);
  Room room;
  room.pool_ = &pool;
  room.bytes_ = bytes;
  return room;
}

HttpFront::HttpFront(HttpLimits limits, HttpHandler handler, std::string spool_folder)
    : limits_(Usable(limits)), handler_(std::move(handler)), spool_folder_(std::move(spool_folder)) {}

HttpFront::~HttpFront() { Stop(); }

Listener::Listener(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE;
  addrinfo* found = nullptr;
  const std::string service = std::to_string(port);
  if (getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found) {
    throw std::runtime_error("cannot resolve " + host);
  }
  int fd = -1;
  int no_descriptor = 0;  // a descriptor limit kept it from having a socket
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) {
      if (errno == EMFILE || errno == ENFILE) no_descriptor = errno;
      continue;
    }
    int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    // A burst of connections waits in a full-size queue, not in SYN retries.
    if (bind(fd, a->ai_addr, a->ai_addrlen) != 0 || listen(fd, SOMAXCONN) != 0) {
      close(fd);
      fd = -1;
    }
  }
  freeaddrinfo(found);
  if (fd < 0) {
    throw std::runtime_error("cannot listen on " + host + ":" + service +
                             (no_descriptor ? ": " + ErrnoText(no_descriptor) : std::string()));
  }
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &len);
  fd_ = fd;
  port_ = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                      : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
}

Listener::~Listener() {
  if (fd_ >= 0) close(fd_);
}

Listener::Listener(Listener&& other) noexcept : fd_(std::exchange(other.fd_, -1)), port_(other.port_) {}

int Listener::Take() { return std::exchange(fd_, -1); }

void HttpFront::StartThreads(size_t descriptors_to_come) {
  StartTelling();
  if (!workers_.empty() || reader_.joinable()) return;
  // How many workers there are is settled here, for good: the connections are
  // fitted beside them at Start, to the descriptors open then.
  if (const auto room = DescriptorsLeft(descriptors_to_come)) FitWorkers(limits_, room->left);
  try {
    for (size_t i = 0; i < limits_.workers; ++i) workers_.emplace_back(&HttpFront::Worker, this);
    reader_ = std::thread([this] {
      {
        std::unique_lock<std::mutex> lock(mutex_);
        work_cv_.wait(lock, [this] { return serving_ || stopping_; });
        if (!serving_) return;
      }
      Run();
    });
  } catch (const std::system_error& e) {
    Stop();
    throw std::runtime_error("cannot start a thread (" + ErrnoText(e.code().value()) +
                             "): raise the process or memory limit");
  }
}

int HttpFront::Start(Listener listener, std::string spool_folder) {
  if (listener_ >= 0) throw std::runtime_error("already listening");
  spool_folder_ = std::move(spool_folder);
  return Start(std::move(listener));
}

int HttpFront::Start(Listener listener) {
  if (listener_ >= 0) throw std::runtime_error("already listening");
  StartThreads();
  const int bound_port = listener.port();
  const int fd = listener.Take();
  if (fd < 0) throw std::runtime_error("no socket to listen on");
  if (const auto room = DescriptorsLeft(0)) {
    const size_t allowed = ConnectionsBeside(room->left, limits_.workers);
    limits_.max_connections = std::max<size_t>(std::min(limits_.max_connections, allowed), 1);
    if (allowed < kFullHouse) {
      auto count = [](size_t n, const char* what) { return std::to_string(n) + " " + what + (n == 1 ? "" : "s"); };
      TellLine("brenvo-server: descriptors limited to " + std::to_string(room->limit) + ": at most " +
               count(limits_.max_connections, "connection") + " and " + count(limits_.workers, "worker") + " at once");
    }
  }

  epoll_ = epoll_create1(EPOLL_CLOEXEC);
  wake_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (epoll_ < 0 || wake_ < 0) {
    const int err = errno;
    close(fd);
    if (epoll_ >= 0) close(epoll_);
    if (wake_ >= 0) close(wake_);
    epoll_ = wake_ = -1;
    throw std::runtime_error("cannot start: " + ErrnoText(err));
  }
  listener_ = fd;
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = kListenerId;
  epoll_ctl(epoll_, EPOLL_CTL_ADD, listener_, &ev);
  accepting_ = true;
  ev.data.u64 = kWakeId;
  epoll_ctl(epoll_, EPOLL_CTL_ADD, wake_, &ev);

  {
    // The reading thread and the workers wait on work_cv_.
    std::lock_guard<std::mutex> lock(mutex_);
    serving_ = true;
  }
  work_cv_.notify_all();
  return bound_port;
}

void HttpFront::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_ || (listener_ < 0 && workers_.empty() && !reader_.joinable())) return;
    stopping_ = true;
  }
  work_cv_.notify_all();
  if (listener_ >= 0) Wake();
  if (reader_.joinable()) reader_.join();
  for (auto& w : workers_) w.join();
  workers_.clear();
  work_.clear();
  finished_.clear();
  for (auto& [id, c] : connections_) {
    if (c->fd >= 0) close(c->fd);
  }
  connections_.clear();
  if (listener_ < 0) return;  // its threads started, it never served
  close(listener_);
  close(epoll_);
  close(wake_);
}

void HttpFront::Wake() {
  uint64_t one = 1;
  ssize_t n = write(wake_, &one, sizeof one);
  (void)n;
}

void HttpFront::Worker() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      work_cv_.wait(lock, [this] { return stopping_ || !work_.empty(); });
      if (stopping_) return;
      job = std::move(work_.front().run);
      work_.pop_front();
    }
    job();
  }
}

void HttpFront::Run() {
  std::vector<epoll_event> events(256);
  auto last_sweep = Clock::now();
  for (;;) {
    int timeout = draining_                            ? static_cast<int>(kStopPoll.count())
                  : connections_.empty() && accepting_ ? -1
                                                       : static_cast<int>(kSweepEvery.count());
    int n = epoll_wait(epoll_, events.data(), static_cast<int>(events.size()), timeout);
    for (int i = 0; i < n; ++i) {
      const uint64_t id = events[i].data.u64;
      if (id == kListenerId) {
        Accept();
      } else if (id == kWakeId) {
        uint64_t count;
        ssize_t r = read(wake_, &count, sizeof count);
        (void)r;
      } else if (auto it = connections_.find(id); it != connections_.end() && !it->second->dead) {
        Connection& c = *it->second;
        if (c.state == Connection::State::kWrite) {
          OnWritable(c);
        } else {
          if (c.dropping) SendWhileDropping(c);
          if (!c.dead) OnReadable(c);
        }
      }
    }
    if (!draining_) {
      bool stop = false;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        stop = stopping_;
      }
      if (stop) BeginStop();
    }
    TakeFinished();
    if (draining_) {
      // The stop ends once every reply owed is delivered or has had its time.
      EndAtStop(Clock::now());
      Reap();
      if (connections_.empty()) return;
      continue;
    }
    auto now = Clock::now();
    if (now - last_sweep >= kSweepEvery) {
      last_sweep = now;
      Expire(now);
      Listen();
    }
    // Requests that came right behind an answered one, one at a time.
    while (!revisit_.empty()) {
      std::vector<uint64_t> ids;
      ids.swap(revisit_);
      for (uint64_t id : ids) {
        auto it = connections_.find(id);
        if (it != connections_.end() && !it->second->dead && it->second->state == Connection::State::kHead) {
          OnHead(*it->second);
        }
      }
    }
    Reap();
  }
}

void HttpFront::Reap() {
  if (dead_.empty()) return;
  for (uint64_t id : dead_) connections_.erase(id);  // a body file goes with its connection
  dead_.clear();
  Listen();
}

void HttpFront::Listen() {
  if (draining_ || accepting_ || connections_.size() >= limits_.max_connections) return;
  epoll_event ev{};
  ev.events = EPOLLIN;
  ev.data.u64 = kListenerId;
  if (epoll_ctl(epoll_, EPOLL_CTL_ADD, listener_, &ev) == 0) accepting_ = true;
}

namespace {

// Errors of the connection being accepted, not of the server: the next one may
// well succeed.
bool ConnectionError(int e) {
  switch (e) {
    case EINTR:
    case ECONNABORTED:
    case EPROTO:
    case ENETDOWN:
    case ENOPROTOOPT:
    case EHOSTDOWN:
    case ENONET:
    case EHOSTUNREACH:
    case EOPNOTSUPP:
    case ENETUNREACH:
    case EPERM:
      return true;
    default:
      return false;
  }
}

}  // namespace

void HttpFront::Accept() {
  while (connections_.size() < limits_.max_connections) {
    int fd = accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (ConnectionError(errno)) continue;
      if (Blocked(errno)) return;
      // Out of descriptors or memory: stop listening until a connection closes
      // or the next sweep, whichever comes first.
      const int error = errno;
      rlimit files{};
      getrlimit(RLIMIT_NOFILE, &files);
      TellCause(Told::kAcceptFailure, kFront,
                "cannot accept a connection with " + std::to_string(connections_.size()) +
                    " open, descriptors limited to " +
                    (files.rlim_cur == RLIM_INFINITY ? std::string("none") : std::to_string(files.rlim_cur)),
                error);
      // Counted once told: whoever sees the count finds its line queued.
      accept_failures_.fetch_add(1, std::memory_order_release);
      break;
    }
    // Replies go out as soon as they are written, not after the client's
    // acknowledgement of the previous segment.
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const uint64_t id = ++next_id_;
    auto c = std::make_unique<Connection>();
    c->id = id;
    c->fd = fd;
    c->ready = Clock::now();
    Connection& ref = *c;
    connections_.emplace(id, std::move(c));
    Watch(ref, EPOLLIN);
  }
  if (accepting_) {
    epoll_ctl(epoll_, EPOLL_CTL_DEL, listener_, nullptr);
    accepting_ = false;
  }
}

void HttpFront::Watch(Connection& c, uint32_t events) {
  if (c.watched == events) return;
  epoll_event ev{};
  ev.events = events;
  ev.data.u64 = c.id;
  epoll_ctl(epoll_, c.watched ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, c.fd, &ev);
  c.watched = events;
}

void HttpFront::Unwatch(Connection& c) {
  if (!c.watched) return;
  epoll_ctl(epoll_, EPOLL_CTL_DEL, c.fd, nullptr);
  c.watched = 0;
}

void HttpFront::Close(Connection& c) {
  if (c.dead) return;
  Unwatch(c);
  close(c.fd);
  c.fd = -1;
  c.dead = true;
  Unspool(c);
  c.out = Outgoing{};  // a reply's file goes at once, and its room
  dead_.push_back(c.id);
}

void HttpFront::OnReadable(Connection& c) {
  for (int turn = 0; turn < kReadsPerTurn && !c.dead; ++turn) {
    size_t want = read_buf_.size();
    if (c.state == Connection::State::kHead) {
      want = std::min(want, kMaxHeadBytes + 1 - std::min(c.in.size(), kMaxHeadBytes));
    } else if (c.state == Connection::State::kBody) {
      want = static_cast<size_t>(std::min<uint64_t>(want, c.body_left));
    } else if (c.state != Connection::State::kLinger) {
      return;
    }
    ssize_t n = recv(c.fd, read_buf_.data(), want, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (!Blocked(errno)) Close(c);
      return;
    }
    if (n == 0) {  // the client is gone, or has said all it will
      Close(c);
      return;
    }
    const size_t got = static_cast<size_t>(n);
    if (c.state == Connection::State::kLinger) continue;
    if (c.state == Connection::State::kBody) {
      TakeBody(c, read_buf_.data(), got);
      if (c.body_left == 0) {
        BodyComplete(c);
      } else if (c.answer) {
        AnswerBeforeBody(c);
      }
      continue;
    }
    c.in.append(read_buf_.data(), got);
    OnHead(c);
  }
}

void HttpFront::OnHead(Connection& c) {
  size_t end = FindHeadEnd(c.in, c.scan);
  if (end == std::string::npos) {
    if (c.in.size() > kMaxHeadBytes) Refuse(c, 431, true);
    return;
  }
  std::optional<HttpHead> head = ParseHead(std::string_view(c.in).substr(0, end));
  c.in.erase(0, end);
  c.scan = HeadScan{};
  c.request = HttpRequest{};
  c.answer.reset();
  c.to_file = false;
  c.dropping = false;
  c.spool = kAnonymousSpool;
  c.head_read = head.has_value();
  if (!head) {
    Refuse(c, 400, true);
    return;
  }
  c.request.head = std::move(*head);
  const HttpHead& h = c.request.head;
  c.keep_alive = h.keep_alive;
  if (h.transfer_encoding) {
    Refuse(c, 411, true);
    return;
  }
  if (h.content_length > limits_.max_body) {
    Refuse(c, 413, true);
    return;
  }
  const std::string_view path = std::string_view(h.target).substr(0, h.target.find('?'));
  if (h.method != "POST" || path != "/") {
    c.keep_alive = c.keep_alive && h.method == "POST";  // a reply to HEAD has no body to frame
    c.answer = HttpReply{404, handler_.refusal(&h, 404, RefusalKind::kByStatus)};
  } else {
    HeadVerdict verdict = handler_.early ? handler_.early(h) : HeadVerdict{};
    if (verdict.refusal) {
      c.answer = std::move(verdict.refusal);
    } else if (!verdict.session && h.content_length > limits_.max_anonymous_body) {
      c.answer = HttpReply{413, handler_.refusal(&h, 413, RefusalKind::kByStatus)};
    } else if (h.content_length > limits_.memory_body) {
      // Its room in the spool is taken as its bytes come.
      c.spool = verdict.session ? kSessionSpool : kAnonymousSpool;
      try {
        c.request.file = HeldFile::Create(spool_folder_);
        c.to_file = true;
      } catch (const std::exception& e) {
        TellCause(Told::kHttpFailure, kFront, e);
        c.answer = HttpReply{500, handler_.refusal(&h, 500, RefusalKind::kByStatus)};
      }
    } else {
      c.request.body.reserve(static_cast<size_t>(h.content_length));
    }
  }
  if (h.expect_continue && h.content_length > 0) {
    if (c.answer) {
      // The client waits before it sends the body: answer now, and close.
      HttpReply answer = std::move(*c.answer);
      c.answer.reset();
      SendReply(c, std::move(answer), true);
      return;
    }
    static constexpr char kContinue[] = "HTTP/1.1 100 Continue\r\n\r\n";
    if (send(c.fd, kContinue, sizeof kContinue - 1, MSG_NOSIGNAL) != sizeof kContinue - 1) {
      Close(c);
      return;
    }
  }
  c.state = Connection::State::kBody;
  c.body_left = h.content_length;
  c.body_got = 0;
  c.body_start = Clock::now();
  const size_t take = static_cast<size_t>(std::min<uint64_t>(c.in.size(), c.body_left));
  if (take > 0) {
    TakeBody(c, c.in.data(), take);
    c.in.erase(0, take);
  }
  if (c.body_left == 0) {
    BodyComplete(c);
    return;
  }
  if (c.answer) {
    AnswerBeforeBody(c);
    if (c.dead) return;
  }
  // A client that sends its body in a write of its own may hold it back until
  // the head is acknowledged (Nagle): acknowledge at once, not after the 40 ms
  // an acknowledgement may otherwise wait.
  int on = 1;
  setsockopt(c.fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

void HttpFront::TakeBody(Connection& c, const char* data, size_t size) {
  c.body_got += size;
  c.body_left -= size;
  if (c.answer || c.dropping) return;
  if (c.to_file) {
    // Room is taken by the bytes that have come, never by the length declared,
    // so that clients who declare much and send little hold none.
    const uint64_t budget = c.spool == kSessionSpool ? limits_.spool_bytes : limits_.anonymous_spool_bytes;
    if (spooled_[c.spool] + size > budget) {
      c.request.file = HeldFile{};  // what it had goes at once
      c.to_file = false;
      Unspool(c);
      c.answer = HttpReply{503, handler_.refusal(&c.request.head, 503, RefusalKind::kByStatus)};
      return;
    }
    spooled_[c.spool] += size;
    c.reserved += size;
    if (!c.request.file.Write(std::string_view(data, size))) {
      // The rest of the body is read and dropped; a full disk is told as such.
      const int error = c.request.file.write_error();
      const int status = NoSpaceLeft(error) ? 507 : 500;
      TellCause(FileFailure(status), kFront, "cannot write a request body to a file in " + spool_folder_, error);
      c.request.file = HeldFile{};
      c.to_file = false;
      c.answer = HttpReply{status, handler_.refusal(&c.request.head, status, RefusalKind::kByStatus)};
    }
    return;
  }
  c.request.body.append(data, size);
}

void HttpFront::BodyComplete(Connection& c) {
  if (c.dropping) {
    // Its answer went before the body: the connection ends once that is all sent.
    c.dropping = false;
    c.state = Connection::State::kWrite;
    c.write_start = Clock::now();
    OnWritable(c);
    return;
  }
  if (c.answer) {
    HttpReply answer = std::move(*c.answer);
    c.answer.reset();
    c.request = HttpRequest{};
    Unspool(c);
    SendReply(c, std::move(answer), !c.keep_alive);
    return;
  }
  // The body file keeps its room until the request has been handled.
  c.request.file.Close();
  c.state = Connection::State::kHandling;
  Unwatch(c);
  auto request = std::make_shared<HttpRequest>(std::move(c.request));
  c.request = HttpRequest{};
  const uint64_t id = c.id;
  const bool close = !c.keep_alive;
  auto run = [this, id, request, close] {
    HttpReply reply;
    try {
      reply = handler_.handle(*request);
    } catch (const std::exception& e) {
      TellCause(Told::kHttpFailure, kFront, e);
      reply = HttpReply{500, handler_.refusal(&request->head, 500, RefusalKind::kByStatus)};
    }
    const HttpHead head = std::move(request->head);
    *request = HttpRequest{};  // a body file goes before the reply
    Finished done{id, {}, reply.unanswered};
    if (!done.unanswered) done.reply = Prepare(std::move(reply), close, head);
    {
      std::lock_guard<std::mutex> l(mutex_);
      finished_.push_back(std::move(done));
    }
    Wake();
  };
  {
    std::lock_guard<std::mutex> lock(mutex_);
    work_.push_back({id, std::move(run)});
  }
  work_cv_.notify_one();
}

void HttpFront::TakeFinished() {
  std::vector<Finished> done;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    done.swap(finished_);
  }
  for (auto& f : done) {
    auto it = connections_.find(f.id);
    if (it == connections_.end() || it->second->dead) continue;
    Connection& c = *it->second;
    Unspool(c);
    if (f.unanswered) {
      CloseAfterReplies(c, Clock::now() + kStopWrite);
    } else {
      SendReply(c, std::move(f.reply), !c.keep_alive);
    }
  }
}

void HttpFront::AnswerBeforeBody(Connection& c) {
  HttpReply answer = std::move(*c.answer);
  c.answer.reset();
  c.request = HttpRequest{};  // a body file goes at once, and its room
  c.to_file = false;
  Unspool(c);
  // The body is still read to its end before the connection closes: closing
  // with bytes unread would reset it, and the client could lose the answer.
  c.dropping = true;
  Stage(c, Small(std::move(answer), true), true);
  SendWhileDropping(c);
}

void HttpFront::SendWhileDropping(Connection& c) {
  const bool sent = Flush(c);
  if (c.dead) return;
  if (!sent) {
    Watch(c, EPOLLIN | EPOLLOUT);
    return;
  }
  c.out = Outgoing{};
  c.out_pos = 0;
  Watch(c, EPOLLIN);
}

void HttpFront::Unspool(Connection& c) {
  spooled_[c.spool] -= c.reserved;
  c.reserved = 0;
}

void HttpFront::Refuse(Connection& c, int status, bool close) {
  HttpReply reply{status, handler_.refusal(c.head_read ? &c.request.head : nullptr, status, RefusalKind::kByStatus)};
  c.request = HttpRequest{};
  Unspool(c);
  c.answer.reset();
  c.dropping = false;
  SendReply(c, std::move(reply), close);
}

namespace {

// The bytes sent for a reply, head and body. The body becomes the buffer that is
// sent, so that a large reply is not held twice.
std::string Bytes(HttpReply reply, bool close) {
  std::string bytes = std::move(reply.body);
  bytes.insert(0, ReplyHead(reply.status, bytes.size(), close));
  return bytes;
}

}  // namespace

HttpFront::Outgoing HttpFront::Small(HttpReply reply, bool close) {
  Outgoing out;
  out.bytes = Bytes(std::move(reply), close);
  out.size = out.bytes.size();
  out.room = Room::Force(reply_memory_, out.size);
  return out;
}

HttpFront::Outgoing HttpFront::Prepare(HttpReply reply, bool close, const HttpHead& head) {
  Outgoing out;
  out.bytes = Bytes(std::move(reply), close);
  out.size = out.bytes.size();
  if (out.size <= kSmallReply) {
    out.room = Room::Force(reply_memory_, out.size);
    return out;
  }
  if (out.size > limits_.reply_memory && out.size > limits_.reply_spool_bytes) {
    // No budget could hold it, however idle the server: asking again would not help.
    std::string().swap(out.bytes);
    TellCause(Told::kReplyTooLarge, kFront,
              "a reply of " + std::to_string(out.size) +
                  " bytes is larger than each reply budget: " + std::to_string(limits_.reply_memory) +
                  " bytes in memory, " + std::to_string(limits_.reply_spool_bytes) + " bytes on disk");
    return Small(HttpReply{503, handler_.refusal(&head, 503, RefusalKind::kReplyTooLarge)}, close);
  }
  if (auto room = Room::Take(reply_memory_, out.size, limits_.reply_memory)) {
    out.room = std::move(*room);
    return out;
  }
  // Replies waiting for slow readers fill the memory they may take: this one
  // waits in a file, and is sent from it a piece at a time.
  int status = 503;
  if (auto room = Room::Take(reply_spool_, out.size, limits_.reply_spool_bytes)) {
    try {
      HeldFile file = HeldFile::Create(spool_folder_);
      if (file.Write(out.bytes)) {
        std::string().swap(out.bytes);
        out.file = std::move(file);
        out.room = std::move(*room);
        return out;
      }
      status = NoSpaceLeft(file.write_error()) ? 507 : 500;
      TellCause(FileFailure(status), kFront, "cannot write a reply to a file in " + spool_folder_, file.write_error());
    } catch (const FileError& e) {
      status = NoSpaceLeft(e.error()) ? 507 : 500;
      TellCause(FileFailure(status), kFront, e);
    }
  } else {
    TellCause(Told::kReplyNoRoom, kFront,
              "no room for a reply of " + std::to_string(out.size) + " bytes: replies waiting take " +
                  std::to_string(reply_memory_.load()) + " of " + std::to_string(limits_.reply_memory) +
                  " bytes in memory, " + std::to_string(reply_spool_.load()) + " of " +
                  std::to_string(limits_.reply_spool_bytes) + " bytes on disk");
  }
  std::string().swap(out.bytes);
  return Small(HttpReply{status, handler_.refusal(&head, status, RefusalKind::kByStatus)}, close);
}

void HttpFront::Stage(Connection& c, Outgoing out, bool close) {
  c.out = std::move(out);
  c.out_pos = 0;
  c.close_after = close;
  c.write_start = Clock::now();
  if (draining_) c.stop_deadline = c.write_start + kStopWrite;
}

void HttpFront::SendReply(Connection& c, Outgoing out, bool close) {
  Stage(c, std::move(out), close);
  c.state = Connection::State::kWrite;
  OnWritable(c);
}

bool HttpFront::Flush(Connection& c) {
  const Outgoing& out = c.out;
  while (c.out_pos < out.size) {
    std::string_view piece;
    if (out.file) {
      // Read into a small buffer, never mapped: mapped pages would count as resident.
      const size_t want = static_cast<size_t>(std::min<uint64_t>(send_buf_.size(), out.size - c.out_pos));
      const ssize_t got = pread(out.file.fd(), send_buf_.data(), want, static_cast<off_t>(c.out_pos));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) {
        Close(c);
        return false;
      }
      piece = std::string_view(send_buf_.data(), static_cast<size_t>(got));
    } else {
      piece = std::string_view(out.bytes).substr(static_cast<size_t>(c.out_pos));
    }
    ssize_t n = send(c.fd, piece.data(), piece.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && Blocked(errno)) return false;
    if (n <= 0) {
      Close(c);
      return false;
    }
    c.out_pos += static_cast<size_t>(n);
  }
  return true;
}

void HttpFront::OnWritable(Connection& c) {
  if (!Flush(c)) {
    if (!c.dead) Watch(c, EPOLLOUT);
    return;
  }
  c.out = Outgoing{};
  c.out_pos = 0;
  if (c.close_after || draining_) {  // at a stop, no next request is read
    Linger(c);
  } else {
    StartNext(c);
  }
}

void HttpFront::StartNext(Connection& c) {
  c.state = Connection::State::kHead;
  c.ready = Clock::now();
  c.head_read = false;
  Watch(c, EPOLLIN);
  // A request sent right behind the last one is already here.
  if (!c.in.empty()) revisit_.push_back(c.id);
}

void HttpFront::Linger(Connection& c) {
  shutdown(c.fd, SHUT_WR);
  c.state = Connection::State::kLinger;
  c.linger_start = Clock::now();
  std::string().swap(c.in);
  Watch(c, EPOLLIN);
}

void HttpFront::BeginStop() {
  draining_ = true;
  if (accepting_) {
    epoll_ctl(epoll_, EPOLL_CTL_DEL, listener_, nullptr);
    accepting_ = false;
  }
  // Connections waiting in the listening queue are refused, and new ones too.
  shutdown(listener_, SHUT_RD);
  // Requests no worker took are never handled: their bodies' files go with
  // their jobs, and their connections end as idle ones do.
  const auto deadline = Clock::now() + kStopWrite;
  std::deque<Job> untaken;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    untaken.swap(work_);
  }
  for (const Job& job : untaken) {
    if (auto it = connections_.find(job.id); it != connections_.end()) CloseAfterReplies(*it->second, deadline);
  }
  untaken.clear();
  revisit_.clear();
  // A request being handled keeps its connection for its reply, and so does a
  // reply being sent or lingering. No other request is read, but a connection
  // between requests (or inside one) may still owe its client the bytes of
  // earlier replies: closed with what the client sends next unread, it would
  // be reset, and they would be lost.
  for (auto& [id, cp] : connections_) {
    Connection& c = *cp;
    if (c.dead) continue;
    switch (c.state) {
      case Connection::State::kHandling:
        break;
      case Connection::State::kWrite:
      case Connection::State::kLinger:
        c.stop_deadline = deadline;
        break;
      case Connection::State::kHead:
      case Connection::State::kBody:
        CloseAfterReplies(c, deadline);
        break;
    }
  }
}

void HttpFront::CloseAfterReplies(Connection& c, Clock::time_point deadline) {
  c.request = HttpRequest{};  // a body file goes at once, and its room
  Unspool(c);
  c.to_file = false;
  c.answer.reset();
  c.dropping = false;
  c.stop_deadline = deadline;
  if (c.out_pos < c.out.size) {
    // An answer sent before its body came is still on its way.
    c.state = Connection::State::kWrite;
    c.close_after = true;
    Watch(c, EPOLLOUT);
    return;
  }
  if (Delivered(c.fd)) {
    Close(c);
    return;
  }
  Linger(c);
}

void HttpFront::EndAtStop(Clock::time_point now) {
  for (auto& [id, cp] : connections_) {
    Connection& c = *cp;
    if (c.dead || c.state == Connection::State::kHandling) continue;
    // A reply whose every byte the client acknowledged is in its hands: closing
    // now, even with what it sent since unread, cannot take it back.
    if (now >= c.stop_deadline || (c.state == Connection::State::kLinger && Delivered(c.fd))) Close(c);
  }
}

void HttpFront::Expire(Clock::time_point now) {
  using Seconds = std::chrono::duration<double>;
  const double rate = static_cast<double>(std::max<uint64_t>(limits_.min_rate, 1));
  auto owed = [&](uint64_t moved) {
    return limits_.grace + std::chrono::duration_cast<Clock::duration>(Seconds(static_cast<double>(moved) / rate));
  };
  std::vector<std::pair<uint64_t, bool>> late;  // id, answer before closing
  for (auto& [id, cp] : connections_) {
    Connection& c = *cp;
    if (c.dead) continue;
    switch (c.state) {
      case Connection::State::kHead:
        if (c.in.empty() ? now - c.ready >= limits_.idle_timeout : now - c.ready >= limits_.head_timeout) {
          late.emplace_back(id, !c.in.empty());
        }
        break;
      case Connection::State::kBody:
        // A body read only to be dropped was answered already.
        if (now - c.body_start > owed(c.body_got)) late.emplace_back(id, !c.dropping);
        break;
      case Connection::State::kWrite:
        if (now - c.write_start > owed(c.out_pos)) late.emplace_back(id, false);
        break;
      case Connection::State::kLinger:
        if (now - c.linger_start >= kLinger) late.emplace_back(id, false);
        break;
      case Connection::State::kHandling:
        break;
    }
  }
  for (auto [id, answer] : late) {
    Connection& c = *connections_.at(id);
    if (answer) {
      Refuse(c, 408, true);
    } else {
      Close(c);
    }
  }
}

}  // namespace brenvo::server

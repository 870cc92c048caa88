#pragma once
// The HTTP side of brenvo-server: one thread reads every connection's requests
// without blocking, and only a request that has come whole goes to a worker.
// A client that sends slowly therefore holds a connection, never a worker, and
// each request must come within a bound: its head within a deadline, its body
// at a least rate. Large bodies go to files, so that memory holds none, and so
// do replies once those waiting for slow readers fill their budget.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/held_file.h"
#include "server/http_head.h"
#include "server/http_limits.h"

namespace brenvo::server {

struct HttpRequest {
  HttpHead head;
  std::string body;  // when it was read into memory
  HeldFile file;     // when it was read into a file of the spool folder
};

struct HttpReply {
  int status = 200;
  std::string body;  // JSON
  // The request was not handled (the server is stopping): nothing is sent for
  // it, and its connection closes as at a stop, once the client has its earlier
  // replies.
  bool unanswered = false;
};

// What is known of a request once its head is in.
struct HeadVerdict {
  // A refusal to send instead of handling the request (its body is then read
  // and dropped), or nothing.
  std::optional<HttpReply> refusal;
  // Whether the head names a live session: its body may then reach max_body
  // and is spooled within spool_bytes, else within the anonymous bounds.
  bool session = false;
};

// What the front refuses a request for, where its status alone does not tell it.
enum class RefusalKind {
  kByStatus,
  // A reply larger than each reply budget on its own (503): it could never be
  // held, however idle the server.
  kReplyTooLarge,
};

struct HttpHandler {
  // On the reading thread, once the head of a POST to "/" is in. It must not
  // wait on anything slow. Without it, every request is anonymous.
  std::function<HeadVerdict(const HttpHead& head)> early;
  // On a worker, with the whole request.
  std::function<HttpReply(HttpRequest& request)> handle;
  // The body of the reply for a request the server refuses by itself with this
  // status, for this kind of cause; head is null when the head could not be read.
  std::function<std::string(const HttpHead* head, int status, RefusalKind kind)> refusal;
};

// A socket bound to a port and listening, until HttpFront::Start takes it.
class Listener {
 public:
  // Binds host:port (0 picks a free port) and listens. Throws std::runtime_error
  // ("cannot listen on HOST:PORT", with the cause when a descriptor limit left
  // no socket).
  Listener(const std::string& host, int port);
  ~Listener();  // closes the socket unless it was taken
  Listener(Listener&& other) noexcept;
  Listener& operator=(Listener&&) = delete;
  Listener(const Listener&) = delete;
  Listener& operator=(const Listener&) = delete;

  int port() const { return port_; }
  // The socket, which the caller then closes.
  int Take();

 private:
  int fd_ = -1;
  int port_ = 0;
};

class HttpFront {
 public:
  // Large bodies and replies wait in files of spool_folder, which may also be
  // given at Start.
  HttpFront(HttpLimits limits, HttpHandler handler, std::string spool_folder = {});
  ~HttpFront();  // stops
  HttpFront(const HttpFront&) = delete;
  HttpFront& operator=(const HttpFront&) = delete;

  // Starts the thread that writes standard error (StartTelling), the workers
  // and the reading thread, which wait for Start; nothing when they run. A
  // server starts them before it makes anything, so that a process or memory
  // limit that leaves no thread refuses the start with nothing made. The
  // workers are fitted to the descriptor limit first (HttpLimits::workers),
  // counting the descriptors open and `descriptors_to_come`, those the caller
  // will still open and keep before Start (its listener, its files). Throws
  // std::runtime_error ("cannot start a thread (Resource temporarily
  // unavailable): raise the process or memory limit"), the threads it started
  // ended.
  void StartThreads(size_t descriptors_to_come = 0);
  // Serves on the listener, starting the threads unless they run: fits the
  // connections to the descriptor limit (HttpLimits::max_connections) with
  // the descriptors open now, saying so on standard error when it leaves room
  // for fewer than 64 connections. Returns the bound port; throws
  // std::runtime_error.
  int Start(Listener listener);
  // The same with the spool folder known only now.
  int Start(Listener listener, std::string spool_folder);
  // The same on a new listener bound to host:port.
  int Start(const std::string& host, int port) { return Start(Listener(host, port)); }
  // Stops accepting and reading requests: a request not yet taken by a worker
  // is never handled, and gets no reply. Those being handled finish, and their
  // replies (and any reply being sent) are written, each within kStopWrite of
  // being ready for a client that reads slowly. A connection closes once its
  // client has acknowledged every byte of its replies (at once when nothing is
  // left to acknowledge, as on a connection that never had a reply), or
  // kStopWrite after the stop or its last reply; until then what the client
  // sends is read and dropped, so that it cannot reset the connection and take
  // back replies it has not read yet. Safe to repeat.
  void Stop();
  // How long a reply being sent at a stop waits for its client to read it.
  static constexpr std::chrono::seconds kStopWrite{3};

  // How many times accepting a connection failed for want of descriptors or
  // memory (the server then listens again at its next sweep).
  uint64_t AcceptFailures() const { return accept_failures_.load(std::memory_order_acquire); }

 private:
  struct Connection;
  using Clock = std::chrono::steady_clock;

  // Bytes taken from one of the reply budgets, given back when the object goes.
  class Room {
   public:
    Room() = default;
    ~Room() { Free(); }
    Room(Room&& other) noexcept;
    Room& operator=(Room&& other) noexcept;
    Room(const Room&) = delete;
    Room& operator=(const Room&) = delete;
    // The bytes, when the pool stays within budget with them.
    static std::optional<Room> Take(std::atomic<uint64_t>& pool, uint64_t bytes, uint64_t budget);
    // The bytes whatever the budget (a refusal, a few hundred bytes).
    static Room Force(std::atomic<uint64_t>& pool, uint64_t bytes);

   private:
    void Free();
    std::atomic<uint64_t>* pool_ = nullptr;
    uint64_t bytes_ = 0;
  };

  // A reply to send, head and body: in memory, or in a file of the spool folder.
  struct Outgoing {
    std::string bytes;
    HeldFile file;
    uint64_t size = 0;
    Room room;
  };

  void Run();
  void Accept();
  void OnReadable(Connection& c);
  void OnWritable(Connection& c);
  void OnHead(Connection& c);
  void TakeBody(Connection& c, const char* data, size_t size);
  void BodyComplete(Connection& c);
  void AnswerBeforeBody(Connection& c);
  void Unspool(Connection& c);
  void Refuse(Connection& c, int status, bool close);
  // On a worker: the reply as it is to be sent, with its room taken in memory,
  // else in a file, else a refusal in its place.
  Outgoing Prepare(HttpReply reply, bool close, const HttpHead& head);
  // A reply the front makes itself, in memory.
  Outgoing Small(HttpReply reply, bool close);
  // Makes the reply the one c sends, and closes after it with `close`.
  void Stage(Connection& c, Outgoing out, bool close);
  void SendReply(Connection& c, Outgoing out, bool close);
  void SendReply(Connection& c, HttpReply reply, bool close) { SendReply(c, Small(std::move(reply), close), close); }
  bool Flush(Connection& c);  // false while some of c.out waits (or it closed)
  void SendWhileDropping(Connection& c);
  void StartNext(Connection& c);
  void Linger(Connection& c);
  void Close(Connection& c);
  void Reap();
  void Listen();  // watches the listener again unless it is watched or the connections are full
  void Watch(Connection& c, uint32_t events);
  void Unwatch(Connection& c);
  void Expire(Clock::time_point now);
  // At a stop: ends the connections with no reply to send, the requests no
  // worker took included, with CloseAfterReplies.
  void BeginStop();
  // Reads no more requests on c: it closes once the client has acknowledged
  // every byte of its replies (at once when it has), or at `deadline`, reading
  // and dropping what the client sends meanwhile.
  void CloseAfterReplies(Connection& c, Clock::time_point deadline);
  // At a stop: closes the connections whose reply is delivered or late.
  void EndAtStop(Clock::time_point now);
  void TakeFinished();
  void Worker();
  void Wake();

  // Its workers fitted to the descriptor limit as the threads start, and its
  // connections as it starts serving.
  HttpLimits limits_;
  const HttpHandler handler_;
  std::string spool_folder_;  // set before the threads serve
  // Bytes of replies waiting to be sent: in memory, and in files.
  std::atomic<uint64_t> reply_memory_{0};
  std::atomic<uint64_t> reply_spool_{0};

  int listener_ = -1;
  int epoll_ = -1;
  int wake_ = -1;  // eventfd
  bool accepting_ = false;
  bool draining_ = false;  // the reading thread's: the stop has begun
  std::atomic<uint64_t> accept_failures_{0};
  std::thread reader_;
  std::vector<std::thread> workers_;

  // Owned by the reading thread.
  std::unordered_map<uint64_t, std::unique_ptr<Connection>> connections_;
  uint64_t next_id_ = 1;
  uint64_t spooled_[2] = {0, 0};   // bytes of body files not handled yet: with a session, anonymous
  std::vector<uint64_t> dead_;     // closed connections, erased at the end of a turn
  std::vector<uint64_t> revisit_;  // connections with the next request's bytes already read
  std::vector<char> read_buf_ = std::vector<char>(64 << 10);
  std::vector<char> send_buf_ = std::vector<char>(64 << 10);  // a reply read from its file

  struct Finished {
    uint64_t id;
    Outgoing reply;
    bool unanswered = false;  // no reply: HttpReply::unanswered
  };
  // A request waiting for a worker, for the connection `id`.
  struct Job {
    uint64_t id;
    std::function<void()> run;
  };
  std::mutex mutex_;  // guards the fields below
  std::condition_variable work_cv_;
  std::deque<Job> work_;
  std::vector<Finished> finished_;
  bool serving_ = false;  // the reading thread may run: Start has set it up
  bool stopping_ = false;
};

}  // namespace brenvo::server

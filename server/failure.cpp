#include "server/failure.h"

#include <poll.h>
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include "server/db.h"
#include "server/held_file.h"

namespace brenvo::server {
namespace {

const char* TextOf(const DbError& e) {
  switch (e.code()) {
    case SQLITE_FULL:
      return kDiskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return kBusy;
    case SQLITE_CONSTRAINT:
      return e.duplicate() ? kDuplicate : kUnfit;
    case SQLITE_CANTOPEN:
      // A journal or log the disk has no room to create.
      return NoSpaceLeft(e.sys_errno()) ? kDiskFull : kInternal;
    case SQLITE_IOERR:
      switch (e.extended_code()) {
        case SQLITE_IOERR_WRITE:
        case SQLITE_IOERR_FSYNC:
        case SQLITE_IOERR_DIR_FSYNC:
        case SQLITE_IOERR_TRUNCATE:
        case SQLITE_IOERR_SHMSIZE:
          return NoSpaceLeft(e.sys_errno()) ? kDiskFull : kInternal;
        default:
          return kInternal;
      }
    default:
      return kInternal;
  }
}

using Clock = std::chrono::steady_clock;

// Writes all of `line` to the descriptor `fd` (standard error or output),
// waiting as long as it takes. False when it refuses it (closed, or its reader
// gone).
bool WriteAll(int fd, std::string_view line) {
  while (!line.empty()) {
    const ssize_t n = ::write(fd, line.data(), line.size());
    if (n >= 0) {
      line.remove_prefix(static_cast<size_t>(n));
    } else if (errno == EAGAIN) {
      // Whoever shares the descriptor made it non-blocking: wait until it takes more.
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, -1);
    } else if (errno != EINTR) {
      return false;
    }
  }
  return true;
}

// Runs `write_out` on a detached thread of its own, with every signal blocked:
// signals are for the threads that serve, and a write to a pipe whose reader
// has gone fails with EPIPE there. False when no thread is to be had.
bool StartWriter(std::function<void()> write_out) {
  try {
    std::thread([write_out = std::move(write_out)] {
      sigset_t all;
      sigfillset(&all);
      pthread_sigmask(SIG_BLOCK, &all, nullptr);
      write_out();
    }).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

std::string Plural(uint64_t n, const char* one, const char* many) { return std::to_string(n) + (n == 1 ? one : many); }

// What a count line of a kind says it counts, for one and for many.
std::string LeftOutText(Told kind, uint64_t n) {
  switch (kind) {
    case Told::kReplyNoRoom:
      return Plural(n, " more reply with no room in the reply budgets was left out",
                    " more replies with no room in the reply budgets were left out");
    case Told::kReplyTooLarge:
      return Plural(n, " more reply too large for the budgets was left out",
                    " more replies too large for the budgets were left out");
    case Told::kNoRoomOnDisk:
      return Plural(n, " more write with no room on disk was left out",
                    " more writes with no room on disk were left out");
    case Told::kHttpFailure:
      return Plural(n, " more request the front could not handle (500) was left out",
                    " more requests the front could not handle (500) were left out");
    case Told::kAcceptFailure:
      return Plural(n, " more connection that could not be accepted was left out",
                    " more connections that could not be accepted were left out");
    case Told::kRequestFailure:
      break;
  }
  return Plural(n, " more failed request of this type was left out",
                " more failed requests of this type were left out");
}

// The queue of lines and the one thread that writes them. Made once and never
// destroyed: the thread may still be waiting on standard error while the process
// exits.
//
// No line passes the queue's bounds. A line of a kind that finds no room is
// counted with its kind, with what it carried, as if its limit had left it out;
// a kind's count waits for room too (a count always fits an empty queue). Only
// lines of no kind (TellLine) are dropped, and their number waits the same way.
class Teller {
 public:
  void Tell(Told kind, std::string_view who, std::string line) {
    std::lock_guard<std::mutex> lock(mutex_);
    Kind& k = kinds_[{kind, std::string(who)}];
    const auto now = Clock::now();
    if (interval_ > Clock::duration::zero() && k.told && now - k.last < interval_) {
      LeaveOutLocked(k, 1, now);
      return;
    }
    const uint64_t carried = k.left_out;
    if (carried > 0) line += " (and " + std::to_string(carried) + " more like it since the last)";
    k.told = true;
    k.last = now;
    k.left_out = 0;
    line += '\n';
    if (!PushLocked(std::move(line))) LeaveOutLocked(k, 1 + carried, now);
  }

  void Start() {
    std::lock_guard<std::mutex> lock(mutex_);
    StartLocked();
  }

  void TellLine(std::string line) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!PushLocked(std::move(line) + '\n')) {
      ++dropped_;
      WakeLocked();  // its count is owed once there is room
    }
  }

  bool Flush(Clock::time_point deadline, bool owed) {
    std::unique_lock<std::mutex> lock(mutex_);
    const uint64_t target = queued_;
    if (!owed) return written_cv_.wait_until(lock, deadline, [&] { return written_ >= target; });
    // Every count is due at once; the writer queues what does not fit now as
    // room comes.
    ++flushing_;
    OweDueLocked();
    wake_.notify_one();
    const bool done = written_cv_.wait_until(
        lock, deadline, [&] { return !OwedLocked() && written_ >= std::max(target, counts_queued_); });
    --flushing_;
    return done;
  }

  void SetInterval(Clock::duration interval) {
    std::lock_guard<std::mutex> lock(mutex_);
    interval_ = interval;
    kinds_.clear();
  }

  void SetBounds(size_t lines, size_t bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    max_lines_ = lines;
    max_bytes_ = bytes;
  }

 private:
  struct Kind {
    bool told = false;
    Clock::time_point last;         // of the last line queued or left out for want of room
    Clock::time_point left_out_at;  // of the last line left out
    uint64_t left_out = 0;
  };
  using Key = std::pair<Told, std::string>;  // the kind and its WHO

  void LeaveOutLocked(Kind& k, uint64_t n, Clock::time_point now) {
    k.left_out += n;
    k.left_out_at = now;
    WakeLocked();  // its count is owed if no line of its kind follows
  }

  bool RoomLocked(size_t size) const { return lines_.size() < max_lines_ && bytes_ + size <= max_bytes_; }

  // Queues a line when the queue has room for it; the count of lines dropped goes first.
  bool PushLocked(std::string line) {
    QueueDroppedLocked();
    if (!RoomLocked(line.size())) return false;
    QueueLocked(std::move(line));
    return true;
  }

  // Queues a count when it fits, or when the queue is empty: a count is small.
  bool PushCountLocked(std::string line) {
    if (!lines_.empty() && !RoomLocked(line.size())) return false;
    QueueLocked(std::move(line));
    counts_queued_ = queued_;
    return true;
  }

  void QueueDroppedLocked() {
    if (dropped_ == 0) return;
    if (PushCountLocked("brenvo-server: " + Plural(dropped_, " line was dropped", " lines were dropped") +
                        ": standard error was not being read\n")) {
      dropped_ = 0;
    }
  }

  void QueueLocked(std::string line) {
    bytes_ += line.size();
    lines_.push_back(std::move(line));
    ++queued_;
    WakeLocked();
  }

  // Wakes the writer, starting it first when this is the first thing to tell:
  // a line, or a count owed for one that found no room.
  void WakeLocked() {
    StartLocked();
    wake_.notify_one();
  }

  // With no thread to be had now, what is owed waits for the next try.
  void StartLocked() {
    if (!started_) started_ = StartWriter([this] { Run(); });
  }

  bool OwedLocked() const {
    if (dropped_ > 0) return true;
    for (const auto& [key, k] : kinds_) {
      if (k.left_out > 0) return true;
    }
    return false;
  }

  // Queues the count of lines dropped, and the count of each kind that has had
  // no line for an interval since its last line left out (of every kind during
  // a flush), as far as the queue has room; returns when the next such count is
  // due.
  Clock::time_point OweDueLocked() {
    QueueDroppedLocked();
    const auto now = Clock::now();
    auto next = Clock::time_point::max();
    for (auto& [key, k] : kinds_) {
      if (k.left_out == 0) continue;
      if (flushing_ == 0 && now - k.left_out_at < interval_) {
        next = std::min(next, k.left_out_at + interval_);
      } else if (PushCountLocked("brenvo-server: " + key.second + ": " + LeftOutText(key.first, k.left_out) + '\n')) {
        k.left_out = 0;
        k.last = now;
      }
      // A count with no room yet is queued after the next line is written.
    }
    return next;
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      const auto due = OweDueLocked();
      if (lines_.empty()) {
        if (due == Clock::time_point::max()) {
          wake_.wait(lock);
        } else {
          wake_.wait_until(lock, due);
        }
        continue;
      }
      std::string line = std::move(lines_.front());
      lines_.pop_front();
      bytes_ -= line.size();
      lock.unlock();
      WriteAll(STDERR_FILENO, line);
      lock.lock();
      ++written_;
      written_cv_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;        // the writer's: a line, or a count owed
  std::condition_variable written_cv_;  // a line written
  std::deque<std::string> lines_;
  size_t bytes_ = 0;
  uint64_t queued_ = 0, written_ = 0, dropped_ = 0;
  uint64_t counts_queued_ = 0;  // queued_ when the last count was queued
  int flushing_ = 0;            // flushes that have made every count due
  bool started_ = false;
  size_t max_lines_ = kToldQueueLines, max_bytes_ = kToldQueueBytes;
  Clock::duration interval_ = kToldInterval;
  std::map<Key, Kind> kinds_;
};

Teller& TheTeller() {
  static Teller* teller = new Teller;  // never destroyed: see Teller
  return *teller;
}

// The lines of standard output and the one thread that writes them, made and
// kept as the Teller is. Only main writes there, a line or two in all.
class OutWriter {
 public:
  void Tell(std::string line) {
    std::lock_guard<std::mutex> lock(mutex_);
    lines_.push_back(std::move(line));
    ++queued_;
    StartLocked();
    wake_.notify_one();
  }

  bool Flush(Clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (written_ == queued_) return true;
    StartLocked();  // when no thread was to be had at the line
    const uint64_t target = queued_;
    return written_cv_.wait_until(lock, deadline, [&] { return written_ >= target; });
  }

 private:
  // With no thread to be had now, the lines wait for the next try.
  void StartLocked() {
    if (!started_) started_ = StartWriter([this] { Run(); });
  }

  void Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return !lines_.empty(); });
      std::string line = std::move(lines_.front());
      lines_.pop_front();
      lock.unlock();
      WriteAll(STDOUT_FILENO, line);
      lock.lock();
      ++written_;
      written_cv_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_, written_cv_;
  std::deque<std::string> lines_;
  uint64_t queued_ = 0, written_ = 0;
  bool started_ = false;
};

OutWriter& TheOutWriter() {
  static OutWriter* writer = new OutWriter;  // never destroyed: see Teller
  return *writer;
}

std::string Line(std::string_view who, std::string_view cause, int sys_errno) {
  std::string line = "brenvo-server: ";
  line.append(who).append(": ").append(cause);
  if (sys_errno != 0) {
    char buffer[256];
    const std::string_view error = strerror_r(sys_errno, buffer, sizeof buffer);
    // A file's failure often says it already ("cannot create a file in F: No space left on device").
    if (!cause.ends_with(error)) line.append(" (").append(error).append(")");
  }
  return line;
}

int ErrnoOf(const std::exception& e) {
  if (const auto* db = dynamic_cast<const DbError*>(&e)) return db->sys_errno();
  if (const auto* file = dynamic_cast<const FileError*>(&e)) return file->error();
  return 0;
}

}  // namespace

bool DiskFull(const std::exception& e) {
  if (const auto* db = dynamic_cast<const DbError*>(&e)) return std::string_view(TextOf(*db)) == kDiskFull;
  if (const auto* file = dynamic_cast<const FileError*>(&e)) return NoSpaceLeft(file->error());
  return false;
}

std::string TellFailure(std::string_view type, const std::exception& e) {
  const char* text = kInternal;
  Told kind = Told::kRequestFailure;
  if (const auto* db = dynamic_cast<const DbError*>(&e)) {
    text = TextOf(*db);
  } else if (DiskFull(e)) {
    text = kDiskFull;
    kind = Told::kNoRoomOnDisk;
  }
  TellCause(kind, type, e);
  return text;
}

std::string ErrnoText(int err) {
  char buffer[256];
  std::string text = strerror_r(err, buffer, sizeof buffer);
  rlimit limit{};
  if (err == EMFILE && getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    text += " (descriptors limited to " + std::to_string(limit.rlim_cur) + ")";
  } else if (err == EFBIG && getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
    text += " (file size limited to " + std::to_string(limit.rlim_cur) + " bytes)";
  }
  return text;
}

void TellCause(Told kind, std::string_view who, std::string_view cause, int sys_errno) {
  TheTeller().Tell(kind, who, Line(who, cause, sys_errno));
}

void TellCause(Told kind, std::string_view who, const std::exception& e) { TellCause(kind, who, e.what(), ErrnoOf(e)); }

void TellLine(std::string_view line) { TheTeller().TellLine(std::string(line)); }

void StartTelling() { TheTeller().Start(); }

void TellOutLine(std::string_view line) { TheOutWriter().Tell(std::string(line) + '\n'); }

void FlushTold(std::chrono::milliseconds limit) {
  const auto deadline = Clock::now() + limit;
  TheTeller().Flush(deadline, true);
  TheOutWriter().Flush(deadline);
}

bool FlushToldForTests(std::chrono::milliseconds limit) { return TheTeller().Flush(Clock::now() + limit, false); }

void SetToldIntervalForTests(std::chrono::milliseconds interval) { TheTeller().SetInterval(interval); }

void SetToldQueueForTests(size_t lines, size_t bytes) { TheTeller().SetBounds(lines, bytes); }

}  // namespace brenvo::server

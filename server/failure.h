#pragma once
// How the server tells a failure the user cannot help: a short text of its own,
// chosen by the cause and never by the words of a message, and the cause's own
// text on standard error for whoever runs the server.
//
// No thread that serves a request writes to standard error itself: a pipe that
// nobody reads (a pager left paused, a terminal stopped with Ctrl+S) would hold
// it, and with the thread that reads every connection the whole server. Lines
// go into a bounded queue that one thread of the process writes out. Lines of
// one kind are written at most once a second, so that no client can fill the
// log: those left out are counted on the next line of their kind, or on a line
// of their own, which names what it counts, when a second passes without one.
// A line of a kind that finds the queue full is counted with its kind in the
// same way; other lines are dropped, and the number dropped is told once
// standard error takes lines again. No line passes the queue's bounds: a count
// waits with its kind until there is room.

#include <chrono>
#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

namespace brenvo::server {

inline constexpr const char* kDiskFull = "服务器磁盘空间不足";
inline constexpr const char* kBusy = "服务器繁忙,请稍后再试";
inline constexpr const char* kDuplicate = "数据重复";
inline constexpr const char* kUnfit = "数据不符合要求";
inline constexpr const char* kInternal = "服务器内部错误";

// The bounds of the queue, and how long a kind waits after one of its lines.
inline constexpr size_t kToldQueueLines = 256;
inline constexpr size_t kToldQueueBytes = size_t{256} << 10;
inline constexpr std::chrono::milliseconds kToldInterval{1000};

// What a line tells, for the limit of one line a second of each kind. A kind is
// one of these with one WHO: "http" and "up" have no room on disk apart.
enum class Told {
  kReplyNoRoom,     // a reply refused because replies waiting for their readers fill both budgets
  kReplyTooLarge,   // a reply larger than each reply budget
  kNoRoomOnDisk,    // a request body, a reply's file or an upload the disk has no room for
  kHttpFailure,     // the cause of any other 500 of the HTTP front
  kAcceptFailure,   // a connection the HTTP front could not accept (no descriptor or memory left)
  kRequestFailure,  // a request's failure: a kind for each request type (WHO)
};

// The text for the user of the failure `e` of a request of `type` ("5004"):
// - kDiskFull for a full disk: SQLITE_FULL, or a write, sync, truncation, growth
//   of the log's shared memory or a file's creation the system refused with
//   ENOSPC, EDQUOT or EFBIG (NoSpaceLeft in held_file.h), or a FileError with
//   one of them;
// - kBusy for a busy or locked database (SQLITE_BUSY, SQLITE_LOCKED and theirs);
// - kDuplicate for a write that would duplicate a unique or primary key, kUnfit
//   for one that breaks another rule of the database (NOT NULL, CHECK, a
//   foreign key, a trigger);
// - kInternal for anything else, of the database or not (std::bad_alloc).
// Tells the cause of `e` as TellCause does, as a failure of `type`, or as no
// room on disk for a FileError the disk had no room for.
std::string TellFailure(std::string_view type, const std::exception& e);
// Whether `e` is a full disk as TellFailure tells it (kDiskFull).
bool DiskFull(const std::exception& e);

// The system's text for `err`, with the limit of the process behind it when it
// is one: "Too many open files (descriptors limited to 8)", "File too large
// (file size limited to 0 bytes)".
std::string ErrnoText(int err);

// Tells one line "brenvo-server: WHO: CAUSE" on standard error, followed by the
// text of sys_errno in parentheses unless it is 0 or CAUSE ends with that text
// already. WHO is a request's type, or "http" for the HTTP front. The line is
// queued and returns at once; it is written in one write, so that lines do not
// mix with what others write there.
void TellCause(Told kind, std::string_view who, std::string_view cause, int sys_errno = 0);
// The same with what() as CAUSE and the errno behind `e` (DbError, FileError).
void TellCause(Told kind, std::string_view who, const std::exception& e);

// Queues `line` (its "\n" is added) as it is, with no limit of its kind.
void TellLine(std::string_view line);

// Queues `line` (its "\n" is added) for standard output, and returns at once.
// A thread of its own, started at the first line, writes it whole with
// write(2) on descriptor 1, never through stdio: a standard output nobody reads
// (a supervisor's log pipe that stalls, a terminal stopped with Ctrl+S) holds
// that thread only, and no exit, which flushes stdio's buffers. FlushTold waits
// for it too.
void TellOutLine(std::string_view line);

// Starts the thread that writes standard error, when it is not running yet. A
// server starts it first, with its other threads: the lines that matter most
// come when the process has nothing to spare (no thread or descriptor to be
// had), which is no time to start one.
void StartTelling();

// Queues the counts still owed for lines left out and dropped, as the queue
// has room for them, and waits, at most `limit`, until standard error has taken
// them and every line queued before, and standard output every line of
// TellOutLine. For a stop, and for the last line of a process: a standard
// error or output nobody reads makes it wait `limit`, never longer, both within
// the same `limit`.
void FlushTold(std::chrono::milliseconds limit);

// For tests: waits until every line queued so far is written, for at most
// `limit`; false when they were not.
bool FlushToldForTests(std::chrono::milliseconds limit = std::chrono::seconds(30));
// For tests: how long a kind waits after one of its lines (0: every line is
// written); forgets what was left out.
void SetToldIntervalForTests(std::chrono::milliseconds interval);
// For tests: how many lines and bytes the queue holds.
void SetToldQueueForTests(size_t lines, size_t bytes);

}  // namespace brenvo::server

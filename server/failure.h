#pragma once
// How the server tells a failure the user cannot help: a short text of its own,
// chosen by the cause and never by the words of a message, and the cause's own
// text on standard error for whoever runs the server.

#include <exception>
#include <string>
#include <string_view>

namespace brenvo::server {

inline constexpr const char* kDiskFull = "服务器磁盘空间不足";
inline constexpr const char* kBusy = "服务器繁忙,请稍后再试";
inline constexpr const char* kDuplicate = "数据重复";
inline constexpr const char* kUnfit = "数据不符合要求";
inline constexpr const char* kInternal = "服务器内部错误";

// The text for the user of the failure `e` of a request of `type` ("5004"):
// - kDiskFull for a full disk: SQLITE_FULL, or a write, sync, truncation, growth
//   of the log's shared memory or a file's creation the system refused with
//   ENOSPC or EDQUOT, or a FileError with one of them;
// - kBusy for a busy or locked database (SQLITE_BUSY, SQLITE_LOCKED and theirs);
// - kDuplicate for a write that would duplicate a unique or primary key, kUnfit
//   for one that breaks another rule of the database (NOT NULL, CHECK, a
//   foreign key, a trigger);
// - kInternal for anything else, of the database or not (std::bad_alloc).
// Writes the cause of `e` to standard error as TellCause(type, e) does.
std::string TellFailure(std::string_view type, const std::exception& e);

// Writes one line "brenvo-server: WHO: CAUSE" to standard error, followed by
// the text of sys_errno in parentheses unless it is 0 or CAUSE ends with that
// text already. WHO is a request's type, or "http" for the HTTP front. The line
// goes out in one write, so that lines of threads writing at once do not mix.
void TellCause(std::string_view who, std::string_view cause, int sys_errno = 0);
// The same with what() as CAUSE and the errno behind `e` (DbError, FileError).
void TellCause(std::string_view who, const std::exception& e);

}  // namespace brenvo::server

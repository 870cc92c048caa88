#include "server/failure.h"

#include <cstdio>
#include <cstring>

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

}  // namespace

std::string TellFailure(std::string_view type, const std::exception& e) {
  const char* text = kInternal;
  if (const auto* db = dynamic_cast<const DbError*>(&e)) {
    text = TextOf(*db);
  } else if (const auto* file = dynamic_cast<const FileError*>(&e)) {
    if (NoSpaceLeft(file->error())) text = kDiskFull;
  }
  TellCause(type, e);
  return text;
}

void TellCause(std::string_view who, std::string_view cause, int sys_errno) {
  std::string line = "brenvo-server: ";
  line.append(who).append(": ").append(cause);
  if (sys_errno != 0) {
    char buffer[256];
    const std::string_view error = strerror_r(sys_errno, buffer, sizeof buffer);
    // A file's failure often says it already ("cannot create a file in F: No space left on device").
    if (!cause.ends_with(error)) line.append(" (").append(error).append(")");
  }
  line += '\n';
  std::fputs(line.c_str(), stderr);  // at once, so that lines of other threads cannot split it
}

void TellCause(std::string_view who, const std::exception& e) {
  int sys_errno = 0;
  if (const auto* db = dynamic_cast<const DbError*>(&e)) {
    sys_errno = db->sys_errno();
  } else if (const auto* file = dynamic_cast<const FileError*>(&e)) {
    sys_errno = file->error();
  }
  TellCause(who, e.what(), sys_errno);
}

}  // namespace brenvo::server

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
  int sys_errno = 0;
  if (const auto* db = dynamic_cast<const DbError*>(&e)) {
    text = TextOf(*db);
    sys_errno = db->sys_errno();
  } else if (const auto* file = dynamic_cast<const FileError*>(&e)) {
    sys_errno = file->error();
    if (NoSpaceLeft(sys_errno)) text = kDiskFull;
  }
  std::string line = "brenvo-server: " + std::string(type) + ": " + e.what();
  if (sys_errno != 0) {
    char buffer[256];
    line += std::string(" (") + strerror_r(sys_errno, buffer, sizeof buffer) + ")";
  }
  line += '\n';
  std::fputs(line.c_str(), stderr);  // at once, so that lines of other threads cannot split it
  return text;
}

}  // namespace brenvo::server

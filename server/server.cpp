#include "server/server.h"

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "server/database_lock.h"
#include "server/db.h"
#include "server/failure.h"
#include "server/held_file.h"
#include "server/http_front.h"
#include "server/service.h"

namespace brenvo::server {

namespace {

// Makes the folder `dir` when missing, 0700 whatever the umask. False when it
// was there already.
bool MakeFolder(const std::filesystem::path& dir) {
  if (::mkdir(dir.c_str(), 0700) != 0) {
    if (errno == EEXIST) return false;
    throw std::runtime_error("cannot make the folder " + dir.string() + ": " + std::strerror(errno));
  }
  ::chmod(dir.c_str(), 0700);
  return true;
}

std::string NotTheUsers(const std::filesystem::path& dir) {
  return "the folder " + dir.string() + " is not the user's own";
}

// A folder that could not be looked at, errno saying why.
std::runtime_error CannotRead(const std::filesystem::path& dir) {
  return std::runtime_error("cannot read the folder " + dir.string() + ": " + std::strerror(errno));
}

// Takes the brenvo folder `dir` that was there already when it is the user's
// own, and makes it 0700 when others may write to it. A symbolic link is taken
// only when it and the folder it leads to are both the user's: anyone else
// could lead the database into a folder of theirs, or have the server shut
// others out of one.
void TakeOwnFolder(const std::filesystem::path& dir) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0) {
    throw CannotRead(dir);
  }
  if (S_ISLNK(st.st_mode)) {
    if (st.st_uid != ::geteuid()) throw std::runtime_error(NotTheUsers(dir));
    if (::stat(dir.c_str(), &st) != 0) {
      throw CannotRead(dir);
    }
  }
  if (!S_ISDIR(st.st_mode)) throw std::runtime_error(dir.string() + " is not a folder");
  if (st.st_uid != ::geteuid()) throw std::runtime_error(NotTheUsers(dir));
  if ((st.st_mode & 022) != 0 && ::chmod(dir.c_str(), 0700) != 0) {
    throw std::runtime_error("cannot protect the folder " + dir.string() + ": " + std::strerror(errno));
  }
}

}  // namespace

std::optional<std::string> DefaultDatabasePath() {
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home == '/') {
    struct stat st {};
    if (::stat(home, &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    return std::nullopt;
  }
  // The folders on the way that are missing (never HOME itself: it exists),
  // and the folder they are made in, which is the one that holds brenvo when
  // none is missing. Whoever owns it may put something else in their place at
  // any time, while the server opens its files by name.
  std::vector<std::filesystem::path> missing;
  std::filesystem::path holder = base.lexically_normal();
  for (; !holder.empty() && holder != holder.root_path(); holder = holder.parent_path()) {
    struct stat st {};
    if (::lstat(holder.c_str(), &st) == 0) break;
    missing.push_back(holder);
  }
  struct stat held {};
  if (::stat(holder.c_str(), &held) != 0) {
    throw CannotRead(holder);
  }
  if (held.st_uid != ::geteuid() && held.st_uid != 0) throw std::runtime_error(NotTheUsers(holder));
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) MakeFolder(*it);
  // The folder holds the database and its journal files, its lock file and its
  // uploads: another user who may write to it could read or remove them.
  const std::filesystem::path dir = base / "brenvo";
  if (!MakeFolder(dir)) TakeOwnFolder(dir);
  return (dir / "brenvo-server.db").string();
}

Server::Server() = default;

Server::~Server() { Stop(); }

namespace {

std::string Moved(const std::string& db_path) {
  return "the database " + db_path + " was moved or removed while the server ran";
}

bool IsUpload(const HttpHead& head) { return head.Has("fy_key") || head.Has("fy-type"); }

std::string_view Header(const HttpHead& head, std::string_view name) {
  const std::string* v = head.Find(name);
  return v ? std::string_view(*v) : std::string_view();
}

// The front's handler of requests: they go to the service `service_of` holds,
// which it does once the front serves.
HttpHandler ServiceHandler(const std::unique_ptr<Service>& service_of) {
  HttpHandler handler;
  // An upload the service would refuse anyway is refused before its body comes,
  // and the body is then read without being kept. Only an upload names its
  // session at its head; a form carries its key in its body, so it comes
  // within the bounds of requests without a session.
  handler.early = [&service_of](const HttpHead& head) -> HeadVerdict {
    if (!IsUpload(head)) return {};
    Service& service = *service_of;
    auto refusal = service.CheckUpload(head.content_length, Header(head, "fy-type"), Header(head, "fy_key"));
    if (refusal) return {HttpReply{200, std::move(*refusal)}, false};
    return {std::nullopt, service.SessionOpen(std::string(Header(head, "fy_key")))};
  };
  handler.handle = [&service_of](HttpRequest& req) {
    Service& service = *service_of;
    HttpReply reply;
    try {
      if (IsUpload(req.head)) {
        reply.body = req.file ? service.HandleUpload(std::move(req.file), Header(req.head, "fy-type"),
                                                     Header(req.head, "fy_key"))
                              : service.HandleUpload(std::string_view(req.body), Header(req.head, "fy-type"),
                                                     Header(req.head, "fy_key"));
      } else if (req.file) {
        MappedFile body(req.file.path());
        reply.body = service.HandleForm(body.bytes());
      } else {
        reply.body = service.HandleForm(req.body);
      }
    } catch (const StopBegun&) {
      reply.unanswered = true;  // as a request no worker took: the client may send it again
    }
    return reply;
  };
  handler.refusal = [](const HttpHead* head, int status, RefusalKind kind) {
    // An upload is answered under "up", as the client reads it, whatever went wrong.
    const bool upload = head && IsUpload(*head);
    const char* member = upload ? "up" : "0";
    // A reply no budget could hold: asking again would not help, asking for pages would.
    if (kind == RefusalKind::kReplyTooLarge) return Service::Refusal(member, "查询结果过大,请分页查询");
    std::string msg = status == 413   ? (upload ? "上传的文件过大" : "请求内容过大")
                      : status == 404 ? "请求地址不存在"
                      : status == 503 ? "服务器繁忙,请稍后再试"
                      : status == 507 ? (upload ? Service::kUploadNoSpace : "服务器磁盘空间不足,无法处理请求")
                                      : "请求无法处理";
    return Service::Refusal(member, msg);
  };
  return handler;
}

// What a start that failed on the database says, naming its file: a damaged
// file, a file that is no SQLite database, and no room on disk, which a
// file-size limit is too, as requests tell it (DiskFull). These are told by
// SQLite's own text for their code, whichever step of the start met them (the
// upgrade's failures name the file already).
std::string DatabaseFailure(const std::string& db_path, const DbError& e) {
  const char* cause = sqlite3_errstr(e.code());
  if (e.code() == SQLITE_CORRUPT) return "the database " + db_path + " is damaged (" + cause + ")";
  if (e.code() == SQLITE_NOTADB) return "the database " + db_path + " is not an SQLite database (" + cause + ")";
  if (DiskFull(e)) {
    return "no room on disk for the database " + db_path + ": " +
           (e.sys_errno() != 0 ? ErrnoText(e.sys_errno()) : std::string(cause));
  }
  return e.what();
}

}  // namespace

int OpenStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    while (::fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      const int opened = ::open("/dev/null", O_RDWR);
      if (opened < 0) return errno;
      // Past 2: another thread's open took the free descriptor meanwhile.
      if (opened > 2) ::close(opened);
    }
  }
  return 0;
}

int Server::Start(const Options& options) {
  if (const int err = OpenStandardDescriptors()) {
    throw std::runtime_error(std::string("cannot open /dev/null: ") + std::strerror(err));
  }
  if (http_) throw std::runtime_error("server already started");
  // "" would open a database SQLite throws away at the stop, with nothing said.
  if (options.db_path.empty()) {
    throw std::runtime_error("the database needs a file name (:memory: for a database that keeps nothing)");
  }
  if (options.demo && options.demo_phone.empty()) throw std::runtime_error(kNoDemoPhone);
  if (options.demo && options.demo_password.empty()) throw std::runtime_error(kNoDemoPassword);
  // A client that goes away before its reply is written must not end the process,
  // nor a write past the file-size limit it was started under (ulimit -f): such a
  // write fails with EFBIG instead, and is told as a full disk. Unless the program
  // chose a handler of its own, SIGPIPE and SIGXFSZ are ignored.
  for (const int sig : {SIGPIPE, SIGXFSZ}) {
    struct sigaction current {};
    if (sigaction(sig, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) std::signal(sig, SIG_IGN);
  }
  // Nothing shared (the database, its upload folder, the state of its imports)
  // is touched before this server has the database to itself and its port.
  // The lock file and the upload folder are named after one resolution of the
  // name, so that a symbolic link changed meanwhile cannot part them.
  const std::string resolved = ResolvedDatabasePath(options.db_path);
  CheckDatabaseName(options.db_path, resolved);
  RefuseOtherUsersFiles(resolved);
  // The threads first: a process or memory limit that leaves none refuses the
  // start with nothing made. They wait until the front serves. How many workers
  // a descriptor limit leaves is settled here, so the descriptors the start
  // still opens and keeps are counted with those open: the lock file, the
  // listener, the database file's holder (DatabaseFileLock), and SQLite's
  // database file, log and shared memory; the listener alone for ":memory:".
  auto http = std::make_unique<HttpFront>(options.http, ServiceHandler(service_));
  http->StartThreads(InMemory(options.db_path) ? 1 : 6);
  auto lock = std::make_unique<DatabaseLock>(options.db_path, resolved);
  Listener listener(options.host, options.port);
  // Only a server that can listen makes the database file.
  auto file_lock = std::make_unique<DatabaseFileLock>(options.db_path);
  std::unique_ptr<Service> opened;
  try {
    opened = std::make_unique<Service>(options.db_path, resolved, options.uploads);
    if (!InMemory(options.db_path)) {
      // A write to a file that has lost its name would be answered as stored and
      // then be gone at the stop, and the next start would make an empty database.
      // One moved elsewhere would keep it only in the log under the old name,
      // which SQLite does not move into a moved file, and which a start under the
      // new name does not read. The file takes writes again once back under its name.
      opened->RefuseWritesWhen([service = opened.get(), why = Moved(options.db_path)] {
        return service->DatabaseMoved() ? why : std::string();
      });
    }
    demo_was_there_ = options.demo && !opened->AddDemoData(options.demo_phone, options.demo_password);
  } catch (const DbError& e) {
    throw std::runtime_error(DatabaseFailure(options.db_path, e));
  }
  lock_ = std::move(lock);
  file_lock_ = std::move(file_lock);
  db_path_ = options.db_path;
  service_ = std::move(opened);

  // Large blocks (a reply of many rows and the buffers it grew through, a large
  // form decoded into copies as large as itself) are made on whichever worker
  // handles the request. Blocks of 1 MiB or more are mapped by themselves and
  // given back as soon as they are freed, and free memory over 128 KiB at the end
  // of a thread's arena is given back too. Left to itself, glibc raises both
  // thresholds once such a block is freed and then keeps that memory in the
  // worker's arena, one arena per worker.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 10);
  int port = 0;
  try {
    port = http->Start(std::move(listener), service_->upload_folder());
  } catch (...) {
    http.reset();
    service_.reset();
    file_lock_.reset();
    lock_.reset();
    throw;
  }
  http_ = std::move(http);
  return port;
}

void Server::Stop() {
  // A second Stop (the destructor's) has nothing to write out: it must not wait
  // on a standard error nobody reads once more.
  const bool stopping = http_ || service_ || file_lock_ || lock_;
  // Before the workers are waited for: only the requests in progress hold the stop.
  if (service_) service_->BeginStop();
  if (http_) {
    http_->Stop();
    http_.reset();
  }
  if (service_ && !InMemory(db_path_)) {
    // SQLite checkpoints at close only a file that has not moved: the commits
    // would stay in the log under the old name, to be replayed into whatever
    // file is later put there. So, once no request or import writes, and
    // before the connection closes, the file, wherever it is, takes them all.
    service_->StopImports();
    if (service_->DatabaseMoved()) {
      TellLine("brenvo-server: " + Moved(db_path_));
      try {
        service_->CheckpointDatabase();
      } catch (const std::exception& e) {
        TellLine("brenvo-server: cannot checkpoint the database " + db_path_ + ": " + e.what());
      }
    }
  }
  service_.reset();  // closes the database's SQLite connection
  file_lock_.reset();
  lock_.reset();
  // What the server told is written out, unless standard error is not being read.
  if (stopping) FlushTold(std::chrono::seconds(1));
}

}  // namespace brenvo::server

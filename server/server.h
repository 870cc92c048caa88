#pragma once
// brenvo-server as a library: the stand-in API server over HTTP.

#include <memory>
#include <optional>
#include <string>

#include "server/http_limits.h"
#include "server/service.h"

namespace brenvo::server {

class DatabaseFileLock;
class DatabaseLock;
class HttpFront;

// Why a start with the demo asked is refused: an empty phone or password (as
// "$PW" gives with PW unset) would make accounts no client logs in to.
inline constexpr const char* kNoDemoPhone = "--demo-phone needs a phone";
inline constexpr const char* kNoDemoPassword = "--demo-password needs a password";

struct Options {
  std::string host = "127.0.0.1";
  int port = 12369;  // 0 picks a free port
  std::string db_path = ":memory:";
  bool demo = false;
  std::string demo_phone = "13800000000";
  std::string demo_password = "demo123456";
  UploadLimits uploads;
  // How requests are read and handled: timeouts, least rates, body sizes,
  // connections and workers.
  HttpLimits http;
};

// The default database file: $XDG_DATA_HOME/brenvo/brenvo-server.db when
// XDG_DATA_HOME is an absolute path, else $HOME/.local/share/brenvo/brenvo-server.db
// when HOME is an absolute path to a folder that exists; nothing when neither
// holds (there is no home folder to keep it in: never a shared folder such as
// /tmp). Makes the folders missing on the way, each 0700 whatever the umask
// (never HOME itself). Throws std::runtime_error, having made and changed
// nothing, when the folder that holds brenvo (or the one the missing folders
// are made in) is neither the user's own nor root's, or the brenvo folder, or
// a symbolic link there or the folder it leads to, is not the user's own ("the
// folder DIR is not the user's own"); and when a folder cannot be made. Makes
// a brenvo folder of the user's that others may write to 0700.
std::optional<std::string> DefaultDatabasePath();

// Opens /dev/null on each standard descriptor (0, 1, 2) that is closed, so
// that no file the process opens later takes one: what is written to standard
// output or error would go into it. 0, or the errno of an open that failed.
int OpenStandardDescriptors();

// In tests:
//   Server server;
//   Options o;
//   o.port = 0;                       // a free port
//   o.db_path = dir + "/server.db";   // or ":memory:"
//   int port = server.Start(o);
//   server.service().AddDemoData("13800000000", "demo123456");  // when wanted
//   ... post to http://127.0.0.1:port/ ...
//   server.service().WaitForImports();  // after a 6001, before checking its rows
//   server.Stop();
class Server {
 public:
  Server();
  ~Server();  // stops
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // First opens /dev/null on each standard descriptor that is closed
  // (OpenStandardDescriptors), so that no file of the server takes one. A name
  // is always a file's, never a URI: "file:a.db" is the file of that name
  // (OpenedDatabaseName in db.h). A name no database can be kept under (too
  // long, not a regular file, a loop of symbolic links) is refused before a
  // lock is taken (CheckDatabaseName in db.h), and so are files of another
  // user (RefuseOtherUsersFiles in db.h). Then it starts its threads, so that
  // a process or memory limit refuses it with nothing made.
  // Refuses an empty db_path at once (it would open a database that keeps
  // nothing, unasked: ":memory:" is the name for that), and with the demo
  // asked an empty demo_phone or demo_password (kNoDemoPhone,
  // kNoDemoPassword). Takes the database's
  // lock file, binds host:port and holds the database file (one server per
  // database file, whatever name reaches it, in this process or any other;
  // ":memory:" takes no lock), refusing a file with a second name; only then
  // opens the database, refusing a file of another program before anything is
  // written to it or its mode changed, prepares the upload folder (removing
  // the held files a server that died left), brings its tables up to date in
  // one transaction, drops the states of imports older than a week (when the
  // disk has room), adds demo data when asked and starts serving on a thread
  // of its own. The lock file and the upload folder are named after the
  // database file with symbolic links resolved, resolved once
  // (ResolvedDatabasePath in db.h), so that a server started through a
  // symbolic link to the file finds them; messages name the file as db_path
  // gives it. Returns the bound port; throws std::runtime_error on failure
  // ("the database needs a file name ...", "the database FILE is not a
  // regular file (a directory)", "the database FILE has a name too long ...",
  // "cannot open /dev/null: ...", "another server is using the database
  // FILE", "cannot listen on HOST:PORT", "the database FILE has another name
  // (a hard link); ...", "the database FILE belongs to another program (...);
  // ...", "FILE belongs to another user (uid N); ...", "cannot start a thread
  // (...): ...", "the database FILE has a journal to roll back, ...", "the
  // database FILE is damaged (...)", "no room on disk for the database FILE:
  // ...", "cannot bring the database FILE up to date: ...", ...: each names
  // the file or the limit that failed); when a lock or the port was not to be
  // had, or the file has a second name, is another program's or has a journal
  // to roll back, nothing was changed but perhaps a new lock file.
  // While the database file's name no longer leads to it (it was moved,
  // renamed or removed: Database::Moved) every write is refused, and the stop
  // says so. SIGPIPE and SIGXFSZ are set to be ignored when they still have
  // their default action.
  int Start(const Options& options);
  // Stops serving: reads no new request, lets requests being handled finish
  // and writes their replies (HttpFront::Stop), where a request that had not
  // taken the database yet is not handled and gets no reply
  // (Service::BeginStop); waits for imports in progress; when the database
  // file was moved or removed, says so and moves every commit of the log into
  // the file (a checkpoint), saying so when that fails; closes the database
  // and then frees its locks; then writes out what was told on standard error
  // and the counts owed, and on standard output, waiting at most 1 s for both
  // (FlushTold in failure.h). Safe to repeat: a Stop with nothing to stop
  // returns at once.
  void Stop();

  Service& service() { return *service_; }
  // After a Start with the demo asked: whether an account had its phone
  // already, so that nothing was added and that account's password stands.
  bool demo_was_there() const { return demo_was_there_; }

 private:
  // Held from before the database opens until it has closed: "<database file>.lock",
  // taken before the port is bound, and the database file itself, taken after.
  std::unique_ptr<DatabaseLock> lock_;
  std::unique_ptr<DatabaseFileLock> file_lock_;
  std::unique_ptr<Service> service_;
  std::unique_ptr<HttpFront> http_;
  std::string db_path_;  // as given, for what the stop tells
  bool demo_was_there_ = false;
};

}  // namespace brenvo::server

#pragma once
// brenvo-server as a library: the stand-in API server over HTTP.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "server/service.h"

namespace brenvo::server {

class HttpFront;

struct Options {
  std::string host = "127.0.0.1";
  int port = 12369;  // 0 picks a free port
  std::string db_path = ":memory:";
  bool demo = false;
  std::string demo_phone = "13800000000";
  std::string demo_password = "demo123456";
  size_t max_body = size_t{64} << 20;
  // Requests are handled by this many workers. A request is read by the server's
  // reading thread and reaches a worker only once it has come whole, so a slow
  // client holds a connection, never a worker.
  size_t workers = 64;
  UploadLimits uploads;
  // Every request is read within a bound: its head must be in within
  // head_timeout of the connection being ready for it (accepted, or its last
  // reply sent), and its body must come at min_body_rate bytes a second or more
  // once body_grace has passed (after t seconds, at least (t - grace) * rate
  // bytes); a reply must be read at that rate too. Refused requests get a reply
  // before their connection closes. A connection that begins no next request
  // within idle_timeout is closed.
  std::chrono::milliseconds head_timeout{10000};
  std::chrono::milliseconds idle_timeout{5000};
  std::chrono::milliseconds body_grace{10000};
  size_t min_body_rate = 16 << 10;
  // Connections open at once; more wait in the listening queue.
  size_t max_connections = 2048;
  // Bodies over memory_body bytes are read into files of the upload folder, at
  // most spool_bytes of them at once; a body that would pass it is refused.
  size_t memory_body = 16 << 10;
  uint64_t spool_bytes = uint64_t{1} << 30;
};

// The default database file: $XDG_DATA_HOME/brenvo/brenvo-server.db, or under
// ~/.local/share when XDG_DATA_HOME is unset. Creates the folder.
std::string DefaultDatabasePath();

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

  // Opens the database, adds demo data when asked, binds and starts serving on a
  // thread of its own. Returns the bound port; throws std::runtime_error on failure.
  // SIGPIPE is set to be ignored when it still has its default action.
  int Start(const Options& options);
  // Stops serving, lets requests being handled finish, and waits for imports in
  // progress. Safe to repeat.
  void Stop();

  Service& service() { return *service_; }

 private:
  std::unique_ptr<Service> service_;
  std::unique_ptr<HttpFront> http_;
};

}  // namespace brenvo::server

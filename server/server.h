#pragma once
// brenvo-server as a library: the stand-in API server over HTTP.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <thread>

#include "server/service.h"

namespace httplib {
class Server;
}

namespace brenvo::server {

struct Options {
  std::string host = "127.0.0.1";
  int port = 12369;  // 0 picks a free port
  std::string db_path = ":memory:";
  bool demo = false;
  std::string demo_phone = "13800000000";
  std::string demo_password = "demo123456";
  size_t max_body = size_t{64} << 20;
  // Requests are served by this many workers. A connection holds one while it
  // sends its request, but a client that sends nothing for `read_timeout` (the
  // wait for a request, for each read of its headers and body) is dropped.
  size_t workers = 64;
  UploadLimits uploads;
  std::chrono::milliseconds read_timeout{2000};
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
  // Stops serving and waits for requests and imports in progress. Safe to repeat.
  void Stop();

  Service& service() { return *service_; }

 private:
  std::unique_ptr<Service> service_;
  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;
};

}  // namespace brenvo::server

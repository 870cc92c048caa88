#include "server/server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

#include "server/service.h"

namespace brenvo::server {

std::string DefaultDatabasePath() {
  std::filesystem::path base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::filesystem::path(home) / ".local" / "share";
  } else {
    base = std::filesystem::temp_directory_path();
  }
  std::filesystem::path dir = base / "brenvo";
  std::filesystem::create_directories(dir);
  return (dir / "brenvo-server.db").string();
}

Server::Server() = default;

Server::~Server() { Stop(); }

int Server::Start(const Options& options) {
  if (http_) throw std::runtime_error("server already started");
  // A client that goes away before its reply is written must not end the process:
  // unless the program chose a handler of its own, SIGPIPE is ignored.
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) std::signal(SIGPIPE, SIG_IGN);
  service_ = std::make_unique<Service>(options.db_path, options.uploads);
  if (options.demo) service_->AddDemoData(options.demo_phone, options.demo_password);

  auto http = std::make_unique<httplib::Server>();
  http->set_payload_max_length(options.max_body);
  const size_t workers = std::max<size_t>(options.workers, 1);
  http->new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
  const auto wait = std::max(options.read_timeout, std::chrono::milliseconds(1));
  http->set_read_timeout(wait);
  http->set_keep_alive_timeout(std::max<time_t>(1, std::chrono::ceil<std::chrono::seconds>(wait).count()));
  Service* service = service_.get();
  auto answer = [service](const httplib::Request& req, httplib::Response& res, const std::string& body) {
    std::string reply;
    if (req.has_header("fy_key") || req.has_header("fy-type")) {
      reply = service->HandleUpload(body, req.get_header_value("fy-type"), req.get_header_value("fy_key"));
    } else {
      reply = service->HandleForm(body);
    }
    res.set_content(reply, "application/json; charset=utf-8");
  };
  // The body is read through a content reader so that form bodies of any size up
  // to the limit reach the handler as they are; a POST without a body comes to
  // the plain handler.
  http->Post("/", [answer](const httplib::Request& req, httplib::Response& res,
                           const httplib::ContentReader& reader) {
    std::string body;
    bool whole = reader([&](const char* data, size_t len) {
      body.append(data, len);
      return true;
    });
    // A body cut short (the client stalled or went away) is never handled: its
    // first part can read as a different, complete request.
    if (!whole) {
      if (res.status < 400) res.status = 400;  // the error handler below writes the refusal
      return;
    }
    answer(req, res, body);
  });
  http->Post("/", [answer](const httplib::Request& req, httplib::Response& res) { answer(req, res, req.body); });
  http->set_error_handler([](const httplib::Request& req, httplib::Response& res) {
    // An upload is answered under "up", as the client reads it, whatever went wrong.
    const bool upload = req.has_header("fy_key") || req.has_header("fy-type");
    std::string msg = res.status == 413   ? (upload ? "上传的文件过大" : "请求内容过大")
                      : res.status == 404 ? "请求地址不存在"
                                          : "请求无法处理";
    res.set_content(Service::Refusal(upload ? "up" : "0", msg), "application/json; charset=utf-8");
  });

  // The listening socket is kept to widen its queue of pending connections once
  // bound: the library's own queue of five makes a burst of connections wait for
  // the client's SYN retries, seconds each.
  auto listener = std::make_shared<int>(-1);
  http->set_socket_options([listener](socket_t sock) {
    httplib::default_socket_options(sock);
    *listener = sock;
  });

  int port = options.port;
  if (port == 0) {
    port = http->bind_to_any_port(options.host);
  } else if (!http->bind_to_port(options.host, port)) {
    port = -1;
  }
  if (port <= 0) {
    service_.reset();
    throw std::runtime_error("cannot listen on " + options.host + ":" + std::to_string(options.port));
  }
  if (*listener >= 0) ::listen(*listener, SOMAXCONN);
  http_ = std::move(http);
  auto finished = std::make_shared<std::atomic<bool>>(false);
  thread_ = std::thread([this, finished] {
    http_->listen_after_bind();
    finished->store(true);
  });
  // A Stop that came before the listener runs would be missed by it, so Start
  // returns only once the listener is up (or has already given up).
  while (!http_->is_running() && !finished->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return port;
}

void Server::Stop() {
  if (http_) {
    http_->stop();
    if (thread_.joinable()) thread_.join();
    http_.reset();
  }
  service_.reset();
}

}  // namespace brenvo::server

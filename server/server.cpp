#include "server/server.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>

#include "server/held_file.h"
#include "server/http_front.h"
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

namespace {

bool IsUpload(const HttpHead& head) { return head.Has("fy_key") || head.Has("fy-type"); }

std::string_view Header(const HttpHead& head, std::string_view name) {
  const std::string* v = head.Find(name);
  return v ? std::string_view(*v) : std::string_view();
}

}  // namespace

int Server::Start(const Options& options) {
  if (http_) throw std::runtime_error("server already started");
  // A client that goes away before its reply is written must not end the process:
  // unless the program chose a handler of its own, SIGPIPE is ignored.
  struct sigaction current {};
  if (sigaction(SIGPIPE, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) std::signal(SIGPIPE, SIG_IGN);
  service_ = std::make_unique<Service>(options.db_path, options.uploads);
  if (options.demo) service_->AddDemoData(options.demo_phone, options.demo_password);

  Service* service = service_.get();
  HttpHandler handler;
  // An upload the service would refuse anyway is refused before its body comes,
  // and the body is then read without being kept.
  handler.early = [service](const HttpHead& head) -> std::optional<HttpReply> {
    if (!IsUpload(head)) return std::nullopt;
    auto refusal = service->CheckUpload(head.content_length, Header(head, "fy-type"), Header(head, "fy_key"));
    if (!refusal) return std::nullopt;
    return HttpReply{200, std::move(*refusal)};
  };
  handler.handle = [service](HttpRequest& req) {
    HttpReply reply;
    if (IsUpload(req.head)) {
      reply.body =
          req.file ? service->HandleUpload(std::move(req.file), Header(req.head, "fy-type"), Header(req.head, "fy_key"))
                   : service->HandleUpload(std::string_view(req.body), Header(req.head, "fy-type"),
                                           Header(req.head, "fy_key"));
    } else if (req.file) {
      MappedFile body(req.file.path());
      reply.body = service->HandleForm(body.bytes());
    } else {
      reply.body = service->HandleForm(req.body);
    }
    return reply;
  };
  handler.refusal = [](const HttpHead* head, int status) {
    // An upload is answered under "up", as the client reads it, whatever went wrong.
    const bool upload = head && IsUpload(*head);
    std::string msg = status == 413   ? (upload ? "上传的文件过大" : "请求内容过大")
                      : status == 404 ? "请求地址不存在"
                      : status == 503 ? "服务器繁忙,请稍后再试"
                      : status == 507 ? (upload ? Service::kUploadNoSpace : "服务器磁盘空间不足,无法处理请求")
                                      : "请求无法处理";
    return Service::Refusal(upload ? "up" : "0", msg);
  };

  auto http = std::make_unique<HttpFront>(options.http, std::move(handler), service_->upload_folder());
  int port = 0;
  try {
    port = http->Start(options.host, options.port);
  } catch (...) {
    http.reset();
    service_.reset();
    throw;
  }
  http_ = std::move(http);
  return port;
}

void Server::Stop() {
  if (http_) {
    http_->Stop();
    http_.reset();
  }
  service_.reset();
}

}  // namespace brenvo::server

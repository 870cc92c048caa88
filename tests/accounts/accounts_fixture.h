#pragma once
// The merchant-account windows against the in-process stand-in server, seen
// through a recording relay: every body the client posts is kept (as the GBK
// bytes it sent) and then handed to the server, unless a test answers it itself.

#include <httplib.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/text/codepage.h"
#include "platform/ui/boxes.h"
#include "tests/login/program_fixture.h"

namespace brenvo::test {

class AccountsTest : public ProgramTest {
 protected:
  // Answers a body in place of the server; nullopt hands it on.
  using Answer = std::function<std::optional<std::string>(const std::string& body)>;

  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    relay_ = std::make_unique<httplib::Server>();
    relay_->Post("/", [this](const httplib::Request& req, httplib::Response& res) {
      Answer answer;
      {
        std::lock_guard lock(mutex_);
        bodies_.push_back(req.body);
        answer = answer_;
      }
      std::optional<std::string> reply = answer ? answer(req.body) : std::nullopt;
      if (!reply) {
        httplib::Client server("127.0.0.1", port_);
        server.set_read_timeout(30, 0);
        auto r = server.Post("/", req.body, "application/x-www-form-urlencoded");
        reply = r ? r->body : std::string();
      }
      res.set_content(*reply, "application/json; charset=utf-8");
    });
    relay_port_ = relay_->bind_to_any_port("127.0.0.1");
    ASSERT_GT(relay_port_, 0);
    relay_thread_ = std::thread([this] { relay_->listen_after_bind(); });
    rg_FuWuQiDiZhi = "http://127.0.0.1:" + std::to_string(relay_port_);
    ASSERT_TRUE(WaitUntil([] { return !rg_FaSongQingQiu("type=9999&u=xxxxxx").empty(); }));
    ClearBodies();
  }

  void TearDown() override {
    {
      std::lock_guard lock(mutex_);
      answer_ = nullptr;
    }
    if (relay_) {
      relay_->stop();
      if (relay_thread_.joinable()) relay_thread_.join();
    }
    relay_.reset();
    rg_DengLuXinXi.agentid = "";
    rg_DengLuXinXi.userkey = "";
    rg_DengLuXinXi.types = "";
    rg_DengLuXinXi.phone = "";
    rg_DengLuXinXi.names = "";
    rg_DengLuXinXi.cgint = "";
    ProgramTest::TearDown();
  }

  void SetAnswer(Answer answer) {
    std::lock_guard lock(mutex_);
    answer_ = std::move(answer);
  }

  // The bodies posted so far, decoded from GBK.
  std::vector<std::string> Bodies() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (const std::string& b : bodies_) out.push_back(plat::text::FromGbkLossy(b));
    return out;
  }
  // The bodies posted so far that begin with prefix.
  std::vector<std::string> BodiesStartingWith(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const std::string& b : Bodies()) {
      if (b.rfind(prefix, 0) == 0) out.push_back(b);
    }
    return out;
  }
  void ClearBodies() {
    std::lock_guard lock(mutex_);
    bodies_.clear();
  }

  // Logs in through the API as the login window does and fills the session.
  void LogInAs(const std::string& phone, const std::string& password) {
    api::JsonHolder h;
    rg_JieXiJSON(h, rg_DengLuQingQiu(phone, password));
    ASSERT_EQ(rg_QuLuJingZhi(h, "//1002.code"), "0") << rg_QuLuJingZhi(h, "//1002.msg");
    rg_DengLuXinXi.agentid = rg_QuLuJingZhi(h, "//1002.agentid");
    rg_DengLuXinXi.userkey = rg_QuLuJingZhi(h, "//1002.tempkey");
    rg_DengLuXinXi.types = rg_QuLuJingZhi(h, "//1002.dataoA.[0].types");
    rg_DengLuXinXi.phone = rg_QuLuJingZhi(h, "//1002.dataoA.[0].phone");
    rg_DengLuXinXi.names = rg_QuLuJingZhi(h, "//1002.dataoA.[0].names");
    rg_DengLuXinXi.cgint = rg_QuLuJingZhi(h, "//1002.dataoA.[0].cgint");
    ClearBodies();
  }

  // Posts a body straight to the server (not through the relay).
  std::string PostToServer(const std::string& utf8_body) {
    httplib::Client server("127.0.0.1", port_);
    auto r = server.Post("/", plat::text::ToGbk(utf8_body), "application/x-www-form-urlencoded");
    return r ? r->body : std::string();
  }

  // The last box shown (or answered), empty text when none.
  static plat::ui::ModalRecord LastBox() {
    auto shown = ShownModals();
    return shown.empty() ? plat::ui::ModalRecord{} : shown.back();
  }

  // Opens a window modally and runs steps inside its modal loop; then the close
  // box closes it, unless the steps closed it from code (which takes effect
  // once they return). The result of ShowModal.
  static int InsideModal(plat::ui::Form& w, const std::function<void()>& steps, bool steps_close = false) {
    RunInsideModal(w, [&] {
      steps();
      if (!steps_close && w.HasNative()) ClickCloseBox(w);
    });
    const int result = w.ShowModal();
    ProcessEvents();
    return result;
  }

  int relay_port_ = 0;

 private:
  std::unique_ptr<httplib::Server> relay_;
  std::thread relay_thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> bodies_;
  Answer answer_;
};

}  // namespace brenvo::test

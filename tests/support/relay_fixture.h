#pragma once
// A window test against the in-process stand-in server, seen through a
// recording relay: every body the client posts is kept (as the GBK bytes it
// sent) and then handed to the server, unless a test answers it itself.
//
//   class StaffPageTest : public RelayTest {};
//   TEST_F(StaffPageTest, X) {
//     LogInAs(kDemoPhone, kDemoPassword);     // session values, no windows
//     auto& main = OpenMainWindow();          // or: the whole program, logged in
//     ...
//     EXPECT_EQ(BodiesStartingWith("type=5001").size(), 1u);
//   }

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
#include "tests/support/program_fixture.h"

namespace brenvo::test {

class RelayTest : public ProgramTest {
 protected:
  // Answers a body in place of the server; nullopt hands it on.
  using Answer = std::function<std::optional<std::string>(const std::string& body)>;

  void SetUp() override {
    ProgramTest::SetUp();
    if (HasFatalFailure()) return;
    relay_ = std::make_unique<httplib::Server>();
    relay_->Post("/", [this](const httplib::Request& req, httplib::Response& res) {
      Answer answer;
      // The upload's own header lines go on to the server and are kept.
      httplib::Headers upload;
      for (const char* name : {"fy-type", "fy_key"}) {
        if (req.has_header(name)) upload.emplace(name, req.get_header_value(name));
      }
      {
        std::lock_guard lock(mutex_);
        bodies_.push_back(req.body);
        if (!upload.empty()) {
          upload_headers_.push_back("fy-type:" + req.get_header_value("fy-type") + "\n" +
                                    "fy_key:" + req.get_header_value("fy_key"));
        }
        answer = answer_;
      }
      std::optional<std::string> reply = answer ? answer(req.body) : std::nullopt;
      if (!reply) {
        httplib::Client server("127.0.0.1", port_);
        server.set_read_timeout(30, 0);
        auto r = server.Post("/", upload, req.body, "application/x-www-form-urlencoded");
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
    upload_headers_.clear();
  }
  // The bodies as the client sent them (GBK bytes).
  std::vector<std::string> RawBodies() const {
    std::lock_guard lock(mutex_);
    return bodies_;
  }
  // "fy-type:<value>\nfy_key:<value>" of each request that carried upload headers.
  std::vector<std::string> UploadHeaders() const {
    std::lock_guard lock(mutex_);
    return upload_headers_;
  }

  // Logs in through the API as the login window does and fills the session.
  void LogInAs(const std::string& phone, const std::string& password) {
    const api::Result r = api::Login(phone, password);
    ASSERT_TRUE(r.Ok()) << r.msg;
    rg_DengLuXinXi.agentid = r.reply.Member("agentid").Text();
    rg_DengLuXinXi.userkey = r.reply.Member("tempkey").Text();
    const api::Node row = r.Rows().Element(0);
    rg_DengLuXinXi.types = row.Member("types").Text();
    rg_DengLuXinXi.phone = row.Member("phone").Text();
    rg_DengLuXinXi.names = row.Member("names").Text();
    rg_DengLuXinXi.cgint = row.Member("cgint").Text();
    ClearBodies();
  }

  // The whole program started and logged in through its login window: the
  // main window is shown on the staff page with its tree loaded.
  rg_com_RuanJianZhuChuangKou::rg_ChuangKou_ZhuChuangKou& OpenMainWindow(const std::string& phone = kDemoPhone,
                                                                         const std::string& password = kDemoPassword) {
    auto& p = Start();
    LogIn(p.rg_DengLuChuangKou, phone, password);
    EXPECT_TRUE(WaitUntil([&] { return !p.rg_DengLuChuangKou.HasNative() && p.rg_ZhuChuangKou.HasNative(); }));
    // The staff page, shown first, loads its group tree and one count per
    // group: let that finish (a merchant without groups waits 3 s at most).
    auto& tree = p.rg_ZhuChuangKou.rg_RenYuanGuanLiYeMian.rg_FenZuShuXingKuang;
    WaitUntil(
        [&] {
          const int32_t n = tree.NodeCount();
          if (n <= 0) return false;
          for (int32_t i = 0; i < n; ++i) {
            if (tree.rg_QuJieDianWenBen(i).ends_with("()")) return false;
          }
          return true;
        },
        std::chrono::seconds(3));
    ProcessEvents();
    return p.rg_ZhuChuangKou;
  }

  // A query posted straight to the server with the current session (rows as
  // the server stores them), for checking what a window changed.
  api::Node ServerRows(const std::string& table, const std::string& condition) {
    const std::string body = rg_ChaXunQingQiu(table, "*", condition, "", -1, 0);
    rows_holder_ = api::Parse(PostToServer(body));
    return rows_holder_.At("//5001.dataoA");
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
  api::Node rows_holder_;
  std::unique_ptr<httplib::Server> relay_;
  std::thread relay_thread_;
  mutable std::mutex mutex_;
  std::vector<std::string> bodies_;
  std::vector<std::string> upload_headers_;
  Answer answer_;
};

}  // namespace brenvo::test

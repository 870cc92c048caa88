/*
 * GoogleTest cases for the start-up and login windows, run against a live, dead or substitute
 * server. They cover a successful login filling the session and opening the main window, and
 * failed or malformed replies showing one box while leaving the fields unchanged. Other cases
 * cover the remembered-login settings file and its key, the account box's typing filter and
 * focus-out rewrite, the server status check, closing the window, the exit taken when the updater
 * is missing, the sign-up link, and the class records. Tests that loop release program_ and start
 * a fresh program for each case, so every case reads the settings file again.
 */
#include <httplib.h>
#include <QApplication>
#include <QFocusEvent>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/main_menu.h"
#include "platform/ui/boxes.h"
#include "platform/ui/native.h"
#include "tests/support/relay_fixture.h"

namespace brenvo::test {
namespace {

using program::rg_WoDeZhuChuangKou;

// Adds nothing to ProgramTest; it only gives these cases their own fixture name.
class Login : public ProgramTest {};

// The pointer refers into a static vector refilled on each call, so it stays valid only until the
// next call. It is null when no box has been shown.
const plat::ui::ModalRecord* LastBox() {
  static std::vector<plat::ui::ModalRecord> shown;
  shown = ShownModals();
  return shown.empty() ? nullptr : &shown.back();
}

TEST_F(Login, SuccessFillsTheSessionAndOpensTheMainWindowWithItsStatusBar) {
  auto& p = Start();
  rg_WoDeZhuChuangKou& w = p.rg_DengLuChuangKou;
  EXPECT_EQ(w.Title(), rg_RuanJianMingCheng.Get() + " - 登 录");
  EXPECT_EQ(plat::ui::Form::MainWindow(), &w);

  LogIn(w, kDemoPhone, kDemoPassword);
  // On success the login window is destroyed rather than just hidden.
  ASSERT_TRUE(WaitUntil([&] { return !w.HasNative(); })) << "the login window stays open";

  EXPECT_FALSE(rg_DengLuXinXi.agentid.Empty());
  EXPECT_FALSE(rg_DengLuXinXi.userkey.Empty());
  EXPECT_EQ(rg_DengLuXinXi.phone.Get(), kDemoPhone);
  EXPECT_EQ(rg_DengLuXinXi.types.Get(), "0");
  EXPECT_FALSE(rg_DengLuXinXi.names.Empty());
  EXPECT_FALSE(rg_DengLuXinXi.logintime.Empty());

  auto& main = p.rg_ZhuChuangKou;
  ASSERT_TRUE(main.HasNative());
  EXPECT_EQ(plat::ui::Form::MainWindow(), &main);
  EXPECT_EQ(main.Title(), rg_RuanJianMingCheng.Get() + " - 主页");
  const auto& bar = main.rg_ZhuangTaiLan;
  // Only parts 0, 1, 3, 5 and 7 are checked; the parts between them are not tested here.
  EXPECT_EQ(bar.PartCount(), 9);
  EXPECT_EQ(bar.PartText(0), "登录名：");
  EXPECT_EQ(bar.PartText(1), rg_DengLuXinXi.names.Get());
  EXPECT_EQ(bar.PartText(3), kDemoPhone);
  EXPECT_EQ(bar.PartText(5), "超级管理员");
  EXPECT_EQ(bar.PartText(7), rg_DengLuXinXi.logintime.Get());
  EXPECT_EQ(bar.PartTip(7), "账户最后一次登陆的时间");
  // A successful login shows no message box at all.
  EXPECT_TRUE(ShownModals().empty());
}

// A failed login shows the server's msg in the timed box, or the no-connection
// text when no reply came or it could not be read, and leaves the window and its
// fields as they are.
class LoginReply : public RelayTest {};

TEST_F(LoginReply, FailureShowsTheMsgOrTheNoConnectionTextAndLeavesTheFields) {
  struct Case {
    const char* name;
    const char* password;
    std::optional<std::string> answer;  // nullopt: the server's own reply
    const char* message;
    bool dead_server = false;
  };
  const std::string no_connection = api::kNoConnection;
  // A nullopt answer lets the server reply itself. dead_server points the client at port 1, where
  // nothing listens.
  const Case cases[] = {
      {"refused by the server", "wrong-password", std::nullopt, "账号或密码错误"},
      {"refused with a msg", kDemoPassword, R"({"1002":{"code":"1","msg":"账号已停用"}})", "账号已停用"},
      {"no server", kDemoPassword, std::nullopt, no_connection.c_str(), true},
      {"an HTML page", kDemoPassword, "<html><body>502 Bad Gateway</body></html>", no_connection.c_str()},
      {"an empty reply", kDemoPassword, "", no_connection.c_str()},
      {"JSON cut short", kDemoPassword, R"({"1002":{"code":"0","msg":"登录成功")", no_connection.c_str()},
      {"JSON that is no object", kDemoPassword, R"(["1002"])", no_connection.c_str()},
      {"an empty object", kDemoPassword, "{}", no_connection.c_str()},
      {"another server's refusal", kDemoPassword, R"({"error":"not found","status":404})", no_connection.c_str()},
      {"the answer of another request", kDemoPassword, R"({"5001":{"code":"1","msg":"x"}})", no_connection.c_str()},
  };
  auto& p = Start();
  rg_WoDeZhuChuangKou& w = p.rg_DengLuChuangKou;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<std::string> answer = c.answer;
    // Only the login request (type=1002) is answered in place of the server. Other bodies, such as
    // the status check, still reach the server.
    SetAnswer([answer](const std::string& body) -> std::optional<std::string> {
      return body.starts_with("type=1002") ? answer : std::nullopt;
    });
    rg_FuWuQiDiZhi = "http://127.0.0.1:" + std::to_string(c.dead_server ? 1 : relay_port_);
    plat::ui::ClearModalRecords();
    // The session key is taken before the attempt, so the final check shows the failure left it
    // unchanged.
    const std::string session_key = Key();
    // The box is answered in advance so its modal loop does not block the test.
    AnswerNextMessageBox(plat::ui::kIdOk);
    LogIn(w, kDemoPhone, c.password);
    // The login request runs on a worker, so the box is checked only after the workers go idle.
    WaitForIdleWorkers();

    ASSERT_EQ(ShownModals().size(), 1u);
    EXPECT_EQ(LastBox().caption, "友情提醒");
    EXPECT_EQ(LastBox().text, c.message);
    EXPECT_TRUE(w.HasNative());
    EXPECT_EQ(w.rg_ZhangHaoKuang.Text(), kDemoPhone);
    EXPECT_EQ(w.rg_MiMaKuang.Text(), c.password);
    EXPECT_FALSE(p.rg_ZhuChuangKou.HasNative());
    EXPECT_EQ(Key(), session_key);
  }
}

TEST_F(Login, EmptyFieldsAreAskedForBeforeAnyRequest) {
  auto& w = Start().rg_DengLuChuangKou;
  struct Case {
    const char* account;
    const char* password;
    const char* message;
  };
  // A missing account is reported before the password is checked, so the second case fills the
  // account to reach the password prompt.
  for (const Case& c : {Case{"", "x", "请输入账号"}, Case{"138", "", "请输入密码"}}) {
    plat::ui::ClearModalRecords();
    // The settings file is removed first, so its absence afterwards shows that neither prompt
    // wrote anything.
    std::filesystem::remove(ConfPath());
    AnswerNextMessageBox(plat::ui::kIdOk);
    LogIn(w, c.account, c.password);
    const plat::ui::ModalRecord* box = LastBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->caption, "提示");
    EXPECT_EQ(box->text, c.message);
    WaitForIdleWorkers();
    EXPECT_FALSE(std::filesystem::exists(ConfPath())) << "nothing is remembered before both fields are filled";
  }
}

// The settings are written before the request, whatever its result; the
// password never lies in the file in clear.
TEST_F(Login, RememberPasswordWritesOrClearsTheSettingsBeforeTheRequest) {
  struct Case {
    const char* name;
    bool ticked;
    bool server_alive;
    const char* password;
  };
  const Case cases[] = {
      {"ticked, login succeeds", true, true, kDemoPassword},    {"ticked, wrong password", true, true, "bad-pass-7"},
      {"ticked, no server", true, false, "no-server-pw"},       {"unticked, wrong password", false, true, "bad-pass-8"},
      {"unticked, login succeeds", false, true, kDemoPassword},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Releasing the program and processing events before each case makes Start read the newly
    // seeded settings.
    if (program_ != nullptr) program_->Release();
    program_ = nullptr;
    ProcessEvents();
    if (c.server_alive) {
      UseLiveServer();
    } else {
      UseDeadServer();
    }
    // An earlier remembered login, so that clearing shows.
    rg_XiePeiZhiXiang(ConfPath(), "conf", "userid", "13911112222");
    rg_XiePeiZhiXiang(ConfPath(), "conf", "password", settings::SealPassword("old-secret"));
    rg_XiePeiZhiXiang(ConfPath(), "conf", "status", "1");

    auto& w = Start().rg_DengLuChuangKou;
    w.rg_JiZhuMiMaXuanZeKuang.SetChecked(c.ticked);
    AnswerNextMessageBox(plat::ui::kIdOk);
    LogIn(w, kDemoPhone, c.password);
    ProcessEvents();

    const std::string file = ConfFile();
    // Neither the typed password nor the old one may appear in clear anywhere in the file.
    EXPECT_EQ(file.find(c.password), std::string::npos) << file;
    EXPECT_EQ(file.find("old-secret"), std::string::npos) << file;
    if (c.ticked) {
      EXPECT_EQ(Conf("userid"), kDemoPhone);
      // OpenPassword reverses SealPassword, so the stored value must unseal to exactly what was
      // typed.
      EXPECT_EQ(settings::OpenPassword(Conf("password")), c.password);
      EXPECT_EQ(Conf("status"), "1");
    } else {
      EXPECT_EQ(Conf("userid"), "");
      EXPECT_EQ(Conf("password"), "");
      EXPECT_EQ(Conf("status"), "0");
    }
  }
}

// The server is dead, yet the remembered values are written before the request, so the next login
// window can read them back.
TEST_F(Login, ARememberedFailedLoginFillsTheNextLoginWindow) {
  UseDeadServer();
  auto& p = Start();
  auto& w = p.rg_DengLuChuangKou;
  w.rg_JiZhuMiMaXuanZeKuang.SetChecked(true);
  AnswerNextMessageBox(plat::ui::kIdOk);
  LogIn(w, "13912345678", "pw-remembered");

  // The next showing of a login window reads the file again.
  auto& second = p.rg_ZhuChuangKou.rg_DengLuChuangKou;
  // CreateModeless returns 1 once the window is created, and the window reads the settings file at
  // that point.
  ASSERT_EQ(second.CreateModeless(), 1);
  EXPECT_EQ(second.rg_ZhangHaoKuang.Text(), "13912345678");
  EXPECT_EQ(second.rg_MiMaKuang.Text(), "pw-remembered");
  EXPECT_TRUE(second.rg_JiZhuMiMaXuanZeKuang.Checked());
  EXPECT_EQ(rg_JiZhuMiMaZhuangTai.load(), 1);
}

TEST_F(Login, StatusKeyTicksTheBoxWhenItReadsAsANonZeroNumber) {
  struct Case {
    const char* status;
    int value;
  };
  // The value is the leading number of the text: "7x" reads as 7, "abc" and "" as 0, and "-1" as
  // -1. Any non-zero value ticks the box.
  const Case cases[] = {{"2", 2}, {"1", 1}, {"0", 0}, {"abc", 0}, {"", 0}, {"-1", -1}, {"7x", 7}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    if (program_ != nullptr) program_->Release();
    program_ = nullptr;
    rg_XiePeiZhiXiang(ConfPath(), "conf", "status", c.status);
    auto& w = Start().rg_DengLuChuangKou;
    EXPECT_EQ(rg_JiZhuMiMaZhuangTai.load(), c.value);
    EXPECT_EQ(w.rg_JiZhuMiMaXuanZeKuang.Checked(), c.value != 0);
  }
}

// A stored password that is not sealed is shown as it is. With no status key the box stays
// unticked.
TEST_F(Login, APasswordLeftInClearByAnOlderFileIsStillRead) {
  rg_XiePeiZhiXiang(ConfPath(), "conf", "userid", "13800000000");
  rg_XiePeiZhiXiang(ConfPath(), "conf", "password", "plain-old");
  auto& w = Start().rg_DengLuChuangKou;
  EXPECT_EQ(w.rg_ZhangHaoKuang.Text(), "13800000000");
  EXPECT_EQ(w.rg_MiMaKuang.Text(), "plain-old");
  EXPECT_FALSE(w.rg_JiZhuMiMaXuanZeKuang.Checked());
}

// A key path that holds no usable key (a folder here) stops neither the start nor
// the login: the remembered account shows without its password, and a remembered
// login stores no password.
TEST_F(Login, AnUnusableKeyStopsNeitherTheStartNorTheLogin) {
  // A sealed password is remembered, but the key path set below is a folder, so that password
  // cannot be opened.
  rg_XiePeiZhiXiang(ConfPath(), "conf", "userid", "13911112222");
  rg_XiePeiZhiXiang(ConfPath(), "conf", "password", settings::SealPassword("old-secret"));
  rg_XiePeiZhiXiang(ConfPath(), "conf", "status", "1");
  const std::filesystem::path folder = dir_ / "key-folder";
  std::filesystem::create_directories(folder);
  setenv("BRENVO_KEY_FILE", folder.c_str(), 1);

  auto& p = Start();
  auto& w = p.rg_DengLuChuangKou;
  ASSERT_TRUE(w.HasNative());
  EXPECT_EQ(w.rg_ZhangHaoKuang.Text(), "13911112222");
  // The account and the ticked box still show; only the password that needs the key is left empty.
  EXPECT_EQ(w.rg_MiMaKuang.Text(), "");
  EXPECT_TRUE(w.rg_JiZhuMiMaXuanZeKuang.Checked());

  LogIn(w, kDemoPhone, kDemoPassword);
  ASSERT_TRUE(WaitUntil([&] { return p.rg_ZhuChuangKou.HasNative(); })) << "the login did not go on";
  EXPECT_EQ(Conf("userid"), kDemoPhone);
  // With no usable key no password is stored, yet the account and status are still saved, and
  // nothing is written into the folder.
  EXPECT_EQ(Conf("password"), "");
  EXPECT_EQ(Conf("status"), "1");
  EXPECT_TRUE(std::filesystem::is_empty(folder));
}

// Counts refused keystrokes. It is atomic because the beep hook may be called outside the test's
// own call chain.
std::atomic<int> beeps{0};
void CountBeep() { ++beeps; }

TEST_F(Login, AccountBoxTakesDigitsAndMinusOnlyAndBeepsAtTheRest) {
  auto& w = Start().rg_DengLuChuangKou;
  beeps = 0;
  // SetRefusalBeep returns the previous hook, which is restored before any assertion can end the
  // test early.
  plat::ui::BeepFunction before = plat::ui::SetRefusalBeep(&CountBeep);
  TypeText(w.rg_ZhangHaoKuang, "a1b3 8.x-9号");
  plat::ui::SetRefusalBeep(before);
  // Of the 11 typed characters, 1, 3, 8, - and 9 are kept. The remaining six, a, b, the space, the
  // dot, x and 号, each cause one beep.
  EXPECT_EQ(w.rg_ZhangHaoKuang.Text(), "138-9");
  EXPECT_EQ(beeps.load(), 6);
  // The password box takes everything.
  TypeText(w.rg_MiMaKuang, "a1 .-号");
  EXPECT_EQ(w.rg_MiMaKuang.Text(), "a1 .-号");
}

// Losing the focus rewrites the text as the decimal form of its 64-bit value.
TEST_F(Login, AccountBoxRewritesItsNumberWhenItLosesTheFocus) {
  auto& w = Start().rg_DengLuChuangKou;
  struct Case {
    const char* typed;
    const char* shown;
  };
  // The leading number is kept and zero shows as empty: "12-3" stops at the second minus, "-" and
  // "-0" give empty text, and twenty nines saturate at the largest 64-bit value.
  const Case cases[] = {{"0138", "138"},
                        {"0", ""},
                        {"-0", ""},
                        {"-12", "-12"},
                        {"12-3", "12"},
                        {"-", ""},
                        {"13800000000", "13800000000"},
                        {"99999999999999999999", "9223372036854775807"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    w.rg_ZhangHaoKuang.SetText("");
    TypeText(w.rg_ZhangHaoKuang, c.typed);
    QWidget* box = plat::ui::detail::Access::Native(w.rg_ZhangHaoKuang);
    ASSERT_NE(box, nullptr);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    // Sending FocusOut straight to the native widget triggers the rewrite without moving the real
    // focus.
    QApplication::sendEvent(box, &out);
    EXPECT_EQ(w.rg_ZhangHaoKuang.Text(), c.shown);
  }
}

// Another web server on the port: every request gets the same reply.
class FixedReplyServer {
 public:
  // Status and body are captured by value, so the handler does not depend on the constructor's
  // arguments. Waiting until the server runs keeps requests from arriving before it listens.
  FixedReplyServer(int status, std::string body) {
    server_.Post("/", [status, body](const httplib::Request&, httplib::Response& res) {
      res.status = status;
      res.set_content(body, "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    WaitUntil([this] { return server_.is_running(); });
  }
  // stop ends listen_after_bind, so the join returns and the server thread never outlives the
  // object.
  ~FixedReplyServer() {
    server_.stop();
    thread_.join();
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

TEST_F(Login, ServerCheckShowsWhetherTheServerAnswers) {
  enum Server { kLive, kDead, kEmptyObject, kNotFound };
  struct Case {
    const char* what;
    Server server;
    const char* text;
    int icon;
  };
  // Icon 1 marks a connection and icon 0 a failure. A reply with HTTP status 200 still fails when
  // its JSON holds no answer to the check.
  const Case cases[] = {
      {"the API server", kLive, "已连接至服务器", 1},
      {"no server", kDead, "连接服务器失败", 0},
      // JSON with no answer to the check does not come from the API server.
      {"an empty object", kEmptyObject, "连接服务器失败", 0},
      {"another server's refusal", kNotFound, "连接服务器失败", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (program_ != nullptr) program_->Release();
    program_ = nullptr;
    ProcessEvents();
    // The substitute server lives only for this case and is stopped when the optional goes out of
    // scope at the end of the iteration.
    std::optional<FixedReplyServer> other;
    if (c.server == kEmptyObject) other.emplace(200, "{}");
    if (c.server == kNotFound) other.emplace(404, R"({"error":"not found","status":404})");
    if (other) {
      rg_FuWuQiDiZhi = other->url();
    } else if (c.server == kDead) {
      UseDeadServer();
    } else {
      UseLiveServer();
    }
    auto& w = Start().rg_DengLuChuangKou;
    auto& bar = w.rg_DengLuZhuangTaiTiao;
    EXPECT_EQ(bar.PartText(0), " 中心服务:");
    EXPECT_EQ(bar.PartTip(1), "服务器当前运行状态");
    // Activating the window starts the server check, and the wait polls until both the text and
    // the icon match.
    Activate(w);
    // The text comes first, then the icon.
    EXPECT_TRUE(WaitUntil([&] { return bar.PartText(1) == c.text && bar.PartIcon(1) == c.icon; }))
        << bar.PartText(1) << " " << bar.PartIcon(1);
  }
}

TEST_F(Login, ClosingTheWindowWhileTheCheckRunsDoesNotHang) {
  auto& w = Start().rg_DengLuChuangKou;
  // Twenty rounds of activating and then closing at once try to close the window while a check is
  // likely still running. Each round has to finish inside WaitUntil.
  for (int i = 0; i < 20; ++i) {
    if (!w.HasNative()) {
      // A window closed by the previous round is created again as the main window.
      ASSERT_EQ(w.CreateAsMainWindow(), 1);
    }
    Activate(w);
    Click(w.rg_GuanBiAnNiu);
    ASSERT_TRUE(WaitUntil([&] { return !w.HasNative(); }));
  }
}

// The box closes after OK or by itself; either way the process ends with 0.
TEST_F(Login, MissingUpdaterEndsTheProcessWithCodeZero) {
  // The threadsafe style re-runs the test binary for each death test, so the child starts its
  // program from scratch.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        RemoveUpdater();
        AnswerNextMessageBox(plat::ui::kIdOk);
        Start();
        std::_Exit(3);  // not reached when the process ends as it should
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EXIT(
      {
        RemoveUpdater();
        plat::ui::SetTimedBoxTimeout(std::chrono::milliseconds(50));
        Start();
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(Login, SignUpLinkOpensTheSignUpWindowModally) {
  auto& p = Start();
  auto& w = p.rg_DengLuChuangKou;
  bool was_modal = false;
  // The steps run inside the sign-up window's modal loop, which the link click below opens. They
  // record the window's modal state and close it.
  RunInsideModal(p.rg_ShangHuZhuCeChuangKou, [&] {
    was_modal = p.rg_ShangHuZhuCeChuangKou.IsModal();
    EXPECT_EQ(p.rg_ShangHuZhuCeChuangKou.Title(), "新商户注册");
    ClickCloseBox(p.rg_ShangHuZhuCeChuangKou);
  });
  Click(w.rg_ZhuCeLianJie);
  EXPECT_TRUE(was_modal);
  EXPECT_FALSE(p.rg_ShangHuZhuCeChuangKou.HasNative());
  EXPECT_TRUE(w.HasNative());
  // The sign-up window closes again, the login window stays, and the main window never opens.
  EXPECT_FALSE(p.rg_ZhuChuangKou.HasNative());
}

// The whole run: closing the login window ends the event loop, and the
// start-up object is released.
TEST_F(Login, ClosingTheLoginWindowEndsTheProgram) {
  bool closed = false;
  QTimer first_step;
  first_step.setSingleShot(true);
  // The zero-delay timer fires only once rg_YunXingChengXu's event loop is running, and then
  // closes the login window from inside that loop.
  QObject::connect(&first_step, &QTimer::timeout, [&] {
    auto* p = rg_QiDongDuiXiang.load();
    ASSERT_NE(p, nullptr);
    Click(p->rg_DengLuChuangKou.rg_GuanBiAnNiu);
    closed = true;
  });
  first_step.start(0);
  // A deadline for a loop that would not end; it goes with the test, so it cannot
  // end a loop of a later test run in the same process.
  QTimer deadline;
  deadline.setSingleShot(true);
  // Exit code 99 ends a loop that would never end, and it makes the result check fail instead of
  // hanging the test run.
  QObject::connect(&deadline, &QTimer::timeout, [] { QCoreApplication::exit(99); });
  deadline.start(std::chrono::seconds(20));
  const int result = program::rg_YunXingChengXu();
  EXPECT_TRUE(closed);
  EXPECT_EQ(result, 0);
  // Ending the program releases the start-up object, which sets the global pointer back to null.
  EXPECT_EQ(rg_QiDongDuiXiang.load(), nullptr);
  EXPECT_EQ(plat::ui::Form::MainWindow(), nullptr);
}

}  // namespace
}  // namespace brenvo::test

namespace brenvo::test {
namespace {

TEST(ClassRecords, NameEachWindowWithItsNamespace) {
  struct Case {
    const plat::ClassRec& record;
    const char* name;
  };
  const Case cases[] = {
      {program::rg_QiDongLei::ClassRecord(), "rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_QiDongLei"},
      {program::rg_WoDeZhuChuangKou::ClassRecord(), "rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_WoDeZhuChuangKou"},
      {program::rg_CaiChan_ZhuChuangKouCaiChan::ClassRecord(),
       "rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_CaiChan_ZhuChuangKouCaiChan"},
      {rg_com_RuanJianZhuChuangKou::rg_ChuangKou_ZhuChuangKou::ClassRecord(),
       "rg_com_RuanJianZhuChuangKou::rg_ChuangKou_ZhuChuangKou"},
      {rg_com_JiTaChuangKou::rg_ChuangKou_ShangHuXinZhuCe::ClassRecord(),
       "rg_com_JiTaChuangKou::rg_ChuangKou_ShangHuXinZhuCe"},
      {rg_com_ShuJuTongJi::rg_ChuangKou_ShuJuTongJi::ClassRecord(), "rg_com_ShuJuTongJi::rg_ChuangKou_ShuJuTongJi"},
      {rg_com_ZuJianBuJuLei::rg_ZuJianBuJu_RenYuanGuanLi::ClassRecord(),
       "rg_com_ZuJianBuJuLei::rg_ZuJianBuJu_RenYuanGuanLi"},
      {rg_com_HaoMaKuBuJuLei::rg_ZuJianBuJu_HaoMaKu::ClassRecord(), "rg_com_HaoMaKuBuJuLei::rg_ZuJianBuJu_HaoMaKu"},
      {rg_com_RenWuJiHua::rg_ZuJianBuJu_RenWuJiHua::ClassRecord(), "rg_com_RenWuJiHua::rg_ZuJianBuJu_RenWuJiHua"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.record.name, c.name);
    // The hash is the hash of the full name with its low bit forced on.
    EXPECT_EQ(c.record.hash, plat::ClassNameHash(c.name) | 1);
  }
}

// The start-up object is an application, and every window of it a form.
TEST(ClassRecords, StartUpObjectIsAnApplicationOwningForms) {
  EnsureApplication();
  // Creating the object through its class record also stores it in rg_QiDongDuiXiang.
  plat::Object* made = program::rg_QiDongLei::ClassRecord().creator();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(rg_QiDongDuiXiang.load(), made);
  EXPECT_EQ(made->IsKindOf(program::rg_PingTaiYingYong::ClassRecord()), 1);
  EXPECT_EQ(made->IsKindOf(plat::ui::Form::ClassRecord()), 0);
  auto* p = static_cast<program::rg_QiDongLei*>(made);
  EXPECT_EQ(p->rg_ZhuChuangKou.IsKindOf(plat::ui::Form::ClassRecord()), 1);
  EXPECT_EQ(p->rg_ZhuChuangKou.rg_RenYuanGuanLiYeMian.IsKindOf(plat::ui::Page::ClassRecord()), 1);
  EXPECT_EQ(p->rg_ZhuChuangKou.Title(), "Quorin呼叫号码分配系统");
  EXPECT_EQ(p->rg_DengLuChuangKou.Title(), "登 录");
  // The main window's own login window has no title yet, unlike the start-up login window.
  EXPECT_EQ(p->rg_ZhuChuangKou.rg_DengLuChuangKou.Title(), "");
  // Releasing the object clears the global pointer again, as the next line checks.
  made->Release();
  EXPECT_EQ(rg_QiDongDuiXiang.load(), nullptr);
}

}  // namespace
}  // namespace brenvo::test

#include "tests/support/display/display_test.h"

#include <QApplication>
#include <QGuiApplication>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "platform/ui/ui_thread.h"
#include "tests/support/display/xvfb.h"

namespace brenvo::test {
namespace {

// One X server for the test process: the application lives as long as the
// process and stays connected to it. It is never stopped from here (the
// application would lose its display); it goes when the process ends.
Xvfb* Server() {
  static Xvfb* server = new Xvfb(1280, 1024);
  return server;
}

std::string ShotPath(const std::string& tag) {
  const char* folder = std::getenv("BRENVO_DISPLAY_SHOTS");
  if (folder == nullptr || *folder == '\0') return {};
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = info != nullptr ? std::string(info->test_suite_name()) + "." + info->name() : "test";
  std::filesystem::create_directories(folder);
  return std::string(folder) + "/" + name + "-" + tag + ".png";
}

}  // namespace

const std::string& DisplayTest::DisplayName() { return Server()->display(); }

void DisplayTest::SetUp() {
  if (QApplication::instance() == nullptr) {
    ASSERT_FALSE(DisplayName().empty()) << "Xvfb (package xvfb) did not start";
    setenv("DISPLAY", DisplayName().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    setenv("QT_XCB_GL_INTEGRATION", "none", 1);
  }
  RelayTest::SetUp();
  ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb") << "the application runs on another platform";
  // The program runs in its own folder, as when a user starts it there: its file
  // dialogs open on that folder.
  std::error_code ec;
  started_in_ = std::filesystem::current_path(ec);
  std::filesystem::current_path(dir_, ec);
}

void DisplayTest::TearDown() {
  if (HasFailure()) {
    User user(DisplayName());
    Shot(user, "failed");
  }
  std::error_code ec;
  if (!started_in_.empty()) std::filesystem::current_path(started_in_, ec);
  RelayTest::TearDown();
}

void DisplayTest::RunAsUser(const std::function<void(User&)>& script) {
  std::atomic<bool> done{false};
  std::thread user_thread([&] {
    {
      User user(DisplayName());
      if (!user.Connected()) {
        ADD_FAILURE() << "no XTest connection to " << DisplayName();
      } else {
        script(user);
      }
      if (HasFailure()) Shot(user, "failed-step");
    }
    plat::ui::InvokeOnUi(EndModalLoops);
    done = true;
    plat::ui::WakeUiWaiters();
  });
  // The script ends by itself: every wait of the user has its deadline.
  WaitUntil([&] { return done.load(); }, std::chrono::hours(1));
  user_thread.join();
  ProcessEvents();
}

rg_com_RuanJianZhuChuangKou::rg_ChuangKou_ZhuChuangKou& DisplayTest::LogInByHand(const std::string& phone,
                                                                                 const std::string& password) {
  auto& program = Start();
  auto& login = program.rg_DengLuChuangKou;
  auto& main = program.rg_ZhuChuangKou;
  RunAsUser([&](User& u) {
    ASSERT_TRUE(u.WaitForActive(login)) << "the login window did not come up with the keyboard";
    ASSERT_TRUE(u.TypeInto(login.rg_ZhangHaoKuang, phone));
    ASSERT_TRUE(u.TypeInto(login.rg_MiMaKuang, password));
    ASSERT_TRUE(u.Click(login.rg_DengLuAnNiu));
    ASSERT_TRUE(u.WaitForActive(main)) << "the main window did not come up";
    // The staff page loads its group tree, with one count per group.
    auto& tree = main.rg_RenYuanGuanLiYeMian.rg_FenZuShuXingKuang;
    ASSERT_TRUE(u.WaitFor([&] {
      const int32_t n = tree.NodeCount();
      if (n <= 0) return false;
      for (int32_t i = 0; i < n; ++i) {
        if (tree.rg_QuJieDianWenBen(i).ends_with("()")) return false;
      }
      return true;
    }));
  });
  return main;
}

void DisplayTest::Shot(User& user, const std::string& tag) {
  const std::string path = ShotPath(tag);
  if (!path.empty()) user.Screenshot(path);
}

}  // namespace brenvo::test

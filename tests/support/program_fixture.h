#pragma once
// A GUI test with the whole program in the process: an in-process brenvo-server
// with demo data on a free port, a program folder of its own (conf.dat and a
// stand-in updater), and the start-up object made through its class record.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>

#include <QCoreApplication>
#include <QTimer>

#include "app/startup.h"
#include "platform/ui/boxes.h"
#include "resources/images.h"
#include "server/server.h"
#include "shell/api/api.h"
#include "shell/api/globals.h"
#include "shell/settings.h"
#include "tests/support/driver.h"
#include "tests/support/session.h"

namespace brenvo::test {

namespace program = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong;

class ProgramTest : public GuiTest {
 protected:
  void SetUp() override {
    GuiTest::SetUp();
    ClearEndOfProgram();
    brenvo_init_resources();
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() /
           ("brenvo-program-" + std::to_string(::getpid()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    settings::OverrideProgramFolder(dir_.string() + "/");
    setenv("BRENVO_KEY_FILE", (dir_ / "keys" / "conf.key").c_str(), 1);
    PutUpdater();
    StartServer();
  }

  void TearDown() override {
    if (program_ != nullptr) program_->Release();
    program_ = nullptr;
    ProcessEvents();
    server_.reset();
    settings::OverrideProgramFolder("");
    unsetenv("BRENVO_KEY_FILE");
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    brenvo::ResetGlobalsForTests();
    rg_FuWuQiDiZhi = saved_url_;
    GuiTest::TearDown();
  }

  // Closing a main window asks the application to end; without a running loop
  // that request would end every later modal loop at once. A short run of the
  // application's own loop takes it back.
  static void ClearEndOfProgram() {
    QTimer::singleShot(0, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
  }

  void StartServer() {
    server_ = std::make_unique<brenvo::server::Server>();
    brenvo::server::Options o;
    o.port = 0;
    o.demo = true;
    o.db_path = (dir_ / "server.db").string();
    port_ = server_->Start(o);
    UseLiveServer();
    // Stopping a server that has not begun to listen can hang; wait until it answers.
    ASSERT_TRUE(WaitUntil([] { return !rg_FaSongQingQiu("type=9999&u=xxxxxx").empty(); }));
  }

  // Points the client at a port where nothing listens.
  void UseDeadServer() { rg_FuWuQiDiZhi = "http://127.0.0.1:1"; }
  void UseLiveServer() { rg_FuWuQiDiZhi = "http://127.0.0.1:" + std::to_string(port_); }

  // A stand-in updater that does nothing, beside the program.
  void PutUpdater() {
    const std::string path = (dir_ / "Trallo.exe").string();
    std::ofstream(path) << "#!/bin/sh\nexit 0\n";
    ::chmod(path.c_str(), 0755);
  }
  void RemoveUpdater() { std::filesystem::remove(dir_ / "Trallo.exe"); }

  std::string ConfPath() const { return (dir_ / "conf.dat").string(); }
  std::string ConfFile() const {
    std::ifstream in(ConfPath(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string Conf(const char* key) const { return rg_DuPeiZhiXiang(ConfPath(), "conf", key, "<missing>"); }

  // The start-up object as the program makes it, and its start method run.
  program::rg_QiDongLei& Start() {
    plat::Object* made = program::rg_QiDongLei::ClassRecord().creator();
    program_ = static_cast<program::rg_QiDongLei*>(made);
    EXPECT_EQ(program_->rg_QiDongKaiShi(), 1);
    return *program_;
  }

  // Types an account and a password into a login window and clicks "登 录".
  static void LogIn(program::rg_WoDeZhuChuangKou& w, const std::string& account, const std::string& password) {
    w.rg_ZhangHaoKuang.SetText("");
    w.rg_MiMaKuang.SetText("");
    TypeText(w.rg_ZhangHaoKuang, account);
    TypeText(w.rg_MiMaKuang, password);
    Click(w.rg_DengLuAnNiu);
  }

  std::filesystem::path dir_;
  std::unique_ptr<brenvo::server::Server> server_;
  int port_ = 0;
  program::rg_QiDongLei* program_ = nullptr;
  std::string saved_url_ = rg_FuWuQiDiZhi.Get();
};

inline constexpr const char kDemoPhone[] = "13800000000";
inline constexpr const char kDemoPassword[] = "demo123456";

}  // namespace brenvo::test

// brenvo-screenshots SERVER_URL OUT_DIR: opens every window of the program
// against a running server with demo data and writes one PNG per window.

#include <QApplication>
#include <QCoreApplication>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/ui/menus.h"
#include "platform/ui/ui_app.h"
#include "platform/ui/ui_thread.h"
#include "resources/images.h"
#include "shell/globals.h"
#include "shell/settings.h"
#include "shell/startup.h"
#include "tests/support/driver.h"

namespace fs = std::filesystem;
namespace program = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong;
using namespace brenvo::test;

namespace {

// Counts grabs that failed and modal windows that never appeared. A failure is reported and the
// run goes on, and main turns any nonzero count into exit status 1.
int failures = 0;
// Folder for the PNGs, set from argv[2] in main before the first Shot.
fs::path out;

void Shot(plat::ui::Form& window, const std::string& name) {
  // Pending events run first, so the window is grabbed with its latest layout and texts painted.
  ProcessEvents();
  const std::string file = (out / (name + ".png")).string();
  if (!GrabToPng(window, file)) {
    std::fprintf(stderr, "could not grab %s\n", name.c_str());
    ++failures;
    return;
  }
  std::printf("  %s\n", file.c_str());
}

// Opens a modal window with open(), grabs it and closes it.
template <class Open>
void ModalShot(plat::ui::Form& window, const std::string& name, Open open) {
  // Stays false when open() returns without the window having shown. This is how a window that
  // never opened is counted as a failure.
  bool grabbed = false;
  // The steps are set up before open() because they must run while the window is showing, inside
  // the call that opens it. Clicking the close box ends that showing and lets open() return.
  RunInsideModal(window, [&] {
    Shot(window, name);
    grabbed = true;
    ClickCloseBox(window);
  });
  open();
  if (!grabbed) {
    std::fprintf(stderr, "%s was not shown\n", name.c_str());
    ++failures;
  }
}

}  // namespace

// Exits 2 on wrong arguments and 1 if the demo login fails or any shot fails. The temporary
// program folder is removed only on the path that reaches the end.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: brenvo-screenshots SERVER_URL OUT_DIR\n");
    return 2;
  }
  QApplication app(argc, argv);
  plat::ui::InitUi();
  brenvo_init_resources();
  // The icon is set only when the image path lookup gives a non-null result.
  if (const char* icon = brenvo_image_path(504)) plat::ui::SetProgramIcon(icon);
  rg_FuWuQiDiZhi = std::string(argv[1]);
  out = argv[2];
  fs::create_directories(out);

  // A program folder of its own: a stand-in updater, and no conf.dat of anybody's.
  const fs::path folder = fs::temp_directory_path() / ("brenvo-screenshots-" + std::to_string(::getpid()));
  // The process id in the folder name keeps runs side by side from sharing one folder.
  fs::create_directories(folder);
  // A shell script that exits 0 is written under that name and made executable, so running it
  // returns at once with success.
  std::ofstream(folder / "Trallo.exe") << "#!/bin/sh\nexit 0\n";
  ::chmod((folder / "Trallo.exe").c_str(), 0755);
  settings::OverrideProgramFolder(folder.string() + "/");
  // The key file lies in the temporary folder too, so the run reads and writes no key file outside
  // it.
  setenv("BRENVO_KEY_FILE", (folder / "conf.key").c_str(), 1);

  // The program object comes from its class record's creator, and the result is cast to
  // rg_QiDongLei.
  auto* p = static_cast<program::rg_QiDongLei*>(program::rg_QiDongLei::ClassRecord().creator());
  p->rg_QiDongKaiShi();
  auto& login = p->rg_DengLuChuangKou;
  Activate(login);
  // The first shot waits until part 1 of the login status bar shows the connected text and icon 1,
  // so the image is taken in the connected state.
  WaitUntil([&] {
    return login.rg_DengLuZhuangTaiTiao.PartText(1) == "已连接至服务器" && login.rg_DengLuZhuangTaiTiao.PartIcon(1) == 1;
  });
  Shot(login, "login");
  ModalShot(p->rg_ShangHuZhuCeChuangKou, "signup", [&] { Click(login.rg_ZhuCeLianJie); });

  // These credentials must exist in the server's demo data. If they do not, the wait below ends
  // false.
  TypeText(login.rg_ZhangHaoKuang, "13800000000");
  TypeText(login.rg_MiMaKuang, "demo123456");
  Click(login.rg_DengLuAnNiu);
  auto& main = p->rg_ZhuChuangKou;
  // Login counts as done once the main window exists and the login window does not. Without it no
  // later shot can be taken, so the run stops with 1.
  if (!WaitUntil([&] { return main.HasNative() && !login.HasNative(); })) {
    std::fprintf(stderr, "the demo account did not log in\n");
    return 1;
  }
  Shot(main, "main_staff");
  // Each button switches the page the main window shows, and each page is grabbed after its click.
  Click(main.rg_HaoMaKuAnNiu);
  Shot(main, "main_numbers");
  Click(main.rg_RenWuJiHuaAnNiu);
  Shot(main, "main_plans");
  ModalShot(p->rg_TongJiChuangKou, "statistics", [&] { Click(main.rg_XinXiTongJiAnNiu); });
  ModalShot(main.rg_GuanYuChuangKou, "about", [&] { plat::ui::TriggerMenuCommand(main, 20023); });
  ModalShot(main.rg_CaoZuoYuanChuangKou, "operators", [&] { plat::ui::TriggerMenuCommand(main, 20024); });
  ModalShot(main.rg_ZhangHuXinXiChuangKou, "account_info", [&] { plat::ui::TriggerMenuCommand(main, 65535); });

  // After this menu command the main window loses its native window. The login window it holds is
  // then grabbed.
  plat::ui::TriggerMenuCommand(main, 30001);
  WaitUntil([&] { return !main.HasNative(); });
  Shot(main.rg_DengLuChuangKou, "login_after_logout");

  // The program is released and pending events run before UI calls are shut down and the temporary
  // folder is removed.
  p->Release();
  ProcessEvents();
  plat::ui::ShutDownUiCalls();
  fs::remove_all(folder);
  return failures == 0 ? 0 : 1;
}

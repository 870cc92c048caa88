// brenvo-screenshots SERVER_URL OUT_DIR: opens every window of the program
// against a running server with demo data and writes one PNG per window.

#include <QApplication>
#include <QCoreApplication>
#include <QPushButton>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/startup.h"
#include "plans/plan_page.h"
#include "platform/ui/boxes.h"
#include "platform/ui/menus.h"
#include "platform/ui/ui_app.h"
#include "platform/ui/ui_thread.h"
#include "resources/images.h"
#include "shell/api/globals.h"
#include "shell/settings.h"
#include "stats/stats_window.h"
#include "tests/support/driver.h"

namespace fs = std::filesystem;
namespace program = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong;
using namespace brenvo::test;

namespace {

// Counts every failed step; the run goes on after a failure and main turns a non-zero count into
// exit code 1.
int failures = 0;
fs::path out;

// Processes pending events first so the window is painted with its latest state before the grab; a
// failed grab is counted and reported, not fatal.
void Shot(plat::ui::Form& window, const std::string& name) {
  ProcessEvents();
  const std::string file = (out / (name + ".png")).string();
  if (!GrabToPng(window, file)) {
    std::fprintf(stderr, "could not grab %s\n", name.c_str());
    ++failures;
    return;
  }
  std::printf("  %s\n", file.c_str());
}

// The default readiness check for ModalShot, for windows that need no loaded data.
bool Always() { return true; }

// Opens a modal window with open(), waits until loaded() holds (the window's
// worker has filled it), grabs it and closes it.
template <class Open, class Loaded = bool (*)()>
void ModalShot(plat::ui::Form& window, const std::string& name, Open open, Loaded loaded = &Always) {
  // Set only inside the modal callback, so it tells whether open() really showed the window.
  bool grabbed = false;
  // Armed before open(), because open() blocks while the modal window runs; the callback waits for
  // loaded(), grabs and closes the window, and a load timeout still grabs the window but counts a
  // failure.
  RunInsideModal(window, [&] {
    if (!WaitUntil(loaded)) {
      std::fprintf(stderr, "%s did not load its data in time\n", name.c_str());
      ++failures;
    }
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

// "yyyy-MM-dd" of today, and of the first day of this month.
std::string DateText(bool first_of_month) {
  // localtime_r fills a local tm from the current time; with first_of_month only the day is set to
  // 1, so a date yyyy-MM-17 becomes yyyy-MM-01 with year and month kept.
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  if (first_of_month) local.tm_mday = 1;
  char buf[16];
  std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
  return buf;
}

// Opens the statistics window, queries the report of one template for this
// month, grabs the window and writes the report's print pages as PDF.
void ReportShot(rg_com_ShuJuTongJi::rg_ChuangKou_ShuJuTongJi& w, const std::string& template_name,
                const std::string& name, const std::string& pdf, const std::function<void()>& open) {
  bool grabbed = false;
  RunInsideModal(w, [&] {
    auto& combo = w.rg_BaoBiaoLeiXingZuHeKuang;
    int32_t index = -1;
    // Keeps the last item whose text equals the template name; index stays -1 if none matches.
    for (int32_t i = 0; i < combo.ItemCount(); ++i) {
      if (combo.rg_QuXiangMuWenBen(i) == template_name) index = i;
    }
    if (index < 0) {
      std::fprintf(stderr, "%s: the template %s is not listed\n", name.c_str(), template_name.c_str());
      ++failures;
    } else {
      combo.rg_ZhiXuanZhongXiang(index);
      // Called directly with the combo as sender so the window takes the chosen template before
      // the month's dates are set and the query is clicked.
      w.rg_XuanZeMuBan(&combo);
      w.rg_QiShiRiQiKuang.SetDate(DateText(true));
      w.rg_JieShuRiQiKuang.SetDate(DateText(false));
      Click(w.rg_ChaXunAnNiu);
      // A report counts as shown only if the viewer is running and its shown grid has cells;
      // otherwise the failure is counted and the grab still happens.
      if (!w.rg_BaoBiaoChaKanQi.Running() || w.rg_BaoBiaoChaKanQi.Shown().cells.empty()) {
        std::fprintf(stderr, "%s: the report shows no rows\n", name.c_str());
        ++failures;
      }
    }
    Shot(w, name);
    const std::string file = (out / (pdf + ".pdf")).string();
    // The report object may be null when no query ran; then no PDF is written and a failure is
    // counted.
    if (w.rg_BaoBiaoDuiXiang && w.rg_BaoBiaoDuiXiang->PrintToPdf(file)) {
      std::printf("  %s\n", file.c_str());
    } else {
      std::fprintf(stderr, "could not write %s\n", file.c_str());
      ++failures;
    }
    grabbed = true;
    ClickCloseBox(w);
  });
  open();
  if (!grabbed) {
    std::fprintf(stderr, "%s was not shown\n", name.c_str());
    ++failures;
  }
}

// The task-plan page's group and dispatch dialogs; the dispatch is also shown
// after a run, with its rows' statuses, while the final box is open.
void PlanDialogShots(rg_com_RenWuJiHua::rg_ZuJianBuJu_RenWuJiHua& page) {
  auto& assign = page.rg_AnPaiRenYuanChuangKou;
  ModalShot(
      assign, "plans_assign_group", [&] { Click(page.rg_AnPaiRenYuanAnNiu); }, [&] { return assign.Loaded(); });
  auto& remove = page.rg_YiChuRenYuanChuangKou;
  ModalShot(
      remove, "plans_remove_group", [&] { Click(page.rg_YiChuRenYuanAnNiu); },
      [&] {
        // Waits for the tree; if it has no selected node yet, selects node 0 and keeps waiting
        // until the dialog lists that plan and its group list has rows.
        if (!remove.TreeLoaded()) return false;
        if (!remove.ListedPlan()) {
          if (remove.rg_JiHuaShu.rg_QuXuanZhongJieDian() < 0) remove.rg_JiHuaShu.SelectNode(0);
          return false;
        }
        return remove.rg_FenZuLieBiao.rg_QuHangShu() > 0;
      });
  auto& dispatch = page.rg_PaFaHaoMaChuangKou;
  bool shown = false;
  RunInsideModal(dispatch, [&] {
    shown = true;
    if (!WaitUntil([&] { return dispatch.PlansLoaded() && dispatch.CategoriesLoaded(); })) {
      std::fprintf(stderr, "dispatch did not load its lists in time\n");
      ++failures;
    }
    dispatch.rg_JiHuaLieBiao.SelectItem(0);
    // Chooses the third category when there are more than two, otherwise the first.
    dispatch.rg_FenLeiLieBiao.SelectItem(dispatch.rg_FenLeiLieBiao.rg_QuXuanXiangShu() > 2 ? 2 : 0);
    dispatch.rg_PaFaShuLiangKuang.SetText("5");
    Click(dispatch.rg_SheZhiAnNiu);
    Shot(dispatch, "dispatch");
    bool grabbed = false;
    // Watches for a visible active modal widget named "messagebox"; while that box is open the
    // dispatch window is grabbed after its run, then the box's "button1" is clicked if found.
    RunInsideModalWidget(
        [] {
          QWidget* m = QApplication::activeModalWidget();
          return m != nullptr && m->isVisible() && m->objectName() == "messagebox" ? m : nullptr;
        },
        [&](QWidget* box) {
          Shot(dispatch, "dispatch_after_run");
          grabbed = true;
          if (auto* ok = box->findChild<QPushButton*>("button1")) ok->click();
        },
        std::chrono::seconds(30));
    // Queued before the click because the click runs the dispatch and may block while a box waits
    // for an answer.
    AnswerNextMessageBox(6);
    Click(dispatch.rg_LiJiPaFaAnNiu);
    // Waits up to 30 seconds for both the grab and the end of the dispatch run before closing the
    // window.
    if (!WaitUntil([&] { return grabbed && !dispatch.Running(); }, std::chrono::seconds(30))) {
      std::fprintf(stderr, "dispatch_after_run was not grabbed\n");
      ++failures;
    }
    ClickCloseBox(dispatch);
  });
  Click(page.rg_PaiFaHaoMaAnNiu);
  if (!shown) {
    std::fprintf(stderr, "dispatch was not shown\n");
    ++failures;
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Wrong argument count exits with 2, apart from the 1 used for failed steps.
  if (argc != 3) {
    std::fprintf(stderr, "usage: brenvo-screenshots SERVER_URL OUT_DIR\n");
    return 2;
  }
  QApplication app(argc, argv);
  plat::ui::InitUi();
  brenvo_init_resources();
  if (const char* icon = brenvo_image_path(504)) plat::ui::SetProgramIcon(icon);
  // The server address is set before the start-up object is created, so its windows use it from
  // the start.
  rg_FuWuQiDiZhi = std::string(argv[1]);
  out = argv[2];
  fs::create_directories(out);

  // A program folder of its own: a stand-in updater, and no conf.dat of anybody's.
  const fs::path folder = fs::temp_directory_path() / ("brenvo-screenshots-" + std::to_string(::getpid()));
  // Named after the process id so parallel runs get separate folders.
  fs::create_directories(folder);
  // A shell script that exits 0, made executable by the chmod below.
  std::ofstream(folder / "Trallo.exe") << "#!/bin/sh\nexit 0\n";
  ::chmod((folder / "Trallo.exe").c_str(), 0755);
  // Points the program folder at the temporary folder, so settings are read and written there.
  settings::OverrideProgramFolder(folder.string() + "/");
  // The report templates the build puts beside the program.
  std::error_code copy_error;
  // Copy errors go into copy_error and do not stop the run; without the templates the report steps
  // below count failures.
  fs::copy(fs::path(QCoreApplication::applicationDirPath().toStdString()) / "Report", folder / "Report",
           fs::copy_options::recursive, copy_error);
  // Overwrites any existing value so the key file lives in the temporary folder.
  setenv("BRENVO_KEY_FILE", (folder / "conf.key").c_str(), 1);

  // The start-up object is made through its class record and released at the end of main.
  auto* p = static_cast<program::rg_QiDongLei*>(program::rg_QiDongLei::ClassRecord().creator());
  p->rg_QiDongKaiShi();
  auto& login = p->rg_DengLuChuangKou;
  Activate(login);
  // The login window checks the server on a worker; its status bar tells the outcome.
  auto connected = [](program::rg_WoDeZhuChuangKou& w) {
    return w.HasNative() && w.rg_DengLuZhuangTaiTiao.PartText(1) == "已连接至服务器" &&
           w.rg_DengLuZhuangTaiTiao.PartIcon(1) == 1;
  };
  if (!WaitUntil([&] { return connected(login); })) {
    std::fprintf(stderr, "the login window did not reach the server in time\n");
    ++failures;
  }
  Shot(login, "login");
  ModalShot(p->rg_ShangHuZhuCeChuangKou, "signup", [&] { Click(login.rg_ZhuCeLianJie); });

  TypeText(login.rg_ZhangHaoKuang, "13800000000");
  TypeText(login.rg_MiMaKuang, "demo123456");
  Click(login.rg_DengLuAnNiu);
  auto& main = p->rg_ZhuChuangKou;
  if (!WaitUntil([&] { return main.HasNative() && !login.HasNative(); })) {
    std::fprintf(stderr, "the demo account did not log in\n");
    // Every later step needs the main window, so the run stops here with exit code 1.
    return 1;
  }
  // The staff page with a group chosen, then its dialogs.
  auto& staff = main.rg_RenYuanGuanLiYeMian;
  // Each failed wait is counted and the run goes on, so the shot may show an empty list.
  if (!WaitUntil([&] { return staff.rg_FenZuShuXingKuang.NodeCount() > 0; })) ++failures;
  staff.rg_FenZuShuXingKuang.SelectNode(0);
  if (!WaitUntil([&] { return staff.rg_RenYuanLieBiaoKuang.rg_QuHangShu() > 0; })) ++failures;
  staff.rg_RenYuanLieBiaoKuang.SelectRow(0);
  Shot(main, "main_staff");
  ModalShot(staff.rg_XinZengFenLeiChuangKou, "staff_add_group", [&] { Click(staff.rg_XinZengFenZuAnNiu); });
  ModalShot(staff.rg_XinZengRenYuanChuangKou, "staff_add", [&] { Click(staff.rg_XinZengRenYuanAnNiu); });
  ModalShot(staff.rg_XiuGaiRenYuanChuangKou, "staff_edit", [&] { Click(staff.rg_XiuGaiDangAnAnNiu); });
  auto& move = staff.rg_RenYuanDiaoDongChuangKou;
  ModalShot(
      move, "staff_move", [&] { Click(staff.rg_RenYuanDiaoDongAnNiu); },
      [&] {
        // Runs once per poll: with no groups yet it waits; the first time, it selects group 0,
        // raises SelectionChanged itself so the dialog loads that group's members, sets the target
        // to item 1 and waits again; once members are listed it checks rows 0 and 2 and reports
        // ready.
        if (move.rg_ZhuanChuFenZuKuang.ItemCount() == 0) return false;
        if (move.rg_ZhuanChuFenZuKuang.rg_QuXuanZhongXiang() < 0) {
          move.rg_ZhuanChuFenZuKuang.rg_ZhiXuanZhongXiang(0);
          move.rg_ZhuanChuFenZuKuang.SelectionChanged.Raise(&move.rg_ZhuanChuFenZuKuang);
          move.rg_ZhuanRuFenZuKuang.rg_ZhiXuanZhongXiang(1);
          return false;
        }
        if (move.rg_RenYuanLieBiao.rg_QuHangShu() == 0) return false;
        move.rg_RenYuanLieBiao.SetRowChecked(0, true);
        move.rg_RenYuanLieBiao.SetRowChecked(2, true);
        return true;
      });
  auto& announce = staff.rg_FaBuXiaoXiChuangKou;
  ModalShot(
      announce, "announcements", [&] { Click(staff.rg_FaBuGongGaoAnNiu); },
      [&] {
        return announce.rg_XiaoXiLieBiaoKuang.rg_QuHangShu() > 0 &&
               announce.rg_RenYuanXuanZeKuang.rg_QuXuanXiangShu() > 0;
      });
  Click(main.rg_HaoMaKuAnNiu);
  {
    // The number page on the first of several pages of a category.
    auto& numbers = main.rg_HaoMaKuYeMian;
    // Its result is not checked; if the tree stays empty the list wait below counts the failure.
    WaitUntil([&] { return numbers.rg_FenLeiShu.NodeCount() > 0; });
    numbers.rg_FenLeiShu.SelectNode(0);
    if (!WaitUntil([&] { return numbers.rg_HaoMaLieBiao.rg_QuHangShu() > 0; })) {
      std::fprintf(stderr, "the number page did not load its list in time\n");
      ++failures;
    }
    Shot(main, "main_numbers");
    ModalShot(numbers.rg_XinZengFenLeiChuangKou, "numbers_add_category", [&] { Click(numbers.rg_XinZengFenLeiAnNiu); });
    auto& move = numbers.rg_FenLeiDiaoDongChuangKou;
    ModalShot(
        move, "numbers_move", [&] { Click(numbers.rg_FenLeiYiDongAnNiu); },
        [&] { return move.rg_MuBiaoFenLeiZuHeKuang.ItemCount() > 0; });
    // The import dialog before and after reading a demo workbook.
    auto& import = numbers.rg_DaoRuChuangKou;
    ModalShot(import, "import_empty", [&] { Click(numbers.rg_DaoRuHaoMaAnNiu); });
    ModalShot(
        import, "import_read",
        [&] {
          ChooseNextFile(std::string(BRENVO_SHEET_FIXTURES) + "/cells.xlsx");
          AnswerNextMessageBox(plat::ui::kIdOk);  // what the read tells of the file's empty row
          Click(numbers.rg_DaoRuHaoMaAnNiu);
        },
        [&, chosen = false]() mutable {
          if (!chosen) Click(import.rg_DaoRuXuanZeAnNiu);
          chosen = true;
          return import.rg_DaoRuYouXiaoShuXianShi.Text() != "0" && !import.Busy();
        });
  }
  Click(main.rg_RenWuJiHuaAnNiu);
  {
    // The plan tree, and the numbers of its first staff member.
    auto& plans = main.rg_RenWuJiHuaYeMian;
    WaitUntil([&] { return plans.rg_JiHuaShu.NodeCount() > 0; });
    for (int32_t i = 0; i < plans.rg_JiHuaShu.NodeCount(); ++i) {
      // Selects the first node whose image index is 1; if none has it, nothing is selected and the
      // numbers wait fails.
      if (plans.rg_JiHuaShu.NodeImage(i) != 1) continue;
      plans.rg_JiHuaShu.SelectNode(i);
      break;
    }
    if (!WaitUntil([&] { return plans.rg_HaoMaLieBiao.rg_QuHangShu() > 0; })) {
      std::fprintf(stderr, "the plan page did not load its numbers in time\n");
      ++failures;
    }
    Shot(main, "main_plans");
    ModalShot(plans.rg_XinZengJiHuaChuangKou, "plans_new", [&] { Click(plans.rg_XinZengJiHuaAnNiu); });
    ModalShot(
        plans.rg_XiuGaiJiHuaChuangKou, "plans_edit", [&] { Click(plans.rg_XiuGaiJiHuaAnNiu); },
        [&] { return plans.rg_XiuGaiJiHuaChuangKou.Loaded(); });
    PlanDialogShots(plans);
  }
  // The plain statistics window first; the two reports then reopen it, once by its button and once
  // by menu command 20021.
  ModalShot(p->rg_TongJiChuangKou, "statistics", [&] { Click(main.rg_XinXiTongJiAnNiu); });
  ReportShot(p->rg_TongJiChuangKou, "任务计划完成进度统计表.grf", "statistics_plans", "report_plans",
             [&] { Click(main.rg_XinXiTongJiAnNiu); });
  ReportShot(main.rg_TongJiChuangKou, "人员分组完成进度统计表.grf", "statistics_groups", "report_groups",
             [&] { plat::ui::TriggerMenuCommand(main, 20021); });
  ModalShot(main.rg_GuanYuChuangKou, "about", [&] { plat::ui::TriggerMenuCommand(main, 20023); });
  auto& operators = main.rg_CaoZuoYuanChuangKou;
  ModalShot(
      operators, "operators", [&] { plat::ui::TriggerMenuCommand(main, 20024); },
      [&] { return operators.rg_CaoZuoYuanLieBiao.rg_QuHangShu() > 0; });
  auto& info = main.rg_ZhangHuXinXiChuangKou;
  ModalShot(
      info, "account_info", [&] { plat::ui::TriggerMenuCommand(main, 65535); },
      [&] { return !info.rg_ShangHuHaoKuang.Text().empty(); });

  // After the logout command the main window's own login window must reach the server again before
  // its shot.
  plat::ui::TriggerMenuCommand(main, 30001);
  WaitUntil([&] { return !main.HasNative(); });
  auto& login_again = main.rg_DengLuChuangKou;
  if (!WaitUntil([&] { return connected(login_again); })) {
    std::fprintf(stderr, "the login window after logging out did not reach the server in time\n");
    ++failures;
  }
  Shot(login_again, "login_after_logout");

  // Releases the start-up object, lets its deletions run, stops UI calls and removes the temporary
  // folder; the exit code is 1 if any step failed.
  p->Release();
  ProcessEvents();
  plat::ui::ShutDownUiCalls();
  fs::remove_all(folder);
  return failures == 0 ? 0 : 1;
}

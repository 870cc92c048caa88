/*
 * Implements the start-up object and the run around it. Constructing rg_QiDongLei registers it in
 * rg_QiDongDuiXiang and installs it as the main-window link before its windows are built, because
 * register_ and link_ are declared before the window members. rg_YunXingChengXu creates the object
 * and runs rg_QiDongKaiShi under a guard that shows a message box and exits with -1 on any
 * exception. It runs the event loop only when start returned non-zero and a main window exists,
 * then releases the object and clears the global.
 */
#include "app/startup.h"

#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/ui/boxes.h"
#include "platform/ui/menus.h"
#include "shell/api/globals.h"

namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong {

detail::RegisterStartUp::RegisterStartUp(rg_QiDongLei* self) { rg_QiDongDuiXiang.store(self); }

detail::StartUpMainWindowLink::StartUpMainWindowLink(rg_QiDongLei* program) : program_(program) {
  brenvo::SetMainWindowLink(this);
}

detail::StartUpMainWindowLink::~StartUpMainWindowLink() {
  // The link is cleared only while it is still this one, so a link installed later stays in place.
  if (brenvo::GetMainWindowLink() == this) brenvo::SetMainWindowLink(nullptr);
}

std::string detail::StartUpMainWindowLink::Caption() const { return program_->rg_ZhuChuangKou.Title(); }

plat::ui::Control* detail::StartUpMainWindowLink::ContentFrame() {
  return &program_->rg_ZhuChuangKou.rg_YeMianKuangJia;
}

plat::ui::Form* detail::StartUpMainWindowLink::MainWindow() { return &program_->rg_ZhuChuangKou; }

rg_QiDongLei::rg_QiDongLei() {
  rg_DengLuChuangKou.SetIcon();
  rg_DengLuChuangKou.SetTitle("登 录");
  rg_ZhuChuangKou.SetIcon();
  rg_ZhuChuangKou.SetBorderStyle(2);
  rg_ZhuChuangKou.SetTitle(rg_RuanJianMingCheng.Get());
}

rg_QiDongLei::~rg_QiDongLei() {
  target_.Cut();
  // Members go in reverse order: sign-up, statistics, main window, login window.
  if (rg_QiDongDuiXiang.load() == this) rg_QiDongDuiXiang.store(nullptr);
}

int32_t rg_QiDongLei::rg_QiDongKaiShi() {
  plat::ui::MenuObject no_menu;  // a login window has no menu bar
  rg_DengLuChuangKou.CreateAsMainWindow(&no_menu);
  rg_DengLuChuangKou.SetTitle(rg_RuanJianMingCheng.Get() + " - " + rg_DengLuChuangKou.Title());
  return 1;
}

int rg_YunXingChengXu() {
  plat::Object* made = rg_QiDongLei::ClassRecord().creator();
  if (made == nullptr) std::exit(-1);
  // A created object that is not an rg_PingTaiYingYong is released, and the process exits with -1.
  if (made->IsKindOf(rg_PingTaiYingYong::ClassRecord()) == 0) {
    made->Release();
    std::exit(-1);
  }
  auto* program = static_cast<rg_QiDongLei*>(made);
  rg_QiDongDuiXiang.store(program);

  int32_t go_on = 0;
  try {
    go_on = program->rg_QiDongKaiShi();
  } catch (const rg_YunXingShiYiChang& e) {
    char text[1024];
    // snprintf cuts a long description to fit the 1024-byte buffer.
    std::snprintf(text, sizeof text, "俘获到异常,代码值为: %d, 描述为: %s", e.code, e.description.c_str());
    plat::ui::MessageBoxFor(nullptr, text, plat::ui::kMbOk | plat::ui::kMbIconError, "运行时异常");
    std::exit(-1);
  } catch (...) {
    plat::ui::MessageBoxFor(nullptr, "程序在运行时抛出了未被管理的异常", plat::ui::kMbOk | plat::ui::kMbIconError,
                            "运行时异常");
    std::exit(-1);
  }

  int result = 0;
  if (go_on != 0 && plat::ui::Form::MainWindow() != nullptr) result = QApplication::exec();

  program->Release();
  rg_QiDongDuiXiang.store(nullptr);
  return result;
}

}  // namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong

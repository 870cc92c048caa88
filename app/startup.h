#pragma once
// Start-up: the one start-up object that owns the first windows, its start
// method, and the run from creation to release.

#include <cstdint>
#include <string>

#include "app/login_window.h"
#include "app/main_window.h"
#include "platform/object/object.h"
#include "platform/object/startup_classes.h"
#include "shell/main_window_link.h"
#include "shell/signup_window.h"
#include "stats/stats_window.h"

namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong {

// The chain of bases of the start-up class: an application that runs windows.
using rg_PingTaiYingYong = plat::Application;
using rg_PingTaiChuangKouChengXu = plat::WindowProgram;

class rg_QiDongLei;

namespace detail {
// Makes rg_QiDongDuiXiang point at the start-up object before its windows are built.
struct RegisterStartUp {
  explicit RegisterStartUp(rg_QiDongLei* self);
};

// Gives the windows below the main window what they need of it, for as long as
// the start-up object lives.
class StartUpMainWindowLink final : public brenvo::MainWindowLink {
 public:
  explicit StartUpMainWindowLink(rg_QiDongLei* program);
  ~StartUpMainWindowLink() override;
  std::string Caption() const override;
  plat::ui::Control* ContentFrame() override;
  plat::ui::Form* MainWindow() override;

 private:
  rg_QiDongLei* program_;
};
}  // namespace detail

class rg_QiDongLei : public plat::Generated<rg_QiDongLei, rg_PingTaiChuangKouChengXu> {
 public:
  static constexpr const char kClassName[] = "rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_QiDongLei";
  static constexpr bool kIdentityEquals = true;

  rg_QiDongLei();
  ~rg_QiDongLei() override;

  // Shows the login window as the program's main window; 1 to go on to the
  // event loop, 0 to end the program.
  int32_t rg_QiDongKaiShi();

 private:
  detail::RegisterStartUp register_{this};
  detail::StartUpMainWindowLink link_{this};

 public:
  rg_WoDeZhuChuangKou rg_DengLuChuangKou;
  rg_com_RuanJianZhuChuangKou::rg_ChuangKou_ZhuChuangKou rg_ZhuChuangKou;
  rg_com_ShuJuTongJi::rg_ChuangKou_ShuJuTongJi rg_TongJiChuangKou;
  rg_com_JiTaChuangKou::rg_ChuangKou_ShangHuXinZhuCe rg_ShangHuZhuCeChuangKou;

  BRENVO_MEMBERS(rg_DengLuChuangKou, rg_ZhuChuangKou, rg_TongJiChuangKou, rg_ShangHuZhuCeChuangKou)
  plat::OwnTarget target_{this};
};

// An error raised inside the start method, shown by the start guard.
struct rg_YunXingShiYiChang {
  int32_t code = 0;
  std::string description;
};

// The program from the creation of the start-up object to its release, on an
// application that exists: creates the object through its class record, runs
// the start method under the start guard, runs the event loop while a main
// window exists, then releases the object. Returns the loop's result; the start
// guard ends the process with -1.
int rg_YunXingChengXu();

}  // namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong

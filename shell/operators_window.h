#pragma once
// The operators window: the merchant's operator accounts.

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/combo.h"
#include "platform/ui/controls.h"
#include "platform/ui/lists.h"
#include "platform/ui/statusbar.h"
#include "platform/ui/window.h"
#include "shell/load.h"
#include "shell/pool.h"

namespace rg_com_JiTaChuangKou {

// The text shown for an operator's type code, and the code sent for a type text.
std::string rg_LeiXingWenBen(const std::string& types);
std::string rg_LeiXingDaiMa(const std::string& type_text);

// What the password column shows for every operator.
inline constexpr const char kPasswordMask[] = "******";

class rg_ChuangKou_CaoZuoYuan : public plat::Generated<rg_ChuangKou_CaoZuoYuan, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "rg_com_JiTaChuangKou::rg_ChuangKou_CaoZuoYuan";
  static constexpr bool kIdentityEquals = true;
  using Task = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_ZiDingYiXianChengShuJu;

  rg_ChuangKou_CaoZuoYuan();
  ~rg_ChuangKou_CaoZuoYuan() override;
  int DesignWidth() const override { return 522; }
  int DesignHeight() const override { return 387; }
  void Layout() override;

  // Created: starts the pool and loads the list.
  int32_t rg_CaoZuoYuanChuangJian(plat::Object* sender);
  // Destroying: later results of this showing are dropped.
  int32_t rg_CaoZuoYuanXiaoHui(plat::Object* sender);
  // The pool's task handler (worker thread).
  int32_t rg_CaoZuoYuanRenWuChuLi(plat::Object* sender, Task* task);
  // CurrentRowChanged of the list.
  int32_t rg_XuanZeCaoZuoYuan(plat::Object* sender);
  // Clicked of the three buttons.
  int32_t rg_ChuLiAnNiuDanJi(plat::Object* sender);

  // Queues a reload of the list.
  void rg_ShuaXinCaoZuoYuan();
  // Worker side of the reload.
  void rg_JiaZaiCaoZuoYuan(const Task& task);
  // The writes, posted on the UI thread.
  void rg_XiuGaiCaoZuoYuan(const std::string& lid, const std::string& name, const std::string& phone,
                           const std::string& password, const std::string& type_text);
  void rg_ShanChuCaoZuoYuan(const std::string& lid);
  void rg_XinZengCaoZuoYuan(const std::string& name, const std::string& phone, const std::string& password,
                            const std::string& type_text);

  // The row a change or delete acts on; -1 when none.
  int32_t SelectedRow() const { return rg_XuanZhongHangHao.load(); }

  plat::ui::ReportList rg_CaoZuoYuanLieBiao;
  plat::ui::Label rg_XingMingBiaoQian;
  plat::ui::EditBox rg_XingMingBianJiKuang;
  plat::ui::Label rg_ShouJiHaoBiaoQian;
  plat::ui::EditBox rg_ShouJiHaoBianJiKuang;
  plat::ui::Label rg_MiMaBiaoQian;
  plat::ui::EditBox rg_MiMaBianJiKuang;
  plat::ui::Label rg_LeiXingBiaoQian;
  plat::ui::ComboBox rg_LeiXingZuHeKuang;
  plat::ui::SuperButton rg_XinZengAnNiu;
  plat::ui::SuperButton rg_XiuGaiAnNiu;
  plat::ui::StatusBar rg_ZhuangTaiLan;
  plat::ui::SuperButton rg_ShanChuAnNiu;

 private:
  // The stored password of each listed row (UI thread only); the list shows a mask.
  std::vector<std::string> passwords_;
  std::atomic<int32_t> rg_XuanZhongHangHao{-1};
  brenvo::Loads loads_{*this};

 public:
  rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_VelkanXianChengChi rg_XianChengChi;

  BRENVO_MEMBERS(rg_CaoZuoYuanLieBiao, rg_XingMingBiaoQian, rg_XingMingBianJiKuang, rg_ShouJiHaoBiaoQian,
                 rg_ShouJiHaoBianJiKuang, rg_MiMaBiaoQian, rg_MiMaBianJiKuang, rg_LeiXingBiaoQian, rg_LeiXingZuHeKuang,
                 rg_XinZengAnNiu, rg_XiuGaiAnNiu, rg_ZhuangTaiLan, rg_ShanChuAnNiu, rg_XianChengChi)
  plat::OwnTarget target_{this};
};

}  // namespace rg_com_JiTaChuangKou

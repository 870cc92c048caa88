#pragma once
// The move-staff dialog: ticked staff of a source group move to a target group.

#include <cstdint>
#include <string>

#include "platform/ui/combo.h"
#include "platform/ui/controls.h"
#include "platform/ui/lists.h"
#include "platform/ui/window.h"
#include "shell/load.h"
#include "shell/pool.h"

namespace rg_com_ZuJianBuJuLei {

class rg_ChuangKou_RenYuanDiaoDong : public plat::Generated<rg_ChuangKou_RenYuanDiaoDong, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "rg_com_ZuJianBuJuLei::rg_ChuangKou_RenYuanDiaoDong";
  static constexpr bool kIdentityEquals = true;
  using Task = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_ZiDingYiXianChengShuJu;

  rg_ChuangKou_RenYuanDiaoDong();
  ~rg_ChuangKou_RenYuanDiaoDong() override;
  int DesignWidth() const override { return 663; }
  int DesignHeight() const override { return 435; }
  void Layout() override;

  int32_t rg_DiaoDongChuangJian(plat::Object* sender);
  int32_t rg_DiaoDongXiaoHui(plat::Object* sender);
  void rg_ShuaXinFenZu();
  void rg_ShuaXinRenYuan(int32_t group);
  int32_t rg_DiaoDongRenWuChuLi(plat::Object* sender, Task* task);
  int32_t rg_ZhuanChuFenZuXuanZe(plat::Object* sender);
  void rg_JiaZaiFenZu(const Task& task);
  void rg_JiaZaiRenYuan(const Task& task);
  int32_t rg_QuanXuanFanXuan(plat::Object* sender);
  int32_t rg_QueRenDiaoDong(plat::Object* sender);

  plat::ui::Label rg_ZhuanRuFenZuBiaoQian;
  plat::ui::PushButton rg_FanXuanAnNiu;
  plat::ui::ComboBox rg_ZhuanRuFenZuKuang;
  plat::ui::Label rg_RenYuanBiaoQian;
  plat::ui::Label rg_ZhuanChuFenZuBiaoQian;
  plat::ui::ComboBox rg_ZhuanChuFenZuKuang;
  plat::ui::ReportList rg_RenYuanLieBiao;
  plat::ui::PushButton rg_QuanXuanAnNiu;
  plat::ui::SuperButton rg_QueRenAnNiu;
  plat::ui::SuperButton rg_GuanBiAnNiu;

 private:
  void Move();
  // The source box's text of the group the list shows.
  std::string ListGroupText() const;
  // The group whose staff the list shows (UI thread); -1 before the first fill.
  int32_t list_group_ = -1;
  std::string list_group_text_;  // its item text at the fill
  // The source group to select again when the combo boxes are refilled.
  int32_t keep_source_ = -1;
  brenvo::Loads loads_{*this};

 public:
  rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_VelkanXianChengChi rg_XianChengChi;

  BRENVO_MEMBERS(rg_XianChengChi, rg_ZhuanRuFenZuBiaoQian, rg_FanXuanAnNiu, rg_ZhuanRuFenZuKuang, rg_RenYuanBiaoQian,
                 rg_ZhuanChuFenZuBiaoQian, rg_ZhuanChuFenZuKuang, rg_RenYuanLieBiao, rg_QuanXuanAnNiu, rg_QueRenAnNiu,
                 rg_GuanBiAnNiu)
  plat::OwnTarget target_{this};
};

}  // namespace rg_com_ZuJianBuJuLei

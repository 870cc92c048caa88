#pragma once
// The staff page: staff groups on the left, the staff of the selected group on
// the right, and the tool strips with the page's buttons above them.

#include <cstdint>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "staff/announce_window.h"

namespace rg_com_ZuJianBuJuLei {

class rg_ZuJianBuJu_RenYuanGuanLi : public plat::Generated<rg_ZuJianBuJu_RenYuanGuanLi, plat::ui::Page> {
 public:
  static constexpr const char kClassName[] = "rg_com_ZuJianBuJuLei::rg_ZuJianBuJu_RenYuanGuanLi";
  static constexpr bool kIdentityEquals = true;

  rg_ZuJianBuJu_RenYuanGuanLi();
  int DesignWidth() const override { return 916; }
  int DesignHeight() const override { return 470; }
  void Layout() override;

  // Fits the page to the main window's content frame.
  int32_t rg_YeMianXianShi(plat::Object* sender);
  // Clicked of every super button of the page.
  int32_t rg_ChuLiAnNiuDanJi(plat::Object* sender);
  // GotFocus of the page's dialogs: reloads what a dialog changed.
  int32_t rg_JianChaShuaXin(plat::Object* sender);

  rg_com_FaBuXiaoXi::rg_ChuangKou_FaBuXiaoXi rg_FaBuXiaoXiChuangKou;

  plat::ui::SuperButton rg_XinZengFenZuAnNiu;
  plat::ui::SuperButton rg_ShanChuFenZuAnNiu;
  plat::ui::SuperButton rg_XinZengRenYuanAnNiu;
  plat::ui::SuperButton rg_ShanChuRenYuanAnNiu;
  plat::ui::SuperButton rg_RenYuanDiaoDongAnNiu;
  plat::ui::SuperButton rg_XiuGaiDangAnAnNiu;
  plat::ui::ShapeBox rg_BeiJingKuang;
  plat::ui::ShapeBox rg_FenZuGongJuKuang;
  plat::ui::ShapeBox rg_RenYuanGongJuKuang;
  plat::ui::EditBox rg_SouSuoBianJiKuang;
  plat::ui::SuperButton rg_SouSuoAnNiu;
  plat::ui::SuperButton rg_FaBuGongGaoAnNiu;
  plat::ui::SuperButton rg_ShuaXinAnNiu;
  plat::ui::ShapeBox rg_KongBaiKuang;

  BRENVO_MEMBERS()
  plat::OwnTarget target_{this};
};

}  // namespace rg_com_ZuJianBuJuLei

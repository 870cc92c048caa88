#pragma once
// The add-staff-group dialog: a read-only random serial and the group's name.

#include <cstdint>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace rg_com_ZuJianBuJuLei {

class rg_ChuangKou_XinZengFenLei : public plat::Generated<rg_ChuangKou_XinZengFenLei, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "rg_com_ZuJianBuJuLei::rg_ChuangKou_XinZengFenLei";
  static constexpr bool kIdentityEquals = true;

  rg_ChuangKou_XinZengFenLei();
  int DesignWidth() const override { return 372; }
  int DesignHeight() const override { return 290; }
  void Layout() override;

  // Created: a new serial in the serial box.
  int32_t rg_ShengChengSuiJiID(plat::Object* sender);
  // Clicked of both buttons.
  int32_t rg_ChuLiAnNiuDanJi(plat::Object* sender);
  // Sends the insert and handles the reply.
  void rg_TianJiaFenLei();

  plat::ui::Label rg_SuiJiIDBiaoQian;
  plat::ui::EditBox rg_SuiJiIDBianJiKuang;
  plat::ui::Label rg_FenLeiMingChengBiaoQian;
  plat::ui::EditBox rg_FenLeiMingChengBianJiKuang;
  plat::ui::SuperButton rg_XinZengAnNiu;
  plat::ui::SuperButton rg_GuanBiAnNiu;

  BRENVO_MEMBERS(rg_SuiJiIDBiaoQian, rg_SuiJiIDBianJiKuang, rg_FenLeiMingChengBiaoQian, rg_FenLeiMingChengBianJiKuang,
                 rg_XinZengAnNiu, rg_GuanBiAnNiu)
  plat::OwnTarget target_{this};
};

}  // namespace rg_com_ZuJianBuJuLei

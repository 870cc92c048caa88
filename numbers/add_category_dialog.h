#pragma once
// The dialog that adds one number category: a serial number drawn by the
// program and a name typed by the user.

#include <cstdint>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace rg_com_HaoMaKuBuJuLei {

// A new record's serial number: the local clock in Unix seconds plus a random
// 10 to 99, as decimal text (64-bit, so it never wraps).
std::string rg_ShengChengSuiJiID();

class rg_ChuangKou_XinZengHaoMaFenLei
    : public plat::Generated<rg_ChuangKou_XinZengHaoMaFenLei, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "rg_com_HaoMaKuBuJuLei::rg_ChuangKou_XinZengHaoMaFenLei";
  static constexpr bool kIdentityEquals = true;

  rg_ChuangKou_XinZengHaoMaFenLei();
  int DesignWidth() const override { return 372; }
  int DesignHeight() const override { return 290; }
  void Layout() override;

  // Created: a fresh serial number.
  int32_t rg_ChuangJian(plat::Object* sender);
  // Clicked of both buttons.
  int32_t rg_ChuLiAnNiuDanJi(plat::Object* sender);
  // Sends the insert of the typed name and reports the answer.
  void rg_ChaRuHaoMaFenLei();

  plat::ui::Label rg_SuiJiIDBiaoQian;
  plat::ui::EditBox rg_SuiJiIDBianJiKuang;
  plat::ui::Label rg_FenLeiMingChengBiaoQian;
  plat::ui::EditBox rg_FenLeiMingChengBianJiKuang;
  plat::ui::SuperButton rg_XinZengAnNiu;
  plat::ui::SuperButton rg_GuanBiAnNiu;

  BRENVO_MEMBERS(rg_SuiJiIDBiaoQian, rg_SuiJiIDBianJiKuang, rg_FenLeiMingChengBiaoQian,
                 rg_FenLeiMingChengBianJiKuang, rg_XinZengAnNiu, rg_GuanBiAnNiu)
  plat::OwnTarget target_{this};
};

}  // namespace rg_com_HaoMaKuBuJuLei

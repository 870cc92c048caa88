#pragma once
// The add-staff-group dialog: a read-only random serial and the group's name.

#include <cstdint>

#include "shell/serial_name_dialog.h"

namespace rg_com_ZuJianBuJuLei {

class rg_ChuangKou_XinZengFenLei : public brenvo::SerialNameDialog<rg_ChuangKou_XinZengFenLei> {
 public:
  static constexpr const char kClassName[] = "rg_com_ZuJianBuJuLei::rg_ChuangKou_XinZengFenLei";
  static constexpr bool kIdentityEquals = true;

  rg_ChuangKou_XinZengFenLei();
  void Layout() override;

  // Created: a new serial in the serial box.
  int32_t rg_ShengChengSuiJiID(plat::Object* sender);
  // Clicked of both buttons.
  int32_t rg_ChuLiAnNiuDanJi(plat::Object* sender);
  // Sends the insert and handles the reply.
  void rg_TianJiaFenLei();

  plat::OwnTarget target_{this};
};

}  // namespace rg_com_ZuJianBuJuLei

#pragma once
// The dialog that adds one number category: a serial number drawn by the
// program and a name typed by the user.

#include <cstdint>
#include <string>

#include "shell/serial_name_dialog.h"

namespace rg_com_HaoMaKuBuJuLei {

class rg_ChuangKou_XinZengHaoMaFenLei : public brenvo::SerialNameDialog<rg_ChuangKou_XinZengHaoMaFenLei> {
 public:
  static constexpr const char kClassName[] = "rg_com_HaoMaKuBuJuLei::rg_ChuangKou_XinZengHaoMaFenLei";
  static constexpr bool kIdentityEquals = true;

  rg_ChuangKou_XinZengHaoMaFenLei();
  void Layout() override;

  // Created: a fresh serial number.
  int32_t rg_ChuangJian(plat::Object* sender);
  // Clicked of both buttons.
  int32_t rg_ChuLiAnNiuDanJi(plat::Object* sender);
  // Sends the insert of the typed name and reports the answer.
  void rg_ChaRuHaoMaFenLei();

  plat::OwnTarget target_{this};
};

}  // namespace rg_com_HaoMaKuBuJuLei

#pragma once
// The new-merchant sign-up window, opened from the login window.

#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace rg_com_JiTaChuangKou {

class rg_ChuangKou_ShangHuXinZhuCe : public plat::Generated<rg_ChuangKou_ShangHuXinZhuCe, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "rg_com_JiTaChuangKou::rg_ChuangKou_ShangHuXinZhuCe";
  static constexpr bool kIdentityEquals = true;

  rg_ChuangKou_ShangHuXinZhuCe();
  int DesignWidth() const override { return 386; }
  int DesignHeight() const override { return 522; }

  BRENVO_MEMBERS()
  plat::OwnTarget target_{this};
};

}  // namespace rg_com_JiTaChuangKou

#pragma once
// The operators window: the merchant's operator accounts.

#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace rg_com_JiTaChuangKou {

class rg_ChuangKou_CaoZuoYuan : public plat::Generated<rg_ChuangKou_CaoZuoYuan, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "rg_com_JiTaChuangKou::rg_ChuangKou_CaoZuoYuan";
  static constexpr bool kIdentityEquals = true;

  rg_ChuangKou_CaoZuoYuan();
  int DesignWidth() const override { return 522; }
  int DesignHeight() const override { return 387; }

  BRENVO_MEMBERS()
  plat::OwnTarget target_{this};
};

}  // namespace rg_com_JiTaChuangKou

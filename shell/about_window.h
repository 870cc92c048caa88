#pragma once
// The about window.

#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace rg_com_JiTaChuangKou {

class rg_ChuangKou_GuanYu : public plat::Generated<rg_ChuangKou_GuanYu, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "rg_com_JiTaChuangKou::rg_ChuangKou_GuanYu";
  static constexpr bool kIdentityEquals = true;

  rg_ChuangKou_GuanYu();
  int DesignWidth() const override { return 566; }
  int DesignHeight() const override { return 371; }

  BRENVO_MEMBERS()
  plat::OwnTarget target_{this};
};

}  // namespace rg_com_JiTaChuangKou

#pragma once
// The account information window: the merchant's account record.

#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace rg_com_JiTaChuangKou {

class rg_ChuangKou_ZhangHuXinXi : public plat::Generated<rg_ChuangKou_ZhangHuXinXi, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "rg_com_JiTaChuangKou::rg_ChuangKou_ZhangHuXinXi";
  static constexpr bool kIdentityEquals = true;

  rg_ChuangKou_ZhangHuXinXi();
  int DesignWidth() const override { return 492; }
  int DesignHeight() const override { return 319; }

  BRENVO_MEMBERS()
  plat::OwnTarget target_{this};
};

}  // namespace rg_com_JiTaChuangKou

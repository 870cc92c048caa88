#pragma once
// The statistics window: plan-progress reports for a date range.

#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace rg_com_ShuJuTongJi {

class rg_ChuangKou_ShuJuTongJi : public plat::Generated<rg_ChuangKou_ShuJuTongJi, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "rg_com_ShuJuTongJi::rg_ChuangKou_ShuJuTongJi";
  static constexpr bool kIdentityEquals = true;

  rg_ChuangKou_ShuJuTongJi();
  int DesignWidth() const override { return 895; }
  int DesignHeight() const override { return 650; }

  BRENVO_MEMBERS()
  plat::OwnTarget target_{this};
};

}  // namespace rg_com_ShuJuTongJi

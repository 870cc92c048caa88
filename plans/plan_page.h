#pragma once
// The task-plan page: plans and their staff on the left, the numbers dispatched
// to the selected staff member on the right, with the page's tool strips.

#include <cstdint>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace rg_com_RenWuJiHua {

class rg_ZuJianBuJu_RenWuJiHua : public plat::Generated<rg_ZuJianBuJu_RenWuJiHua, plat::ui::Page> {
 public:
  static constexpr const char kClassName[] = "rg_com_RenWuJiHua::rg_ZuJianBuJu_RenWuJiHua";
  static constexpr bool kIdentityEquals = true;

  rg_ZuJianBuJu_RenWuJiHua();
  int DesignWidth() const override { return 916; }
  int DesignHeight() const override { return 470; }
  void Layout() override;

  int32_t rg_YeMianChuangJian(plat::Object* sender);
  int32_t rg_ChuLiAnNiuDanJi(plat::Object* sender);

  plat::ui::ShapeBox rg_BeiJingKuang;
  plat::ui::ShapeBox rg_JiHuaGongJuKuang;
  plat::ui::SuperButton rg_XinZengJiHuaAnNiu;
  plat::ui::SuperButton rg_ShanChuJiHuaAnNiu;
  plat::ui::SuperButton rg_XiuGaiJiHuaAnNiu;
  plat::ui::ShapeBox rg_RenYuanGongJuKuang;
  plat::ui::SuperButton rg_AnPaiRenYuanAnNiu;
  plat::ui::SuperButton rg_PaiFaHaoMaAnNiu;
  plat::ui::SuperButton rg_YiChuRenYuanAnNiu;
  plat::ui::SuperButton rg_ShuaXinAnNiu;

  BRENVO_MEMBERS()
  plat::OwnTarget target_{this};
};

}  // namespace rg_com_RenWuJiHua

#pragma once
// The about window: what the system is, its copyright line and web link.

#include <cstdint>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace rg_com_JiTaChuangKou {

// The texts the window shows.
extern const char kAboutIntroduction[];
extern const char kAboutCopyright[];
extern const char kAboutLinkText[];
extern const char kAboutLinkTarget[];

class rg_ChuangKou_GuanYu : public plat::Generated<rg_ChuangKou_GuanYu, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "rg_com_JiTaChuangKou::rg_ChuangKou_GuanYu";
  static constexpr bool kIdentityEquals = true;

  rg_ChuangKou_GuanYu();
  int DesignWidth() const override { return 566; }
  int DesignHeight() const override { return 371; }
  void Layout() override;

  // Created: the title repeats the main window's caption.
  int32_t rg_GuanYuChuangJian(plat::Object* sender);
  // Clicked of the close button.
  int32_t rg_GuanYuGuanBi(plat::Object* sender);
  // Clicked of the link: opens its target in the default web browser.
  int32_t rg_DaKaiGuanWang(plat::Object* sender);

  plat::ui::Label rg_BiaoTiBiaoQian;
  plat::ui::EditBox rg_JieShaoKuang;
  plat::ui::ShapeBox rg_BanQuanKuang;
  plat::ui::Label rg_BanQuanBiaoQian;
  plat::ui::HyperlinkLabel rg_GuanWangLianJie;
  plat::ui::PushButton rg_GuanBiAnNiu;
  plat::ui::SuperButton rg_TuBiaoAnNiu;

  BRENVO_MEMBERS(rg_BiaoTiBiaoQian, rg_JieShaoKuang, rg_BanQuanKuang, rg_BanQuanBiaoQian, rg_GuanWangLianJie,
                 rg_GuanBiAnNiu, rg_TuBiaoAnNiu)
  plat::OwnTarget target_{this};
};

}  // namespace rg_com_JiTaChuangKou

#pragma once
// The number page: number categories on the left, the numbers of the selected
// category on the right, and the tool strips with the page's buttons.

#include <cstdint>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace rg_com_HaoMaKuBuJuLei {

class rg_ZuJianBuJu_HaoMaKu : public plat::Generated<rg_ZuJianBuJu_HaoMaKu, plat::ui::Page> {
 public:
  static constexpr const char kClassName[] = "rg_com_HaoMaKuBuJuLei::rg_ZuJianBuJu_HaoMaKu";
  static constexpr bool kIdentityEquals = true;

  rg_ZuJianBuJu_HaoMaKu();
  int DesignWidth() const override { return 916; }
  int DesignHeight() const override { return 470; }
  void Layout() override;

  // Clears numbers of the selected category: 0 the used ones, 1 the unused
  // ones, 2 all of them.
  void rg_QingKongHaoMa(int32_t mode);

  int32_t rg_YeMianXianShi(plat::Object* sender);
  int32_t rg_ChuLiAnNiuDanJi(plat::Object* sender);

  plat::ui::SuperButton rg_XinZengFenLeiAnNiu;
  plat::ui::SuperButton rg_ShanChuFenLeiAnNiu;
  plat::ui::SuperButton rg_DaoRuHaoMaAnNiu;
  plat::ui::SuperButton rg_ShanChuHaoMaAnNiu;
  plat::ui::SuperButton rg_FenLeiYiDongAnNiu;
  plat::ui::SuperButton rg_QingKongHaoMaAnNiu;
  plat::ui::ShapeBox rg_BeiJingKuang;
  plat::ui::ShapeBox rg_FenLeiGongJuKuang;
  plat::ui::ShapeBox rg_HaoMaGongJuKuang;
  plat::ui::EditBox rg_SouSuoKuang;
  plat::ui::SuperButton rg_SouSuoAnNiu;
  plat::ui::SuperButton rg_ShuaXinAnNiu;

  BRENVO_MEMBERS()
  plat::OwnTarget target_{this};
};

}  // namespace rg_com_HaoMaKuBuJuLei

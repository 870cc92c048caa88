#pragma once
// The dialog that moves every number of one category into another.

#include <cstdint>
#include <string>

#include "platform/ui/combo.h"
#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "shell/load.h"
#include "shell/pool.h"

namespace rg_com_HaoMaKuBuJuLei {

class rg_ChuangKou_HaoMaFenLeiDiaoDong : public plat::Generated<rg_ChuangKou_HaoMaFenLeiDiaoDong, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "rg_com_HaoMaKuBuJuLei::rg_ChuangKou_HaoMaFenLeiDiaoDong";
  static constexpr bool kIdentityEquals = true;
  using Task = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_ZiDingYiXianChengShuJu;

  rg_ChuangKou_HaoMaFenLeiDiaoDong();
  ~rg_ChuangKou_HaoMaFenLeiDiaoDong() override;
  int DesignWidth() const override { return 364; }
  int DesignHeight() const override { return 189; }
  void Layout() override;

  // Created: starts the pool and loads both lists.
  int32_t rg_ChuangJian(plat::Object* sender);
  // Destroying: loads of this showing fill nothing any more.
  int32_t rg_XiaoHui(plat::Object* sender);
  // The pool's task handler (worker thread).
  int32_t rg_RenWuChuLi(plat::Object* sender, Task* task);
  // Clicked of both buttons.
  int32_t rg_ChuLiAnNiuDanJi(plat::Object* sender);

  // Queues a load of the categories.
  void rg_TiJiaoJiaZaiRenWu();
  // Worker side of the load.
  void rg_JiaZaiFenLeiXiaLa(const Task& task);
  // Moves the numbers of category source into category target.
  void rg_DiaoDongFenLeiHaoMa(int32_t source, int32_t target);

  plat::ui::Label rg_YuanFenLeiBiaoQian;
  plat::ui::ComboBox rg_YuanFenLeiZuHeKuang;
  plat::ui::Label rg_MuBiaoFenLeiBiaoQian;
  plat::ui::ComboBox rg_MuBiaoFenLeiZuHeKuang;
  plat::ui::SuperButton rg_QueRenAnNiu;
  plat::ui::SuperButton rg_GuanBiAnNiu;

 private:
  brenvo::Loads loads_{*this};

 public:
  rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_VelkanXianChengChi rg_XianChengChi;

  BRENVO_MEMBERS(rg_YuanFenLeiBiaoQian, rg_YuanFenLeiZuHeKuang, rg_MuBiaoFenLeiBiaoQian, rg_MuBiaoFenLeiZuHeKuang,
                 rg_QueRenAnNiu, rg_GuanBiAnNiu, rg_XianChengChi)
  plat::OwnTarget target_{this};
};

}  // namespace rg_com_HaoMaKuBuJuLei

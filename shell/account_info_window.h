#pragma once
// The account information window: the merchant's account record, read-only.

#include <atomic>
#include <cstdint>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "shell/load.h"
#include "shell/pool.h"

namespace rg_com_JiTaChuangKou {

// The text shown for a merchant status: "0" normal, "1" disabled, else empty.
std::string rg_ShangHuZhuangTaiWenBen(const std::string& status);

class rg_ChuangKou_ZhangHuXinXi : public plat::Generated<rg_ChuangKou_ZhangHuXinXi, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "rg_com_JiTaChuangKou::rg_ChuangKou_ZhangHuXinXi";
  static constexpr bool kIdentityEquals = true;
  using Task = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_ZiDingYiXianChengShuJu;

  rg_ChuangKou_ZhangHuXinXi();
  ~rg_ChuangKou_ZhangHuXinXi() override;
  int DesignWidth() const override { return 492; }
  int DesignHeight() const override { return 319; }
  void Layout() override;

  // Created: starts the pool and queues the query.
  int32_t rg_ZhangHuXinXiChuangJian(plat::Object* sender);
  // Destroying: a query still running writes nothing afterwards.
  int32_t rg_ZhangHuXinXiXiaoHui(plat::Object* sender);
  // The pool's task handler (worker thread).
  int32_t rg_ZhangHuXinXiRenWuChuLi(plat::Object* sender, Task* task);
  // The query and fill (worker thread) for the showing that queued it.
  void rg_JiaZaiShangHuXinXi(const Task& task);
  // Clicked of the close button.
  int32_t rg_ZhangHuXinXiGuanBi(plat::Object* sender);

  plat::ui::GroupBox rg_JiChuXinXiKuang;
  plat::ui::Label rg_ShangHuHaoBiaoQian;
  plat::ui::EditBox rg_ShangHuHaoKuang;
  plat::ui::Label rg_GongSiMingChengBiaoQian;
  plat::ui::EditBox rg_GongSiMingChengKuang;
  plat::ui::Label rg_GongSiDiZhiBiaoQian;
  plat::ui::EditBox rg_GongSiDiZhiKuang;
  plat::ui::Label rg_LianXiDianHuaBiaoQian;
  plat::ui::EditBox rg_LianXiDianHuaKuang;
  plat::ui::Label rg_XinYongBianMaBiaoQian;
  plat::ui::EditBox rg_XinYongBianMaKuang;
  plat::ui::Label rg_ChuangJianShiJianBiaoQian;
  plat::ui::EditBox rg_ChuangJianShiJianKuang;
  plat::ui::Label rg_ShangHuZhuangTaiBiaoQian;
  plat::ui::EditBox rg_ShangHuZhuangTaiKuang;
  plat::ui::PushButton rg_GuanBiAnNiu;

 private:
  brenvo::Loads loads_{*this};

 public:
  rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_VelkanXianChengChi rg_XianChengChi;

  BRENVO_MEMBERS(rg_JiChuXinXiKuang, rg_ShangHuHaoBiaoQian, rg_ShangHuHaoKuang, rg_GongSiMingChengBiaoQian,
                 rg_GongSiMingChengKuang, rg_GongSiDiZhiBiaoQian, rg_GongSiDiZhiKuang, rg_LianXiDianHuaBiaoQian,
                 rg_LianXiDianHuaKuang, rg_XinYongBianMaBiaoQian, rg_XinYongBianMaKuang, rg_ChuangJianShiJianBiaoQian,
                 rg_ChuangJianShiJianKuang, rg_ShangHuZhuangTaiBiaoQian, rg_ShangHuZhuangTaiKuang, rg_GuanBiAnNiu,
                 rg_XianChengChi)
  plat::OwnTarget target_{this};
};

}  // namespace rg_com_JiTaChuangKou

#pragma once
// The login window: starts the updater, fills the account fields from conf.dat,
// checks the server on its first activation and logs the operator in.

#include <cstdint>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/statusbar.h"
#include "platform/ui/window.h"
#include "shell/pool.h"

namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong {

class rg_WoDeZhuChuangKou : public plat::Generated<rg_WoDeZhuChuangKou, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_WoDeZhuChuangKou";
  static constexpr bool kIdentityEquals = true;

  rg_WoDeZhuChuangKou();
  int DesignWidth() const override { return 720; }
  int DesignHeight() const override { return 450; }
  void Layout() override;

  // Created: updater check and launch, settings into the fields, pool start.
  int32_t rg_DengLuChuangJian(plat::Object* sender);
  // FirstActivation: queues the server check.
  int32_t rg_TiJiaoJianCeRenWu(plat::Object* sender);
  // The pool's task handler (worker thread): the server check.
  int32_t rg_JianCeFuWuQi(plat::Object* sender, rg_ZiDingYiXianChengShuJu* task);
  // Destroying: stops the pool and waits for a running check.
  int32_t rg_TingZhiXianChengChi(plat::Object* sender);
  // Clicked of both buttons.
  int32_t rg_ChuLiDengLu(plat::Object* sender);
  // LeftButtonDown of the sign-up link.
  int32_t rg_DaKaiZhuCe(plat::Object* sender, int32_t x, int32_t y, int32_t modifiers);

  // The account box takes digits and "-" only, and reads back as the decimal
  // form of its 64-bit value when it loses the focus.
  int32_t rg_ZhangHaoZiFu(plat::Object* sender, int32_t character);
  int32_t rg_ZhangHaoShiQuJiaoDian(plat::Object* sender);

  plat::ui::StatusBar rg_DengLuZhuangTaiTiao;
  plat::ui::EditBox rg_ZhangHaoKuang;
  plat::ui::EditBox rg_MiMaKuang;
  plat::ui::PushButton rg_DengLuAnNiu;
  plat::ui::Label rg_ZhangHaoBiaoQian;
  plat::ui::Label rg_MiMaBiaoQian;
  plat::ui::PushButton rg_GuanBiAnNiu;
  plat::ui::ShapeBox rg_BiaoTouKuang;
  plat::ui::PictureBox rg_TuBiaoKuang;
  plat::ui::Label rg_BiaoTiBiaoQian;
  plat::ui::CheckBox rg_JiZhuMiMaXuanZeKuang;
  plat::ui::HyperlinkLabel rg_ZhuCeLianJie;
  plat::ui::GroupBox rg_SaoMaFenZuKuang;
  plat::ui::PictureBox rg_ErWeiMaKuang;
  plat::ui::Label rg_SaoMaBiaoQian;
  rg_VelkanXianChengChi rg_XianChengChi;

  BRENVO_MEMBERS(rg_DengLuZhuangTaiTiao, rg_ZhangHaoKuang, rg_MiMaKuang, rg_DengLuAnNiu, rg_ZhangHaoBiaoQian,
                 rg_MiMaBiaoQian, rg_GuanBiAnNiu, rg_BiaoTouKuang, rg_TuBiaoKuang, rg_BiaoTiBiaoQian,
                 rg_JiZhuMiMaXuanZeKuang, rg_ZhuCeLianJie, rg_SaoMaFenZuKuang, rg_ErWeiMaKuang, rg_SaoMaBiaoQian,
                 rg_XianChengChi)
  plat::OwnTarget target_{this};
};

// The text an account box shows once it loses the focus: the decimal form of
// the 64-bit value its text starts with, empty when that value is 0.
std::string rg_ZhangHaoGuiFanWenBen(const std::string& text);

// conf.dat in the program's folder.
std::string rg_PeiZhiWenJianLuJing();

}  // namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong

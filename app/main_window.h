#pragma once
// The main window: header band, navigation band, the content frame with the
// three pages, the operator's status bar and the main menu's commands.

#include <cstdint>

#include "app/login_window.h"
#include "numbers/number_page.h"
#include "plans/plan_page.h"
#include "platform/ui/controls.h"
#include "platform/ui/statusbar.h"
#include "platform/ui/window.h"
#include "shell/about_window.h"
#include "shell/account_info_window.h"
#include "shell/operators_window.h"
#include "staff/staff_page.h"
#include "stats/stats_window.h"

namespace rg_com_RuanJianZhuChuangKou {

class rg_ChuangKou_ZhuChuangKou : public plat::Generated<rg_ChuangKou_ZhuChuangKou, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "rg_com_RuanJianZhuChuangKou::rg_ChuangKou_ZhuChuangKou";
  static constexpr bool kIdentityEquals = true;

  rg_ChuangKou_ZhuChuangKou();
  int DesignWidth() const override { return 877; }
  int DesignHeight() const override { return 675; }
  void Layout() override;

  // Created: title, the staff page and the operator's status bar.
  int32_t rg_XianShiZhuYe(plat::Object* sender);
  // Clicked of the four navigation buttons.
  int32_t rg_QieHuanYeMian(plat::Object* sender);
  // MenuCommand: always 0.
  int32_t rg_ChuLiCaiDanMingLing(plat::Object* sender, int32_t command_id);

  plat::ui::SuperButton rg_RenYuanGuanLiAnNiu;
  plat::ui::SuperButton rg_RenWuJiHuaAnNiu;
  plat::ui::SuperButton rg_HaoMaKuAnNiu;
  plat::ui::SuperButton rg_XinXiTongJiAnNiu;
  plat::ui::ShapeBox rg_YeMianKuangJia;
  plat::ui::ShapeBox rg_TouBuKuang;
  plat::ui::PictureBox rg_BiaoZhiTuPian;
  plat::ui::Label rg_BiaoTiBiaoQian;
  plat::ui::StatusBar rg_ZhuangTaiLan;
  plat::ui::ShapeBox rg_DaoHangKuang;
  plat::ui::ShapeBox rg_WeiZhiBiaoJi;  // splitter bars: filled bars
  plat::ui::Label rg_DangQianWeiZhiBiaoQian;
  plat::ui::ShapeBox rg_DaoHangBiaoJi;
  rg_com_HaoMaKuBuJuLei::rg_ZuJianBuJu_HaoMaKu rg_HaoMaKuYeMian;
  rg_com_ZuJianBuJuLei::rg_ZuJianBuJu_RenYuanGuanLi rg_RenYuanGuanLiYeMian;
  rg_com_RenWuJiHua::rg_ZuJianBuJu_RenWuJiHua rg_RenWuJiHuaYeMian;
  rg_com_JiTaChuangKou::rg_ChuangKou_GuanYu rg_GuanYuChuangKou;
  rg_com_ShuJuTongJi::rg_ChuangKou_ShuJuTongJi rg_TongJiChuangKou;
  rg_com_JiTaChuangKou::rg_ChuangKou_CaoZuoYuan rg_CaoZuoYuanChuangKou;
  rg_com_JiTaChuangKou::rg_ChuangKou_ZhangHuXinXi rg_ZhangHuXinXiChuangKou;
  rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_WoDeZhuChuangKou rg_DengLuChuangKou;

  BRENVO_MEMBERS(rg_RenYuanGuanLiAnNiu, rg_RenWuJiHuaAnNiu, rg_HaoMaKuAnNiu, rg_XinXiTongJiAnNiu, rg_YeMianKuangJia,
                 rg_TouBuKuang, rg_BiaoZhiTuPian, rg_BiaoTiBiaoQian, rg_ZhuangTaiLan, rg_DaoHangKuang, rg_WeiZhiBiaoJi,
                 rg_DangQianWeiZhiBiaoQian, rg_DaoHangBiaoJi, rg_HaoMaKuYeMian, rg_RenYuanGuanLiYeMian,
                 rg_RenWuJiHuaYeMian, rg_GuanYuChuangKou, rg_TongJiChuangKou, rg_CaoZuoYuanChuangKou,
                 rg_ZhangHuXinXiChuangKou, rg_DengLuChuangKou)
  plat::OwnTarget target_{this};
};

// The super button of a page whose caption is caption (null when the page has
// no such button in its current showing).
plat::ui::SuperButton* rg_ZhaoYeMianAnNiu(plat::ui::LayoutContainer& page, const char* caption);

}  // namespace rg_com_RuanJianZhuChuangKou

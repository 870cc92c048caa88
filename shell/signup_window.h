#pragma once
// The new-merchant sign-up window, opened from the login window.

#include <cstdint>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/window.h"

namespace rg_com_JiTaChuangKou {

// The message of the first sign-up check the values fail, empty when all pass.
// Lengths are counted in UTF-16 code units of the texts as typed.
std::string rg_ZhuCeJianCha(const std::string& name, const std::string& address, const std::string& tel,
                            const std::string& credit, const std::string& phone, const std::string& password);

class rg_ChuangKou_ShangHuXinZhuCe : public plat::Generated<rg_ChuangKou_ShangHuXinZhuCe, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "rg_com_JiTaChuangKou::rg_ChuangKou_ShangHuXinZhuCe";
  static constexpr bool kIdentityEquals = true;

  rg_ChuangKou_ShangHuXinZhuCe();
  int DesignWidth() const override { return 386; }
  int DesignHeight() const override { return 522; }
  void Layout() override;

  // Clicked of both buttons.
  int32_t rg_ChuLiAnNiuDanJi(plat::Object* sender);
  // Checks, sends and reports a sign-up (UI thread).
  void rg_ShangHuZhuCe(const std::string& name, const std::string& address, const std::string& tel,
                       const std::string& credit, const std::string& phone, const std::string& password);

  plat::ui::Label rg_MingChengBiaoQian;
  plat::ui::EditBox rg_MingChengKuang;
  plat::ui::Label rg_DiZhiBiaoQian;
  plat::ui::EditBox rg_DiZhiKuang;
  plat::ui::Label rg_DianHuaBiaoQian;
  plat::ui::EditBox rg_DianHuaKuang;
  plat::ui::Label rg_XinYongBiaoQian;
  plat::ui::EditBox rg_XinYongKuang;
  plat::ui::Label rg_DengLuZhangHaoBiaoQian;
  plat::ui::EditBox rg_DengLuZhangHaoKuang;
  plat::ui::EditBox rg_DengLuMiMaKuang;
  plat::ui::Label rg_DengLuMiMaBiaoQian;
  plat::ui::SuperButton rg_ZhuCeAnNiu;
  plat::ui::SuperButton rg_GuanBiAnNiu;

  BRENVO_MEMBERS(rg_MingChengBiaoQian, rg_MingChengKuang, rg_DiZhiBiaoQian, rg_DiZhiKuang, rg_DianHuaBiaoQian,
                 rg_DianHuaKuang, rg_XinYongBiaoQian, rg_XinYongKuang, rg_DengLuZhangHaoBiaoQian,
                 rg_DengLuZhangHaoKuang, rg_DengLuMiMaKuang, rg_DengLuMiMaBiaoQian, rg_ZhuCeAnNiu, rg_GuanBiAnNiu)
  plat::OwnTarget target_{this};
};

}  // namespace rg_com_JiTaChuangKou

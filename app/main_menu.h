/*
 * Declares the menu object that the login handler creates through its class record; its own
 * behaviour is only returning the main menu definition text.
 */
#pragma once
// The main window's menu bar.

#include <string>

#include "platform/ui/menus.h"

namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong {

class rg_CaiChan_ZhuChuangKouCaiChan : public plat::Generated<rg_CaiChan_ZhuChuangKouCaiChan, plat::ui::MenuObject> {
 public:
  static constexpr const char kClassName[] = "rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_CaiChan_ZhuChuangKouCaiChan";
  std::string MenuDefinition() const override;
  BRENVO_MEMBERS()
};

}  // namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong

/*
 * Supplies the main window's menu bar with the shared MainMenuDefinition text.
 */
#include "app/main_menu.h"

#include "app/menus.h"

namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong {

std::string rg_CaiChan_ZhuChuangKouCaiChan::MenuDefinition() const { return MainMenuDefinition(); }

}  // namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong

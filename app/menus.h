#pragma once
// The menu definition text of the main window's menu bar.

#include <string>

namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong {

const std::string& MainMenuDefinition();  // the main window's menu bar

}  // namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong

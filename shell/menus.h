#pragma once
// The menu definition texts of the program's menus.

#include <string>

namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong {

const std::string& MainMenuDefinition();   // the main window's menu bar
const std::string& ClearMenuDefinition();  // the number page's clear menu

}  // namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong

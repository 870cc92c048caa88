#pragma once
// The menu definition text of the number page's clear pop-up menu.

#include <string>

namespace rg_com_HaoMaKuBuJuLei {

const std::string& ClearMenuDefinition();

}  // namespace rg_com_HaoMaKuBuJuLei

#pragma once
// The serial a dialog makes up for a new record (a staff group, a number
// category, a plan): the local time in Unix seconds plus a random 10 to 99,
// computed in 64 bits and written as decimal text.

#include <cstdint>
#include <string>

#include "platform/ui/window.h"

namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong {

// Seeds the generator once per process (shared with the confirmation code).
int64_t SuiJiIDShuZhi();
std::string SuiJiIDWenBen();

// Writes a new serial into box, replacing its text. Result 0.
int32_t rg_ShengChengSuiJiID(plat::ui::Control& box);

}  // namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong

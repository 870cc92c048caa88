/*
 * Turns the current local time into seconds and adds a random 10 to 99 to make a new-record
 * serial.
 */
#include "shell/random_id.h"

#include <cstdlib>
#include <ctime>

#include "shell/confirm_code.h"

namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong {

int64_t SuiJiIDShuZhi() {
  SeedRandomOnce();
  const int64_t r = std::rand() % 90 + 10;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // With tm_isdst cleared, mktime reads the fields as standard time, so under daylight saving the
  // result is an hour ahead.
  local.tm_isdst = 0;
  const std::time_t seconds = std::mktime(&local);
  return static_cast<int64_t>(seconds) + r;
}

std::string SuiJiIDWenBen() { return std::to_string(SuiJiIDShuZhi()); }

int32_t rg_ShengChengSuiJiID(plat::ui::Control& box) {
  box.SetText(SuiJiIDWenBen());
  return 0;
}

}  // namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong

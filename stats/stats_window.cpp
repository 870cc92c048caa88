#include "stats/stats_window.h"

namespace rg_com_ShuJuTongJi {

rg_ChuangKou_ShuJuTongJi::rg_ChuangKou_ShuJuTongJi() {
  SetBorderStyle(1);
  SetIcon();
  SetTitle("信息统计");
}

}  // namespace rg_com_ShuJuTongJi

#include "shell/account_info_window.h"

namespace rg_com_JiTaChuangKou {

rg_ChuangKou_ZhangHuXinXi::rg_ChuangKou_ZhangHuXinXi() { SetTitle("账户信息"); }

}  // namespace rg_com_JiTaChuangKou

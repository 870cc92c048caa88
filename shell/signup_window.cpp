#include "shell/signup_window.h"

namespace rg_com_JiTaChuangKou {

rg_ChuangKou_ShangHuXinZhuCe::rg_ChuangKou_ShangHuXinZhuCe() { SetTitle("新商户注册"); }

}  // namespace rg_com_JiTaChuangKou

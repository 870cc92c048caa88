#include "shell/about_window.h"

namespace rg_com_JiTaChuangKou {

rg_ChuangKou_GuanYu::rg_ChuangKou_GuanYu() { SetTitle("关于程序"); }

}  // namespace rg_com_JiTaChuangKou

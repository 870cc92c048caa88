#include "shell/operators_window.h"

namespace rg_com_JiTaChuangKou {

rg_ChuangKou_CaoZuoYuan::rg_ChuangKou_CaoZuoYuan() { SetTitle("操作员管理"); }

}  // namespace rg_com_JiTaChuangKou

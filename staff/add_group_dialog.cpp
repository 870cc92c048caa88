/*
 * Adds a staff group. When the window is created, the serial box gets a value from
 * program::rg_ShengChengSuiJiID. The add button then inserts that serial, the logged-in agentid
 * and the typed name as one row of t_agent_userlist_type. A name shorter than 2 UTF-16 units is
 * refused with a timed notice before anything is sent.
 */
#include "staff/add_group_dialog.h"

#include <QString>

#include "platform/ui/boxes.h"
#include "shell/api/api.h"
#include "shell/api/globals.h"
#include "shell/boxes.h"
#include "shell/pictures.h"
#include "shell/random_id.h"

namespace rg_com_ZuJianBuJuLei {

namespace program = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong;

rg_ChuangKou_XinZengFenLei::rg_ChuangKou_XinZengFenLei() { SetTitle("新增人员分类"); }

void rg_ChuangKou_XinZengFenLei::Layout() {
  Created.BindMethod<&rg_ChuangKou_XinZengFenLei::rg_ShengChengSuiJiID>(this, target_.get());

  PlaceControls();
  for (plat::ui::SuperButton* b : {&rg_XinZengAnNiu, &rg_GuanBiAnNiu}) {
    b->Clicked.BindMethod<&rg_ChuangKou_XinZengFenLei::rg_ChuLiAnNiuDanJi>(this, target_.get());
  }
}

int32_t rg_ChuangKou_XinZengFenLei::rg_ShengChengSuiJiID(plat::Object*) {
  return program::rg_ShengChengSuiJiID(rg_SuiJiIDBianJiKuang);
}

int32_t rg_ChuangKou_XinZengFenLei::rg_ChuLiAnNiuDanJi(plat::Object* sender) {
  if (sender == &rg_XinZengAnNiu) {
    const std::string name = rg_FenLeiMingChengBianJiKuang.Text();
    // fromStdString decodes UTF-8, so "张三" counts as 2 units, not 6 bytes.
    if (QString::fromStdString(name).size() < 2) {
      plat::ui::rg_DingShiXinXiKuang("请输入分类名称,长度不能低于2个字。", plat::ui::kMbOk, brenvo::kReminderCaption);
      return 0;
    }
    rg_TianJiaFenLei();
  } else if (sender == &rg_GuanBiAnNiu) {
    Close();
  }
  return 0;
}

void rg_ChuangKou_XinZengFenLei::rg_TianJiaFenLei() {
  const std::string name = rg_FenLeiMingChengBianJiKuang.Text();
  const std::string serial = rg_SuiJiIDBianJiKuang.Text();
  const std::string value = api::ValueList({serial, rg_DengLuXinXi.agentid.Get(), name});
  const api::Result r = api::Insert("t_agent_userlist_type", "serialnumber,agentid,names", value);
  // A new serial replaces the one just sent whether or not the insert succeeded, so the next add
  // does not reuse it.
  program::rg_ShengChengSuiJiID(rg_SuiJiIDBianJiKuang);
  if (r.Ok()) {
    // Only an accepted group clears the name; a refused one stays to be corrected.
    rg_FenLeiMingChengBianJiKuang.SetText("");
    rg_FenZuXuShuaXin.Set();
    // Success uses the timed box with r.msg; failure uses rg_XinXiKuang with r.Message().
    plat::ui::rg_DingShiXinXiKuang(r.msg, plat::ui::kMbOk, brenvo::kReminderCaption);
  } else {
    rg_XinXiKuang(r.Message(), plat::ui::kMbOk, brenvo::kReminderCaption);
  }
}

}  // namespace rg_com_ZuJianBuJuLei

#include "staff/add_group_dialog.h"

#include <QString>

#include "platform/ui/boxes.h"
#include "shell/api/api.h"
#include "shell/api/globals.h"
#include "shell/pictures.h"
#include "shell/random_id.h"

namespace rg_com_ZuJianBuJuLei {

namespace program = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong;

namespace {
constexpr const char kCaption[] = "友情提醒";
}

rg_ChuangKou_XinZengFenLei::rg_ChuangKou_XinZengFenLei() { SetTitle("新增人员分类"); }

void rg_ChuangKou_XinZengFenLei::Layout() {
  Created.BindMethod<&rg_ChuangKou_XinZengFenLei::rg_ShengChengSuiJiID>(this, target_.get());

  rg_SuiJiIDBiaoQian.SetText("随机iD：(不可填写)");
  Place(rg_SuiJiIDBiaoQian, 83, 48, 196, 24);  // 101
  rg_SuiJiIDBianJiKuang.SetReadOnly(true);
  rg_SuiJiIDBianJiKuang.SetBackColor(plat::ui::Rgb(236, 236, 236));
  rg_SuiJiIDBianJiKuang.SetEnabled(false);
  Place(rg_SuiJiIDBianJiKuang, 83, 76, 200, 40);  // 102
  rg_FenLeiMingChengBiaoQian.SetText("分类名称：");
  Place(rg_FenLeiMingChengBiaoQian, 83, 124, 200, 24);  // 103
  rg_FenLeiMingChengBianJiKuang.SetCueText("请输入分类名称");
  Place(rg_FenLeiMingChengBianJiKuang, 83, 152, 200, 40);  // 104

  rg_XinZengAnNiu.SetText("新 增");
  rg_XinZengAnNiu.SetToolTip("新增分类");
  rg_XinZengAnNiu.SetColors(brenvo::ButtonColors(plat::ui::Rgb(140, 140, 0), plat::ui::Rgb(106, 106, 0)));
  Place(rg_XinZengAnNiu, 75, 228, 84, 36);  // 105
  rg_GuanBiAnNiu.SetText("关 闭");
  rg_GuanBiAnNiu.SetToolTip("关闭本窗口");
  rg_GuanBiAnNiu.SetColors(brenvo::ButtonColors(plat::ui::Rgb(128, 128, 128), plat::ui::Rgb(192, 192, 192)));
  Place(rg_GuanBiAnNiu, 199, 228, 84, 36);  // 106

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
    if (QString::fromStdString(name).size() < 2) {
      plat::ui::rg_DingShiXinXiKuang("请输入分类名称,长度不能低于2个字。", plat::ui::kMbOk, kCaption);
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
  const std::string value = "\"" + api::Literal(serial) + "\",\"" + api::Literal(rg_DengLuXinXi.agentid.Get()) +
                            "\",\"" + api::Literal(name) + "\"";
  const api::Result r = api::Insert("t_agent_userlist_type", "serialnumber,agentid,names", value);
  program::rg_ShengChengSuiJiID(rg_SuiJiIDBianJiKuang);
  if (r.Ok()) {
    // Only an accepted group clears the name; a refused one stays to be corrected.
    rg_FenLeiMingChengBianJiKuang.SetText("");
    rg_FenZuXuShuaXin.Set();
    plat::ui::rg_DingShiXinXiKuang(r.msg, plat::ui::kMbOk, kCaption);
  } else {
    rg_XinXiKuang(r.Message(), plat::ui::kMbOk, kCaption);
  }
}

}  // namespace rg_com_ZuJianBuJuLei

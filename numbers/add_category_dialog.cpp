#include "numbers/add_category_dialog.h"

#include <cstdlib>
#include <ctime>

#include "platform/ui/boxes.h"
#include "shell/api/api.h"
#include "shell/api/globals.h"
#include "shell/confirm_code.h"
#include "shell/pictures.h"

namespace rg_com_HaoMaKuBuJuLei {

namespace {
constexpr const char kTimedCaption[] = "友情提醒";
constexpr const char kCaption[] = "友情提示";
}  // namespace

std::string rg_ShengChengSuiJiID() {
  rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::SeedRandomOnce();
  const int64_t random_part = std::rand() % 90 + 10;
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_isdst = 0;
  const int64_t seconds = static_cast<int64_t>(std::mktime(&local));
  return std::to_string(seconds + random_part);
}

rg_ChuangKou_XinZengHaoMaFenLei::rg_ChuangKou_XinZengHaoMaFenLei() { SetTitle("新增号码分类"); }

void rg_ChuangKou_XinZengHaoMaFenLei::Layout() {
  Created.BindMethod<&rg_ChuangKou_XinZengHaoMaFenLei::rg_ChuangJian>(this, target_.get());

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
    b->Clicked.BindMethod<&rg_ChuangKou_XinZengHaoMaFenLei::rg_ChuLiAnNiuDanJi>(this, target_.get());
  }
}

int32_t rg_ChuangKou_XinZengHaoMaFenLei::rg_ChuangJian(plat::Object*) {
  rg_SuiJiIDBianJiKuang.SetText(rg_ShengChengSuiJiID());
  return 0;
}

int32_t rg_ChuangKou_XinZengHaoMaFenLei::rg_ChuLiAnNiuDanJi(plat::Object* sender) {
  if (sender == &rg_GuanBiAnNiu) {
    Close();
    return 0;
  }
  if (sender != &rg_XinZengAnNiu) return 0;
  // The length in UTF-16 code units, nothing trimmed.
  const std::string name = rg_FenLeiMingChengBianJiKuang.Text();
  size_t units = 0;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if ((byte & 0xC0) == 0x80) continue;
    units += byte >= 0xF0 ? 2 : 1;
  }
  if (units < 2) {
    plat::ui::rg_DingShiXinXiKuang("请输入分类名称,长度不能低于2个字。", plat::ui::kMbOk, kTimedCaption);
    return 0;
  }
  rg_ChaRuHaoMaFenLei();
  return 0;
}

void rg_ChuangKou_XinZengHaoMaFenLei::rg_ChaRuHaoMaFenLei() {
  const std::string name = rg_FenLeiMingChengBianJiKuang.Text();
  const std::string serial = rg_SuiJiIDBianJiKuang.Text();
  const std::string value = "\"" + api::Literal(serial) + "\",\"" + api::Literal(rg_DengLuXinXi.agentid.Get()) +
                            "\",\"" + api::Literal(name) + "\"";
  const api::Result r = api::Insert("t_numberType", "serialnumber,agentid,names", value);
  // Every attempt uses up its serial number.
  rg_SuiJiIDBianJiKuang.SetText(rg_ShengChengSuiJiID());
  if (r.Ok()) {
    rg_FenLeiMingChengBianJiKuang.SetText("");
    plat::ui::rg_DingShiXinXiKuang(r.msg, plat::ui::kMbOk, kTimedCaption);
    rg_FenZuXuShuaXin.Set();
    return;
  }
  // A refusal keeps the typed name and stays on screen until it is read.
  rg_XinXiKuang(r.Message(), plat::ui::kMbOk, kCaption);
}

}  // namespace rg_com_HaoMaKuBuJuLei

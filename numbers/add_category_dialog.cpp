/*
 * A dialog that adds one number category. On creation rg_ChuangJian fills the serial box. Both
 * buttons go to rg_ChuLiAnNiuDanJi, which closes the dialog for the close button; for the add
 * button it checks the name length, and rg_ChaRuHaoMaFenLei then inserts a t_numberType row of
 * serial, agent id and name.
 */
#include "numbers/add_category_dialog.h"

#include "platform/ui/boxes.h"
#include "shell/api/api.h"
#include "shell/api/globals.h"
#include "shell/boxes.h"
#include "shell/pictures.h"
#include "shell/random_id.h"

namespace rg_com_HaoMaKuBuJuLei {

rg_ChuangKou_XinZengHaoMaFenLei::rg_ChuangKou_XinZengHaoMaFenLei() { SetTitle("新增号码分类"); }

void rg_ChuangKou_XinZengHaoMaFenLei::Layout() {
  Created.BindMethod<&rg_ChuangKou_XinZengHaoMaFenLei::rg_ChuangJian>(this, target_.get());

  PlaceControls();
  // Both buttons share one handler, which tells them apart by sender.
  for (plat::ui::SuperButton* b : {&rg_XinZengAnNiu, &rg_GuanBiAnNiu}) {
    b->Clicked.BindMethod<&rg_ChuangKou_XinZengHaoMaFenLei::rg_ChuLiAnNiuDanJi>(this, target_.get());
  }
}

int32_t rg_ChuangKou_XinZengHaoMaFenLei::rg_ChuangJian(plat::Object*) {
  rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_ShengChengSuiJiID(rg_SuiJiIDBianJiKuang);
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
  // Bytes of the form 10xxxxxx continue a character and are skipped. A lead byte from 0xF0 up
  // starts a four-byte character, which is two UTF-16 units. Example: one CJK character counts 1
  // and is refused, one emoji counts 2, and two spaces also pass.
  for (size_t i = 0; i < name.size(); ++i) {
    const auto byte = static_cast<unsigned char>(name[i]);
    if ((byte & 0xC0) == 0x80) continue;
    units += byte >= 0xF0 ? 2 : 1;
  }
  if (units < 2) {
    plat::ui::rg_DingShiXinXiKuang("请输入分类名称,长度不能低于2个字。", plat::ui::kMbOk, brenvo::kReminderCaption);
    return 0;
  }
  rg_ChaRuHaoMaFenLei();
  return 0;
}

void rg_ChuangKou_XinZengHaoMaFenLei::rg_ChaRuHaoMaFenLei() {
  const std::string name = rg_FenLeiMingChengBianJiKuang.Text();
  const std::string serial = rg_SuiJiIDBianJiKuang.Text();
  // The values follow the order of the column list: serial, agent id, name.
  const std::string value = api::ValueList({serial, rg_DengLuXinXi.agentid.Get(), name});
  const api::Result r = api::Insert("t_numberType", "serialnumber,agentid,names", value);
  // Every attempt uses up its serial number.
  rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_ShengChengSuiJiID(rg_SuiJiIDBianJiKuang);
  if (r.Ok()) {
    // Only a success clears the name, so the next category can be typed at once.
    rg_FenLeiMingChengBianJiKuang.SetText("");
    plat::ui::rg_DingShiXinXiKuang(r.msg, plat::ui::kMbOk, brenvo::kReminderCaption);
    rg_FenZuXuShuaXin.Set();
    return;
  }
  // A refusal keeps the typed name and stays on screen until it is read.
  rg_XinXiKuang(r.Message(), plat::ui::kMbOk, brenvo::kReminderCaption);
}

}  // namespace rg_com_HaoMaKuBuJuLei

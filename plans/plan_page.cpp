#include "plans/plan_page.h"

#include "shell/main_window_link.h"
#include "shell/pictures.h"

namespace rg_com_RenWuJiHua {

rg_ZuJianBuJu_RenWuJiHua::rg_ZuJianBuJu_RenWuJiHua() { SetVisible(false); }

void rg_ZuJianBuJu_RenWuJiHua::Layout() {
  Created.BindMethod<&rg_ZuJianBuJu_RenWuJiHua::rg_YeMianChuangJian>(this, target_.get());

  rg_BeiJingKuang.SetLineStyle(0);
  Place(rg_BeiJingKuang, 0, 0, 916, 464);
  rg_JiHuaGongJuKuang.SetLineStyle(3);
  Place(rg_JiHuaGongJuKuang, 4, 3, 232, 30, &rg_BeiJingKuang);
  brenvo::SetUpToolButton(rg_XinZengJiHuaAnNiu, "新增计划", "新增任务计划", 509, true);
  Place(rg_XinZengJiHuaAnNiu, 7, 3, 70, 24, &rg_JiHuaGongJuKuang);
  brenvo::SetUpToolButton(rg_ShanChuJiHuaAnNiu, "删除计划", "删除计划分类", 510, false);
  Place(rg_ShanChuJiHuaAnNiu, 80, 3, 70, 24, &rg_JiHuaGongJuKuang);
  brenvo::SetUpToolButton(rg_XiuGaiJiHuaAnNiu, "修改计划", "修改计划内容", 517, true);
  Place(rg_XiuGaiJiHuaAnNiu, 154, 3, 70, 24, &rg_JiHuaGongJuKuang);
  rg_RenYuanGongJuKuang.SetLineStyle(3);
  Place(rg_RenYuanGongJuKuang, 240, 3, 668, 30, &rg_BeiJingKuang);
  brenvo::SetUpToolButton(rg_AnPaiRenYuanAnNiu, "安排人员", "将人员安排至任务计划中", 519, true);
  Place(rg_AnPaiRenYuanAnNiu, 4, 3, 68, 24, &rg_RenYuanGongJuKuang);
  brenvo::SetUpToolButton(rg_PaiFaHaoMaAnNiu, "派发号码", "派发号码给分组下人员", 520, true);
  Place(rg_PaiFaHaoMaAnNiu, 143, 3, 68, 24, &rg_RenYuanGongJuKuang);
  brenvo::SetUpToolButton(rg_YiChuRenYuanAnNiu, "移除人员", "将人员分组从任务计划中移除", 519, true);
  Place(rg_YiChuRenYuanAnNiu, 74, 3, 68, 24, &rg_RenYuanGongJuKuang);
  brenvo::SetUpToolButton(rg_ShuaXinAnNiu, "", "刷新分组列表", 516, false);
  Place(rg_ShuaXinAnNiu, 3, 438, 28, 24, &rg_BeiJingKuang);

  for (plat::ui::SuperButton* b : {&rg_XinZengJiHuaAnNiu, &rg_ShanChuJiHuaAnNiu, &rg_XiuGaiJiHuaAnNiu,
                                   &rg_AnPaiRenYuanAnNiu, &rg_PaiFaHaoMaAnNiu, &rg_YiChuRenYuanAnNiu,
                                   &rg_ShuaXinAnNiu}) {
    b->Clicked.BindMethod<&rg_ZuJianBuJu_RenWuJiHua::rg_ChuLiAnNiuDanJi>(this, target_.get());
  }
}

int32_t rg_ZuJianBuJu_RenWuJiHua::rg_YeMianChuangJian(plat::Object*) {
  brenvo::FitPageToContentFrame(*this);
  return 0;
}

int32_t rg_ZuJianBuJu_RenWuJiHua::rg_ChuLiAnNiuDanJi(plat::Object*) { return 0; }

}  // namespace rg_com_RenWuJiHua

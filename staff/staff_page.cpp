#include "staff/staff_page.h"

#include "shell/main_window_link.h"
#include "shell/pictures.h"

namespace rg_com_ZuJianBuJuLei {

rg_ZuJianBuJu_RenYuanGuanLi::rg_ZuJianBuJu_RenYuanGuanLi() { SetVisible(false); }

void rg_ZuJianBuJu_RenYuanGuanLi::Layout() {
  Shown.BindMethod<&rg_ZuJianBuJu_RenYuanGuanLi::rg_YeMianXianShi>(this, target_.get());

  rg_BeiJingKuang.SetLineStyle(0);
  Place(rg_BeiJingKuang, 0, 0, 916, 464);
  rg_FenZuGongJuKuang.SetLineStyle(3);
  Place(rg_FenZuGongJuKuang, 4, 3, 172, 30, &rg_BeiJingKuang);
  brenvo::SetUpToolButton(rg_XinZengFenZuAnNiu, "新增分组", "新增人员分组", 509);
  Place(rg_XinZengFenZuAnNiu, 7, 3, 75, 24, &rg_FenZuGongJuKuang);
  brenvo::SetUpToolButton(rg_ShanChuFenZuAnNiu, "删除分组", "删除人员分组", 510);
  Place(rg_ShanChuFenZuAnNiu, 89, 3, 75, 24, &rg_FenZuGongJuKuang);
  rg_RenYuanGongJuKuang.SetLineStyle(3);
  Place(rg_RenYuanGongJuKuang, 181, 3, 724, 30, &rg_BeiJingKuang);
  brenvo::SetUpToolButton(rg_XinZengRenYuanAnNiu, "新增人员", "新增人员", 511);
  Place(rg_XinZengRenYuanAnNiu, 11, 3, 75, 24, &rg_RenYuanGongJuKuang);
  brenvo::SetUpToolButton(rg_ShanChuRenYuanAnNiu, "删除人员", "删除人员", 510);
  Place(rg_ShanChuRenYuanAnNiu, 88, 3, 75, 24, &rg_RenYuanGongJuKuang);
  rg_SouSuoBianJiKuang.SetCueText("输入名字或手机号搜素");
  Place(rg_SouSuoBianJiKuang, 483, 4, 207, 23, &rg_RenYuanGongJuKuang);
  brenvo::SetUpToolButton(rg_SouSuoAnNiu, "", "", 512);
  Place(rg_SouSuoAnNiu, 697, 3, 22, 24, &rg_RenYuanGongJuKuang);
  brenvo::SetUpToolButton(rg_RenYuanDiaoDongAnNiu, "人员调动", "分类下人员调动至另外的分类", 513);
  Place(rg_RenYuanDiaoDongAnNiu, 243, 3, 75, 24, &rg_RenYuanGongJuKuang);
  brenvo::SetUpToolButton(rg_XiuGaiDangAnAnNiu, "修改档案", "修改人员资料", 514);
  Place(rg_XiuGaiDangAnAnNiu, 165, 3, 75, 24, &rg_RenYuanGongJuKuang);
  brenvo::SetUpToolButton(rg_FaBuGongGaoAnNiu, "发布公告", "发布公告至所有人", 505);
  Place(rg_FaBuGongGaoAnNiu, 319, 3, 75, 24, &rg_RenYuanGongJuKuang);
  brenvo::SetUpToolButton(rg_ShuaXinAnNiu, "", "刷新分类列表", 516);
  Place(rg_ShuaXinAnNiu, 3, 438, 28, 24, &rg_BeiJingKuang);
  rg_KongBaiKuang.SetLineStyle(0);
  Place(rg_KongBaiKuang, 567, 82, 188, 28);

  for (plat::ui::SuperButton* b : {&rg_XinZengFenZuAnNiu, &rg_ShanChuFenZuAnNiu, &rg_XinZengRenYuanAnNiu,
                                   &rg_ShanChuRenYuanAnNiu, &rg_SouSuoAnNiu, &rg_RenYuanDiaoDongAnNiu,
                                   &rg_XiuGaiDangAnAnNiu, &rg_FaBuGongGaoAnNiu, &rg_ShuaXinAnNiu}) {
    b->Clicked.BindMethod<&rg_ZuJianBuJu_RenYuanGuanLi::rg_ChuLiAnNiuDanJi>(this, target_.get());
  }
}

int32_t rg_ZuJianBuJu_RenYuanGuanLi::rg_YeMianXianShi(plat::Object*) {
  brenvo::FitPageToContentFrame(*this);
  return 0;
}

int32_t rg_ZuJianBuJu_RenYuanGuanLi::rg_ChuLiAnNiuDanJi(plat::Object*) { return 0; }

}  // namespace rg_com_ZuJianBuJuLei

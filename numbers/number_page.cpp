#include "numbers/number_page.h"

#include "platform/ui/boxes.h"
#include "shell/api/globals.h"
#include "shell/main_window_link.h"
#include "shell/pictures.h"

namespace rg_com_HaoMaKuBuJuLei {

rg_ZuJianBuJu_HaoMaKu::rg_ZuJianBuJu_HaoMaKu() { SetVisible(false); }

void rg_ZuJianBuJu_HaoMaKu::Layout() {
  Shown.BindMethod<&rg_ZuJianBuJu_HaoMaKu::rg_YeMianXianShi>(this, target_.get());

  rg_BeiJingKuang.SetLineStyle(0);
  Place(rg_BeiJingKuang, 0, 0, 916, 464);
  rg_FenLeiGongJuKuang.SetLineStyle(3);
  Place(rg_FenLeiGongJuKuang, 4, 3, 172, 30, &rg_BeiJingKuang);
  brenvo::SetUpToolButton(rg_XinZengFenLeiAnNiu, "新增分类", "新增号码分类", 509);
  Place(rg_XinZengFenLeiAnNiu, 7, 3, 75, 24, &rg_FenLeiGongJuKuang);
  brenvo::SetUpToolButton(rg_ShanChuFenLeiAnNiu, "删除分类", "删除号码分类", 510);
  Place(rg_ShanChuFenLeiAnNiu, 89, 3, 75, 24, &rg_FenLeiGongJuKuang);
  rg_HaoMaGongJuKuang.SetLineStyle(3);
  Place(rg_HaoMaGongJuKuang, 181, 3, 724, 30, &rg_BeiJingKuang);
  brenvo::SetUpToolButton(rg_DaoRuHaoMaAnNiu, "导入号码", "批量导入号码到库", 511);
  Place(rg_DaoRuHaoMaAnNiu, 11, 3, 75, 24, &rg_HaoMaGongJuKuang);
  brenvo::SetUpToolButton(rg_ShanChuHaoMaAnNiu, "删除号码", "删除单个号码", 510);
  Place(rg_ShanChuHaoMaAnNiu, 88, 3, 75, 24, &rg_HaoMaGongJuKuang);
  rg_SouSuoKuang.SetCueText("输入号码库中的手机号");
  Place(rg_SouSuoKuang, 479, 4, 211, 23, &rg_HaoMaGongJuKuang);
  brenvo::SetUpToolButton(rg_SouSuoAnNiu, "", "", 518);
  Place(rg_SouSuoAnNiu, 697, 3, 22, 24, &rg_HaoMaGongJuKuang);
  brenvo::SetUpToolButton(rg_FenLeiYiDongAnNiu, "分类移动", "将A分类下号码所有移动到B分类", 513);
  Place(rg_FenLeiYiDongAnNiu, 165, 3, 75, 24, &rg_HaoMaGongJuKuang);
  brenvo::SetUpToolButton(rg_QingKongHaoMaAnNiu, "清空号码", "清空分组下号码", 510);
  Place(rg_QingKongHaoMaAnNiu, 243, 3, 75, 24, &rg_HaoMaGongJuKuang);
  brenvo::SetUpToolButton(rg_ShuaXinAnNiu, "", "刷新分组列表", 516);
  Place(rg_ShuaXinAnNiu, 3, 438, 28, 24, &rg_BeiJingKuang);

  for (plat::ui::SuperButton* b : {&rg_XinZengFenLeiAnNiu, &rg_ShanChuFenLeiAnNiu, &rg_DaoRuHaoMaAnNiu,
                                   &rg_ShanChuHaoMaAnNiu, &rg_SouSuoAnNiu, &rg_FenLeiYiDongAnNiu,
                                   &rg_QingKongHaoMaAnNiu, &rg_ShuaXinAnNiu}) {
    b->Clicked.BindMethod<&rg_ZuJianBuJu_HaoMaKu::rg_ChuLiAnNiuDanJi>(this, target_.get());
  }
}

int32_t rg_ZuJianBuJu_HaoMaKu::rg_YeMianXianShi(plat::Object*) {
  brenvo::FitPageToContentFrame(*this);
  return 0;
}

int32_t rg_ZuJianBuJu_HaoMaKu::rg_ChuLiAnNiuDanJi(plat::Object*) { return 0; }

void rg_ZuJianBuJu_HaoMaKu::rg_QingKongHaoMa(int32_t /*mode*/) {
  if (rg_DangQianHaoMaFenLeiID.Empty()) {
    plat::ui::rg_DingShiXinXiKuang("请先选择左侧的号码分类", plat::ui::kMbOk, "友情提醒");
    return;
  }
}

}  // namespace rg_com_HaoMaKuBuJuLei

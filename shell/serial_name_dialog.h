#pragma once
// The layout the add-staff-group and add-number-category dialogs share: a
// read-only random serial, a name box, "新 增" and "关 闭". Each dialog derives
// from it with its own class record, title and handlers, and binds its events
// in its own Layout after PlaceControls.

#include "platform/ui/controls.h"
#include "platform/ui/window.h"
#include "shell/pictures.h"

namespace brenvo {

template <class Self>
class SerialNameDialog : public plat::Generated<Self, plat::ui::Form> {
 public:
  int DesignWidth() const override { return 372; }
  int DesignHeight() const override { return 290; }

  plat::ui::Label rg_SuiJiIDBiaoQian;
  plat::ui::EditBox rg_SuiJiIDBianJiKuang;
  plat::ui::Label rg_FenLeiMingChengBiaoQian;
  plat::ui::EditBox rg_FenLeiMingChengBianJiKuang;
  plat::ui::SuperButton rg_XinZengAnNiu;
  plat::ui::SuperButton rg_GuanBiAnNiu;

  BRENVO_MEMBERS(rg_SuiJiIDBiaoQian, rg_SuiJiIDBianJiKuang, rg_FenLeiMingChengBiaoQian, rg_FenLeiMingChengBianJiKuang,
                 rg_XinZengAnNiu, rg_GuanBiAnNiu)

 protected:
  // Inside Layout: the six controls at their design rectangles (ids 101-106).
  void PlaceControls() {
    rg_SuiJiIDBiaoQian.SetText("随机iD：(不可填写)");
    this->Place(rg_SuiJiIDBiaoQian, 83, 48, 196, 24);
    rg_SuiJiIDBianJiKuang.SetReadOnly(true);
    rg_SuiJiIDBianJiKuang.SetBackColor(plat::ui::Rgb(236, 236, 236));
    rg_SuiJiIDBianJiKuang.SetEnabled(false);
    this->Place(rg_SuiJiIDBianJiKuang, 83, 76, 200, 40);
    rg_FenLeiMingChengBiaoQian.SetText("分类名称：");
    this->Place(rg_FenLeiMingChengBiaoQian, 83, 124, 200, 24);
    rg_FenLeiMingChengBianJiKuang.SetCueText("请输入分类名称");
    this->Place(rg_FenLeiMingChengBianJiKuang, 83, 152, 200, 40);

    rg_XinZengAnNiu.SetText("新 增");
    rg_XinZengAnNiu.SetToolTip("新增分类");
    rg_XinZengAnNiu.SetColors(ButtonColors(plat::ui::Rgb(140, 140, 0), plat::ui::Rgb(106, 106, 0)));
    this->Place(rg_XinZengAnNiu, 75, 228, 84, 36);
    rg_GuanBiAnNiu.SetText("关 闭");
    rg_GuanBiAnNiu.SetToolTip("关闭本窗口");
    rg_GuanBiAnNiu.SetColors(ButtonColors(plat::ui::Rgb(128, 128, 128), plat::ui::Rgb(192, 192, 192)));
    this->Place(rg_GuanBiAnNiu, 199, 228, 84, 36);
  }
};

}  // namespace brenvo

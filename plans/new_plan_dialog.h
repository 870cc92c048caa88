#pragma once
// The new-plan dialog: a serial, a name, a hint for the staff and the plan's
// effective time (a picked day, or today with the tick box).

#include <cstdint>
#include <string>

#include "platform/ui/controls.h"
#include "platform/ui/datebox.h"
#include "platform/ui/window.h"

namespace rg_com_RenWuJiHua {

class rg_ChuangKou_XinZengRenWuJiHua : public plat::Generated<rg_ChuangKou_XinZengRenWuJiHua, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "rg_com_RenWuJiHua::rg_ChuangKou_XinZengRenWuJiHua";
  static constexpr bool kIdentityEquals = true;

  rg_ChuangKou_XinZengRenWuJiHua();
  int DesignWidth() const override { return 372; }
  int DesignHeight() const override { return 528; }
  void Layout() override;

  // Created: a new serial in the id box; no day picked yet.
  int32_t rg_XinZengJiHuaChuangJian(plat::Object* sender);
  // Clicked of the add and close buttons.
  int32_t rg_ChuLiXinZengJiHua(plat::Object* sender);
  // DateTimeChanged of the date box.
  int32_t rg_XinZengRiQiGaiBian(plat::Object* sender);
  // The insert (UI thread).
  void rg_XinZengJiHua(const std::string& id, const std::string& name, const std::string& hint);

  // The effective time picked in this showing ("yyyy-MM-dd "), empty when none.
  const std::string& PickedTime() const { return picked_; }

  plat::ui::Label rg_SuiJiIDBiaoQian;
  plat::ui::EditBox rg_SuiJiIDBianJiKuang;
  plat::ui::Label rg_JiHuaMingChengBiaoQian;
  plat::ui::EditBox rg_JiHuaMingChengBianJiKuang;
  plat::ui::SuperButton rg_XinZengAnNiu;
  plat::ui::SuperButton rg_GuanBiAnNiu;
  plat::ui::Label rg_TiShiXiaoXiBiaoQian;
  plat::ui::EditBox rg_TiShiXiaoXiBianJiKuang;
  plat::ui::Label rg_ZhiXingShiJianBiaoQian;
  plat::ui::DateBox rg_ShengXiaoRiQiKuang;
  plat::ui::CheckBox rg_LiJiShengXiaoXuanZeKuang;

 private:
  std::string picked_;  // UI thread only

 public:
  BRENVO_MEMBERS(rg_SuiJiIDBiaoQian, rg_SuiJiIDBianJiKuang, rg_JiHuaMingChengBiaoQian, rg_JiHuaMingChengBianJiKuang,
                 rg_XinZengAnNiu, rg_GuanBiAnNiu, rg_TiShiXiaoXiBiaoQian, rg_TiShiXiaoXiBianJiKuang,
                 rg_ZhiXingShiJianBiaoQian, rg_ShengXiaoRiQiKuang, rg_LiJiShengXiaoXuanZeKuang)
  plat::OwnTarget target_{this};
};

// The look both plan dialogs share: labels, boxes and button colours.
void SetUpPlanDialogControls(plat::ui::Label& id_label, plat::ui::EditBox& id_box, plat::ui::Label& name_label,
                             plat::ui::EditBox& name_box, plat::ui::SuperButton& confirm, plat::ui::SuperButton& close,
                             plat::ui::Label& hint_label, plat::ui::EditBox& hint_box, plat::ui::Label& date_label,
                             plat::ui::DateBox& date_box, plat::ui::CheckBox& now_box);

// The checks of both plan dialogs before they write: the message to show, or
// null when the name and the effective time are given.
const char* PlanInputProblem(const std::string& name, const std::string& picked, bool immediate);

}  // namespace rg_com_RenWuJiHua

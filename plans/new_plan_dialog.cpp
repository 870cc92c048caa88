/*
 * Builds and runs the dialog that adds a call plan. Layout styles and places the controls, then
 * binds Created, the two buttons' Clicked and the date box's DateTimeChanged to member handlers.
 * Each creation hands the read-only id box to rg_ShengChengSuiJiID for a new serial and forgets
 * any picked day. A date change stores that day in picked_. The add click checks the input with
 * PlanInputProblem, then inserts a t_callplan row; a successful insert clears the form and sets
 * the shared plan-refresh flag.
 */
#include "plans/new_plan_dialog.h"

#include "plans/plan_common.h"
#include "platform/ui/boxes.h"
#include "shell/api/api.h"
#include "shell/api/globals.h"
#include "shell/boxes.h"
#include "shell/pictures.h"
#include "shell/random_id.h"

namespace rg_com_RenWuJiHua {

// The name is measured in UTF-16 units, not bytes. A single Chinese character is three UTF-8 bytes
// but one unit, so it is refused, while two characters pass. The name is checked first, so when
// both checks fail only its message shows.
const char* PlanInputProblem(const std::string& name, const std::string& picked, bool immediate) {
  if (Utf16Length(name) < 2) return "请输入分类名称,长度不能低于2个字。";
  if (picked.empty() && !immediate) return "如不是预设任务计划,请勾选立即生效！";
  return nullptr;
}

void SetUpPlanDialogControls(plat::ui::Label& id_label, plat::ui::EditBox& id_box, plat::ui::Label& name_label,
                             plat::ui::EditBox& name_box, plat::ui::SuperButton& confirm, plat::ui::SuperButton& close,
                             plat::ui::Label& hint_label, plat::ui::EditBox& hint_box, plat::ui::Label& date_label,
                             plat::ui::DateBox& date_box, plat::ui::CheckBox& now_box) {
  // The id box only displays the serial: read-only, disabled and greyed, it cannot be edited. The
  // confirm button gets its colours here but no text, which each caller sets itself.
  id_label.SetText("随机iD：(不可填写)");
  id_box.SetReadOnly(true);
  id_box.SetEnabled(false);
  id_box.SetBackColor(plat::ui::Rgb(236, 236, 236));
  name_label.SetText("呼出任务计划名称");
  name_box.SetCueText("请输任务计划名称");
  confirm.SetColors(brenvo::ButtonColors(plat::ui::Rgb(140, 140, 0), plat::ui::Rgb(106, 106, 0)));
  close.SetText("关 闭");
  close.SetToolTip("关闭本窗口");
  close.SetColors(brenvo::ButtonColors(plat::ui::Rgb(128, 128, 128), plat::ui::Rgb(192, 192, 192)));
  hint_label.SetText("提示消息：");
  hint_box.SetMultiLine(true, false);
  hint_box.SetCueText("这里可以填写提示信息,例如：(优质资源,希望各位同事认证完成任务)");
  date_label.SetText("计划执行时间(预设计划)：");
  date_box.SetLongFormat(true);
  now_box.SetText("勾选计划立即生效");
}

rg_ChuangKou_XinZengRenWuJiHua::rg_ChuangKou_XinZengRenWuJiHua() { SetTitle("新增任务计划"); }

void rg_ChuangKou_XinZengRenWuJiHua::Layout() {
  Created.BindMethod<&rg_ChuangKou_XinZengRenWuJiHua::rg_XinZengJiHuaChuangJian>(this, target_.get());

  SetUpPlanDialogControls(rg_SuiJiIDBiaoQian, rg_SuiJiIDBianJiKuang, rg_JiHuaMingChengBiaoQian,
                          rg_JiHuaMingChengBianJiKuang, rg_XinZengAnNiu, rg_GuanBiAnNiu, rg_TiShiXiaoXiBiaoQian,
                          rg_TiShiXiaoXiBianJiKuang, rg_ZhiXingShiJianBiaoQian, rg_ShengXiaoRiQiKuang,
                          rg_LiJiShengXiaoXuanZeKuang);
  rg_XinZengAnNiu.SetText("新 增");
  rg_XinZengAnNiu.SetToolTip("新增呼出任务计划");
  // Each showing starts empty and unticked, the date box on today.
  rg_SuiJiIDBianJiKuang.SetText("");
  rg_JiHuaMingChengBianJiKuang.SetText("");
  rg_TiShiXiaoXiBianJiKuang.SetText("");
  rg_LiJiShengXiaoXuanZeKuang.SetChecked(false);

  // Read from top to bottom by y: the id label and box, the name label and box, the date label and
  // box, the hint label and box, the tick box, then the add and close buttons side by side.
  Place(rg_SuiJiIDBiaoQian, 63, 31, 250, 24);             // 101
  Place(rg_SuiJiIDBianJiKuang, 63, 59, 250, 40);          // 102
  Place(rg_JiHuaMingChengBiaoQian, 63, 107, 250, 24);     // 103
  Place(rg_JiHuaMingChengBianJiKuang, 63, 135, 250, 40);  // 104
  Place(rg_XinZengAnNiu, 71, 456, 84, 36);                // 105
  Place(rg_GuanBiAnNiu, 195, 456, 84, 36);                // 106
  Place(rg_TiShiXiaoXiBiaoQian, 63, 264, 250, 24);        // 107
  Place(rg_TiShiXiaoXiBianJiKuang, 63, 292, 250, 100);    // 108
  Place(rg_ZhiXingShiJianBiaoQian, 63, 183, 250, 24);     // 109
  Place(rg_ShengXiaoRiQiKuang, 63, 216, 250, 32);         // 110
  Place(rg_LiJiShengXiaoXuanZeKuang, 63, 406, 250, 28);   // 111

  // Both buttons go to rg_ChuLiXinZengJiHua, which tells them apart by sender.
  rg_XinZengAnNiu.Clicked.BindMethod<&rg_ChuangKou_XinZengRenWuJiHua::rg_ChuLiXinZengJiHua>(this, target_.get());
  rg_GuanBiAnNiu.Clicked.BindMethod<&rg_ChuangKou_XinZengRenWuJiHua::rg_ChuLiXinZengJiHua>(this, target_.get());
  rg_ShengXiaoRiQiKuang.DateTimeChanged.BindMethod<&rg_ChuangKou_XinZengRenWuJiHua::rg_XinZengRiQiGaiBian>(
      this, target_.get());
}

int32_t rg_ChuangKou_XinZengRenWuJiHua::rg_XinZengJiHuaChuangJian(plat::Object*) {
  // A time picked in an earlier showing, or loaded by the edit dialog, is not
  // this plan's: every opening starts without one.
  picked_.clear();
  rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_ShengChengSuiJiID(rg_SuiJiIDBianJiKuang);
  return 0;
}

int32_t rg_ChuangKou_XinZengRenWuJiHua::rg_XinZengRiQiGaiBian(plat::Object*) {
  // Only this handler sets picked_, so a date box left on its initial day gives no picked day, and
  // the tick box is then required. The stored text carries the trailing blank that RequestDateText
  // adds.
  picked_ = RequestDateText(rg_ShengXiaoRiQiKuang.Date());
  return 0;
}

int32_t rg_ChuangKou_XinZengRenWuJiHua::rg_ChuLiXinZengJiHua(plat::Object* sender) {
  if (sender == &rg_GuanBiAnNiu) {
    Close();
    return 0;
  }
  // Senders other than the two buttons are ignored.
  if (sender != &rg_XinZengAnNiu) return 0;
  const std::string name = rg_JiHuaMingChengBianJiKuang.Text();
  if (const char* problem = PlanInputProblem(name, picked_, rg_LiJiShengXiaoXuanZeKuang.Checked())) {
    rg_XinXiKuang(problem, plat::ui::kMbOk, brenvo::kTipCaption);
    return 0;
  }
  const std::string hint = rg_TiShiXiaoXiBianJiKuang.Text();
  // The serial is read back from the id box, where the Created handler or the previous insert
  // wrote it.
  rg_XinZengJiHua(rg_SuiJiIDBianJiKuang.Text(), name, hint);
  return 0;
}

void rg_ChuangKou_XinZengRenWuJiHua::rg_XinZengJiHua(const std::string& id, const std::string& name,
                                                     const std::string& hint) {
  // A ticked box wins over a picked day: the plan then takes today's date in request-text form.
  const std::string effective = rg_LiJiShengXiaoXuanZeKuang.Checked() ? TodayRequestDate() : picked_;
  const std::string value = api::ValueList({id, rg_DengLuXinXi.agentid.Get(), name, hint, effective});
  // The five values fill the listed columns in order: serial, agent id, name, hint, effective
  // time.
  const api::Result r = api::Insert("t_callplan", "callserialnumber,agentid,names,ts,sxtime", value);
  // A new serial and an empty name follow every attempt, failed or not. A retry after a failure
  // therefore needs the name typed again and gets a different serial. The reply's message is shown
  // in both cases.
  rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_ShengChengSuiJiID(rg_SuiJiIDBianJiKuang);
  rg_JiHuaMingChengBianJiKuang.SetText("");
  plat::ui::rg_DingShiXinXiKuang(r.Message(), plat::ui::kMbOk, brenvo::kReminderCaption);
  // The hint, picked day and tick are reset only on success, together with the refresh flag. The
  // plan page passes that flag to ReloadTreeIfFlagged whenever it, one of its frames or one of its
  // dialogs gets focus.
  if (r.Ok()) {
    rg_TiShiXiaoXiBianJiKuang.SetText("");
    picked_.clear();
    rg_LiJiShengXiaoXuanZeKuang.SetChecked(false);
    rg_JiHuaXuShuaXin.Set();
  }
}

}  // namespace rg_com_RenWuJiHua

/*
 * Loads one task plan by its kid on the dialog's own pool, fills the boxes on the UI thread, and
 * on confirm writes name, hint and effective time back to that plan's row. Created resets this
 * showing's state and submits a load only when a plan is selected. The worker queries t_callplan
 * and hands its results to loads_.Fill, which sets picked_, kid_, agentid_ and loaded_. Confirm is
 * refused until loaded_ is set, checks the input, then updates the row keyed by kid_ and agentid_.
 */
#include "plans/edit_plan_dialog.h"

#include "plans/new_plan_dialog.h"
#include "plans/plan_common.h"
#include "platform/ui/boxes.h"
#include "shell/api/api.h"
#include "shell/api/globals.h"
#include "shell/boxes.h"

namespace rg_com_RenWuJiHua {

namespace {

// The key the plan load is submitted under with loads_.Submit.
constexpr int kPlanLoad = 0;
constexpr char kInForce[] = "温馨提示：任务计划正在执行中,请谨慎操作！";
constexpr char kNotYet[] = "温馨提示：该任务计划还未生效,离生效时间还有：";
constexpr char kNotLoaded[] = "任务计划尚未加载完成,请稍后再试！";
constexpr char kNoSuchPlan[] = "未找到该任务计划,请刷新列表后重试！";

// Text of one t_callplan row as read on the worker; its fields stay default when no row came back.
struct PlanRow {
  std::string kid, agentid, serial, names, sxtime, ts;
};

}  // namespace

rg_ChuangKou_XiuGaiRenWuJiHua::rg_ChuangKou_XiuGaiRenWuJiHua() {
  SetTitle("修改任务计划内容");
  rg_XianChengChi.rg_RenWuShiJian.BindMethod<&rg_ChuangKou_XiuGaiRenWuJiHua::rg_ChuLiXiuGaiJiHuaRenWu>(this,
                                                                                                       target_.get());
}

// Like the Destroying handler, starts a new showing so a load still pending fills nothing into
// this dialog.
rg_ChuangKou_XiuGaiRenWuJiHua::~rg_ChuangKou_XiuGaiRenWuJiHua() { loads_.NewShowing(); }

void rg_ChuangKou_XiuGaiRenWuJiHua::Layout() {
  Created.BindMethod<&rg_ChuangKou_XiuGaiRenWuJiHua::rg_QiDongJiaZaiJiHua>(this, target_.get());
  Destroying.BindMethod<&rg_ChuangKou_XiuGaiRenWuJiHua::rg_XiuGaiJiHuaXiaoHui>(this, target_.get());

  SetUpPlanDialogControls(rg_SuiJiIDBiaoQian, rg_SuiJiIDBianJiKuang, rg_JiHuaMingChengBiaoQian,
                          rg_JiHuaMingChengBianJiKuang, rg_QueRenAnNiu, rg_GuanBiAnNiu, rg_TiShiXiaoXiBiaoQian,
                          rg_TiShiXiaoXiBianJiKuang, rg_ZhiXingShiJianBiaoQian, rg_ShengXiaoRiQiKuang,
                          rg_LiJiShengXiaoXuanZeKuang);
  rg_QueRenAnNiu.SetText("确 认");
  rg_QueRenAnNiu.SetToolTip("确认修改呼出任务计划内容");
  // The boxes stay empty until the load fills them.
  rg_SuiJiIDBianJiKuang.SetText("");
  rg_JiHuaMingChengBianJiKuang.SetText("");
  rg_TiShiXiaoXiBianJiKuang.SetText("");
  rg_LiJiShengXiaoXuanZeKuang.SetChecked(false);
  rg_ZhuangTaiBiaoQian.SetText("");
  // The status label shows the load errors and the in-force or not-yet notice in red.
  rg_ZhuangTaiBiaoQian.SetTextColor(plat::ui::Rgb(255, 0, 0));
  rg_ZhuangTaiBiaoQian.SetAlignment(plat::ui::Label::kCentre);

  Place(rg_SuiJiIDBiaoQian, 63, 36, 250, 24);             // 101
  Place(rg_SuiJiIDBianJiKuang, 63, 64, 250, 40);          // 102
  Place(rg_JiHuaMingChengBiaoQian, 63, 112, 250, 24);     // 103
  Place(rg_JiHuaMingChengBianJiKuang, 63, 140, 250, 40);  // 104
  Place(rg_QueRenAnNiu, 71, 454, 84, 36);                 // 105
  Place(rg_GuanBiAnNiu, 195, 454, 84, 36);                // 106
  Place(rg_TiShiXiaoXiBiaoQian, 63, 269, 250, 24);        // 107
  Place(rg_TiShiXiaoXiBianJiKuang, 63, 297, 250, 100);    // 108
  Place(rg_ZhiXingShiJianBiaoQian, 63, 188, 250, 24);     // 109
  Place(rg_ShengXiaoRiQiKuang, 63, 221, 250, 32);         // 110
  Place(rg_LiJiShengXiaoXuanZeKuang, 63, 411, 244, 28);   // 111
  Place(rg_ZhuangTaiBiaoQian, 27, 500, 308, 24);          // 112

  // Confirm and close share one handler, which tells them apart by sender.
  rg_QueRenAnNiu.Clicked.BindMethod<&rg_ChuangKou_XiuGaiRenWuJiHua::rg_ChuLiXiuGaiJiHua>(this, target_.get());
  rg_GuanBiAnNiu.Clicked.BindMethod<&rg_ChuangKou_XiuGaiRenWuJiHua::rg_ChuLiXiuGaiJiHua>(this, target_.get());
  rg_ShengXiaoRiQiKuang.DateTimeChanged.BindMethod<&rg_ChuangKou_XiuGaiRenWuJiHua::rg_XiuGaiRiQiGaiBian>(this,
                                                                                                         target_.get());
}

int32_t rg_ChuangKou_XiuGaiRenWuJiHua::rg_QiDongJiaZaiJiHua(plat::Object*) {
  // A new showing comes first so results of an earlier opening fill nothing; clearing the state
  // means a reopened dialog never writes to the previous plan.
  loads_.NewShowing();
  loaded_ = false;
  picked_.clear();
  kid_.clear();
  agentid_.clear();
  // The pool is started before any task is submitted to it.
  rg_XianChengChi.Start();
  // The plan selected when the dialog opens is the one it loads and writes.
  const int32_t kid = rg_XuanZhongJiHuaID.load();
  // With no plan selected nothing loads, loaded_ stays false and confirm answers with kNotLoaded.
  if (kid == -1) return 0;
  Task task;
  // Type 0 is the only one the task handler runs; rg_ZhengShu1 carries the kid.
  task.rg_RenWuLeiXing = 0;
  task.rg_ZhengShu1 = kid;
  loads_.Submit(rg_XianChengChi, task, kPlanLoad);
  return 0;
}

int32_t rg_ChuangKou_XiuGaiRenWuJiHua::rg_XiuGaiJiHuaXiaoHui(plat::Object*) {
  loads_.NewShowing();
  loaded_ = false;
  return 0;
}

int32_t rg_ChuangKou_XiuGaiRenWuJiHua::rg_ChuLiXiuGaiJiHuaRenWu(plat::Object* sender, Task* task) {
  // Events from any other sender and null tasks are ignored; the load works on its own copy of the
  // task.
  if (sender != &rg_XianChengChi || task == nullptr) return 0;
  Task record;
  record.CopyMembers(*task);
  if (record.rg_RenWuLeiXing == 0) rg_JiaZaiJiHua(record);
  return 0;
}

void rg_ChuangKou_XiuGaiRenWuJiHua::rg_JiaZaiJiHua(const Task& task) {
  // The query is limited to the current merchant's rows with this kid.
  const std::string condition = api::MerchantCondition() + " and " + api::Equals("kid", task.rg_ZhengShu1);
  const api::Result r = api::Query("t_callplan", "*", condition);
  PlanRow plan;
  bool found = false;
  // With several rows the last one stays.
  for (const api::Node row : r.OkRows()) {
    plan = {row.Member("kid").Text(),   row.Member("agentid").Text(), row.Member("callserialnumber").Text(),
            row.Member("names").Text(), row.Member("sxtime").Text(),  row.Member("ts").Text()};
    found = true;
  }
  // The time and the days left are computed on the worker; they are used only when a row was
  // found.
  const LocalTime effective = ParsePlanTime(plan.sxtime);
  const int32_t days = WholeDaysLeft(effective, LocalNow());

  loads_.Fill(task, [&] {
    // A failed query shows the server's message and leaves loaded_ false, so confirm stays
    // refused.
    if (!r.Ok()) {
      rg_ZhuangTaiBiaoQian.SetText(r.Message());
      return;
    }
    if (!found || !api::ParseId(plan.kid)) {
      rg_ZhuangTaiBiaoQian.SetText(kNoSuchPlan);
      return;
    }
    rg_TiShiXiaoXiBianJiKuang.SetText(plan.ts);
    rg_JiHuaMingChengBianJiKuang.SetText(plan.names);
    rg_ShengXiaoRiQiKuang.SetDate(DateText(effective));
    // picked_ keeps the raw loaded sxtime, so confirming without touching the date sends that time
    // back unchanged.
    picked_ = plan.sxtime;
    rg_SuiJiIDBianJiKuang.SetText(plan.serial);
    // Effective today or earlier ticks immediate effect and shows the in-force notice; with 3 days
    // left the status ends in "3天".
    if (days <= 0) {
      rg_LiJiShengXiaoXuanZeKuang.SetChecked(true);
      rg_ZhuangTaiBiaoQian.SetText(kInForce);
    } else {
      rg_ZhuangTaiBiaoQian.SetText(kNotYet + std::to_string(days) + "天");
    }
    // The row keys and loaded_ are set only on a complete load.
    kid_ = plan.kid;
    agentid_ = plan.agentid;
    loaded_ = true;
  });
}

int32_t rg_ChuangKou_XiuGaiRenWuJiHua::rg_XiuGaiRiQiGaiBian(plat::Object*) {
  // A picked date replaces the loaded time and unticks immediate effect, so confirm sends this
  // day.
  picked_ = RequestDateText(rg_ShengXiaoRiQiKuang.Date());
  rg_LiJiShengXiaoXuanZeKuang.SetChecked(false);
  return 0;
}

int32_t rg_ChuangKou_XiuGaiRenWuJiHua::rg_ChuLiXiuGaiJiHua(plat::Object* sender) {
  if (sender == &rg_GuanBiAnNiu) {
    Close();
    return 0;
  }
  if (sender != &rg_QueRenAnNiu) return 0;
  if (!loaded_) {
    rg_XinXiKuang(kNotLoaded, plat::ui::kMbOk, brenvo::kTipCaption);
    return 0;
  }
  const std::string name = rg_JiHuaMingChengBianJiKuang.Text();
  // PlanInputProblem returns a message to show, or null when the input passes.
  if (const char* problem = PlanInputProblem(name, picked_, rg_LiJiShengXiaoXuanZeKuang.Checked())) {
    rg_XinXiKuang(problem, plat::ui::kMbOk, brenvo::kTipCaption);
    return 0;
  }
  rg_XiuGaiJiHua(name, rg_TiShiXiaoXiBianJiKuang.Text());
  return 0;
}

void rg_ChuangKou_XiuGaiRenWuJiHua::rg_XiuGaiJiHua(const std::string& name, const std::string& hint) {
  // With immediate effect ticked, today's date is sent instead of picked_.
  const std::string effective = rg_LiJiShengXiaoXuanZeKuang.Checked() ? TodayRequestDate() : picked_;
  const std::string value =
      api::Equals("names", name) + "," + api::Equals("ts", hint) + "," + api::Equals("sxtime", effective);
  // Keyed on the plan's own row, never on its serial, which another plan may share.
  const std::string condition = api::Equals("kid", kid_) + " and  " + api::Equals("agentid", agentid_);
  const api::Result r = api::Update("t_callplan", value, condition);
  // The server's message is shown either way; the plan list is flagged for refresh only when the
  // update succeeded.
  plat::ui::rg_DingShiXinXiKuang(r.Message(), plat::ui::kMbOk, brenvo::kReminderCaption);
  if (r.Ok()) rg_JiHuaXuShuaXin.Set();
}

}  // namespace rg_com_RenWuJiHua

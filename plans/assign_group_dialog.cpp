/*
 * Runs the dialog that links one staff group to one task plan. Created resets the per-showing
 * state and queues two pool tasks, one for plans (type 1) and one for groups (type 0). The pool's
 * handler routes each copied task to LoadList. LoadList queries the server, reads each row's staff
 * count, then through loads_.Fill replaces a combo box's items and the matching plans_ or groups_
 * vector, so a list index is a vector index. The confirm button turns the shown selections into
 * decimal id text, checks for an existing link, inserts one and sets rg_JiHuaXuShuaXin on success.
 */
#include "plans/assign_group_dialog.h"

#include <utility>

#include "plans/plan_common.h"
#include "platform/ui/boxes.h"
#include "shell/api/api.h"
#include "shell/api/globals.h"
#include "shell/boxes.h"
#include "shell/page_routines.h"
#include "shell/pictures.h"

namespace rg_com_RenWuJiHua {

namespace {

// Load tags handed to loads_.Submit, one per list.
constexpr int kGroupList = 0;
constexpr int kPlanList = 1;

}  // namespace

// The pool's task event is bound once, for the object's life; Layout binds the window and control
// events.
rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua::rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua() {
  SetTitle("");
  rg_XianChengChi.rg_RenWuShiJian.BindMethod<&rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua::rg_AnPaiRenWuChuLi>(
      this, target_.get());
}

// Calls NewShowing as Destroying does, so a load still queued for this object fills nothing once
// it goes.
rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua::~rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua() { loads_.NewShowing(); }

void rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua::Layout() {
  // Created runs the per-showing reset and both loads; Destroying cuts off loads still running.
  Created.BindMethod<&rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua::rg_AnPaiChuShiHua>(this, target_.get());
  Destroying.BindMethod<&rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua::rg_AnPaiXiaoHui>(this, target_.get());

  rg_FenZuBiaoQian.SetText("请选择下列人员分组：");
  Place(rg_FenZuBiaoQian, 83, 33, 275, 32);  // 101
  rg_FenZuLieBiao.SetCueText("请选择人员分组");
  Place(rg_FenZuLieBiao, 83, 76, 275, 28);  // 102
  rg_JiHuaBiaoQian.SetText("请选择将人员安排至下列任务计划组：");
  Place(rg_JiHuaBiaoQian, 83, 113, 275, 32);  // 103
  rg_JiHuaLieBiao.SetCueText("请选择安排至的任务计划分组");
  Place(rg_JiHuaLieBiao, 83, 156, 275, 28);  // 104
  rg_QueRenAnNiu.SetText("确 认");
  rg_QueRenAnNiu.SetToolTip("确认将人员安排至任务计划分组");
  rg_QueRenAnNiu.SetColors(brenvo::ButtonColors(plat::ui::Rgb(128, 128, 0), plat::ui::Rgb(216, 216, 0)));
  Place(rg_QueRenAnNiu, 78, 251, 96, 40);  // 105
  rg_GuanBiAnNiu.SetText("关 闭");
  rg_GuanBiAnNiu.SetToolTip("关闭本窗口");
  rg_GuanBiAnNiu.SetColors(brenvo::ButtonColors(plat::ui::Rgb(128, 128, 128), plat::ui::Rgb(96, 96, 96)));
  Place(rg_GuanBiAnNiu, 258, 251, 96, 40);  // 106

  // Both lists share one handler and both buttons share rg_AnPaiDanJi; each handler tells its
  // controls apart by sender.
  rg_FenZuLieBiao.SelectionChanged.BindMethod<&rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua::rg_AnPaiXuanZeBianHua>(
      this, target_.get());
  rg_JiHuaLieBiao.SelectionChanged.BindMethod<&rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua::rg_AnPaiXuanZeBianHua>(
      this, target_.get());
  rg_QueRenAnNiu.Clicked.BindMethod<&rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua::rg_AnPaiDanJi>(this, target_.get());
  rg_GuanBiAnNiu.Clicked.BindMethod<&rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua::rg_AnPaiDanJi>(this, target_.get());
}

int32_t rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua::rg_AnPaiChuShiHua(plat::Object*) {
  SetTitle("正在安排人员至任务计划");
  // NewShowing comes before the clears and the submits, so a load of an earlier showing is no
  // longer current and cannot refill the cleared vectors.
  loads_.NewShowing();
  plans_.clear();
  groups_.clear();
  plans_loaded_ = false;
  groups_loaded_ = false;
  // Every opening starts with nothing chosen: only what the lists show now counts.
  rg_AnPaiJiHuaID.clear();
  rg_AnPaiFenZuID.clear();
  // The pool is started before the submits that need it. Loaded() only turns true once both flags
  // are set, whichever load fills first.
  rg_XianChengChi.Start();
  Task plans;
  // Type 1 is routed to the plan load in rg_AnPaiRenWuChuLi and type 0 to the group load; any
  // other type is ignored there.
  plans.rg_RenWuLeiXing = 1;
  loads_.Submit(rg_XianChengChi, plans, kPlanList);
  Task groups;
  groups.rg_RenWuLeiXing = 0;
  loads_.Submit(rg_XianChengChi, groups, kGroupList);
  return 0;
}

int32_t rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua::rg_AnPaiXiaoHui(plat::Object*) {
  loads_.NewShowing();
  return 0;
}

int32_t rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua::rg_AnPaiRenWuChuLi(plat::Object* sender, Task* task) {
  // Only tasks raised by this dialog's own pool are handled, and a null task is ignored.
  if (sender != &rg_XianChengChi || task == nullptr) return 0;
  Task record;
  // The load works from record, a member copy of the task taken up front.
  record.CopyMembers(*task);
  if (record.rg_RenWuLeiXing == 0) {
    rg_JiaZaiFenZuXuanXiang(record);
  } else if (record.rg_RenWuLeiXing == 1) {
    rg_JiaZaiJiHuaXuanXiang(record);
  }
  return 0;
}

// Both loads share LoadList; the flag picks the table, the id column, the count query and the
// target list.
void rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua::rg_JiaZaiJiHuaXuanXiang(const Task& task) { LoadList(task, true); }

void rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua::rg_JiaZaiFenZuXuanXiang(const Task& task) { LoadList(task, false); }

void rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua::LoadList(const Task& task, bool plans) {
  // Plans come from t_callplan with their kid, groups from t_agent_userlist_type with their hid,
  // in both cases the merchant's rows, newest first.
  const api::Result r =
      api::Query(plans ? "t_callplan" : "t_agent_userlist_type", "*", api::MerchantCondition(), "creationtime Desc");
  const api::ElementRange rows = r.OkRows();
  std::vector<Item> items;
  items.reserve(static_cast<size_t>(rows.size()));
  for (const api::Node row : rows) {
    // Checked before each row's count query, so a dialog that was closed or reopened mid-load
    // stops querying at once.
    if (!loads_.IsCurrent(task.load_tag)) return;
    const std::string id = row.Member(plans ? "kid" : "hid").Text();
    // The staff count arrives as text. For example, names "A" with staff "3" give the item text
    // "A(3)" and count 3, while an unreadable count keeps -1.
    const std::string staff =
        plans ? rg_HuoQuJiHuaRenShu(id) : rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_HuoQuFenZuRenShu(id);
    items.push_back({row.Member("names").Text() + "(" + staff + ")", api::ParseId(id), api::ParseCount(staff)});
  }
  // filled reports whether Fill ran the lambda. A failed query is only reported when it did, so a
  // stale load stays silent.
  const bool filled = loads_.Fill(task, [&] {
    plat::ui::ComboBox& list = plans ? rg_JiHuaLieBiao : rg_FenZuLieBiao;
    std::vector<Item>& kept = plans ? plans_ : groups_;
    // The combo box and the kept vector are cleared together and grown in step, so list item i is
    // kept[i]. An id that did not parse goes into the list as 0 but is kept empty, so SelectedId
    // yields no id for it.
    list.rg_QingKongXiangMu();
    kept.clear();
    for (Item& item : items) {
      // A failed add stops both at the same length and leaves the loaded flag unset.
      if (list.rg_TianJiaXiangMu(item.text, item.id.value_or(0)) < 0) return;
      kept.push_back(std::move(item));
    }
    (plans ? plans_loaded_ : groups_loaded_) = true;
  });
  // The error box only shows for a load that was still current.
  if (filled && !r.Ok()) rg_XinXiKuang(r.Message(), plat::ui::kMbOk, brenvo::kTipCaption);
}

std::optional<int32_t> rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua::SelectedId(const plat::ui::ComboBox& list,
                                                                          const std::vector<Item>& items) {
  // No selection, or an index past the end of items, gives no id.
  const int32_t index = list.rg_QuXuanZhongXiang();
  if (index < 0 || static_cast<size_t>(index) >= items.size()) return std::nullopt;
  return items[static_cast<size_t>(index)].id;
}

int32_t rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua::rg_AnPaiXuanZeBianHua(plat::Object* sender) {
  // A group is refused only when its count read as exactly 0. A count of -1 from an unreadable
  // count can still be chosen. A refusal leaves rg_AnPaiFenZuID as it was, and confirm rechecks
  // the shown row anyway.
  if (sender == &rg_FenZuLieBiao) {
    const int32_t index = rg_FenZuLieBiao.rg_QuXuanZhongXiang();
    // Nothing happens before the list has a native window, or when the index falls outside
    // groups_.
    if (!rg_FenZuLieBiao.HasNative() || index < 0 || static_cast<size_t>(index) >= groups_.size()) return 0;
    // The staff count the load read, not the item's text, says whether the group is empty.
    if (groups_[static_cast<size_t>(index)].count == 0) {
      rg_XinXiKuang("该人员分组下没有人员,请选择其他分组", plat::ui::kMbOk, brenvo::kTipCaption);
      return 0;
    }
    const std::optional<int32_t> hid = groups_[static_cast<size_t>(index)].id;
    rg_AnPaiFenZuID = hid ? std::to_string(*hid) : std::string();
  } else if (sender == &rg_JiHuaLieBiao) {
    // kid is looked up first, but with no selection (for instance after the list was emptied) the
    // stored plan id is left untouched.
    const std::optional<int32_t> kid = SelectedId(rg_JiHuaLieBiao, plans_);
    if (rg_JiHuaLieBiao.rg_QuXuanZhongXiang() < 0) return 0;
    rg_AnPaiJiHuaID = kid ? std::to_string(*kid) : std::string();
  }
  return 0;
}

int32_t rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua::rg_AnPaiDanJi(plat::Object* sender) {
  // Close is handled before anything else; confirm is the only other sender acted on.
  if (sender == &rg_GuanBiAnNiu) {
    Close();
    return 0;
  }
  if (sender != &rg_QueRenAnNiu) return 0;
  // What the lists show now: a refused (empty) group shown in the list is no group.
  const int32_t group_index = rg_FenZuLieBiao.rg_QuXuanZhongXiang();
  // Both ids are rebuilt here from the current selections rather than taken from what the change
  // handler stored.
  const bool group_refused = group_index >= 0 && static_cast<size_t>(group_index) < groups_.size() &&
                             groups_[static_cast<size_t>(group_index)].count == 0;
  // A refused group gives an empty id, which then stops at the group prompt.
  const std::optional<int32_t> hid = group_refused ? std::nullopt : SelectedId(rg_FenZuLieBiao, groups_);
  const std::optional<int32_t> kid = SelectedId(rg_JiHuaLieBiao, plans_);
  rg_AnPaiFenZuID = hid ? std::to_string(*hid) : std::string();
  rg_AnPaiJiHuaID = kid ? std::to_string(*kid) : std::string();
  // The group is checked before the plan, so with neither chosen only the group message shows.
  if (rg_AnPaiFenZuID.empty()) {
    rg_XinXiKuang("请选择人员分组", plat::ui::kMbOk, brenvo::kTipCaption);
    return 0;
  }
  if (rg_AnPaiJiHuaID.empty()) {
    rg_XinXiKuang("请选择任务计划分组", plat::ui::kMbOk, brenvo::kTipCaption);
    return 0;
  }
  // One or more existing links stops the insert. -1 is below 1 and so does not.
  if (rg_ChaXunChongFuAnPai(rg_AnPaiJiHuaID, rg_AnPaiFenZuID) >= 1) {
    rg_XinXiKuang("该人员分组已经处于该任务计划中,请勿重复安排！", plat::ui::kMbOk, brenvo::kTipCaption);
    return 0;
  }
  rg_ChaRuAnPai(rg_AnPaiJiHuaID, rg_AnPaiFenZuID);
  return 0;
}

int32_t rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua::rg_ChaXunChongFuAnPai(const std::string& plan,
                                                                      const std::string& group) {
  // For example, plan "7" and group "3" count the merchant's rows whose kid matches 7 and whose
  // hid matches 3.
  const std::string condition =
      api::MerchantCondition() + "  and (" + api::Equals("kid", plan) + " and " + api::Equals("hid", group) + ")";
  // An unreadable count lets the insert go; the server keeps one link per pair.
  return api::ParseCount(api::CountText(api::Query("t_callplan_userlist", "COUNT(*)", condition)));
}

void rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua::rg_ChaRuAnPai(const std::string& plan, const std::string& group) {
  // The link row carries the logged-in agent's id plus the plan and group text as chosen.
  const std::string value = api::ValueList({rg_DengLuXinXi.agentid.Get(), plan, group});
  const api::Result r = api::Insert("t_callplan_userlist", "agentid,kid,hid", value);
  rg_XinXiKuang(r.Message(), plat::ui::kMbOk, brenvo::kTipCaption);
  // The server's message is shown either way; only a success sets rg_JiHuaXuShuaXin.
  if (r.Ok()) rg_JiHuaXuShuaXin.Set();
}

}  // namespace rg_com_RenWuJiHua

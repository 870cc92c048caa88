/*
 * Shows a dialog for unlinking a staff group from a task plan: a tree of plans on the left and the
 * groups of the chosen plan in a list on the right. Layout binds every control event, and Created
 * resets the per-showing state, starts the pool and queues the tree load. The worker handler picks
 * a load by task kind, 0 for the tree and 1 for a plan's groups. Each load runs its queries on the
 * worker, then publishes controls and the UI-thread state (plan_ids_, listed_plan_, tree_loaded_)
 * through loads_.Fill. Choosing a node queues the group load for its kid, and the remove button
 * deletes the selected row's link under listed_plan_ and then reloads that list.
 */
#include "plans/remove_group_dialog.h"

#include <utility>

#include "plans/plan_common.h"
#include "platform/ui/boxes.h"
#include "resources/images.h"
#include "shell/api/api.h"
#include "shell/api/globals.h"
#include "shell/boxes.h"
#include "shell/page_routines.h"
#include "shell/pictures.h"

namespace rg_com_RenWuJiHua {

namespace {

// Distinct load tags passed to Submit, one for the tree load and one for the group load.
constexpr int kTreeLoad = 0;
constexpr int kGroupLoad = 1;

// Passed whole to SetColumnText. Rows fill cells 0 to 4 in rg_JiaZaiJiHuaFenZu, and both the
// selection handler and the remove handler read cell 1 back as the group id.
constexpr char kColumns[] =
    "0\n-1\n0\n80\nid\n0\n-1\n0\n70\n分组id\n0\n-1\n0\n100\n分组名称\n0\n-1\n1\n60\n人数\n0\n-1\n0\n120\n创建时间";

// One tree node built on the worker. kid is none when the plan's kid text does not parse; such a
// node is still shown, but selecting it queues no group load.
struct PlanNode {
  std::string text;
  std::optional<int32_t> kid;
};

// The five cell texts of one list row, gathered on the worker so that the fill step only writes
// cells.
struct GroupRow {
  std::string oid, hid, names, count, creationtime;
};

}  // namespace

rg_ChuangKou_YiChuRenYuanFenZu::rg_ChuangKou_YiChuRenYuanFenZu() {
  SetTitle("任务计划移除人员分组");
  // Bound through target_, so once the window's destructor cuts that holder, a task raised
  // afterwards no longer reaches this handler.
  rg_XianChengChi.rg_RenWuShiJian.BindMethod<&rg_ChuangKou_YiChuRenYuanFenZu::rg_YiChuRenWuChuLi>(this, target_.get());
}

// Starts a new showing, so a load still running when the window goes away fills nothing.
rg_ChuangKou_YiChuRenYuanFenZu::~rg_ChuangKou_YiChuRenYuanFenZu() { loads_.NewShowing(); }

void rg_ChuangKou_YiChuRenYuanFenZu::Layout() {
  Created.BindMethod<&rg_ChuangKou_YiChuRenYuanFenZu::rg_YiChuChuShiHua>(this, target_.get());
  Destroying.BindMethod<&rg_ChuangKou_YiChuRenYuanFenZu::rg_YiChuXiaoHui>(this, target_.get());

  rg_JiHuaBiaoQian.SetText("任务计划：");
  Place(rg_JiHuaBiaoQian, 4, 24, 179, 24);  // 101
  rg_FenZuLieBiao.SetColumnText(kColumns);
  rg_FenZuLieBiao.SetView(plat::ui::ReportList::kReportView);
  rg_FenZuLieBiao.SetGridLines(true);
  rg_FenZuLieBiao.SetFullRowSelect(true);
  rg_FenZuLieBiao.SetSingleSelection(true);
  rg_FenZuLieBiao.SetHeaderDragDrop(true);
  rg_FenZuLieBiao.SetAlwaysShowSelection(true);
  Place(rg_FenZuLieBiao, 192, 52, 448, 352);  // 102
  rg_FenZuBiaoQian.SetText("人员分组详情：");
  Place(rg_FenZuBiaoQian, 191, 24, 179, 24);  // 103
  rg_YiChuAnNiu.SetText("移除分组");
  rg_YiChuAnNiu.SetToolTip("将任务计划下的人员分组移除");
  rg_YiChuAnNiu.SetColors(
      brenvo::ButtonColors(plat::ui::Rgb(128, 128, 64), plat::ui::Rgb(216, 216, 0), plat::ui::Rgb(128, 128, 64)));
  Place(rg_YiChuAnNiu, 475, 12, 72, 32);  // 104
  rg_GuanBiAnNiu.SetText("关 闭");
  rg_GuanBiAnNiu.SetToolTip("关闭本窗口");
  rg_GuanBiAnNiu.SetColors(
      brenvo::ButtonColors(plat::ui::Rgb(128, 128, 128), plat::ui::Rgb(96, 96, 96), plat::ui::Rgb(128, 128, 128)));
  Place(rg_GuanBiAnNiu, 555, 12, 72, 32);  // 105
  rg_ShuaXinAnNiu.SetText("刷新数据");
  rg_ShuaXinAnNiu.SetToolTip("将下列列表刷新");
  rg_ShuaXinAnNiu.SetColors(
      brenvo::ButtonColors(plat::ui::Rgb(128, 128, 128), plat::ui::Rgb(192, 192, 192), plat::ui::Rgb(128, 128, 64)));
  Place(rg_ShuaXinAnNiu, 395, 12, 72, 32);  // 106
  rg_JiHuaShu.SetHasButtons(true);
  rg_JiHuaShu.SetHasLines(true);
  rg_JiHuaShu.SetLinesAtRoot(true);
  rg_JiHuaShu.SetItemHeight(20);
  // The tree gets an image list only when the image path resolves.
  if (const char* images = brenvo_image_path(521)) rg_JiHuaShu.SetImageList(images, true);
  Place(rg_JiHuaShu, 3, 52, 188, 352);  // 107

  rg_FenZuLieBiao.CurrentRowChanged.BindMethod<&rg_ChuangKou_YiChuRenYuanFenZu::rg_XuanZeFenZu>(this, target_.get());
  // The three buttons share one handler, which tells them apart by sender.
  for (plat::ui::SuperButton* b : {&rg_YiChuAnNiu, &rg_GuanBiAnNiu, &rg_ShuaXinAnNiu}) {
    b->Clicked.BindMethod<&rg_ChuangKou_YiChuRenYuanFenZu::rg_YiChuDanJi>(this, target_.get());
  }
  rg_JiHuaShu.SelectionChanged.BindMethod<&rg_ChuangKou_YiChuRenYuanFenZu::rg_XuanZeJiHua>(this, target_.get());
}

int32_t rg_ChuangKou_YiChuRenYuanFenZu::rg_YiChuChuShiHua(plat::Object*) {
  // The new showing comes first, so a load submitted during an earlier showing cannot fill the
  // controls that are cleared below.
  loads_.NewShowing();
  plan_ids_.clear();
  listed_plan_.reset();
  tree_loaded_ = false;
  rg_XianChengChi.Start();
  rg_ShuaXinJiHuaShu();
  return 0;
}

int32_t rg_ChuangKou_YiChuRenYuanFenZu::rg_YiChuXiaoHui(plat::Object*) {
  loads_.NewShowing();
  return 0;
}

int32_t rg_ChuangKou_YiChuRenYuanFenZu::rg_YiChuRenWuChuLi(plat::Object* sender, Task* task) {
  // Only tasks raised by this dialog's own pool are handled; kinds other than 0 and 1 are ignored.
  if (sender != &rg_XianChengChi || task == nullptr) return 0;
  Task record;
  record.CopyMembers(*task);
  if (record.rg_RenWuLeiXing == 0) {
    rg_JiaZaiJiHuaShu(record);
  } else if (record.rg_RenWuLeiXing == 1) {
    rg_JiaZaiJiHuaFenZu(record);
  }
  return 0;
}

void rg_ChuangKou_YiChuRenYuanFenZu::rg_ShuaXinJiHuaShu() {
  Task task;
  task.rg_RenWuLeiXing = 0;
  loads_.Submit(rg_XianChengChi, task, kTreeLoad);
}

void rg_ChuangKou_YiChuRenYuanFenZu::rg_ShuaXinJiHuaFenZu(int32_t kid) {
  // The plan travels with the task: a plan chosen while it waits cannot change it.
  Task task;
  task.rg_RenWuLeiXing = 1;
  task.rg_ZhengShu1 = kid;
  loads_.Submit(rg_XianChengChi, task, kGroupLoad);
}

std::string rg_ChuangKou_YiChuRenYuanFenZu::rg_HuoQuJiHuaFenZuShu(const std::string& kid) {
  return api::CountText(
      api::Query("t_callplan_userlist", "COUNT(*)", api::MerchantCondition() + "  and " + api::Equals("kid", kid)));
}

void rg_ChuangKou_YiChuRenYuanFenZu::rg_JiaZaiJiHuaShu(const Task& task) {
  const api::Result r = api::Query("t_callplan", "*", api::MerchantCondition(), "creationtime Desc");
  const api::ElementRange rows = r.OkRows();
  std::vector<PlanNode> nodes;
  nodes.reserve(static_cast<size_t>(rows.size()));
  for (const api::Node row : rows) {
    // A load superseded while its per-plan count queries run stops here and leaves the controls
    // untouched.
    if (!loads_.IsCurrent(task.load_tag)) return;
    const std::string kid = row.Member("kid").Text();
    nodes.push_back({row.Member("names").Text() + "(" + rg_HuoQuJiHuaFenZuShu(kid) + ")", api::ParseId(kid)});
  }
  // Clears plan_ids_ together with the tree, so slot i always belongs to node i of the current
  // tree; for example, nodes at indices 0, 1 and 2 grow it to size 3.
  const bool filled = loads_.Fill(task, [&] {
    plan_ids_.clear();
    rg_JiHuaShu.rg_QingKongJieDian();
    for (const PlanNode& node : nodes) {
      const int32_t index = rg_JiHuaShu.rg_TianJiaJieDian(-1, node.text, 0, node.kid.value_or(0));
      // If adding a node fails, the rest are dropped and tree_loaded_ stays false for this
      // showing.
      if (index < 0) return;
      plan_ids_.resize(static_cast<size_t>(index) + 1);
      plan_ids_[static_cast<size_t>(index)] = node.kid;
    }
    tree_loaded_ = true;
  });
  // The query's message is shown only by the load that actually filled the tree, so a superseded
  // load stays silent.
  if (filled && !r.Ok()) rg_XinXiKuang(r.Message(), plat::ui::kMbOk, brenvo::kTipCaption);
}

void rg_ChuangKou_YiChuRenYuanFenZu::rg_JiaZaiJiHuaFenZu(const Task& task) {
  const int32_t kid = task.rg_ZhengShu1;
  const api::Result r =
      api::Query("t_callplan_userlistvi", "*", api::MerchantCondition() + " and " + api::Equals("kid", kid));
  const api::ElementRange rows = r.OkRows();
  std::vector<GroupRow> groups;
  groups.reserve(static_cast<size_t>(rows.size()));
  for (const api::Node row : rows) {
    // Each row costs one head-count query for its group, so staleness is checked per row, as in
    // the tree load.
    if (!loads_.IsCurrent(task.load_tag)) return;
    const std::string hid = row.Member("hid").Text();
    groups.push_back({row.Member("oid").Text(), hid, row.Member("names").Text(),
                      rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::rg_HuoQuFenZuRenShu(hid),
                      row.Member("creationtime").Text()});
  }
  const bool filled = loads_.Fill(task, [&] {
    rg_FenZuLieBiao.rg_QingKongLieBiao();
    // Set even when the plan has no rows, so the remove handler always works against the plan
    // these rows were loaded for.
    listed_plan_ = kid;
    for (const GroupRow& g : groups) {
      const int32_t row = rg_FenZuLieBiao.rg_TianJiaHang("");
      if (row < 0) return;
      rg_FenZuLieBiao.rg_ZhiDanYuanGeWenBen(row, 0, g.oid);
      rg_FenZuLieBiao.rg_ZhiDanYuanGeWenBen(row, 1, g.hid);
      rg_FenZuLieBiao.rg_ZhiDanYuanGeWenBen(row, 2, g.names);
      rg_FenZuLieBiao.rg_ZhiDanYuanGeWenBen(row, 3, g.count);
      rg_FenZuLieBiao.rg_ZhiDanYuanGeWenBen(row, 4, g.creationtime);
    }
  });
  if (filled && !r.Ok()) rg_XinXiKuang(r.Message(), plat::ui::kMbOk, brenvo::kTipCaption);
}

int32_t rg_ChuangKou_YiChuRenYuanFenZu::rg_XuanZeJiHua(plat::Object*, int32_t) {
  // Emptying the tree reports a change to no node: nothing changes then.
  const int32_t index = rg_JiHuaShu.rg_QuXuanZhongJieDian();
  // An index without a slot in plan_ids_ is ignored.
  if (index < 0 || static_cast<size_t>(index) >= plan_ids_.size()) return 0;
  const std::optional<int32_t> kid = plan_ids_[static_cast<size_t>(index)];
  // For a node without an id this stores -1 and queues nothing, so the list keeps its previous
  // rows and listed_plan_ keeps their plan.
  rg_YiChuJiHuaID = kid.value_or(-1);
  if (kid) rg_ShuaXinJiHuaFenZu(*kid);
  return 0;
}

int32_t rg_ChuangKou_YiChuRenYuanFenZu::rg_XuanZeFenZu(plat::Object*) {
  const int32_t row = rg_FenZuLieBiao.rg_QuXuanZhongHang();
  if (row < 0) return 0;
  // Stores -1 when cell 1 does not parse; a change to no row leaves the previous value.
  rg_YiChuFenZuID = api::ParseId(rg_FenZuLieBiao.rg_QuDanYuanGeWenBen(row, 1)).value_or(-1);
  return 0;
}

int32_t rg_ChuangKou_YiChuRenYuanFenZu::rg_YiChuDanJi(plat::Object* sender) {
  if (sender == &rg_ShuaXinAnNiu) {
    rg_ShuaXinJiHuaShu();
    return 0;
  }
  if (sender == &rg_GuanBiAnNiu) {
    Close();
    return 0;
  }
  if (sender != &rg_YiChuAnNiu) return 0;
  // The selected row's own group, under the plan its rows were loaded for.
  const int32_t row = rg_FenZuLieBiao.rg_QuXuanZhongHang();
  const std::optional<int32_t> hid =
      row >= 0 ? api::ParseId(rg_FenZuLieBiao.rg_QuDanYuanGeWenBen(row, 1)) : std::nullopt;
  if (!hid || !listed_plan_) {
    rg_XinXiKuang("请先选择下列表中的人员分组", plat::ui::kMbOk, brenvo::kTipCaption);
    return 0;
  }
  rg_YiChuFenZuID = *hid;
  rg_ShanChuJiHuaFenZu(*listed_plan_, *hid);
  return 0;
}

void rg_ChuangKou_YiChuRenYuanFenZu::rg_ShanChuJiHuaFenZu(int32_t kid, int32_t hid) {
  // The link is matched by both hid and kid within the merchant's records, so the same group stays
  // linked to any other plan.
  const std::string condition =
      "(" + api::Equals("hid", hid) + " and " + api::Equals("kid", kid) + ") and " + api::MerchantCondition();
  const api::Result r = api::Delete("t_callplan_userlist", condition);
  // The delete runs on the UI thread. On success the plan's list is reloaded and rg_JiHuaXuShuaXin
  // is set; on failure only the message is shown and the list stays as it was.
  if (r.Ok()) {
    rg_ShuaXinJiHuaFenZu(kid);
    rg_JiHuaXuShuaXin.Set();
    return;
  }
  rg_XinXiKuang(r.Message(), plat::ui::kMbOk, brenvo::kTipCaption);
}

}  // namespace rg_com_RenWuJiHua

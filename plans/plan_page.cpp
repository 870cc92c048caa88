/*
 * Runs the task-plan page: a tree of plans and their staff on the left, and on the right a paged
 * list of the numbers dispatched to the selected staff member, with a pager below it. Toolbar
 * buttons open the plan and staff dialogs. The tree and the number pages are both read on the
 * thread pool. rg_JiHuaYeRenWuChuLi receives each Task, the loader runs its queries, and
 * loads_.Fill writes the controls only for a load that is still current. nodes_ mirrors the tree
 * by index, so selection, paging and the edit and delete buttons all go through SelectedNode.
 * rg_JiHuaXuShuaXin marks a needed reload, which a focus check on the page, its frames or its
 * dialogs carries out.
 */
#include "plans/plan_page.h"

#include <algorithm>
#include <climits>
#include <iterator>
#include <utility>

#include "plans/plan_common.h"
#include "platform/ui/boxes.h"
#include "platform/ui/definition_texts.h"
#include "resources/images.h"
#include "shell/api/api.h"
#include "shell/api/globals.h"
#include "shell/boxes.h"
#include "shell/confirm_code.h"
#include "shell/main_window_link.h"
#include "shell/pictures.h"

namespace rg_com_RenWuJiHua {

namespace program = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong;

namespace {

// The value passed to loads_.Submit with each number-page Task.
constexpr int kNumbersLoad = 1;
// Rows requested per page of dispatched numbers.
constexpr int32_t kRowsPerPage = 50;
// Prefixed only to the tree text of plan nodes; the label kept in nodes_ has no marker.
constexpr char kPlanMarker[] = "◉";

// Image-on-right, header image, alignment, width, title of each column.
constexpr char kColumns[] =
    "0\n1\n0\n60\nid\n0\n-1\n0\n100\n姓名\n0\n-1\n0\n100\n手机号\n0\n-1\n0\n100\n呼出状态\n0\n-1\n0\n100\n"
    "呼出时长(S)\n0\n-1\n0\n100\n呼叫时间\n0\n-1\n0\n120\n创建时间";

// Tree data built on the pool thread; text is the staff name with the dispatched count in
// brackets.
struct StaffItem {
  std::string text;
  std::optional<int32_t> uid;
};

// One plan with its staff. count is the staff-count text; it is empty when its query failed, which
// shows as "()".
struct PlanItem {
  std::string names, count;
  std::optional<int32_t> kid;
  std::vector<StaffItem> staff;
};

// One list row as text, with the status already turned into words.
struct NumberRow {
  std::string rid, names, phone, status, calltime, calldatetime, creationtime;
};

}  // namespace

// Any other code, including empty text, gets the unknown-status text.
std::string rg_HuJiaoZhuangTaiWenBen(const std::string& status) {
  if (status == "0") return "未呼叫";
  if (status == "1") return "已呼叫";
  if (status == "2") return "呼叫失败";
  return "未知状态";
}

// Starts hidden. Focus on any of the five dialogs runs the same refresh check as the page, so a
// flag set by a dialog is acted on as soon as that dialog gets focus.
rg_ZuJianBuJu_RenWuJiHua::rg_ZuJianBuJu_RenWuJiHua() {
  SetVisible(false);
  rg_XianChengChi.rg_RenWuShiJian.BindMethod<&rg_ZuJianBuJu_RenWuJiHua::rg_JiHuaYeRenWuChuLi>(this, target_.get());
  rg_XinZengJiHuaChuangKou.GotFocus.BindMethod<&rg_ZuJianBuJu_RenWuJiHua::rg_JianChaJiHuaShuaXin>(this, target_.get());
  rg_XiuGaiJiHuaChuangKou.GotFocus.BindMethod<&rg_ZuJianBuJu_RenWuJiHua::rg_JianChaJiHuaShuaXin>(this, target_.get());
  rg_AnPaiRenYuanChuangKou.GotFocus.BindMethod<&rg_ZuJianBuJu_RenWuJiHua::rg_JianChaJiHuaShuaXin>(this, target_.get());
  rg_YiChuRenYuanChuangKou.GotFocus.BindMethod<&rg_ZuJianBuJu_RenWuJiHua::rg_JianChaJiHuaShuaXin>(this, target_.get());
  rg_PaFaHaoMaChuangKou.GotFocus.BindMethod<&rg_ZuJianBuJu_RenWuJiHua::rg_JianChaJiHuaShuaXin>(this, target_.get());
}

// Starts a new showing in loads_ before the controls are destroyed; the loaders test
// loads_.IsCurrent and go through loads_.Fill before they touch the page.
rg_ZuJianBuJu_RenWuJiHua::~rg_ZuJianBuJu_RenWuJiHua() { loads_.NewShowing(); }

void rg_ZuJianBuJu_RenWuJiHua::Layout() {
  Created.BindMethod<&rg_ZuJianBuJu_RenWuJiHua::rg_JiHuaYeChuangJian>(this, target_.get());
  Shown.BindMethod<&rg_ZuJianBuJu_RenWuJiHua::rg_JiHuaYeXianShi>(this, target_.get());
  GotFocus.BindMethod<&rg_ZuJianBuJu_RenWuJiHua::rg_JianChaJiHuaShuaXin>(this, target_.get());

  rg_BeiJingKuang.SetLineStyle(0);
  Place(rg_BeiJingKuang, 0, 0, 916, 464);  // 101
  rg_JiHuaGongJuKuang.SetLineStyle(3);
  Place(rg_JiHuaGongJuKuang, 4, 3, 232, 30, &rg_BeiJingKuang);  // 102
  brenvo::SetUpToolButton(rg_XinZengJiHuaAnNiu, "新增计划", "新增任务计划", 509, true);
  Place(rg_XinZengJiHuaAnNiu, 7, 3, 70, 24, &rg_JiHuaGongJuKuang);  // 103
  brenvo::SetUpToolButton(rg_ShanChuJiHuaAnNiu, "删除计划", "删除计划分类", 510, false);
  Place(rg_ShanChuJiHuaAnNiu, 80, 3, 70, 24, &rg_JiHuaGongJuKuang);  // 104
  brenvo::SetUpToolButton(rg_XiuGaiJiHuaAnNiu, "修改计划", "修改计划内容", 517, true);
  Place(rg_XiuGaiJiHuaAnNiu, 154, 3, 70, 24, &rg_JiHuaGongJuKuang);  // 105
  rg_RenYuanGongJuKuang.SetLineStyle(3);
  Place(rg_RenYuanGongJuKuang, 240, 3, 668, 30, &rg_BeiJingKuang);  // 106
  // By x, the staff toolbar reads rg_AnPaiRenYuanAnNiu, rg_YiChuRenYuanAnNiu, rg_PaiFaHaoMaAnNiu,
  // which is not the order of creation.
  brenvo::SetUpToolButton(rg_AnPaiRenYuanAnNiu, "安排人员", "将人员安排至任务计划中", 519, true);
  Place(rg_AnPaiRenYuanAnNiu, 4, 3, 68, 24, &rg_RenYuanGongJuKuang);  // 107
  brenvo::SetUpToolButton(rg_PaiFaHaoMaAnNiu, "派发号码", "派发号码给分组下人员", 520, true);
  Place(rg_PaiFaHaoMaAnNiu, 143, 3, 68, 24, &rg_RenYuanGongJuKuang);  // 108
  brenvo::SetUpToolButton(rg_YiChuRenYuanAnNiu, "移除人员", "将人员分组从任务计划中移除", 519, true);
  Place(rg_YiChuRenYuanAnNiu, 74, 3, 68, 24, &rg_RenYuanGongJuKuang);  // 109

  rg_JiHuaShu.SetHasButtons(true);
  rg_JiHuaShu.SetHasLines(true);
  rg_JiHuaShu.SetLinesAtRoot(true);
  rg_JiHuaShu.SetAlwaysShowSelection(true);
  rg_JiHuaShu.SetItemHeight(20);
  if (const char* images = brenvo_image_path(521)) rg_JiHuaShu.SetImageList(images, true);
  Place(rg_JiHuaShu, 3, 36, 233, 400, &rg_BeiJingKuang);  // 110

  rg_HaoMaLieBiao.SetColumnText(kColumns);
  rg_HaoMaLieBiao.SetView(plat::ui::ReportList::kReportView);
  rg_HaoMaLieBiao.SetGridLines(true);
  rg_HaoMaLieBiao.SetFullRowSelect(true);
  rg_HaoMaLieBiao.SetHeaderDragDrop(true);
  rg_HaoMaLieBiao.SetAlwaysShowSelection(true);
  Place(rg_HaoMaLieBiao, 240, 36, 669, 400, &rg_BeiJingKuang);  // 111

  brenvo::SetUpToolButton(rg_ShuaXinAnNiu, "", "刷新分组列表", 516, false);
  Place(rg_ShuaXinAnNiu, 3, 438, 28, 24, &rg_BeiJingKuang);  // 112

  rg_FenYeKuang.SetLineStyle(3);
  Place(rg_FenYeKuang, 514, 437, 395, 27, &rg_BeiJingKuang);  // 113
  rg_ShangYiYeAnNiu.SetText("上一页");
  // Previous and next start disabled; only a number-page load enables them.
  rg_ShangYiYeAnNiu.SetEnabled(false);
  // By x, the pager reads first, previous, next, last, the page box, jump and then the page label.
  Place(rg_ShangYiYeAnNiu, 50, 2, 45, 23, &rg_FenYeKuang);  // 114
  rg_WeiYeAnNiu.SetText("尾页");
  Place(rg_WeiYeAnNiu, 146, 2, 40, 23, &rg_FenYeKuang);  // 115
  rg_XiaYiYeAnNiu.SetText("下一页");
  rg_XiaYiYeAnNiu.SetEnabled(false);
  Place(rg_XiaYiYeAnNiu, 98, 2, 45, 23, &rg_FenYeKuang);  // 116
  rg_TiaoZhuanAnNiu.SetText("跳转");
  Place(rg_TiaoZhuanAnNiu, 228, 2, 40, 23, &rg_FenYeKuang);  // 117
  rg_YeMaBianJiKuang.SetText("");
  rg_YeMaBianJiKuang.SetBackColor(plat::ui::Rgb(255, 255, 255));
  rg_YeMaBianJiKuang.SetTextColor(plat::ui::Rgb(0, 128, 255));
  Place(rg_YeMaBianJiKuang, 189, 2, 36, 23, &rg_FenYeKuang);  // 118
  rg_ShouYeAnNiu.SetText("首页");
  Place(rg_ShouYeAnNiu, 7, 2, 40, 23, &rg_FenYeKuang);  // 119
  rg_YeMaBiaoQian.SetText("页码:0/0");
  rg_YeMaBiaoQian.SetAlignment(plat::ui::Label::kCentre);
  Place(rg_YeMaBiaoQian, 271, 3, 116, 20, &rg_FenYeKuang);  // 120

  // Focus on any frame also runs the refresh check.
  for (plat::ui::ShapeBox* frame : {&rg_BeiJingKuang, &rg_JiHuaGongJuKuang, &rg_RenYuanGongJuKuang, &rg_FenYeKuang}) {
    frame->GotFocus.BindMethod<&rg_ZuJianBuJu_RenWuJiHua::rg_JianChaJiHuaShuaXin>(this, target_.get());
  }
  for (plat::ui::SuperButton* b :
       {&rg_XinZengJiHuaAnNiu, &rg_ShanChuJiHuaAnNiu, &rg_XiuGaiJiHuaAnNiu, &rg_AnPaiRenYuanAnNiu, &rg_PaiFaHaoMaAnNiu,
        &rg_YiChuRenYuanAnNiu, &rg_ShuaXinAnNiu}) {
    b->Clicked.BindMethod<&rg_ZuJianBuJu_RenWuJiHua::rg_JiHuaYeAnNiuDanJi>(this, target_.get());
  }
  rg_JiHuaShu.SelectionChanged.BindMethod<&rg_ZuJianBuJu_RenWuJiHua::rg_XuanZeJiHuaJieDian>(this, target_.get());
  for (plat::ui::PushButton* b :
       {&rg_ShangYiYeAnNiu, &rg_WeiYeAnNiu, &rg_XiaYiYeAnNiu, &rg_TiaoZhuanAnNiu, &rg_ShouYeAnNiu}) {
    b->Clicked.BindMethod<&rg_ZuJianBuJu_RenWuJiHua::rg_PaiFaHaoMaFanYe>(this, target_.get());
  }
  rg_YeMaBianJiKuang.ContentChanged.BindMethod<&rg_ZuJianBuJu_RenWuJiHua::rg_YeMaShuRuBianHua>(this, target_.get());
  rg_YeMaBianJiKuang.CharInput.BindMethod<&rg_ZuJianBuJu_RenWuJiHua::rg_YeMaZiFuGuoLv>(this, target_.get());
}

int32_t rg_ZuJianBuJu_RenWuJiHua::rg_JiHuaYeChuangJian(plat::Object*) {
  // Starts with no nodes and no listed staff member, so paging does nothing until a number page
  // has loaded.
  nodes_.clear();
  list_uid_.reset();
  list_kid_.reset();
  brenvo::FitPageToContentFrame(*this);
  return program::rg_QiDongXianChengChi(*this);
}

int32_t rg_ZuJianBuJu_RenWuJiHua::rg_JiHuaYeXianShi(plat::Object*) {
  brenvo::FitPageToContentFrame(*this);
  // Each showing asks for a fresh tree.
  rg_ShuaXinJiHuaRenYuanShu();
  return 0;
}

void rg_ZuJianBuJu_RenWuJiHua::rg_ShuaXinJiHuaRenYuanShu() {
  // When rg_ShuaXinFenZuLieBiao returns 0, the flag is set, and the reload happens at the next
  // focus check.
  if (program::rg_ShuaXinFenZuLieBiao(*this) == 0) rg_JiHuaXuShuaXin.Set();
}

int32_t rg_ZuJianBuJu_RenWuJiHua::rg_JianChaJiHuaShuaXin(plat::Object*) {
  program::ReloadTreeIfFlagged(*this, rg_JiHuaXuShuaXin);
  return 0;
}

int32_t rg_ZuJianBuJu_RenWuJiHua::rg_JiHuaYeRenWuChuLi(plat::Object* sender, Task* task) {
  // Only tasks from this page's pool are handled, and the loader works on its own copy. Types
  // other than 0 and 1 are ignored.
  if (sender != &rg_XianChengChi || task == nullptr) return 0;
  Task record;
  record.CopyMembers(*task);
  if (record.rg_RenWuLeiXing == 0) {
    rg_JiaZaiJiHuaRenYuanShu(record);
  } else if (record.rg_RenWuLeiXing == 1) {
    rg_JiaZaiPaiFaHaoMa(record);
  }
  return 0;
}

void rg_ZuJianBuJu_RenWuJiHua::rg_JiaZaiJiHuaRenYuanShu(const Task& task) {
  // Query count grows with the data: one plan query, then a count and a staff query per plan, then
  // a dispatched count per staff member. Three plans of four staff each take 1 + 6 + 12 = 19
  // queries.
  const api::Result r = api::Query("t_callplan", "*", api::MerchantCondition());
  const api::ElementRange rows = r.OkRows();
  std::vector<PlanItem> plans;
  plans.reserve(static_cast<size_t>(rows.size()));
  for (const api::Node row : rows) {
    if (!loads_.IsCurrent(task.load_tag)) return;  // a newer load fills the tree
    const std::string kid = row.Member("kid").Text();
    PlanItem plan{row.Member("names").Text(), rg_HuoQuJiHuaRenShu(kid), api::ParseId(kid), {}};
    const api::Result staff = rg_ChaXunJiHuaRenYuan(kid);
    for (const api::Node member : staff.OkRows()) {
      const std::string uid = member.Member("uid").Text();
      plan.staff.push_back(
          {member.Member("renming").Text() + "(" + rg_HuoQuYiPaiFaShu(uid, kid) + ")", api::ParseId(uid)});
    }
    plans.push_back(std::move(plan));
  }

  // Fill runs the writer only for a current load and reports whether it did, so a superseded load
  // neither touches the tree nor shows its error.
  const bool filled = loads_.Fill(task, [&] {
    nodes_.clear();
    rg_JiHuaShu.rg_QingKongJieDian();
    for (const PlanItem& plan : plans) {
      const std::string label = plan.names + "(" + plan.count + ")";
      const int32_t index = rg_JiHuaShu.rg_TianJiaJieDian(-1, kPlanMarker + label, 0, plan.kid.value_or(0));
      // A failed add stops the fill: the rest of the tree stays empty and nothing is expanded.
      if (index < 0) return;
      // Resizing to index + 1 leaves any gap as default Nodes. Plan nodes store their kid as value
      // and staff nodes their uid; both also keep the plan's kid and its unmarked label.
      nodes_.resize(static_cast<size_t>(index) + 1);
      nodes_[static_cast<size_t>(index)] = Node{true, plan.kid, plan.kid, label};
      for (const StaffItem& member : plan.staff) {
        const int32_t child = rg_JiHuaShu.rg_TianJiaJieDian(index, member.text, 1, member.uid.value_or(0));
        if (child < 0) return;
        nodes_.resize(static_cast<size_t>(child) + 1);
        nodes_[static_cast<size_t>(child)] = Node{false, member.uid, plan.kid, label};
      }
    }
    rg_JiHuaShu.ExpandAll();
  });
  if (filled && !r.Ok()) Tell(r.Message());
}

const rg_ZuJianBuJu_RenWuJiHua::Node* rg_ZuJianBuJu_RenWuJiHua::SelectedNode() const {
  const int32_t index = rg_JiHuaShu.rg_QuXuanZhongJieDian();
  // Null when nothing is selected or when the index lies past the nodes the last fill recorded.
  if (index < 0 || static_cast<size_t>(index) >= nodes_.size()) return nullptr;
  return &nodes_[static_cast<size_t>(index)];
}

void rg_ZuJianBuJu_RenWuJiHua::Tell(const std::string& text) {
  brenvo::MainWindowBox(text, plat::ui::kMbOk, brenvo::kTipCaption);
}

int32_t rg_ZuJianBuJu_RenWuJiHua::rg_XuanZeJiHuaJieDian(plat::Object*, int32_t) {
  // Emptying the tree reports a change to no node: the stored values stay.
  const Node* node = SelectedNode();
  if (node == nullptr) return 0;
  // A missing id is stored as -1. Page and page count return to 0 on every selection, plan nodes
  // included, but only a staff node with both ids asks for its first page.
  rg_XuanZhongJieDianShuJu.store(node->value.value_or(-1));
  rg_XuanZhongJieDianWenBen = rg_JiHuaShu.rg_QuJieDianWenBen(rg_JiHuaShu.rg_QuXuanZhongJieDian());
  rg_JiHuaHaoMaYeMa.store(0);
  rg_JiHuaHaoMaZongYeShu.store(0);
  rg_XuanZhongJiHuaID.store(node->plan_kid.value_or(-1));
  rg_XuanZhongJiHuaMing = node->plan_label;
  if (!node->plan && node->value && node->plan_kid) rg_ChaXunPaiFaHaoMaYe(0, *node->value, *node->plan_kid);
  return 0;
}

void rg_ZuJianBuJu_RenWuJiHua::rg_ChaXunPaiFaHaoMaYe(int32_t page, int32_t uid, int32_t kid) {
  // Negative pages are dropped. The uid and page travel as integers and the kid as text, which the
  // loader reads back.
  if (page < 0) return;
  Task task;
  task.rg_RenWuLeiXing = 1;
  task.rg_ZhengShu1 = uid;
  task.rg_ZhengShu2 = page;
  task.rg_WenBen2 = std::to_string(kid);
  loads_.Submit(rg_XianChengChi, task, kNumbersLoad);
}

void rg_ZuJianBuJu_RenWuJiHua::rg_JiaZaiPaiFaHaoMa(const Task& task) {
  const std::string condition = api::MerchantCondition() + " and (" + api::Equals("user_uid", task.rg_ZhengShu1) +
                                " and " + api::Equals("plan_hid", task.rg_WenBen2) + ")";
  const api::Result r = api::Query("t_call_umberlist", "*", condition, "", task.rg_ZhengShu2, kRowsPerPage);
  const api::Node paged = r.Rows();
  // page and zpage are read from the reply even when it failed, as leading integers.
  const int32_t page = plat::ui::ReadLeadingInt(paged.Member("page").Text());
  const int32_t pages = plat::ui::ReadLeadingInt(paged.Member("zpage").Text());
  // Rows are taken only from a successful reply; otherwise the list is emptied and the error
  // shown.
  const api::ElementRange data = r.Ok() ? paged.Member("data").Elements() : api::ElementRange();
  std::vector<NumberRow> rows;
  rows.reserve(static_cast<size_t>(data.size()));
  for (const api::Node row : data) {
    rows.push_back({row.Member("rid").Text(), row.Member("names").Text(), row.Member("phone").Text(),
                    rg_HuJiaoZhuangTaiWenBen(row.Member("status").Text()), row.Member("calltime").Text(),
                    row.Member("calldatetime").Text(), row.Member("creationtime").Text()});
  }

  const bool filled = loads_.Fill(task, [&] {
    // The list records which staff member and plan it shows, so paging follows the list rather
    // than a selection made since.
    list_uid_ = task.rg_ZhengShu1;
    list_kid_ = api::ParseId(task.rg_WenBen2);
    rg_JiHuaHaoMaYeMa.store(page);
    rg_JiHuaHaoMaZongYeShu.store(pages);
    // The flag keeps rg_YeMaShuRuBianHua from treating this write as typing.
    setting_page_text_ = true;
    // The page shows one-based. The 64-bit sums keep page + 1 and pages − 1 from overflowing at
    // the int32 limits. Index 0 of 3 pages enables only next; index 2 of 3 enables only previous.
    rg_YeMaBianJiKuang.SetText(std::to_string(static_cast<int64_t>(page) + 1));
    setting_page_text_ = false;
    rg_YeMaBiaoQian.SetText("页码：" + rg_YeMaBianJiKuang.Text() + "/" + std::to_string(pages));
    rg_ShangYiYeAnNiu.SetEnabled(page >= 1);
    rg_XiaYiYeAnNiu.SetEnabled(static_cast<int64_t>(page) < static_cast<int64_t>(pages) - 1);
    rg_HaoMaLieBiao.rg_QingKongLieBiao();
    for (const NumberRow& n : rows) {
      const int32_t row = rg_HaoMaLieBiao.rg_TianJiaHang(n.rid);
      if (row < 0) return;
      rg_HaoMaLieBiao.rg_ZhiDanYuanGeWenBen(row, 1, n.names);
      rg_HaoMaLieBiao.rg_ZhiDanYuanGeWenBen(row, 2, n.phone);
      rg_HaoMaLieBiao.rg_ZhiDanYuanGeWenBen(row, 3, n.status);
      rg_HaoMaLieBiao.rg_ZhiDanYuanGeWenBen(row, 4, n.calltime);
      rg_HaoMaLieBiao.rg_ZhiDanYuanGeWenBen(row, 5, n.calldatetime);
      rg_HaoMaLieBiao.rg_ZhiDanYuanGeWenBen(row, 6, n.creationtime);
    }
  });
  if (filled && !r.Ok()) Tell(r.Message());
}

int32_t rg_ZuJianBuJu_RenWuJiHua::rg_PaiFaHaoMaFanYe(plat::Object* sender) {
  // Paging moves through the list shown: the staff member and plan of the load
  // that filled it. With a plan node selected there is no staff member to page.
  const Node* node = SelectedNode();
  if ((node != nullptr && node->plan) || !list_uid_ || !list_kid_) return 0;
  const int32_t current = rg_JiHuaHaoMaYeMa.load();
  const int32_t pages = rg_JiHuaHaoMaZongYeShu.load();
  int64_t page = 0;
  if (sender == &rg_ShouYeAnNiu) {
    page = 0;
  } else if (sender == &rg_ShangYiYeAnNiu) {
    // Previous and next store their target before the load; first, last and jump leave the stored
    // page to the reply.
    if (current < 1) return 0;
    page = int64_t{current} - 1;
    rg_JiHuaHaoMaYeMa.store(static_cast<int32_t>(page));
  } else if (sender == &rg_XiaYiYeAnNiu) {
    if (int64_t{current} >= int64_t{pages} - 1) return 0;
    page = int64_t{current} + 1;
    rg_JiHuaHaoMaYeMa.store(static_cast<int32_t>(page));
  } else if (sender == &rg_TiaoZhuanAnNiu) {
    // Jump uses the stored page, which typing set: typing 5 stored 4.
    page = current;
  } else if (sender == &rg_WeiYeAnNiu) {
    // With zero pages known this is -1, and the check below asks for nothing.
    page = int64_t{pages} - 1;
  } else {
    return 0;
  }
  if (page < 0) return 0;  // nothing before the first page is asked for
  rg_ChaXunPaiFaHaoMaYe(static_cast<int32_t>(page), *list_uid_, *list_kid_);
  return 0;
}

int32_t rg_ZuJianBuJu_RenWuJiHua::rg_YeMaShuRuBianHua(plat::Object*) {
  if (setting_page_text_) return 0;  // the load wrote it
  const int64_t typed = plat::ui::ReadLeadingInt(rg_YeMaBianJiKuang.Text());
  // Stores the typed number less one, kept at or above INT32_MIN. Typing 0 stores -1, which a jump
  // then ignores.
  rg_JiHuaHaoMaYeMa.store(static_cast<int32_t>(std::max<int64_t>(typed - 1, INT32_MIN)));
  return 0;
}

int32_t rg_ZuJianBuJu_RenWuJiHua::rg_YeMaZiFuGuoLv(plat::Object*, int32_t character) {
  // Returning 1 refuses the character with a beep; digits and the minus sign pass through.
  if ((character >= '0' && character <= '9') || character == '-') return 0;
  plat::ui::RefusalBeep();
  return 1;
}

int32_t rg_ZuJianBuJu_RenWuJiHua::rg_JiHuaYeAnNiuDanJi(plat::Object* sender) {
  if (sender == &rg_ShuaXinAnNiu) {
    rg_ShuaXinJiHuaRenYuanShu();
    return 0;
  }
  if (sender == &rg_XinZengJiHuaAnNiu) {
    rg_XinZengJiHuaChuangKou.ShowModal();
    return 0;
  }
  // These dialogs choose their plan themselves.
  if (sender == &rg_AnPaiRenYuanAnNiu) {
    rg_AnPaiRenYuanChuangKou.ShowModal();
    return 0;
  }
  if (sender == &rg_YiChuRenYuanAnNiu) {
    rg_YiChuRenYuanChuangKou.ShowModal();
    return 0;
  }
  if (sender == &rg_PaiFaHaoMaAnNiu) {
    rg_PaFaHaoMaChuangKou.ShowModal();
    return 0;
  }
  // The plan of the node selected now: the plan node itself, or a staff member's plan.
  const Node* node = SelectedNode();
  // A staff node yields its plan's kid, so edit and delete work from either kind of node.
  const std::optional<int32_t> kid = node != nullptr ? node->plan_kid : std::nullopt;
  if (sender == &rg_XiuGaiJiHuaAnNiu) {
    if (!kid) {
      Tell("请先选择左侧框中,任务计划的分组！");
      return 0;
    }
    rg_XuanZhongJiHuaID.store(*kid);
    rg_XuanZhongJiHuaMing = node->plan_label;
    rg_XiuGaiJiHuaChuangKou.ShowModal();
    return 0;
  }
  if (sender == &rg_ShanChuJiHuaAnNiu) {
    if (!kid) {
      plat::ui::rg_DingShiXinXiKuang("请先选择左侧任务计划", plat::ui::kMbOk, brenvo::kReminderCaption);
      return 0;
    }
    rg_XuanZhongJiHuaID.store(*kid);
    rg_XuanZhongJiHuaMing = node->plan_label;
    // The kid is held in a local before the confirmation runs, and the delete uses that value.
    const int32_t plan = *kid;
    if (program::rg_FangWuShanYanZhengMa(brenvo::MainWindowDialogs(),
                                         program::DeletePlanConfirmation(node->plan_label))) {
      rg_ShanChuRenWuJiHua(plan);
    }
    return 0;
  }
  return 0;
}

void rg_ZuJianBuJu_RenWuJiHua::rg_ShanChuRenWuJiHua(int32_t kid) {
  const std::string merchant = api::MerchantCondition();
  struct Step {
    const char* table;
    std::string condition;
    const char* what;
  };
  const Step steps[] = {
      {"t_callplan", api::Equals("kid", kid) + " and " + merchant, "删除任务计划失败："},
      {"t_callplan_userlist", api::Equals("kid", kid) + " and " + merchant, "移除任务计划的人员分组失败："},
      {"t_call_umberlist", api::Equals("plan_hid", kid) + " and " + merchant, "清除任务计划派发的号码失败："},
  };
  // Without the plan row nothing else is touched: a plan that stays keeps its links and numbers.
  const api::Result plan = api::Delete(steps[0].table, steps[0].condition);
  if (!plan.Ok()) {
    Tell(steps[0].what + plan.Message());
    return;
  }
  // Once the plan is gone its links and dispatch rows go too, whatever either reply says,
  // so that no number stays held by a plan nobody can reach.
  std::string failed;
  // Each later step runs whatever the one before replied; their failure messages are joined one
  // per line.
  for (size_t i = 1; i < std::size(steps); ++i) {
    const api::Result r = api::Delete(steps[i].table, steps[i].condition);
    if (!r.Ok()) failed += (failed.empty() ? "" : "\n") + std::string(steps[i].what) + r.Message();
  }
  // The tree refreshes once the plan row is gone, even when a later step failed.
  rg_ShuaXinJiHuaRenYuanShu();
  if (!failed.empty()) Tell(failed);
}

}  // namespace rg_com_RenWuJiHua

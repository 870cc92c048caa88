/*
 * Runs the dialog that hands out a number category's free numbers to the staff of a task plan.
 * Created resets the per-showing state and queues two pool loads, plans (type 0) and categories
 * (type 1). LoadList fills these into two check lists, while plan_ids_ and category_ids_ keep each
 * row's id by index. Choosing a plan loads its staff into the report list and records their plan
 * in rows_plan_; choosing a category shows its free count. The dispatch button checks the summed
 * quantities against the server's free count and asks for confirmation. It then runs
 * rg_ZhiXingPaFa as pool task type 2 through dispatching_, which writes each row's status and, on
 * end, reports and reloads.
 */
#include "plans/dispatch_dialog.h"

#include <utility>

#include "plans/plan_common.h"
#include "platform/ui/boxes.h"
#include "platform/ui/definition_texts.h"
#include "shell/api/api.h"
#include "shell/api/globals.h"
#include "shell/boxes.h"
#include "shell/pictures.h"

namespace rg_com_RenWuJiHua {

namespace {

// Load tags for the two lists' loads.
constexpr int kPlanList = 0;
constexpr int kCategoryList = 1;

// Column definitions handed to the staff list as one text through SetColumnText.
constexpr char kColumns[] =
    "0\n-1\n0\n50\nuid\n0\n-1\n0\n100\n人员名称\n0\n-1\n0\n100\n所属分组\n0\n-1\n0\n60\n已派发\n0\n-"
    "1\n0\n60\n数量\n0\n-"
    "1\n0\n150\n派发状态";
// Shown read-only in the flow box.
constexpr char kSteps[] =
    "1.选择需要派发号码的任务计划表.\r\n2.选择派发号码的库分组。\r\n3.接受号码的人员分组下人员，填写派发号码数量\r\n4."
    "点击派发号码，派发完毕,流程结束，手机APP即可查看。";
// Cells copied per row when a row is removed. The code uses column 0 for uid, 1 for staff name, 2
// for group name, 3 for the dispatched count, 4 for quantity and 5 for status.
constexpr int32_t kColumnCount = 6;

// A loaded row before it goes into a list: its display text and its parsed id, which is empty when
// the id did not parse.
struct ListItem {
  std::string text;
  std::optional<int32_t> id;
};

}  // namespace

// The pool's task event is bound once, for the object's life; Layout binds the rest.
rg_ChuangKou_PaFaHaoMa::rg_ChuangKou_PaFaHaoMa() {
  SetTitle("任务计划派发号码");
  rg_XianChengChi.rg_RenWuShiJian.BindMethod<&rg_ChuangKou_PaFaHaoMa::rg_PaFaRenWuChuLi>(this, target_.get());
}

// Calls NewShowing as Destroying does, so loads still queued fill nothing once the dialog goes.
rg_ChuangKou_PaFaHaoMa::~rg_ChuangKou_PaFaHaoMa() { loads_.NewShowing(); }

void rg_ChuangKou_PaFaHaoMa::Layout() {
  Created.BindMethod<&rg_ChuangKou_PaFaHaoMa::rg_PaFaChuShiHua>(this, target_.get());
  Destroying.BindMethod<&rg_ChuangKou_PaFaHaoMa::rg_PaFaXiaoHui>(this, target_.get());
  using plat::ui::Rgb;

  // The waiting strip starts hidden. rg_PaFaJianCha shows it when a run starts, and a refused
  // start or the run's end hides it again.
  rg_DengDaiKuang.SetLineStyle(3);
  rg_DengDaiKuang.SetFillColor(Rgb(255, 255, 0));
  rg_DengDaiKuang.SetVisible(false);
  Place(rg_DengDaiKuang, 407, 532, 456, 28);  // 101
  rg_DengDaiBiaoQian.SetText("不要关闭窗口,直到提示成功,正在派发,请耐心等待....");
  rg_DengDaiBiaoQian.SetTextColor(Rgb(255, 0, 0));
  rg_DengDaiBiaoQian.SetBackColor(Rgb(255, 255, 0));
  Place(rg_DengDaiBiaoQian, 17, 4, 387, 22, &rg_DengDaiKuang);  // 102
  Place(rg_ZongKuang, 7, 11, 872, 605);                         // 103
  rg_RenYuanKuang.SetText("派发号码人员列表【如需对单个派发移除其他人员即可】：");
  Place(rg_RenYuanKuang, 392, 108, 476, 486, &rg_ZongKuang);  // 104
  rg_RenYuanLieBiao.SetColumnText(kColumns);
  rg_RenYuanLieBiao.SetView(plat::ui::ReportList::kReportView);
  rg_RenYuanLieBiao.SetFullRowSelect(true);
  rg_RenYuanLieBiao.SetGridLines(true);
  rg_RenYuanLieBiao.SetAlwaysShowSelection(true);
  Place(rg_RenYuanLieBiao, 4, 53, 468, 392, &rg_RenYuanKuang);  // 105
  rg_YiChuRenYuanAnNiu.SetText("移除人员");
  rg_YiChuRenYuanAnNiu.SetToolTip("移除不需要派发号码的人员");
  rg_YiChuRenYuanAnNiu.SetColors(brenvo::ButtonColors(Rgb(255, 128, 64), Rgb(128, 64, 0), Rgb(255, 128, 0)));
  Place(rg_YiChuRenYuanAnNiu, 411, 21, 60, 28, &rg_RenYuanKuang);  // 106
  rg_TongJiKuang.SetLineStyle(3);
  Place(rg_TongJiKuang, 4, 449, 468, 32, &rg_RenYuanKuang);  // 107
  rg_LiJiPaFaAnNiu.SetText("立即派发");
  rg_LiJiPaFaAnNiu.SetToolTip("立即给人员派发号码");
  rg_LiJiPaFaAnNiu.SetColors(brenvo::ButtonColors(Rgb(0, 128, 255), Rgb(0, 121, 242), Rgb(0, 128, 255)));
  Place(rg_LiJiPaFaAnNiu, 404, 4, 60, 23, &rg_TongJiKuang);  // 108
  rg_KuHaoMaShuBiaoQian.SetText("库号码数：");
  rg_KuHaoMaShuBiaoQian.SetAlignment(plat::ui::Label::kCentre);
  Place(rg_KuHaoMaShuBiaoQian, 4, 6, 73, 20, &rg_TongJiKuang);  // 109
  rg_KuHaoMaShu.SetText("0");
  rg_KuHaoMaShu.SetAlignment(plat::ui::Label::kCentre);
  rg_KuHaoMaShu.SetTextColor(Rgb(32, 32, 255));
  rg_KuHaoMaShu.SetBackColor(Rgb(255, 255, 255));
  Place(rg_KuHaoMaShu, 76, 6, 55, 20, &rg_TongJiKuang);  // 110
  rg_RenShuBiaoQian.SetText("人数：");
  rg_RenShuBiaoQian.SetAlignment(plat::ui::Label::kCentre);
  Place(rg_RenShuBiaoQian, 134, 6, 55, 20, &rg_TongJiKuang);  // 111
  rg_RenShu.SetText("0");
  rg_RenShu.SetAlignment(plat::ui::Label::kCentre);
  rg_RenShu.SetTextColor(Rgb(0, 149, 0));
  rg_RenShu.SetBackColor(Rgb(255, 255, 255));
  Place(rg_RenShu, 189, 6, 55, 20, &rg_TongJiKuang);  // 112
  rg_XuQiuHaoMaBiaoQian.SetText("需求号码：");
  Place(rg_XuQiuHaoMaBiaoQian, 247, 6, 58, 20, &rg_TongJiKuang);  // 113
  rg_XuQiuHaoMa.SetText("0");
  rg_XuQiuHaoMa.SetAlignment(plat::ui::Label::kCentre);
  rg_XuQiuHaoMa.SetTextColor(Rgb(255, 0, 0));
  rg_XuQiuHaoMa.SetBackColor(Rgb(255, 255, 255));
  Place(rg_XuQiuHaoMa, 305, 6, 75, 20, &rg_TongJiKuang);  // 114
  rg_ShuLiangKuang.SetLineStyle(3);
  Place(rg_ShuLiangKuang, 207, 21, 196, 28, &rg_RenYuanKuang);  // 115
  rg_PaFaShuLiangBiaoQian.SetText("派发数量：");
  Place(rg_PaFaShuLiangBiaoQian, 12, 5, 56, 20, &rg_ShuLiangKuang);  // 116
  // Defaults to 500, with at most 5 characters typed. The text is not checked here;
  // rg_SheZhiPaFaShuLiang writes it into the rows as typed.
  rg_PaFaShuLiangKuang.SetText("500");
  rg_PaFaShuLiangKuang.SetAlignment(plat::ui::EditBox::kCentre);
  rg_PaFaShuLiangKuang.SetMaxLength(5);
  Place(rg_PaFaShuLiangKuang, 72, 5, 52, 20, &rg_ShuLiangKuang);  // 117
  rg_SheZhiAnNiu.SetText("设置");
  Place(rg_SheZhiAnNiu, 127, 3, 60, 23, &rg_ShuLiangKuang);  // 118
  rg_FenLeiKuang.SetText("库号码分组：");
  Place(rg_FenLeiKuang, 197, 108, 192, 486, &rg_ZongKuang);   // 119
  Place(rg_FenLeiLieBiao, 7, 21, 180, 456, &rg_FenLeiKuang);  // 120
  rg_JiHuaKuang.SetText("任务计划列表：");
  Place(rg_JiHuaKuang, 4, 108, 192, 486, &rg_ZongKuang);    // 121
  Place(rg_JiHuaLieBiao, 6, 21, 180, 456, &rg_JiHuaKuang);  // 122
  rg_ShuaXinAnNiu.SetText("刷新数据");
  rg_ShuaXinAnNiu.SetToolTip("将下列列表刷新");
  rg_ShuaXinAnNiu.SetColors(brenvo::ButtonColors(Rgb(128, 128, 128), Rgb(192, 192, 192), Rgb(128, 128, 64)));
  Place(rg_ShuaXinAnNiu, 698, 34, 72, 32, &rg_ZongKuang);  // 123
  rg_GuanBiAnNiu.SetText("关 闭");
  rg_GuanBiAnNiu.SetToolTip("关闭本窗口");
  rg_GuanBiAnNiu.SetColors(brenvo::ButtonColors(Rgb(128, 128, 128), Rgb(96, 96, 96), Rgb(128, 128, 128)));
  Place(rg_GuanBiAnNiu, 774, 34, 72, 32, &rg_ZongKuang);  // 124
  rg_LiuChengKuang.SetText("号码派发流程：");
  Place(rg_LiuChengKuang, 8, 10, 536, 80, &rg_ZongKuang);  // 125
  rg_LiuChengKuangWenBen.SetMultiLine(true);
  rg_LiuChengKuangWenBen.SetReadOnly(true);
  rg_LiuChengKuangWenBen.SetText(kSteps);
  rg_LiuChengKuangWenBen.SetTextColor(Rgb(51, 51, 51));
  rg_LiuChengKuangWenBen.SetBackColor(Rgb(236, 236, 236));
  Place(rg_LiuChengKuangWenBen, 8, 17, 520, 60, &rg_LiuChengKuang);  // 126

  // The four buttons share rg_PaFaDanJi, which tells them apart by sender; the set button and both
  // list changes have their own handlers.
  for (plat::ui::SuperButton* b : {&rg_YiChuRenYuanAnNiu, &rg_LiJiPaFaAnNiu, &rg_ShuaXinAnNiu, &rg_GuanBiAnNiu}) {
    b->Clicked.BindMethod<&rg_ChuangKou_PaFaHaoMa::rg_PaFaDanJi>(this, target_.get());
  }
  rg_SheZhiAnNiu.Clicked.BindMethod<&rg_ChuangKou_PaFaHaoMa::rg_SheZhiPaFaShuLiang>(this, target_.get());
  rg_FenLeiLieBiao.SelectionChanged.BindMethod<&rg_ChuangKou_PaFaHaoMa::rg_PaFaXuanZeBianHua>(this, target_.get());
  rg_JiHuaLieBiao.SelectionChanged.BindMethod<&rg_ChuangKou_PaFaHaoMa::rg_PaFaXuanZeBianHua>(this, target_.get());
}

int32_t rg_ChuangKou_PaFaHaoMa::rg_PaFaChuShiHua(plat::Object*) {
  // NewShowing before the clears keeps loads of an earlier showing from refilling this one.
  loads_.NewShowing();
  plan_ids_.clear();
  category_ids_.clear();
  // With rows_plan_ empty, no dispatch passes the plan check in rg_PaFaJianCha until a plan's
  // staff are loaded again.
  rows_plan_.reset();
  plans_loaded_ = false;
  categories_loaded_ = false;
  // Every opening starts with nothing chosen: only what the lists show counts.
  rg_PaFaJiHuaID.clear();
  rg_PaFaFenLeiID.clear();
  rg_FenLeiLieBiao.rg_DanXuanMoShi();
  rg_JiHuaLieBiao.rg_DanXuanMoShi();
  // The pool starts before the two loads are queued on it.
  rg_XianChengChi.Start();
  rg_ShuaXinJiHuaLieBiao();
  rg_ShuaXinFenLeiLieBiao();
  return 0;
}

int32_t rg_ChuangKou_PaFaHaoMa::rg_PaFaXiaoHui(plat::Object*) {
  // Cuts off list loads and closes dispatching_. The run's End handler still checks Stopped() and
  // HasNative() before touching controls.
  loads_.NewShowing();
  dispatching_.Close();
  return 0;
}

int32_t rg_ChuangKou_PaFaHaoMa::rg_PaFaRenWuChuLi(plat::Object* sender, Task* task) {
  // Only tasks from this dialog's own pool are handled. Type 0 loads plans, 1 loads categories,
  // and 2 is the run queued by dispatching_.Start; other types are ignored.
  if (sender != &rg_XianChengChi || task == nullptr) return 0;
  Task record;
  record.CopyMembers(*task);
  if (record.rg_RenWuLeiXing == 0) {
    rg_JiaZaiJiHuaLieBiao(record);
  } else if (record.rg_RenWuLeiXing == 1) {
    rg_JiaZaiFenLeiLieBiao(record);
  } else if (record.rg_RenWuLeiXing == 2) {
    brenvo::Job::RunTask(record);  // rg_ZhiXingPaFa
  }
  return 0;
}

void rg_ChuangKou_PaFaHaoMa::rg_ShuaXinJiHuaLieBiao() {
  Task task;
  task.rg_RenWuLeiXing = 0;
  loads_.Submit(rg_XianChengChi, task, kPlanList);
}

void rg_ChuangKou_PaFaHaoMa::rg_ShuaXinFenLeiLieBiao() {
  Task task;
  task.rg_RenWuLeiXing = 1;
  loads_.Submit(rg_XianChengChi, task, kCategoryList);
}

void rg_ChuangKou_PaFaHaoMa::rg_JiaZaiJiHuaLieBiao(const Task& task) { LoadList(task, true); }

void rg_ChuangKou_PaFaHaoMa::rg_JiaZaiFenLeiLieBiao(const Task& task) { LoadList(task, false); }

void rg_ChuangKou_PaFaHaoMa::LoadList(const Task& task, bool plans) {
  // Plans come from t_callplan in the server's order, each with its kid and staff count.
  // Categories come from t_numberType newest first, each with its tid and free-number count.
  const api::Result r = api::Query(plans ? "t_callplan" : "t_numberType", "*", api::MerchantCondition(),
                                   plans ? "" : "creationtime Desc");
  const api::ElementRange rows = r.OkRows();
  std::vector<ListItem> items;
  items.reserve(static_cast<size_t>(rows.size()));
  for (const api::Node row : rows) {
    // Checked before each row's count query, so a closed or reopened dialog stops querying at
    // once.
    if (!loads_.IsCurrent(task.load_tag)) return;
    const std::string id = row.Member(plans ? "kid" : "tid").Text();
    const std::string n = plans ? rg_HuoQuJiHuaRenShu(id) : rg_HuoQuKongXianHaoMaShu(id);
    // For example, names "A" with count "12" shows as "A(12)"; an id that does not parse goes into
    // the list as 0 but is kept empty.
    items.push_back({row.Member("names").Text() + "(" + n + ")", api::ParseId(id)});
  }
  // filled reports whether Fill ran the lambda, and it gates the error box, so a stale load says
  // nothing.
  const bool filled = loads_.Fill(task, [&] {
    plat::ui::CheckListBox& list = plans ? rg_JiHuaLieBiao : rg_FenLeiLieBiao;
    std::vector<std::optional<int32_t>>& ids = plans ? plan_ids_ : category_ids_;
    // ids is cleared with the list and grown in step with it, so list row i has ids[i].
    ids.clear();
    list.rg_QingKongXuanXiang();
    for (const ListItem& item : items) {
      // A failed add stops both at the same length and leaves the loaded flag unset.
      if (list.rg_TianJiaXuanXiang(item.text, item.id.value_or(0)) < 0) return;
      ids.push_back(item.id);
    }
    (plans ? plans_loaded_ : categories_loaded_) = true;
  });
  if (filled && !r.Ok()) rg_XinXiKuang(r.Message(), plat::ui::kMbOk, brenvo::kTipCaption);
}

// Free numbers are the category's rows in t_numberlist with status 0. The count comes back as
// text, as CountText gives it.
std::string rg_ChuangKou_PaFaHaoMa::rg_HuoQuKongXianHaoMaShu(const std::string& tid) {
  return api::CountText(api::Query(
      "t_numberlist", "COUNT(*)",
      api::MerchantCondition() + "  and " + api::Equals("tid", tid) + "  and " + api::Equals("status", "0")));
}

// Counts the t_call_umberlist rows that link this user to this plan, for column 3.
std::string rg_ChuangKou_PaFaHaoMa::rg_HuoQuYiPaFaShu(const std::string& uid, const std::string& kid) {
  return api::CountText(api::Query("t_call_umberlist", "COUNT(*)",
                                   api::MerchantCondition() + "  and (" + api::Equals("user_uid", uid) + " and " +
                                       api::Equals("plan_hid", kid) + ")"));
}

std::optional<int32_t> rg_ChuangKou_PaFaHaoMa::SelectedId(const plat::ui::CheckListBox& list,
                                                          const std::vector<std::optional<int32_t>>& ids) {
  // The list's selected row is used as an index into ids, which LoadList keeps in step. No
  // selection, an index past the end, or an id that did not parse all give no id.
  const int32_t index = list.SelectedIndex();
  if (index < 0 || static_cast<size_t>(index) >= ids.size()) return std::nullopt;
  return ids[static_cast<size_t>(index)];
}

// Called from the plan list's change handler, not through the pool, and each staff row costs one
// more count query.
void rg_ChuangKou_PaFaHaoMa::rg_JiaZaiPaFaRenYuan(int32_t kid) {
  const std::string plan = std::to_string(kid);
  const api::Result r =
      api::Query("callplanlist_vi", "*", api::MerchantCondition() + " and " + api::Equals("kid", kid));
  // The list is cleared and rows_plan_ is set before any row is added, so even a partly filled
  // list is tied to this plan.
  rg_RenYuanLieBiao.rg_QingKongLieBiao();
  rows_plan_ = kid;
  for (const api::Node row : r.OkRows()) {
    const std::string uid = row.Member("uid").Text();
    const std::string dispatched = rg_HuoQuYiPaFaShu(uid, plan);
    // Each row is added with an empty first text, then written cell by cell. A failed add stops
    // the load and keeps the rows so far. Column 4 stays empty until the set button writes it.
    const int32_t at = rg_RenYuanLieBiao.rg_TianJiaHang("");
    if (at < 0) return;
    rg_RenYuanLieBiao.rg_ZhiDanYuanGeWenBen(at, 0, uid);
    rg_RenYuanLieBiao.rg_ZhiDanYuanGeWenBen(at, 1, row.Member("renming").Text());
    rg_RenYuanLieBiao.rg_ZhiDanYuanGeWenBen(at, 2, row.Member("names").Text());
    rg_RenYuanLieBiao.rg_ZhiDanYuanGeWenBen(at, 3, dispatched);
    rg_RenYuanLieBiao.rg_ZhiDanYuanGeWenBen(at, 5, "待派发");
  }
  // A failed query is reported after the list was cleared.
  if (!r.Ok()) rg_XinXiKuang(r.Message(), plat::ui::kMbOk, brenvo::kTipCaption);
}

int32_t rg_ChuangKou_PaFaHaoMa::rg_PaFaXuanZeBianHua(plat::Object* sender) {
  // While a run is going, list changes do nothing, so the rows the run writes its status into by
  // index are not replaced.
  if (Running()) return 0;
  if (sender == &rg_JiHuaLieBiao) {
    // Emptying the list reports a change to no item: nothing changes then.
    if (rg_JiHuaLieBiao.SelectedIndex() < 0) return 0;
    // A selected row whose id did not parse clears the staff list and rows_plan_, so no dispatch
    // can pass the plan check.
    const std::optional<int32_t> kid = SelectedId(rg_JiHuaLieBiao, plan_ids_);
    rg_PaFaJiHuaID = kid ? std::to_string(*kid) : std::string();
    if (kid) {
      rg_JiaZaiPaFaRenYuan(*kid);
    } else {
      rg_RenYuanLieBiao.rg_QingKongLieBiao();
      rows_plan_.reset();
    }
    // The people count is the number of rows actually added.
    rg_RenShu.SetText(std::to_string(rg_RenYuanLieBiao.rg_QuHangShu()));
  } else if (sender == &rg_FenLeiLieBiao) {
    // An emptied category list changes nothing either.
    if (rg_FenLeiLieBiao.SelectedIndex() < 0) return 0;
    const std::optional<int32_t> tid = SelectedId(rg_FenLeiLieBiao, category_ids_);
    const std::string text = tid ? std::to_string(*tid) : std::string();
    // The free count is fetched again on each category choice; an id that did not parse shows 0.
    rg_KuHaoMaShu.SetText(tid ? rg_HuoQuKongXianHaoMaShu(text) : std::string("0"));
    rg_PaFaFenLeiID = text;
  }
  return 0;
}

// Sums column 4 over all rows in int64, skipping every quantity that is not positive. For example,
// "500", " 20x" and "-5" give 500 + 20 = 520.
int64_t rg_ChuangKou_PaFaHaoMa::Demand() const {
  int64_t sum = 0;
  const int32_t rows = rg_RenYuanLieBiao.rg_QuHangShu();
  for (int32_t i = 0; i < rows; ++i) {
    // Read as the server may read it at most (blanks and a sign, then the leading
    // digits), so the demand is never below what the run can dispatch.
    const int32_t quantity = plat::ui::ReadLeadingInt(rg_RenYuanLieBiao.rg_QuDanYuanGeWenBen(i, 4));
    if (quantity > 0) sum += quantity;
  }
  return sum;
}

int32_t rg_ChuangKou_PaFaHaoMa::rg_SheZhiPaFaShuLiang(plat::Object*) {
  // Ignored during a run.
  if (Running()) return 0;
  const std::string quantity = rg_PaFaShuLiangKuang.Text();
  // With no row selected, the box's text goes into every row's quantity. With one selected, only
  // that row gets it and the selection is dropped, so the next press sets all rows again. The
  // demand is then summed over all rows.
  const int32_t selected = rg_RenYuanLieBiao.rg_QuXuanZhongHang();
  if (selected < 0) {
    for (int32_t i = 0; i < rg_RenYuanLieBiao.rg_QuHangShu(); ++i)
      rg_RenYuanLieBiao.rg_ZhiDanYuanGeWenBen(i, 4, quantity);
  } else {
    rg_RenYuanLieBiao.rg_ZhiDanYuanGeWenBen(selected, 4, quantity);
    rg_RenYuanLieBiao.SelectRow(-1);
  }
  rg_XuQiuHaoMa.SetText(std::to_string(Demand()));
  return 0;
}

int32_t rg_ChuangKou_PaFaHaoMa::rg_PaFaDanJi(plat::Object* sender) {
  // Close always works, even mid-run, and Destroying then closes dispatching_. Every other button
  // is ignored while a run is going.
  if (sender == &rg_GuanBiAnNiu) {
    Close();
    return 0;
  }
  if (Running()) return 0;
  if (sender == &rg_ShuaXinAnNiu) {
    // Refresh drops the staff rows and their plan, so after the lists reload a dispatch needs a
    // plan chosen again.
    rg_RenYuanLieBiao.rg_QingKongLieBiao();
    rows_plan_.reset();
    rg_ShuaXinFenLeiLieBiao();
    rg_ShuaXinJiHuaLieBiao();
  } else if (sender == &rg_LiJiPaFaAnNiu) {
    rg_PaFaJianCha();
  } else if (sender == &rg_YiChuRenYuanAnNiu) {
    // Removal needs a selected row; rows_plan_ stays, as the remaining rows still belong to that
    // plan.
    const int32_t selected = rg_RenYuanLieBiao.rg_QuXuanZhongHang();
    if (selected < 0) {
      rg_XinXiKuang("请先选择下列表中的人员", plat::ui::kMbOk, brenvo::kTipCaption);
      return 0;
    }
    // The list deletes no single row: the others are written back in order.
    std::vector<std::vector<std::string>> kept;
    // All cells of every other row are copied in row order before the list is cleared.
    const int32_t rows = rg_RenYuanLieBiao.rg_QuHangShu();
    for (int32_t i = 0; i < rows; ++i) {
      if (i == selected) continue;
      std::vector<std::string> cells;
      for (int32_t c = 0; c < kColumnCount; ++c) cells.push_back(rg_RenYuanLieBiao.rg_QuDanYuanGeWenBen(i, c));
      kept.push_back(std::move(cells));
    }
    // Rebuilt from the copies; a failed add ends the rebuild, keeping the rows before it.
    rg_RenYuanLieBiao.rg_QingKongLieBiao();
    for (const auto& cells : kept) {
      const int32_t at = rg_RenYuanLieBiao.rg_TianJiaHang(cells[0]);
      if (at < 0) break;
      for (int32_t c = 1; c < kColumnCount; ++c) rg_RenYuanLieBiao.rg_ZhiDanYuanGeWenBen(at, c, cells[c]);
    }
    // Both counts are recomputed, since the removed row may have had a quantity.
    rg_RenShu.SetText(std::to_string(rg_RenYuanLieBiao.rg_QuHangShu()));
    rg_XuQiuHaoMa.SetText(std::to_string(Demand()));
  }
  return 0;
}

void rg_ChuangKou_PaFaHaoMa::rg_PaFaJianCha() {
  // A list with no native window, or with no rows, stops before any query.
  const int32_t rows = rg_RenYuanLieBiao.rg_QuHangShu();
  if (!rg_RenYuanLieBiao.HasNative() || rows == 0) {
    rg_XinXiKuang("没有需要派发的人员信息", plat::ui::kMbOk, brenvo::kTipCaption);
    return;
  }
  // The demand of the rows as they are now, against the free count as the server has it now.
  const int64_t demand = Demand();
  rg_XuQiuHaoMa.SetText(std::to_string(demand));
  // The category as shown now, not as the change handler stored it.
  const std::optional<int32_t> tid = SelectedId(rg_FenLeiLieBiao, category_ids_);
  // With no category selected, free stays 0, so any positive demand fails the quantity check. A
  // zero demand passes it and is then stopped by the selection check.
  int64_t free = 0;
  if (tid) {
    const api::Result r = api::Query(
        "t_numberlist", "COUNT(*)",
        api::MerchantCondition() + "  and " + api::Equals("tid", *tid) + "  and " + api::Equals("status", "0"));
    const int32_t count = api::ParseCount(api::CountText(r));
    // An unreadable count is refused even after a successful query, with the no-connection text
    // shown in place of a server message.
    if (!r.Ok() || count < 0) {
      rg_XinXiKuang(r.Ok() ? std::string(api::kNoConnection) : r.Message(), plat::ui::kMbOk, brenvo::kTipCaption);
      return;
    }
    free = count;
    // The label is refreshed with the server's current free count.
    rg_KuHaoMaShu.SetText(std::to_string(count));
  }
  // Demand may equal the free count but not exceed it; for example, 520 against 519 free is
  // refused.
  if (demand > free) {
    rg_XinXiKuang("需要派发的数量超过了号码库的数量,请纠正！", plat::ui::kMbOk, brenvo::kTipCaption);
    return;
  }
  // The plan shown selected, when the rows are its staff.
  std::optional<int32_t> kid = SelectedId(rg_JiHuaLieBiao, plan_ids_);
  // kid must equal rows_plan_, the plan the rows were loaded for. Otherwise the plan id is cleared
  // and the check below refuses.
  if (kid != rows_plan_) kid.reset();
  rg_PaFaJiHuaID = kid ? std::to_string(*kid) : std::string();
  rg_PaFaFenLeiID = tid ? std::to_string(*tid) : std::string();
  if (rg_PaFaFenLeiID.empty() || rg_PaFaJiHuaID.empty()) {
    rg_XinXiKuang("库分组或任务计划分组未选择,请先选择", plat::ui::kMbOk, brenvo::kTipCaption);
    return;
  }
  // Only a yes answer goes on.
  if (rg_XinXiKuang("是否派发号码给上述列表中的人员？", plat::ui::kMbYesNo, brenvo::kTipCaption) != plat::ui::kIdYes)
    return;
  // The native window is rechecked after the box returns, before any control is touched.
  if (!HasNative()) return;

  // The run gets a copy of the plan, the category, and each row's uid, name and quantity text as
  // they are now. Later list edits do not change what is dispatched, and order row i is list row
  // i, where the run writes its status.
  RunOrder order;
  order.plan = rg_PaFaJiHuaID;
  order.category = rg_PaFaFenLeiID;
  const int32_t count = rg_RenYuanLieBiao.rg_QuHangShu();
  for (int32_t i = 0; i < count; ++i) {
    order.rows.push_back({rg_RenYuanLieBiao.rg_QuDanYuanGeWenBen(i, 0), rg_RenYuanLieBiao.rg_QuDanYuanGeWenBen(i, 1),
                          rg_RenYuanLieBiao.rg_QuDanYuanGeWenBen(i, 4)});
  }
  // Controls that could change rows or start another run are disabled before Start.
  SetRunControls(false);
  rg_DengDaiKuang.SetVisible(true);
  rg_DengDaiKuang.BringToFront();
  Task task;
  task.rg_RenWuLeiXing = 2;
  // When Start refuses the run, the controls are enabled again and the waiting strip is hidden.
  if (!dispatching_.Start(rg_XianChengChi, task,
                          [this, order = std::move(order)](brenvo::JobRun& run) { rg_ZhiXingPaFa(run, order); })) {
    SetRunControls(true);
    rg_DengDaiKuang.SetVisible(false);
  }
}

// The close button is not among these, so the dialog can still be shut during a run.
void rg_ChuangKou_PaFaHaoMa::SetRunControls(bool enabled) {
  rg_LiJiPaFaAnNiu.SetEnabled(enabled);
  rg_SheZhiAnNiu.SetEnabled(enabled);
  rg_YiChuRenYuanAnNiu.SetEnabled(enabled);
  rg_JiHuaLieBiao.SetEnabled(enabled);
  rg_FenLeiLieBiao.SetEnabled(enabled);
  rg_ShuaXinAnNiu.SetEnabled(enabled);
  rg_PaFaShuLiangKuang.SetEnabled(enabled);
}

// For example, 3 successes and failures for "A" and "B" report 3 succeeded and 2 failed, then list
// A、B.
std::string rg_ChuangKou_PaFaHaoMa::RunReport(const RunOutcome& outcome) {
  std::string text = "操作完成!\n派发成功" + std::to_string(outcome.succeeded) + "人,失败" +
                     std::to_string(outcome.failed.size()) + "人。";
  if (!outcome.failed.empty()) {
    text += "\n派发失败的人员：";
    for (size_t i = 0; i < outcome.failed.size(); ++i) text += (i == 0 ? "" : "、") + outcome.failed[i];
  }
  return text;
}

// Runs as the pool's type-2 task and writes to the list only through run.Progress. A false from
// Progress returns without End, so no report is shown.
void rg_ChuangKou_PaFaHaoMa::rg_ZhiXingPaFa(brenvo::JobRun& run, const RunOrder& order) {
  RunOutcome outcome;
  for (size_t i = 0; i < order.rows.size(); ++i) {
    const int32_t row = static_cast<int32_t>(i);
    const RunRow& r = order.rows[i];
    // Each row is marked as being dispatched before its request.
    if (!run.Progress([&] { rg_RenYuanLieBiao.rg_ZhiDanYuanGeWenBen(row, 5, "正在派发..."); })) return;
    // One request per row, carrying the quantity text as typed. A failure is recorded under the
    // row's name, or its uid when the name is empty, and the later rows still run.
    const api::Result reply = api::Dispatch(order.plan, r.uid, order.category, r.quantity);
    if (reply.Ok()) {
      ++outcome.succeeded;
    } else {
      outcome.failed.push_back(r.name.empty() ? r.uid : r.name);
    }
    // The server's message, success or failure, becomes the row's status cell.
    const std::string status = reply.Message();
    if (!run.Progress([&] { rg_RenYuanLieBiao.rg_ZhiDanYuanGeWenBen(row, 5, status); })) return;
  }
  // The End handler shows the report first.
  run.End([&](bool) {
    rg_XinXiKuang(RunReport(outcome), plat::ui::kMbOk, brenvo::kTipCaption);
    // Only when the run was not stopped and the window still exists are the controls restored, the
    // rows and chosen ids cleared, and both lists reloaded so the free counts are current.
    if (run.Stopped() || !HasNative()) return;
    SetRunControls(true);
    rg_DengDaiKuang.SetVisible(false);
    rg_RenYuanLieBiao.rg_QingKongLieBiao();
    rows_plan_.reset();
    rg_PaFaJiHuaID.clear();
    rg_PaFaFenLeiID.clear();
    rg_ShuaXinFenLeiLieBiao();
    rg_ShuaXinJiHuaLieBiao();
  });
}

}  // namespace rg_com_RenWuJiHua

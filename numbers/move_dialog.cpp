/*
 * Moves every number of one category into another. Creating the dialog starts a new showing,
 * starts its pool and queues a category load. The worker queries the categories and their counts,
 * then fills both combo boxes with the same "name(count)" items, whose item data is the tid.
 * Confirming updates the tid of the merchant's numbers in the source category, raises the page's
 * tree flag and reloads both lists so the counts change.
 */
#include "numbers/move_dialog.h"

#include <utility>
#include <vector>

#include "numbers/number_page.h"
#include "platform/ui/boxes.h"
#include "shell/api/api.h"
#include "shell/api/globals.h"
#include "shell/boxes.h"
#include "shell/pictures.h"

namespace rg_com_HaoMaKuBuJuLei {

namespace {
// The brenvo::Loads list the category load is submitted under; IsCurrent is checked against it
// before anything is filled.
constexpr int kCategoryLists = 0;

// One category read on the worker and kept until the fill on the UI thread: its tid and its
// "name(count)" text.
struct Category {
  int32_t tid = 0;
  std::string text;
};
}  // namespace

rg_ChuangKou_HaoMaFenLeiDiaoDong::rg_ChuangKou_HaoMaFenLeiDiaoDong() {
  SetTitle("号码分类调动");
  rg_XianChengChi.rg_RenWuShiJian.BindMethod<&rg_ChuangKou_HaoMaFenLeiDiaoDong::rg_RenWuChuLi>(this, target_.get());
}

// Ending the showing here keeps a load still on the worker from filling this dialog's controls.
rg_ChuangKou_HaoMaFenLeiDiaoDong::~rg_ChuangKou_HaoMaFenLeiDiaoDong() { loads_.NewShowing(); }

void rg_ChuangKou_HaoMaFenLeiDiaoDong::Layout() {
  Created.BindMethod<&rg_ChuangKou_HaoMaFenLeiDiaoDong::rg_ChuangJian>(this, target_.get());
  Destroying.BindMethod<&rg_ChuangKou_HaoMaFenLeiDiaoDong::rg_XiaoHui>(this, target_.get());

  rg_YuanFenLeiBiaoQian.SetText("需要调动的分类：");
  Place(rg_YuanFenLeiBiaoQian, 39, 11, 196, 20);  // 101
  rg_YuanFenLeiZuHeKuang.SetCueText("请选择号码的分类");
  Place(rg_YuanFenLeiZuHeKuang, 39, 39, 284, 24);  // 102
  rg_MuBiaoFenLeiBiaoQian.SetText("选择调动至的分类：");
  Place(rg_MuBiaoFenLeiBiaoQian, 39, 68, 196, 20);  // 103
  rg_MuBiaoFenLeiZuHeKuang.SetCueText("请选择号码的分类");
  Place(rg_MuBiaoFenLeiZuHeKuang, 39, 96, 284, 24);  // 104

  const plat::ui::Color olive = plat::ui::Rgb(128, 128, 0);
  const plat::ui::Color grey = plat::ui::Rgb(128, 128, 128);
  rg_QueRenAnNiu.SetText("确 认");
  rg_QueRenAnNiu.SetToolTip("确认调动分类");
  rg_QueRenAnNiu.SetColors(brenvo::ButtonColors(olive, olive));
  Place(rg_QueRenAnNiu, 56, 131, 92, 36);  // 105
  rg_GuanBiAnNiu.SetText("关 闭");
  rg_GuanBiAnNiu.SetToolTip("关闭本窗口");
  rg_GuanBiAnNiu.SetColors(brenvo::ButtonColors(grey, grey));
  Place(rg_GuanBiAnNiu, 204, 131, 92, 36);  // 106
  for (plat::ui::SuperButton* b : {&rg_QueRenAnNiu, &rg_GuanBiAnNiu}) {
    b->Clicked.BindMethod<&rg_ChuangKou_HaoMaFenLeiDiaoDong::rg_ChuLiAnNiuDanJi>(this, target_.get());
  }
}

int32_t rg_ChuangKou_HaoMaFenLeiDiaoDong::rg_ChuangJian(plat::Object*) {
  // The new showing comes first, so loads left from an earlier showing fill nothing.
  loads_.NewShowing();
  rg_XianChengChi.Start();
  rg_TiJiaoJiaZaiRenWu();
  return 0;
}

int32_t rg_ChuangKou_HaoMaFenLeiDiaoDong::rg_XiaoHui(plat::Object*) {
  loads_.NewShowing();
  return 0;
}

void rg_ChuangKou_HaoMaFenLeiDiaoDong::rg_TiJiaoJiaZaiRenWu() {
  Task task;
  task.rg_RenWuLeiXing = 0;
  loads_.Submit(rg_XianChengChi, task, kCategoryLists);
}

int32_t rg_ChuangKou_HaoMaFenLeiDiaoDong::rg_RenWuChuLi(plat::Object* sender, Task* task) {
  if (sender != &rg_XianChengChi || task == nullptr) return 0;
  Task record;
  // The worker reads from its own copy of the task's members.
  record.CopyMembers(*task);
  if (record.rg_RenWuLeiXing == 0) rg_JiaZaiFenLeiXiaLa(record);
  return 0;
}

void rg_ChuangKou_HaoMaFenLeiDiaoDong::rg_JiaZaiFenLeiXiaLa(const Task& task) {
  const api::Result r = rg_ZuJianBuJu_HaoMaKu::QueryCategories();
  if (!r.Ok()) {
    // The lists keep what they hold; the user learns why nothing came.
    if (loads_.IsCurrent(task.load_tag))
      plat::ui::rg_DingShiXinXiKuang(r.Message(), plat::ui::kMbOk, brenvo::kReminderCaption);
    return;
  }
  const api::ElementRange rows = r.Rows().Elements();
  // With no categories returned, both lists keep what they had.
  if (rows.empty()) return;
  std::vector<Category> read;
  for (const api::Node row : rows) {
    // Each row costs a count query, so a load that has gone stale stops between rows instead of
    // finishing.
    if (!loads_.IsCurrent(task.load_tag)) return;
    // A category without a usable id cannot be moved from or into.
    const std::optional<int32_t> tid = api::ParseId(row.Member("tid").Text());
    if (!tid) continue;
    const std::string tid_text = std::to_string(*tid);
    read.push_back(
        {*tid, row.Member("names").Text() + "(" + rg_ZuJianBuJu_HaoMaKu::rg_HuoQuFenLeiHaoMaShu(tid_text) + ")"});
  }
  // Both lists are emptied and refilled together on the UI thread, so an item's index names the
  // same category in each.
  loads_.Fill(task, [&] {
    rg_YuanFenLeiZuHeKuang.rg_QingKongXiangMu();
    rg_MuBiaoFenLeiZuHeKuang.rg_QingKongXiangMu();
    for (const Category& c : read) {
      rg_YuanFenLeiZuHeKuang.rg_TianJiaXiangMu(c.text, c.tid);
      rg_MuBiaoFenLeiZuHeKuang.rg_TianJiaXiangMu(c.text, c.tid);
    }
  });
}

int32_t rg_ChuangKou_HaoMaFenLeiDiaoDong::rg_ChuLiAnNiuDanJi(plat::Object* sender) {
  if (sender == &rg_GuanBiAnNiu) {
    Close();
    return 0;
  }
  if (sender != &rg_QueRenAnNiu) return 0;
  // Only the source box is asked whether its window exists; without one the click counts as no
  // choice.
  const int32_t source = rg_YuanFenLeiZuHeKuang.HasNative() ? rg_YuanFenLeiZuHeKuang.rg_QuXuanZhongXiang() : -1;
  if (source < 0) {
    rg_XinXiKuang("请选择需要调动的分类", plat::ui::kMbOk, brenvo::kTipCaption);
    return 0;
  }
  const int32_t target = rg_MuBiaoFenLeiZuHeKuang.rg_QuXuanZhongXiang();
  if (target < 0) {
    rg_XinXiKuang("请选择调动至的分类", plat::ui::kMbOk, brenvo::kTipCaption);
    return 0;
  }
  // Any answer but OK leaves both categories as they are.
  if (rg_XinXiKuang("请注意,是否确认调动分类下所有号码？", plat::ui::kMbOkCancel, brenvo::kTipCaption) !=
      plat::ui::kIdOk)
    return 0;
  // The item data are the tids stored at fill time, not the list indexes.
  rg_DiaoDongFenLeiHaoMa(rg_YuanFenLeiZuHeKuang.rg_QuXiangMuShuJu(source),
                         rg_MuBiaoFenLeiZuHeKuang.rg_QuXiangMuShuJu(target));
  return 0;
}

void rg_ChuangKou_HaoMaFenLeiDiaoDong::rg_DiaoDongFenLeiHaoMa(int32_t source, int32_t target) {
  // Sets tid to target on the merchant's numbers whose tid is source. The reply message is shown
  // whether the update worked or not.
  const std::string value = api::Equals("tid", target);
  const std::string condition = api::Equals("tid", source) + " and  " + api::MerchantCondition();
  const api::Result r = api::Update("t_numberlist", value, condition);
  rg_XinXiKuang(r.Message(), plat::ui::kMbOk, brenvo::kTipCaption);
  // The raised flag makes the number page reload its tree at its next focus; the reload here
  // updates the counts in this dialog.
  rg_FenZuXuShuaXin.Set();
  rg_TiJiaoJiaZaiRenWu();
}

}  // namespace rg_com_HaoMaKuBuJuLei

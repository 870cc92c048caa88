/*
 * Lets the user tick staff of one group and move them into another. Created resets the dialog's
 * state, starts the pool and submits the group load. The pool's handler runs on a worker, queries
 * the server and hands its rows to loads_.Fill, which fills the two combo boxes or the staff list.
 * Choosing a source group submits a staff load for it, and that fill records the group in
 * list_group_. Confirm builds an update limited to the ticked uids still in list_group_, asks for
 * confirmation, then reloads both lists and raises the staff page's refresh flags.
 */
#include "staff/move_dialog.h"

#include <utility>
#include <vector>

#include "platform/ui/boxes.h"
#include "shell/api/api.h"
#include "shell/api/globals.h"
#include "shell/boxes.h"
#include "shell/confirm_code.h"
#include "shell/page_routines.h"
#include "shell/pictures.h"

namespace rg_com_ZuJianBuJuLei {

namespace program = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong;

namespace {
// Slots passed to loads_.Submit: one for the group lists, one for the staff list.
constexpr int kGroupLists = 0;
constexpr int kStaffList = 1;

// Four columns, each given as five lines ending in its header text. The fill leaves column 0 empty
// and writes uid, name and phone to columns 1 to 3, where Move reads them back.
constexpr const char kColumns[] =
    "0\n-1\n0\n70\n状态\n"
    "0\n-1\n0\n60\nid\n"
    "0\n-1\n0\n150\n姓名\n"
    "0\n-1\n0\n200\n登录账号\n";

// A group as the worker read it: its combo item text, and its hid, which becomes the item's data.
struct GroupItem {
  std::string text;
  int32_t hid;
};
// A staff row as the worker read it, copied into the list on the UI thread.
struct StaffRow {
  std::string uid, names, phone;
};

// The box naming the ticked rows that cannot be moved (at most ten of them).
std::string UnusableRowsText(const std::vector<std::string>& rows) {
  // With 12 rows the text names rows 0 to 9 joined by 、 and ends in 等12人; with 3 rows it names all
  // three and adds nothing.
  constexpr size_t kNamed = 10;
  std::string text = "下列人员的id无效,无法调动：";
  for (size_t i = 0; i < rows.size() && i < kNamed; ++i) text += (i == 0 ? "" : "、") + rows[i];
  if (rows.size() > kNamed) text += "等" + std::to_string(rows.size()) + "人";
  return text;
}
}  // namespace

rg_ChuangKou_RenYuanDiaoDong::rg_ChuangKou_RenYuanDiaoDong() {
  SetTitle("人员调动");
  // The pool's task event runs rg_DiaoDongRenWuChuLi, which acts only when the sender is this
  // pool.
  rg_XianChengChi.rg_RenWuShiJian.BindMethod<&rg_ChuangKou_RenYuanDiaoDong::rg_DiaoDongRenWuChuLi>(this, target_.get());
}

// Ends the loads' current showing, as Destroying does, before the window's members are destroyed.
rg_ChuangKou_RenYuanDiaoDong::~rg_ChuangKou_RenYuanDiaoDong() { loads_.NewShowing(); }

void rg_ChuangKou_RenYuanDiaoDong::Layout() {
  Created.BindMethod<&rg_ChuangKou_RenYuanDiaoDong::rg_DiaoDongChuangJian>(this, target_.get());
  Destroying.BindMethod<&rg_ChuangKou_RenYuanDiaoDong::rg_DiaoDongXiaoHui>(this, target_.get());

  rg_ZhuanRuFenZuBiaoQian.SetText("下列表中选中后转入的分组：");
  Place(rg_ZhuanRuFenZuBiaoQian, 235, 8, 212, 24);  // 101
  rg_FanXuanAnNiu.SetText("反 选");
  Place(rg_FanXuanAnNiu, 306, 68, 68, 25);  // 102
  rg_ZhuanRuFenZuKuang.SetCueText("请选择人员分组");
  rg_ZhuanRuFenZuKuang.SetItemHeightExtra(2);
  Place(rg_ZhuanRuFenZuKuang, 235, 35, 212, 28);  // 103
  rg_RenYuanBiaoQian.SetText("请选择需要转出的人员：");
  Place(rg_RenYuanBiaoQian, 4, 68, 212, 24);  // 104
  rg_ZhuanChuFenZuBiaoQian.SetText("请选择需要转出的分组：");
  Place(rg_ZhuanChuFenZuBiaoQian, 3, 7, 212, 24);  // 105
  rg_ZhuanChuFenZuKuang.SetCueText("请选择人员分组");
  rg_ZhuanChuFenZuKuang.SetItemHeightExtra(2);
  Place(rg_ZhuanChuFenZuKuang, 3, 35, 212, 28);  // 106
  rg_RenYuanLieBiao.SetColumnText(kColumns);
  rg_RenYuanLieBiao.SetView(plat::ui::ReportList::kReportView);
  rg_RenYuanLieBiao.SetGridLines(true);
  rg_RenYuanLieBiao.SetFullRowSelect(true);
  rg_RenYuanLieBiao.SetHeaderDragDrop(true);
  rg_RenYuanLieBiao.SetCheckBoxes(true);
  rg_RenYuanLieBiao.SetSingleSelection(true);
  Place(rg_RenYuanLieBiao, 5, 96, 655, 336);  // 107
  rg_QuanXuanAnNiu.SetText("全 选");
  Place(rg_QuanXuanAnNiu, 234, 68, 68, 25);  // 108

  rg_QueRenAnNiu.SetText("确 认");
  rg_QueRenAnNiu.SetToolTip("确认调动人员");
  rg_QueRenAnNiu.SetColors(brenvo::ButtonColors(plat::ui::Rgb(0, 224, 128), plat::ui::Rgb(0, 196, 113)));
  Place(rg_QueRenAnNiu, 459, 24, 92, 30);  // 109
  rg_GuanBiAnNiu.SetText("关 闭");
  rg_GuanBiAnNiu.SetToolTip("关闭本窗口");
  rg_GuanBiAnNiu.SetColors(brenvo::ButtonColors(plat::ui::Rgb(128, 128, 128), plat::ui::Rgb(96, 96, 96)));
  Place(rg_GuanBiAnNiu, 559, 24, 92, 30);  // 110

  for (plat::ui::ComboBox* c : {&rg_ZhuanRuFenZuKuang, &rg_ZhuanChuFenZuKuang}) {
    // Both boxes share this handler, which acts only for the source box, so a change of target
    // loads nothing.
    c->SelectionChanged.BindMethod<&rg_ChuangKou_RenYuanDiaoDong::rg_ZhuanChuFenZuXuanZe>(this, target_.get());
  }
  for (plat::ui::PushButton* b : {&rg_FanXuanAnNiu, &rg_QuanXuanAnNiu}) {
    // One handler serves both buttons and tells them apart by sender, as rg_QueRenDiaoDong does
    // for confirm and close.
    b->Clicked.BindMethod<&rg_ChuangKou_RenYuanDiaoDong::rg_QuanXuanFanXuan>(this, target_.get());
  }
  for (plat::ui::SuperButton* b : {&rg_QueRenAnNiu, &rg_GuanBiAnNiu}) {
    b->Clicked.BindMethod<&rg_ChuangKou_RenYuanDiaoDong::rg_QueRenDiaoDong>(this, target_.get());
  }
}

int32_t rg_ChuangKou_RenYuanDiaoDong::rg_DiaoDongChuangJian(plat::Object*) {
  // A fresh showing resets the state of an earlier one, and the pool is started before the first
  // load is submitted to it.
  loads_.NewShowing();
  list_group_ = -1;
  list_group_text_.clear();
  keep_source_ = -1;
  rg_XianChengChi.Start();
  rg_ShuaXinFenZu();
  return 0;
}

int32_t rg_ChuangKou_RenYuanDiaoDong::rg_DiaoDongXiaoHui(plat::Object*) {
  loads_.NewShowing();
  return 0;
}

void rg_ChuangKou_RenYuanDiaoDong::rg_ShuaXinFenZu() {
  Task task;
  task.rg_RenWuLeiXing = 0;
  loads_.Submit(rg_XianChengChi, task, kGroupLists);
}

void rg_ChuangKou_RenYuanDiaoDong::rg_ShuaXinRenYuan(int32_t group) {
  Task task;
  task.rg_RenWuLeiXing = 1;
  // rg_ZhengShu1 carries the group's hid to rg_JiaZaiRenYuan.
  task.rg_ZhengShu1 = group;
  // A staff-list load answers the staff list's refresh flag.
  rg_LieBiaoXuShuaXin.Clear();
  // When Submit returns 0, the flag is raised again so that the refresh cleared above is not lost.
  if (loads_.Submit(rg_XianChengChi, task, kStaffList) == 0) rg_LieBiaoXuShuaXin.Set();
}

int32_t rg_ChuangKou_RenYuanDiaoDong::rg_DiaoDongRenWuChuLi(plat::Object* sender, Task* task) {
  // Runs on the worker thread. The task is copied into a record and dispatched by kind: 0 loads
  // the groups, and 1 loads the staff of group rg_ZhengShu1. Other kinds are ignored.
  if (sender != &rg_XianChengChi || task == nullptr) return 0;
  Task record;
  record.CopyMembers(*task);
  if (record.rg_RenWuLeiXing == 0) {
    rg_JiaZaiFenZu(record);
  } else if (record.rg_RenWuLeiXing == 1) {
    rg_JiaZaiRenYuan(record);
  }
  return 0;
}

int32_t rg_ChuangKou_RenYuanDiaoDong::rg_ZhuanChuFenZuXuanZe(plat::Object* sender) {
  if (sender != &rg_ZhuanChuFenZuKuang) return 0;
  // The item data is the group's hid. With nothing chosen (index -1), no load is submitted.
  const int32_t index = rg_ZhuanChuFenZuKuang.rg_QuXuanZhongXiang();
  if (index < 0) return 0;
  rg_ShuaXinRenYuan(rg_ZhuanChuFenZuKuang.rg_QuXiangMuShuJu(index));
  return 0;
}

void rg_ChuangKou_RenYuanDiaoDong::rg_JiaZaiFenZu(const Task& task) {
  // Worker: reads every group of the merchant, newest first. Each item's text is the group's name
  // followed by its count text in parentheses.
  const api::Result r = api::Query("t_agent_userlist_type", "*", api::MerchantCondition(), "creationtime Desc");
  std::vector<GroupItem> items;
  for (const api::Node row : r.Rows().Elements()) {
    const std::string hid = row.Member("hid").Text();
    const std::optional<int32_t> id = api::ParseId(hid);
    if (!id) continue;  // a group without a usable id cannot be chosen
    items.push_back({row.Member("names").Text() + "(" + program::rg_HuoQuFenZuRenShu(hid) + ")", *id});
  }
  // UI side of the load. A failed query only shows its message, and an empty result leaves the
  // boxes as they were. Otherwise both boxes are cleared and refilled with the same items. Only
  // the source box gets keep_source_ selected again, so the target box is left with no choice.
  loads_.Fill(task, [&] {
    if (!r.Ok()) {
      rg_XinXiKuang(r.Message(), plat::ui::kMbOk, brenvo::kTipCaption);
      return;
    }
    if (items.empty()) return;
    rg_ZhuanChuFenZuKuang.rg_QingKongXiangMu();
    rg_ZhuanRuFenZuKuang.rg_QingKongXiangMu();
    for (const GroupItem& g : items) {
      const int32_t index = rg_ZhuanChuFenZuKuang.rg_TianJiaXiangMu(g.text, g.hid);
      rg_ZhuanRuFenZuKuang.rg_TianJiaXiangMu(g.text, g.hid);
      // After a move the source group stays chosen.
      if (g.hid == keep_source_ && index >= 0) rg_ZhuanChuFenZuKuang.rg_ZhiXuanZhongXiang(index);
    }
  });
}

void rg_ChuangKou_RenYuanDiaoDong::rg_JiaZaiRenYuan(const Task& task) {
  const int32_t group = task.rg_ZhengShu1;
  const std::string condition = api::MerchantCondition() + " and " + api::Equals("rtypeid", group);
  const api::Result r = api::Query("t_agent_userlist", "*", condition, "creationtime Desc");
  std::vector<StaffRow> read;
  for (const api::Node row : r.Rows().Elements()) {
    read.push_back({row.Member("uid").Text(), row.Member("names").Text(), row.Member("phone").Text()});
  }
  // list_group_ is set before the result is checked, so a failed query leaves an empty list tied
  // to the group asked for. The fill stops at the first row the list refuses to add.
  loads_.Fill(task, [&] {
    rg_RenYuanLieBiao.rg_QingKongLieBiao();
    list_group_ = group;
    list_group_text_.clear();  // no text of an earlier group when the box lacks this one
    list_group_text_ = ListGroupText();
    if (!r.Ok()) {
      rg_XinXiKuang(r.Message(), plat::ui::kMbOk, brenvo::kTipCaption);
      return;
    }
    for (const StaffRow& s : read) {
      const int32_t row = rg_RenYuanLieBiao.rg_TianJiaHang("");
      if (row < 0) return;
      rg_RenYuanLieBiao.rg_ZhiDanYuanGeWenBen(row, 1, s.uid);
      rg_RenYuanLieBiao.rg_ZhiDanYuanGeWenBen(row, 2, s.names);
      rg_RenYuanLieBiao.rg_ZhiDanYuanGeWenBen(row, 3, s.phone);
    }
  });
}

int32_t rg_ChuangKou_RenYuanDiaoDong::rg_QuanXuanFanXuan(plat::Object* sender) {
  // Select-all ticks every row; the other button unticks every row.
  const bool tick = sender == &rg_QuanXuanAnNiu;
  if (!tick && sender != &rg_FanXuanAnNiu) return 0;
  for (int32_t row = 0; row < rg_RenYuanLieBiao.rg_QuHangShu(); ++row) rg_RenYuanLieBiao.SetRowChecked(row, tick);
  return 0;
}

int32_t rg_ChuangKou_RenYuanDiaoDong::rg_QueRenDiaoDong(plat::Object* sender) {
  if (sender == &rg_GuanBiAnNiu) {
    Close();
  } else if (sender == &rg_QueRenAnNiu) {
    Move();
  }
  return 0;
}

std::string rg_ChuangKou_RenYuanDiaoDong::ListGroupText() const {
  // The item as the source box holds it now (its count may be newer), else as it was at the fill.
  for (int32_t i = 0; i < rg_ZhuanChuFenZuKuang.ItemCount(); ++i) {
    // With list_group_ 7 and an item holding 7, that item's current text comes back. If the group
    // reload dropped group 7, the text kept at the fill comes back instead.
    if (rg_ZhuanChuFenZuKuang.rg_QuXiangMuShuJu(i) == list_group_) return rg_ZhuanChuFenZuKuang.rg_QuXiangMuWenBen(i);
  }
  return list_group_text_;
}

void rg_ChuangKou_RenYuanDiaoDong::Move() {
  const int32_t target_index = rg_ZhuanRuFenZuKuang.rg_QuXuanZhongXiang();
  if (target_index < 0) {
    rg_XinXiKuang("请选择需要调入的分组！", plat::ui::kMbOk, brenvo::kTipCaption);
    return;
  }
  // ids becomes the ticked uids joined by or. A single ticked row without a parsable uid stops the
  // whole move; the box names that row, or gives its 1-based row number when the name cell is
  // empty.
  std::string ids;
  std::vector<std::string> unusable;  // ticked rows without a usable id
  for (int32_t row = 0; row < rg_RenYuanLieBiao.rg_QuHangShu(); ++row) {
    if (!rg_RenYuanLieBiao.RowChecked(row)) continue;
    const std::optional<int32_t> uid = api::ParseId(rg_RenYuanLieBiao.rg_QuDanYuanGeWenBen(row, 1));
    if (!uid) {
      const std::string name = rg_RenYuanLieBiao.rg_QuDanYuanGeWenBen(row, 2);
      unusable.push_back(name.empty() ? "第" + std::to_string(row + 1) + "行" : name);
      continue;
    }
    if (!ids.empty()) ids += " or ";
    ids += api::Equals("uid", *uid);
  }
  if (!unusable.empty()) {
    rg_XinXiKuang(UnusableRowsText(unusable), plat::ui::kMbOk, brenvo::kTipCaption);
    return;
  }
  if (ids.empty()) {
    rg_XinXiKuang("请选择列表中需要调动的人员信息！", plat::ui::kMbOk, brenvo::kTipCaption);
    return;
  }
  // Only staff still in the group the list shows move: a member added to the
  // group since, or moved away by someone else, is left alone.
  const int32_t source = list_group_;
  const int32_t target = rg_ZhuanRuFenZuKuang.rg_QuXiangMuShuJu(target_index);
  const std::string condition =
      "(" + ids + ")  and  " + api::MerchantCondition() + " and " + api::Equals("rtypeid", source);
  const std::string value = api::Equals("rtypeid", target);

  // The prompt names the group whose rows are ticked, which the source box may no longer show.
  const std::string from = ListGroupText();
  const std::string to = rg_ZhuanRuFenZuKuang.Text();
  // A false return stops the move before anything is written.
  if (!program::rg_FangWuShanYanZhengMa(*this, program::MoveStaffConfirmation(from, to))) return;

  const api::Result r = api::Update("t_agent_userlist", value, condition);
  // The server's message is shown whether or not the update succeeded.
  rg_XinXiKuang(r.Message(), plat::ui::kMbOk, brenvo::kTipCaption);
  if (!r.Ok()) return;
  // keep_source_ makes the coming group reload select the source group again, and the staff load
  // shows who is left in it.
  keep_source_ = source;
  rg_ShuaXinRenYuan(source);
  rg_ShuaXinFenZu();
  // The staff page's tree counts and list are out of date too.
  rg_FenZuXuShuaXin.Set();
  rg_LieBiaoXuShuaXin.Set();
}

}  // namespace rg_com_ZuJianBuJuLei

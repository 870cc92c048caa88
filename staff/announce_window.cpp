/*
 * Publishes announcements to staff and manages the ones already published. On Created, two task
 * pools start and loads_ submits a staff load and a message load. rg_ChuLiRenWu dispatches each
 * task event by sender; each loader queries the server and copies the rows into plain structs
 * before passing a closure to loads_.Fill, which rebuilds the checklist or the report list.
 * Publishing inserts one t_message row, snapshots the marked staff, and runs the per-recipient
 * inserts as a job on the message pool, with the buttons disabled until rg_FaSongWanCheng reports.
 * uids_ holds each checklist item's uid by index.
 */
#include "staff/announce_window.h"

#include <utility>

#include "platform/ui/boxes.h"
#include "shell/api/api.h"
#include "shell/api/globals.h"
#include "shell/boxes.h"

namespace rg_com_FaBuXiaoXi {

namespace {

constexpr const char kStaffTable[] = "t_agent_userlist";
constexpr const char kMessageTable[] = "t_message";
constexpr const char kRecipientTable[] = "t_message_send_userlist";
constexpr const char kPublished[] = "发布公告成功";

// Four columns of five newline-separated fields, each ending with its header. Cells are filled in
// this order (snaid, bt, nr, creationtime), and delete reads column 0 as the snaid and column 1 as
// the title.
constexpr const char kColumns[] =
    "0\n-1\n0\n80\nsnaid\n"
    "0\n-1\n0\n150\n标题\n"
    "0\n-1\n0\n100\n内容\n"
    "0\n-1\n0\n150\n创建时间";

// Load lists of the window (shell/load.h).
constexpr int kStaffList = 0;
constexpr int kMessageList = 1;

// uid is optional because api::ParseId may give nothing; such a staff member still gets a
// checklist item but gets no recipient insert.
struct StaffRow {
  std::string names;
  std::optional<int32_t> uid;
};

struct MessageRow {
  std::string snaid, bt, nr, creationtime;
};

void Notice(const char* text) {
  plat::ui::rg_DingShiXinXiKuang(text, plat::ui::kMbOk | plat::ui::kMbIconInformation, brenvo::kReminderCaption);
}

}  // namespace

// Round-trips the time through local broken-down time with tm_isdst forced to 0, then formats the
// seconds as decimal text. Outside daylight saving this gives now unchanged. Inside a one-hour DST
// period, mktime reads the DST wall time as standard time, so the result is now + 3600.
std::string rg_GongGaoBianHaoAt(std::time_t now) {
  std::tm local{};
  localtime_r(&now, &local);
  local.tm_isdst = 0;
  return std::to_string(static_cast<int64_t>(std::mktime(&local)));
}

// Example: stored 3 and failed {"A","B"} give kPublished, then a line saying 3 saved and 2 not
// saved, then "A、B". The separator goes between names only, and an empty failed list gives
// kPublished alone.
std::string rg_FaBuJieGuoWenBen(int32_t stored, const std::vector<std::string>& failed) {
  if (failed.empty()) return kPublished;
  std::string text = std::string(kPublished) + "\n接收人员已保存 " + std::to_string(stored) + " 位，未保存 " +
                     std::to_string(failed.size()) + " 位：";
  for (size_t i = 0; i < failed.size(); ++i) text += (i == 0 ? "" : "、") + failed[i];
  return text;
}

// Both pools' task events go to one handler, which tells the pools apart by sender.
rg_ChuangKou_FaBuXiaoXi::rg_ChuangKou_FaBuXiaoXi() {
  SetTitle("发布公告至");
  rg_RenYuanXianChengChi.rg_RenWuShiJian.BindMethod<&rg_ChuangKou_FaBuXiaoXi::rg_ChuLiRenWu>(this, target_.get());
  rg_XiaoXiXianChengChi.rg_RenWuShiJian.BindMethod<&rg_ChuangKou_FaBuXiaoXi::rg_ChuLiRenWu>(this, target_.get());
}

rg_ChuangKou_FaBuXiaoXi::~rg_ChuangKou_FaBuXiaoXi() { loads_.NewShowing(); }

void rg_ChuangKou_FaBuXiaoXi::Layout() {
  Created.BindMethod<&rg_ChuangKou_FaBuXiaoXi::rg_ChuShiHuaChuangKou>(this, target_.get());
  Destroying.BindMethod<&rg_ChuangKou_FaBuXiaoXi::rg_XiaoHuiChuangKou>(this, target_.get());

  rg_FaBuGongGaoZu.SetText("发布公告");
  Place(rg_FaBuGongGaoZu, 7, 9, 480, 500);  // 101
  rg_ZuoKuang.SetLineStyle(3);
  Place(rg_ZuoKuang, 8, 48, 464, 444, &rg_FaBuGongGaoZu);  // 102
  rg_BiaoTiBiaoQian.SetText("公告标题：");
  Place(rg_BiaoTiBiaoQian, 5, 8, 72, 20, &rg_ZuoKuang);  // 103
  Place(rg_BiaoTiKuang, 7, 36, 448, 36, &rg_ZuoKuang);   // 104
  rg_NeiRongBiaoQian.SetText("公告的内容信息：");
  Place(rg_NeiRongBiaoQian, 5, 84, 112, 20, &rg_ZuoKuang);  // 105
  rg_NeiRongKuang.SetMultiLine(true);
  rg_NeiRongKuang.SetAlignment(plat::ui::EditBox::kLeft);
  Place(rg_NeiRongKuang, 7, 112, 448, 96, &rg_ZuoKuang);  // 106
  rg_JieShouRenYuanBiaoQian.SetText("接收信息的人员：");
  Place(rg_JieShouRenYuanBiaoQian, 7, 215, 112, 20, &rg_ZuoKuang);  // 107
  rg_LiJiFaSongAnNiu.SetText("立即发送");
  Place(rg_LiJiFaSongAnNiu, 351, 396, 104, 40, &rg_ZuoKuang);    // 108
  Place(rg_RenYuanXuanZeKuang, 7, 243, 448, 146, &rg_ZuoKuang);  // 109
  rg_QuanXuanAnNiu.SetText("全选");
  Place(rg_QuanXuanAnNiu, 383, 216, 72, 24, &rg_ZuoKuang);  // 110
  rg_FanXuanAnNiu.SetText("反选");
  Place(rg_FanXuanAnNiu, 307, 216, 72, 24, &rg_ZuoKuang);  // 111

  rg_XiaoXiGuanLiZu.SetText("消息管理");
  Place(rg_XiaoXiGuanLiZu, 488, 12, 480, 500);  // 112
  rg_YouKuang.SetLineStyle(3);
  Place(rg_YouKuang, 4, 45, 464, 444, &rg_XiaoXiGuanLiZu);  // 113
  rg_XiaoXiLieBiaoKuang.SetColumnText(kColumns);
  rg_XiaoXiLieBiaoKuang.SetView(plat::ui::ReportList::kReportView);
  rg_XiaoXiLieBiaoKuang.SetFullRowSelect(true);
  rg_XiaoXiLieBiaoKuang.SetGridLines(true);
  rg_XiaoXiLieBiaoKuang.SetSingleSelection(true);
  Place(rg_XiaoXiLieBiaoKuang, 4, 45, 456, 372, &rg_YouKuang);  // 114
  rg_ShanChuXiaoXiAnNiu.SetText("删除消息");
  Place(rg_ShanChuXiaoXiAnNiu, 388, 12, 68, 24, &rg_YouKuang);  // 115

  for (plat::ui::PushButton* b : {&rg_LiJiFaSongAnNiu, &rg_QuanXuanAnNiu, &rg_FanXuanAnNiu, &rg_ShanChuXiaoXiAnNiu}) {
    b->Clicked.BindMethod<&rg_ChuangKou_FaBuXiaoXi::rg_ChuLiAnNiuDanJi>(this, target_.get());
  }
}

// uids_ and sending_names_ are emptied and both pools started before any task is submitted to
// them.
int32_t rg_ChuangKou_FaBuXiaoXi::rg_ChuShiHuaChuangKou(plat::Object*) {
  loads_.NewShowing();
  uids_.clear();
  sending_names_.clear();
  rg_RenYuanXianChengChi.Start();
  rg_XiaoXiXianChengChi.Start();
  // The staff task keeps its default type; rg_ChuLiRenWu routes every task from the staff pool to
  // the staff loader without looking at the type.
  Task staff;
  loads_.Submit(rg_RenYuanXianChengChi, staff, kStaffList);
  rg_ShuaXinXiaoXiLieBiao();
  return 0;
}

int32_t rg_ChuangKou_FaBuXiaoXi::rg_XiaoHuiChuangKou(plat::Object*) {
  loads_.NewShowing();
  sending_.Close();
  return 0;
}

void rg_ChuangKou_FaBuXiaoXi::rg_ShuaXinXiaoXiLieBiao() {
  Task task;
  task.rg_RenWuLeiXing = kLoadMessages;
  loads_.Submit(rg_XiaoXiXianChengChi, task, kMessageList);
}

// A null task is ignored. Otherwise the task is copied into record, and on the message pool its
// type chooses between running the send job and loading messages.
int32_t rg_ChuangKou_FaBuXiaoXi::rg_ChuLiRenWu(plat::Object* sender, Task* task) {
  if (task == nullptr) return 0;
  Task record;
  record.CopyMembers(*task);
  if (sender == &rg_RenYuanXianChengChi) {
    rg_JiaZaiJieShouRenYuan(record);
  } else if (sender == &rg_XiaoXiXianChengChi) {
    if (record.rg_RenWuLeiXing == kSendRecipients) {
      brenvo::Job::RunTask(record);  // rg_FaSongJieShouRenYuanRenWu
    } else {
      rg_JiaZaiXiaoXiLieBiao(record);
    }
  }
  return 0;
}

void rg_ChuangKou_FaBuXiaoXi::rg_JiaZaiJieShouRenYuan(const Task& task) {
  // The query and row parsing stay outside the Fill closure; the closure only touches the
  // checklist, uids_ and a message box.
  const api::Result r = api::Query(kStaffTable, "*", api::MerchantCondition(), "creationtime ASC");
  const api::ElementRange rows = r.Rows().Elements();
  std::vector<StaffRow> read;
  read.reserve(static_cast<size_t>(rows.size()));
  for (const api::Node row : rows) {
    read.push_back({row.Member("names").Text(), api::ParseId(row.Member("uid").Text())});
  }
  loads_.Fill(task, [&] {
    rg_RenYuanXuanZeKuang.rg_QingKongXuanXiang();
    uids_.clear();
    for (const StaffRow& s : read) {
      // A negative result from adding an item stops both the checklist and uids_ at the same
      // count, which keeps uids_[i] aligned with item i. A missing uid is stored as item data 0
      // but kept as nullopt in uids_.
      if (rg_RenYuanXuanZeKuang.rg_TianJiaXuanXiang(s.names, s.uid.value_or(0)) < 0) break;
      uids_.push_back(s.uid);
    }
    // A failed query is reported after the list has been cleared and refilled with whatever rows
    // were read.
    if (!r.Ok()) rg_XinXiKuang(r.Message(), plat::ui::kMbOk, brenvo::kTipCaption);
  });
}

void rg_ChuangKou_FaBuXiaoXi::rg_JiaZaiXiaoXiLieBiao(const Task& task) {
  const api::Result r = api::Query(kMessageTable, "*", api::MerchantCondition(), "creationtime DESC");
  const api::ElementRange rows = r.Rows().Elements();
  std::vector<MessageRow> read;
  read.reserve(static_cast<size_t>(rows.size()));
  for (const api::Node row : rows) {
    read.push_back({row.Member("snaid").Text(), row.Member("bt").Text(), row.Member("nr").Text(),
                    row.Member("creationtime").Text()});
  }
  loads_.Fill(task, [&] {
    rg_XiaoXiLieBiaoKuang.rg_QingKongLieBiao();
    for (const MessageRow& m : read) {
      // Each row is added with empty text and then its four cells are set; a negative row index
      // ends the fill.
      const int32_t row = rg_XiaoXiLieBiaoKuang.rg_TianJiaHang("");
      if (row < 0) break;
      rg_XiaoXiLieBiaoKuang.rg_ZhiDanYuanGeWenBen(row, 0, m.snaid);
      rg_XiaoXiLieBiaoKuang.rg_ZhiDanYuanGeWenBen(row, 1, m.bt);
      rg_XiaoXiLieBiaoKuang.rg_ZhiDanYuanGeWenBen(row, 2, m.nr);
      rg_XiaoXiLieBiaoKuang.rg_ZhiDanYuanGeWenBen(row, 3, m.creationtime);
    }
    if (!r.Ok()) rg_XinXiKuang(r.Message(), plat::ui::kMbOk, brenvo::kTipCaption);
  });
}

int32_t rg_ChuangKou_FaBuXiaoXi::rg_ChuLiAnNiuDanJi(plat::Object* sender) {
  if (sender == &rg_ShanChuXiaoXiAnNiu) {
    const int32_t row = rg_XiaoXiLieBiaoKuang.rg_QuXuanZhongHang();
    // Both no selection and an index past the row count give the same notice.
    if (row < 0 || row >= rg_XiaoXiLieBiaoKuang.rg_QuHangShu()) {
      Notice("请先选择下列需要删除的消息");
      return 0;
    }
    // Column 0 holds the snaid and column 1 the title, as rg_JiaZaiXiaoXiLieBiao filled them.
    rg_ShanChuXiaoXi(rg_XiaoXiLieBiaoKuang.rg_QuDanYuanGeWenBen(row, 0),
                     rg_XiaoXiLieBiaoKuang.rg_QuDanYuanGeWenBen(row, 1));
    return 0;
  }
  if (sender == &rg_LiJiFaSongAnNiu) {
    const std::string title = rg_BiaoTiKuang.Text();
    // Only emptiness is tested, so a title of spaces passes.
    if (title.empty()) {
      Notice("请输入消息标题");
      return 0;
    }
    const std::string content = rg_NeiRongKuang.Text();
    if (content.empty()) {
      Notice("请输入消息内容");
      return 0;
    }
    rg_FaBuGongGao(title, content);
    return 0;
  }
  if (sender == &rg_QuanXuanAnNiu || sender == &rg_FanXuanAnNiu) {
    // "反选" clears every mark.
    const int32_t mark = sender == &rg_QuanXuanAnNiu ? 1 : 0;
    const int32_t items = rg_RenYuanXuanZeKuang.rg_QuXuanXiangShu();
    for (int32_t i = 0; i < items; ++i) rg_RenYuanXuanZeKuang.rg_ZhiGouXuan(i, mark);
  }
  return 0;
}

void rg_ChuangKou_FaBuXiaoXi::rg_FaBuGongGao(const std::string& title, const std::string& content) {
  // rg_ShiZhong supplies the time when it is set; otherwise the system clock does.
  rg_GongGaoBianHao = rg_GongGaoBianHaoAt(rg_ShiZhong ? rg_ShiZhong() : std::time(nullptr));
  const std::string value =
      api::ValueList({rg_DengLuXinXi.agentid.Get(), title, content, rg_DengLuXinXi.names.Get(), rg_GongGaoBianHao});
  const api::Result r = api::Insert(kMessageTable, "agentid,bt,nr,fabuzhe,snaid", value);
  // On failure the title and content stay and no recipient job starts.
  if (!r.Ok()) {
    rg_XinXiKuang(r.Message(), plat::ui::kMbOk, brenvo::kTipCaption);
    return;
  }
  rg_BiaoTiKuang.SetText("");
  rg_NeiRongKuang.SetText("");
  // The recipients are the items marked now; later marks do not change them.
  rg_JieShouRenYuanLieBiao.clear();
  sending_names_.clear();
  const int32_t items = rg_RenYuanXuanZeKuang.rg_QuXuanXiangShu();
  for (int32_t i = 0; i < items; ++i) {
    if (rg_RenYuanXuanZeKuang.rg_QuGouXuanZhuangTai(i) == 0) continue;
    const size_t at = static_cast<size_t>(i);
    // An item with no uid, or one past the end of uids_, gets an empty entry. The job records that
    // entry as not stored without sending it. Example: items 0 and 2 marked with uids_ {5,
    // nullopt, 9} give {"5","9"}.
    const std::optional<int32_t> uid = at < uids_.size() ? uids_[at] : std::nullopt;
    rg_JieShouRenYuanLieBiao.push_back(uid ? std::to_string(*uid) : std::string());
    sending_names_.push_back(rg_RenYuanXuanZeKuang.ItemText(i));
  }
  rg_FaSongJieShouRenYuan();
}

void rg_ChuangKou_FaBuXiaoXi::rg_FaSongJieShouRenYuan() {
  Task task;
  task.rg_RenWuLeiXing = kSendRecipients;
  SetButtonsEnabled(false);
  // The job captures copies of the snaid, the uids and the names, so a later publication that
  // refills these members does not change a running send.
  const bool started =
      sending_.Start(rg_XiaoXiXianChengChi, task,
                     [this, snaid = rg_GongGaoBianHao, uids = rg_JieShouRenYuanLieBiao, names = sending_names_](
                         brenvo::JobRun& run) { rg_FaSongJieShouRenYuanRenWu(run, snaid, uids, names); });
  // When the job cannot start, the report gets no stored flags, so every marked name is listed as
  // not saved and the buttons are enabled again.
  if (!started) rg_FaSongWanCheng({}, sending_names_);
}

void rg_ChuangKou_FaBuXiaoXi::rg_FaSongJieShouRenYuanRenWu(brenvo::JobRun& run, const std::string& snaid_text,
                                                           const std::vector<std::string>& uids,
                                                           const std::vector<std::string>& names) {
  const std::string agentid = rg_DengLuXinXi.agentid.Get();
  std::vector<bool> stored;
  for (const std::string& uid : uids) {
    // A stopped run returns before End, so no report is shown and the buttons are not re-enabled
    // from here.
    if (run.Stopped()) return;
    if (uid.empty()) {
      stored.push_back(false);
      continue;
    }
    const api::Result r = api::Insert(kRecipientTable, "agentid,snaid,uid", api::ValueList({agentid, snaid_text, uid}));
    stored.push_back(r.Ok());
  }
  // stored has one flag per uid, in order, which rg_FaSongWanCheng pairs with names by index;
  // End's bool argument is ignored.
  run.End([&](bool) { rg_FaSongWanCheng(stored, names); });
}

void rg_ChuangKou_FaBuXiaoXi::rg_FaSongWanCheng(const std::vector<bool>& stored,
                                                const std::vector<std::string>& names) {
  SetButtonsEnabled(true);
  int32_t count = 0;
  std::vector<std::string> failed;
  for (size_t i = 0; i < names.size(); ++i) {
    // Any name whose index has no flag counts as failed, so count is the number of true flags.
    if (i < stored.size() && stored[i]) {
      ++count;
    } else {
      failed.push_back(names[i]);
    }
  }
  rg_XinXiKuang(rg_FaBuJieGuoWenBen(count, failed), plat::ui::kMbOk, brenvo::kTipCaption);
}

void rg_ChuangKou_FaBuXiaoXi::SetButtonsEnabled(bool enabled) {
  for (plat::ui::PushButton* b : {&rg_LiJiFaSongAnNiu, &rg_QuanXuanAnNiu, &rg_FanXuanAnNiu, &rg_ShanChuXiaoXiAnNiu}) {
    b->SetEnabled(enabled);
  }
}

void rg_ChuangKou_FaBuXiaoXi::rg_ShanChuXiaoXi(const std::string& snaid, const std::string& title) {
  // Only a Yes answer continues; No or closing the box deletes nothing.
  if (rg_XinXiKuang("确定删除公告“" + title + "”及其接收人员吗？", plat::ui::kMbYesNo | plat::ui::kMbIconQuestion,
                    brenvo::kTipCaption) != plat::ui::kIdYes) {
    return;
  }
  // The same condition is used for both tables: rows with this snaid that also match the merchant
  // condition.
  const std::string condition = api::Equals("snaid", snaid) + " and " + api::MerchantCondition();
  // The recipients go first, so that a failure never leaves recipients
  // without their announcement.
  const api::Result recipients = api::Delete(kRecipientTable, condition);
  if (!recipients.Ok()) {
    rg_XinXiKuang("删除接收人员失败：" + recipients.Message(), plat::ui::kMbOk, brenvo::kTipCaption);
    return;
  }
  const api::Result message = api::Delete(kMessageTable, condition);
  if (!message.Ok()) {
    rg_XinXiKuang("删除公告失败：" + message.Message(), plat::ui::kMbOk, brenvo::kTipCaption);
    return;
  }
  // The list is reloaded only after both deletes succeed.
  rg_ShuaXinXiaoXiLieBiao();
}

}  // namespace rg_com_FaBuXiaoXi

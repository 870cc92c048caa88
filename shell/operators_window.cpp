/*
 * Runs the operator-management window: a report list of operators loaded in the background, edit
 * boxes filled from the selected row, and buttons to add, change and delete. rg_ShuaXinCaoZuoYuan
 * submits a kind-0 task through loads_. The pool's task event reaches rg_CaoZuoYuanRenWuChuLi on a
 * worker, and rg_JiaZaiCaoZuoYuan queries the table there, then fills the list on the UI thread.
 * The list shows a mask while passwords_ keeps the real passwords, index for index with the rows.
 * Add, change and delete call the API inside the click handler and reload the list when they
 * succeed.
 */
#include "shell/operators_window.h"

#include <utility>

#include "platform/text/codepage.h"
#include "platform/ui/boxes.h"
#include "platform/ui/ui_thread.h"
#include "shell/api/api.h"
#include "shell/api/globals.h"
#include "shell/boxes.h"
#include "shell/confirm_code.h"
#include "shell/md5.h"
#include "shell/pictures.h"

namespace rg_com_JiTaChuangKou {

namespace program = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong;

namespace {

// Every query, update and delete here names this table and joins api::MerchantCondition() to its
// condition.
constexpr const char kTable[] = "t_agent_operator";
// The type texts shown in list column 4 and in the combo box. rg_LeiXingWenBen and rg_LeiXingDaiMa
// translate between them and the session's type codes "0" and "1".
constexpr const char kSuper[] = "超级管理员";
constexpr const char kOrdinary[] = "普通管理员";

// Image-on-right, header image, alignment, width (pixels), title of each column.
constexpr const char kColumns[] =
    "0\n-1\n0\n50\nid\n"
    "0\n-1\n0\n120\n姓名\n"
    "0\n-1\n0\n100\n手机号\n"
    "0\n-1\n0\n80\n密码\n"
    "0\n-1\n0\n100\n类型\n"
    "0\n-1\n0\n160\n创建时间\n";

constexpr const char kHint[] =
    "5000\n256\n-1\n提示:普通管理员与超级管理员的区别在无法删除人员，库号，任务,管理操作员。\n";

// The only list this window loads. Submitting it again makes any older load still in flight fill
// nothing.
constexpr int kOperatorList = 0;

// One row copied out of the reply on the worker, so the UI-thread fill touches only plain strings.
struct OperatorRow {
  std::string lid, names, phone, password, types, creationtime;
};

}  // namespace

// Any code other than "0", including an empty or unknown one, is shown as kOrdinary.
std::string rg_LeiXingWenBen(const std::string& types) { return types == "0" ? kSuper : kOrdinary; }
// Any text other than kSuper, including an empty combo box, becomes "1".
std::string rg_LeiXingDaiMa(const std::string& type_text) { return type_text == kSuper ? "0" : "1"; }

rg_ChuangKou_CaoZuoYuan::rg_ChuangKou_CaoZuoYuan() {
  SetTitle("操作员管理");
  // Bound in the constructor, so the handler is already in place when Created starts the pool.
  rg_XianChengChi.rg_RenWuShiJian.BindMethod<&rg_ChuangKou_CaoZuoYuan::rg_CaoZuoYuanRenWuChuLi>(this, target_.get());
}

rg_ChuangKou_CaoZuoYuan::~rg_ChuangKou_CaoZuoYuan() {
  // A load still running when the object goes writes nothing.
  loads_.NewShowing();
}

void rg_ChuangKou_CaoZuoYuan::Layout() {
  Created.BindMethod<&rg_ChuangKou_CaoZuoYuan::rg_CaoZuoYuanChuangJian>(this, target_.get());
  Destroying.BindMethod<&rg_ChuangKou_CaoZuoYuan::rg_CaoZuoYuanXiaoHui>(this, target_.get());

  rg_CaoZuoYuanLieBiao.SetColumnText(kColumns);
  rg_CaoZuoYuanLieBiao.SetView(plat::ui::ReportList::kReportView);
  rg_CaoZuoYuanLieBiao.SetGridLines(true);
  rg_CaoZuoYuanLieBiao.SetFullRowSelect(true);
  rg_CaoZuoYuanLieBiao.SetAlwaysShowSelection(true);
  Place(rg_CaoZuoYuanLieBiao, 3, 73, 516, 295);  // 101
  rg_CaoZuoYuanLieBiao.CurrentRowChanged.BindMethod<&rg_ChuangKou_CaoZuoYuan::rg_XuanZeCaoZuoYuan>(this, target_.get());

  rg_XingMingBiaoQian.SetText("姓 名：");
  rg_XingMingBiaoQian.SetAlignment(plat::ui::Label::kRight);
  Place(rg_XingMingBiaoQian, 16, 10, 44, 20);  // 102
  rg_XingMingBianJiKuang.SetMaxLength(20);
  Place(rg_XingMingBianJiKuang, 60, 10, 105, 20);  // 103

  rg_ShouJiHaoBiaoQian.SetText("手机号：");
  rg_ShouJiHaoBiaoQian.SetAlignment(plat::ui::Label::kRight);
  Place(rg_ShouJiHaoBiaoQian, 187, 10, 52, 20);  // 104
  rg_ShouJiHaoBianJiKuang.SetMaxLength(11);
  Place(rg_ShouJiHaoBianJiKuang, 239, 10, 105, 20);  // 105

  rg_MiMaBiaoQian.SetText("密 码：");
  rg_MiMaBiaoQian.SetAlignment(plat::ui::Label::kRight);
  Place(rg_MiMaBiaoQian, 195, 40, 44, 20);  // 106
  rg_MiMaBianJiKuang.SetMaxLength(20);
  rg_MiMaBianJiKuang.SetPasswordMode(true);
  Place(rg_MiMaBianJiKuang, 239, 40, 105, 20);  // 107

  rg_LeiXingBiaoQian.SetText("类 型：");
  rg_LeiXingBiaoQian.SetAlignment(plat::ui::Label::kRight);
  Place(rg_LeiXingBiaoQian, 16, 40, 44, 20);  // 108
  // The order puts kSuper at index 0 and kOrdinary at index 1; rg_XuanZeCaoZuoYuan relies on this
  // when it selects item 0 or 1.
  rg_LeiXingZuHeKuang.SetItemsText("超级管理员\n0\n普通管理员\n1");
  Place(rg_LeiXingZuHeKuang, 60, 40, 105, 20);  // 109

  rg_XinZengAnNiu.SetText("新 增");
  rg_XinZengAnNiu.SetToolTip("新增操作员");
  rg_XinZengAnNiu.SetColors(brenvo::ButtonColors(plat::ui::Rgb(0, 128, 255), plat::ui::Rgb(0, 96, 192)));
  Place(rg_XinZengAnNiu, 439, 8, 72, 24);  // 110

  rg_XiuGaiAnNiu.SetText("修 改");
  rg_XiuGaiAnNiu.SetToolTip("修改资料及密码");
  rg_XiuGaiAnNiu.SetColors(brenvo::ButtonColors(plat::ui::Rgb(128, 128, 128), plat::ui::Rgb(0, 0, 0)));
  Place(rg_XiuGaiAnNiu, 439, 39, 72, 24);  // 111

  rg_ZhuangTaiLan.SetPartsText(kHint);
  Place(rg_ZhuangTaiLan, 1, 370, 522, 15);  // 112

  rg_ShanChuAnNiu.SetText("删 除");
  rg_ShanChuAnNiu.SetToolTip("删除操作员");
  rg_ShanChuAnNiu.SetColors(brenvo::ButtonColors(plat::ui::Rgb(255, 128, 0), plat::ui::Rgb(128, 0, 0)));
  Place(rg_ShanChuAnNiu, 359, 39, 72, 24);  // 113

  // All three buttons share one handler, which tells them apart by sender.
  for (plat::ui::SuperButton* b : {&rg_XinZengAnNiu, &rg_XiuGaiAnNiu, &rg_ShanChuAnNiu}) {
    b->Clicked.BindMethod<&rg_ChuangKou_CaoZuoYuan::rg_ChuLiAnNiuDanJi>(this, target_.get());
  }
}

int32_t rg_ChuangKou_CaoZuoYuan::rg_CaoZuoYuanChuangJian(plat::Object*) {
  // Drops loads left over from an earlier showing before the pool starts, then submits the first
  // load into an empty list.
  loads_.NewShowing();
  passwords_.clear();
  rg_XuanZhongHangHao.store(-1);  // the new list is empty
  rg_XianChengChi.Start();
  rg_ShuaXinCaoZuoYuan();
  return 0;
}

int32_t rg_ChuangKou_CaoZuoYuan::rg_CaoZuoYuanXiaoHui(plat::Object*) {
  // Loads submitted during the closing showing will fill nothing.
  loads_.NewShowing();
  rg_XuanZhongHangHao.store(-1);
  return 0;
}

void rg_ChuangKou_CaoZuoYuan::rg_ShuaXinCaoZuoYuan() {
  Task task;
  task.rg_RenWuLeiXing = 0;
  // If the pool refuses the task, nothing loads and the list keeps its rows.
  loads_.Submit(rg_XianChengChi, task, kOperatorList);
}

int32_t rg_ChuangKou_CaoZuoYuan::rg_CaoZuoYuanRenWuChuLi(plat::Object* sender, Task* task) {
  // Only events from this window's own pool that carry a task are handled. The worker then reads
  // its own record, filled from the event's task.
  if (sender != &rg_XianChengChi || task == nullptr) return 0;
  Task record;
  record.CopyMembers(*task);
  // Kind 0 is the only kind handled; any other kind is ignored.
  if (record.rg_RenWuLeiXing == 0) rg_JiaZaiCaoZuoYuan(record);
  return 0;
}

void rg_ChuangKou_CaoZuoYuan::rg_JiaZaiCaoZuoYuan(const Task& task) {
  // The query and the reading of the reply happen on the worker, so the UI thread waits only for
  // the list writes.
  const api::ElementRange rows = api::Query(kTable, "*", api::MerchantCondition() + " ").Rows().Elements();
  std::vector<OperatorRow> read;
  read.reserve(static_cast<size_t>(rows.size()));
  for (const api::Node row : rows) {
    read.push_back({row.Member("lid").Text(), row.Member("names").Text(), row.Member("phone").Text(),
                    row.Member("password").Text(), row.Member("types").Text(), row.Member("creationtime").Text()});
  }

  // The list is emptied and refilled in one step on the UI thread, and only by
  // the newest load of this showing.
  loads_.Fill(task, [&] {
    // Clearing passwords_ together with the list keeps passwords_[i] matched to row i. The
    // remembered row goes to -1 because the old rows are gone.
    passwords_.clear();
    rg_CaoZuoYuanLieBiao.rg_QingKongLieBiao();
    rg_XuanZhongHangHao.store(-1);
    for (const OperatorRow& r : read) {
      const int32_t row = rg_CaoZuoYuanLieBiao.rg_TianJiaHang("");
      // If a row cannot be added, the fill stops. passwords_ then holds exactly one entry per
      // added row, so the indexes still match.
      if (row < 0) return;
      rg_CaoZuoYuanLieBiao.rg_ZhiDanYuanGeWenBen(row, 0, r.lid);
      rg_CaoZuoYuanLieBiao.rg_ZhiDanYuanGeWenBen(row, 1, r.names);
      rg_CaoZuoYuanLieBiao.rg_ZhiDanYuanGeWenBen(row, 2, r.phone);
      // The real password goes into passwords_ at the same index as this row.
      rg_CaoZuoYuanLieBiao.rg_ZhiDanYuanGeWenBen(row, 3, kPasswordMask);
      rg_CaoZuoYuanLieBiao.rg_ZhiDanYuanGeWenBen(row, 4, rg_LeiXingWenBen(r.types));
      rg_CaoZuoYuanLieBiao.rg_ZhiDanYuanGeWenBen(row, 5, r.creationtime);
      passwords_.push_back(r.password);
    }
  });
}

int32_t rg_ChuangKou_CaoZuoYuan::rg_XuanZeCaoZuoYuan(plat::Object*) {
  const int32_t row = rg_CaoZuoYuanLieBiao.rg_QuXuanZhongHang();
  rg_XuanZhongHangHao.store(row);
  // Guards passwords_ against -1, when nothing is selected, and against rows past its end.
  const bool known = row >= 0 && static_cast<size_t>(row) < passwords_.size();
  rg_XingMingBianJiKuang.SetText(rg_CaoZuoYuanLieBiao.rg_QuDanYuanGeWenBen(row, 1));
  rg_ShouJiHaoBianJiKuang.SetText(rg_CaoZuoYuanLieBiao.rg_QuDanYuanGeWenBen(row, 2));
  // The box gets the stored password, never the mask the list shows.
  rg_MiMaBianJiKuang.SetText(known ? passwords_[static_cast<size_t>(row)] : std::string());
  // A type cell equal to kSuper selects combo item 0; anything else selects item 1.
  rg_LeiXingZuHeKuang.rg_ZhiXuanZhongXiang(rg_CaoZuoYuanLieBiao.rg_QuDanYuanGeWenBen(row, 4) == kSuper ? 0 : 1);
  return 0;
}

int32_t rg_ChuangKou_CaoZuoYuan::rg_ChuLiAnNiuDanJi(plat::Object* sender) {
  // The remembered row counts only while it is still the row selected in the list.
  int32_t row = rg_XuanZhongHangHao.load();
  // Example: if row 5 is remembered but a reload left 4 rows, then 5 >= 4, and the click acts as
  // if nothing were selected.
  if (row != -1 && (row != rg_CaoZuoYuanLieBiao.rg_QuXuanZhongHang() || row >= rg_CaoZuoYuanLieBiao.rg_QuHangShu())) {
    row = -1;
    rg_XuanZhongHangHao.store(-1);
  }

  if (sender == &rg_XiuGaiAnNiu) {
    // Change with no selection returns without a message, unlike Delete.
    if (row == -1) return 0;
    const std::string lid = rg_CaoZuoYuanLieBiao.rg_QuDanYuanGeWenBen(row, 0);
    const std::string row_phone = rg_CaoZuoYuanLieBiao.rg_QuDanYuanGeWenBen(row, 2);
    const std::string type_text = rg_LeiXingZuHeKuang.Text();
    // A row is treated as the operator's own when its phone matches the session phone. On that
    // row, choosing a type whose code differs from the session's is refused. Example: logged in
    // with types "1", choosing kSuper gives "0", which is refused.
    if (row_phone == rg_DengLuXinXi.phone.Get() && rg_LeiXingDaiMa(type_text) != rg_DengLuXinXi.types.Get()) {
      rg_XinXiKuang("不能修改自己的账户类型", plat::ui::kMbOk, brenvo::kTipCaption);
      return 0;
    }
    if (rg_XinXiKuang("是否确认修改操作信息？", plat::ui::kMbOkCancel, brenvo::kTipCaption) != plat::ui::kIdOk)
      return 0;
    // The new values come from the edit boxes, not the list; only lid comes from the selected row.
    rg_XiuGaiCaoZuoYuan(lid, rg_XingMingBianJiKuang.Text(), rg_ShouJiHaoBianJiKuang.Text(), rg_MiMaBianJiKuang.Text(),
                        rg_LeiXingZuHeKuang.Text());
    return 0;
  }

  if (sender == &rg_ShanChuAnNiu) {
    if (row == -1) {
      rg_XinXiKuang("请选择列表中的操作员", plat::ui::kMbOk, brenvo::kTipCaption);
      return 0;
    }
    const std::string phone = rg_CaoZuoYuanLieBiao.rg_QuDanYuanGeWenBen(row, 2);
    const std::string lid = rg_CaoZuoYuanLieBiao.rg_QuDanYuanGeWenBen(row, 0);
    const std::string type_text = rg_CaoZuoYuanLieBiao.rg_QuDanYuanGeWenBen(row, 4);
    // The operator's own row is found by phone, as in the change check.
    if (phone == rg_DengLuXinXi.phone.Get()) {
      rg_XinXiKuang("您不能删除自己呢!", plat::ui::kMbOk, brenvo::kTipCaption);
      return 0;
    }
    // A super administrator row can be deleted only when the session's cgint is "1".
    if (type_text == kSuper && rg_DengLuXinXi.cgint.Get() != "1") {
      rg_XinXiKuang("您账户不是初始超级管理员登录账号,不能删除超级管理员!", plat::ui::kMbOk, brenvo::kTipCaption);
      return 0;
    }
    // rg_ShanChuCaoZuoYuan runs only after the user confirmed and typed back the drawn code
    // correctly.
    if (program::rg_FangWuShanYanZhengMa(*this, program::DeleteOperatorConfirmation())) rg_ShanChuCaoZuoYuan(lid);
    return 0;
  }

  if (sender == &rg_XinZengAnNiu) {
    const std::string name = rg_XingMingBianJiKuang.Text();
    const std::string phone = rg_ShouJiHaoBianJiKuang.Text();
    const std::string password = rg_MiMaBianJiKuang.Text();
    const std::string type_text = rg_LeiXingZuHeKuang.Text();
    // The fields are checked in order and only the first empty one is reported. Example: with
    // phone and password both empty, the phone message is shown.
    const char* missing = name.empty()        ? "请输入姓名"
                          : phone.empty()     ? "请输入手机号"
                          : password.empty()  ? "请输入密码"
                          : type_text.empty() ? "请选择账户类型"
                                              : nullptr;
    if (missing != nullptr) {
      rg_XinXiKuang(missing, plat::ui::kMbOk, brenvo::kTipCaption);
      return 0;
    }
    if (rg_XinXiKuang("是否确认新增操作员？", plat::ui::kMbOkCancel, brenvo::kTipCaption) != plat::ui::kIdOk) return 0;
    rg_XinZengCaoZuoYuan(name, phone, password, type_text);
  }
  return 0;
}

void rg_ChuangKou_CaoZuoYuan::rg_XiuGaiCaoZuoYuan(const std::string& lid, const std::string& name,
                                                  const std::string& phone, const std::string& password,
                                                  const std::string& type_text) {
  // All four fields are sent on every change, the password included, exactly as typed in the box.
  const std::string value = api::Equals("names", name) + "," + api::Equals("phone", phone) + "," +
                            api::Equals("password", password) + "," + api::Equals("types", rg_LeiXingDaiMa(type_text));
  const std::string condition = api::Equals("lid", lid) + " and  " + api::MerchantCondition();
  const api::Result r = api::Update(kTable, value, condition);
  // The server's message is shown whatever the outcome; the list reloads only on success.
  rg_XinXiKuang(r.Message(), plat::ui::kMbOk, brenvo::kTipCaption);
  if (r.Ok()) rg_ShuaXinCaoZuoYuan();
}

void rg_ChuangKou_CaoZuoYuan::rg_ShanChuCaoZuoYuan(const std::string& lid) {
  const std::string condition = api::Equals("lid", lid) + " and " + api::MerchantCondition();
  const api::Result r = api::Delete(kTable, condition);
  // A successful delete only reloads the list; a box appears only on failure.
  if (r.Ok()) {
    rg_ShuaXinCaoZuoYuan();
  } else {
    rg_XinXiKuang(r.Message(), plat::ui::kMbOk, brenvo::kTipCaption);
  }
}

void rg_ChuangKou_CaoZuoYuan::rg_XinZengCaoZuoYuan(const std::string& name, const std::string& phone,
                                                   const std::string& password, const std::string& type_text) {
  // The key is the MD5 of the phone's GBK bytes. The add path never passes an empty phone, which
  // rg_JiSuanMD5 would turn into an empty key.
  const std::string key = program::rg_JiSuanMD5(plat::text::ToGbk(phone));
  // The order of the values must match the column list passed to Insert below.
  const std::string value =
      api::ValueList({rg_DengLuXinXi.agentid.Get(), key, rg_LeiXingDaiMa(type_text), name, phone, password});
  const api::Result r = api::Insert(kTable, "agentid,userkey,types,names,phone,password", value);
  rg_XinXiKuang(r.Message(), plat::ui::kMbOk, brenvo::kTipCaption);
  // After a successful add, the name, phone and password boxes are emptied while the type choice
  // stays; then the list reloads.
  if (r.Ok()) {
    rg_XingMingBianJiKuang.SetText("");
    rg_ShouJiHaoBianJiKuang.SetText("");
    rg_MiMaBianJiKuang.SetText("");
    rg_ShuaXinCaoZuoYuan();
  }
}

}  // namespace rg_com_JiTaChuangKou

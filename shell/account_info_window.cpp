/*
 * Shows the merchant's account record in seven read-only boxes, filled from a background query.
 * Created starts a new showing in loads_, starts the pool rg_XianChengChi and submits a task of
 * type 0. The pool calls rg_ZhangHuXinXiRenWuChuLi on a worker thread, which runs the t_agent
 * query. loads_.Fill then writes all boxes at once for the showing that asked. Destroying and the
 * destructor each start a new showing, so a reply that arrives late writes nothing.
 */
#include "shell/account_info_window.h"

#include <array>
#include <utility>

#include "shell/api/api.h"

namespace rg_com_JiTaChuangKou {

// Only the exact texts "0" and "1" are mapped. Any other value gives an empty box; for example,
// "2" or " 0" gives "".
std::string rg_ShangHuZhuangTaiWenBen(const std::string& status) {
  if (status == "0") return "正常";
  if (status == "1") return "账户被禁用";
  return std::string();
}

rg_ChuangKou_ZhangHuXinXi::rg_ChuangKou_ZhangHuXinXi() {
  SetTitle("账户信息");
  // Bound in the constructor rather than in Layout, so the pool's task event has its handler
  // before Created can submit anything.
  rg_XianChengChi.rg_RenWuShiJian.BindMethod<&rg_ChuangKou_ZhangHuXinXi::rg_ZhangHuXinXiRenWuChuLi>(this,
                                                                                                    target_.get());
}

// Starting a new showing here, as on Destroying, leaves a query still in flight with no showing to
// fill.
rg_ChuangKou_ZhangHuXinXi::~rg_ChuangKou_ZhangHuXinXi() { loads_.NewShowing(); }

void rg_ChuangKou_ZhangHuXinXi::Layout() {
  Created.BindMethod<&rg_ChuangKou_ZhangHuXinXi::rg_ZhangHuXinXiChuangJian>(this, target_.get());
  Destroying.BindMethod<&rg_ChuangKou_ZhangHuXinXi::rg_ZhangHuXinXiXiaoHui>(this, target_.get());

  rg_JiChuXinXiKuang.SetText("商户基础信息");
  Place(rg_JiChuXinXiKuang, 9, 16, 477, 256);  // 101

  struct Pair {
    plat::ui::Label* label;
    plat::ui::EditBox* box;
    const char* text;
    int label_x, box_x, y;
  };
  // The positions differ slightly between rows (label x 28 to 30, box x 105 or 106). Width and
  // height are fixed in the loop: labels are 76 by 20 and boxes are 340 by 20.
  const std::array<Pair, 7> pairs = {{
      {&rg_ShangHuHaoBiaoQian, &rg_ShangHuHaoKuang, "商户号：", 29, 105, 23},
      {&rg_GongSiMingChengBiaoQian, &rg_GongSiMingChengKuang, "公司名称：", 29, 105, 55},
      {&rg_GongSiDiZhiBiaoQian, &rg_GongSiDiZhiKuang, "公司地址：", 29, 105, 87},
      {&rg_LianXiDianHuaBiaoQian, &rg_LianXiDianHuaKuang, "联系电话：", 29, 105, 116},
      {&rg_XinYongBianMaBiaoQian, &rg_XinYongBianMaKuang, "信用编码：", 28, 105, 148},
      {&rg_ChuangJianShiJianBiaoQian, &rg_ChuangJianShiJianKuang, "创建时间：", 29, 105, 180},
      {&rg_ShangHuZhuangTaiBiaoQian, &rg_ShangHuZhuangTaiKuang, "商户状态：", 30, 106, 216},
  }};
  for (const Pair& p : pairs) {
    p.label->SetText(p.text);
    p.label->SetAlignment(plat::ui::Label::kCentre);
    // Coordinates are relative to the group box rg_JiChuXinXiKuang, which is passed as the parent.
    Place(*p.label, p.label_x, p.y, 76, 20, &rg_JiChuXinXiKuang);
    p.box->SetReadOnly(true);
    p.box->SetAlignment(plat::ui::EditBox::kRight);
    p.box->SetBackColor(plat::ui::Rgb(236, 236, 236));
    Place(*p.box, p.box_x, p.y, 340, 20, &rg_JiChuXinXiKuang);
  }

  rg_GuanBiAnNiu.SetText("关 闭(C)");
  Place(rg_GuanBiAnNiu, 411, 284, 72, 32);  // 116
  rg_GuanBiAnNiu.Clicked.BindMethod<&rg_ChuangKou_ZhangHuXinXi::rg_ZhangHuXinXiGuanBi>(this, target_.get());
}

int32_t rg_ChuangKou_ZhangHuXinXi::rg_ZhangHuXinXiChuangJian(plat::Object*) {
  // The new showing must begin before Submit, so that the task belongs to this opening and its
  // Fill is allowed to write.
  loads_.NewShowing();
  rg_XianChengChi.Start();
  Task task;
  // Type 0 is the only type rg_ZhangHuXinXiRenWuChuLi acts on.
  task.rg_RenWuLeiXing = 0;
  loads_.Submit(rg_XianChengChi, task, 0);
  return 0;
}

int32_t rg_ChuangKou_ZhangHuXinXi::rg_ZhangHuXinXiXiaoHui(plat::Object*) {
  loads_.NewShowing();
  return 0;
}

int32_t rg_ChuangKou_ZhangHuXinXi::rg_ZhangHuXinXiRenWuChuLi(plat::Object* sender, Task* task) {
  // Ignores events from any other sender and null tasks.
  if (sender != &rg_XianChengChi || task == nullptr) return 0;
  Task record;
  // Works on a local copy of the task's members rather than on the pool's object.
  record.CopyMembers(*task);
  if (record.rg_RenWuLeiXing == 0) rg_JiaZaiShangHuXinXi(record);
  return 0;
}

void rg_ChuangKou_ZhangHuXinXi::rg_JiaZaiShangHuXinXi(const Task& task) {
  // Selects every field of the merchant's own row. The default sort, page -1 and num 0 ask for all
  // rows, and only the first is used.
  const api::Node rows = api::Query("t_agent", "*", api::MerchantCondition() + " ").Rows();
  // A failed query has an empty reply, so Rows() is no array and the boxes keep their text. No
  // message is shown.
  if (!rows.IsArray() || rows.Count() < 1) return;

  const api::Node row = rows.Element(0);
  // The status goes through rg_ShangHuZhuangTaiWenBen, so "1" is shown as "账户被禁用". Every other
  // field is shown as the server sent it.
  const std::array<std::pair<plat::ui::EditBox*, std::string>, 7> values = {{
      {&rg_ShangHuHaoKuang, row.Member("agentid").Text()},
      {&rg_GongSiMingChengKuang, row.Member("names").Text()},
      {&rg_GongSiDiZhiKuang, row.Member("address").Text()},
      {&rg_LianXiDianHuaKuang, row.Member("tel").Text()},
      {&rg_XinYongBianMaKuang, row.Member("creditnumber").Text()},
      {&rg_ChuangJianShiJianKuang, row.Member("creationtime").Text()},
      {&rg_ShangHuZhuangTaiKuang, rg_ShangHuZhuangTaiWenBen(row.Member("status").Text())},
  }};
  // All boxes are written in one step on the UI thread, and only in the
  // showing that asked: a reply that comes after the window was closed never
  // reaches a later opening.
  loads_.Fill(task, [&] {
    for (const auto& [box, text] : values) {
      box->SetText(text);
    }
  });
}

int32_t rg_ChuangKou_ZhangHuXinXi::rg_ZhangHuXinXiGuanBi(plat::Object* sender) {
  if (sender == &rg_GuanBiAnNiu && HasNative()) Close();
  return 0;
}

}  // namespace rg_com_JiTaChuangKou

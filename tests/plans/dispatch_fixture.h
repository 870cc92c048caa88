#pragma once
// The group and dispatch dialogs against the in-process server: a plan, a
// staff group with its staff and a category of free numbers put straight into
// the server's database, and the dialogs' lists picked by item.

#include <QApplication>
#include <QDialog>
#include <QPushButton>

#include <string>

#include "plans/assign_group_dialog.h"
#include "plans/dispatch_dialog.h"
#include "plans/remove_group_dialog.h"
#include "platform/ui/combo.h"
#include "tests/plans/plans_fixture.h"

namespace brenvo::test {

using rg_com_RenWuJiHua::rg_ChuangKou_AnPaiRenYuanGeiRenWuJiHua;
using rg_com_RenWuJiHua::rg_ChuangKou_PaFaHaoMa;
using rg_com_RenWuJiHua::rg_ChuangKou_YiChuRenYuanFenZu;

class DispatchTest : public PlansTest {
 protected:
  // A plan (kid), a group (hid) of `staff` members (uid = first_uid, first_uid + 1, ...)
  // linked to it when `linked`, and a category (tid) of `numbers` free numbers.
  void PutPlanWithStaff(int kid, int hid, int first_uid, int staff, bool linked) {
    const std::string m = Agent();
    Sql("INSERT INTO t_callplan (kid, callserialnumber, agentid, names, ts, sxtime, creationtime) VALUES (" +
        std::to_string(kid) + ", 'p" + std::to_string(kid) + "', '" + m + "', '派发计划" + std::to_string(kid) +
        "', '', '2020-01-01 ', '2030-01-01 00:00:00')");
    Sql("INSERT INTO t_agent_userlist_type (hid, serialnumber, agentid, names, creationtime) VALUES (" +
        std::to_string(hid) + ", 'g" + std::to_string(hid) + "', '" + m + "', '派发组" + std::to_string(hid) +
        "', '2030-01-01 00:00:00')");
    for (int i = 0; i < staff; ++i) {
      const std::string uid = std::to_string(first_uid + i);
      Sql("INSERT INTO t_agent_userlist (uid, agentid, rtypeid, phone, names) VALUES (" + uid + ", '" + m + "', '" +
          std::to_string(hid) + "', '1390000" + uid + "', '员工" + uid + "')");
    }
    if (linked) {
      Sql("INSERT INTO t_callplan_userlist (agentid, kid, hid, creationtime) VALUES ('" + m + "', '" +
          std::to_string(kid) + "', '" + std::to_string(hid) + "', '')");
    }
  }
  void PutCategory(int tid, int numbers) {
    const std::string m = Agent();
    Sql("INSERT INTO t_numberType (tid, serialnumber, agentid, names, creationtime) VALUES (" + std::to_string(tid) +
        ", 'c" + std::to_string(tid) + "', '" + m + "', '派发库" + std::to_string(tid) + "', '2030-01-01 00:00:00')");
    Sql("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < " + std::to_string(numbers) +
        ") INSERT INTO t_numberlist (agentid, tid, serialnumber, phone, names, status) SELECT '" + m + "', '" +
        std::to_string(tid) + "', 's" + std::to_string(tid) + "-' || x, '1" + std::to_string(tid) +
        "' || printf('%06d', x), 'n', '0' FROM n");
  }

  // Index of the item whose text begins with prefix; -1 when none.
  static int32_t ItemIndex(const plat::ui::CheckListBox& list, const std::string& prefix) {
    for (int32_t i = 0; i < list.rg_QuXuanXiangShu(); ++i) {
      if (list.ItemText(i).rfind(prefix, 0) == 0) return i;
    }
    return -1;
  }
  static int32_t ItemIndex(const plat::ui::ComboBox& list, const std::string& prefix) {
    for (int32_t i = 0; i < list.ItemCount(); ++i) {
      if (list.rg_QuXiangMuWenBen(i).rfind(prefix, 0) == 0) return i;
    }
    return -1;
  }
  // Picks an item of a drop-down list as a user would.
  static void Pick(plat::ui::ComboBox& list, const std::string& prefix) {
    const int32_t i = ItemIndex(list, prefix);
    ASSERT_GE(i, 0) << prefix;
    list.rg_ZhiXuanZhongXiang(i);
    list.SelectionChanged.Raise(&list);
  }
  static void Pick(plat::ui::CheckListBox& list, const std::string& prefix) {
    const int32_t i = ItemIndex(list, prefix);
    ASSERT_GE(i, 0) << prefix;
    list.SelectItem(i);
  }

  // The dispatch dialog once both lists have loaded, with plan and category picked.
  static void PickPlanAndCategory(rg_ChuangKou_PaFaHaoMa& w, int kid, int tid) {
    ASSERT_TRUE(WaitUntil([&] { return w.PlansLoaded() && w.CategoriesLoaded(); }));
    Pick(w.rg_JiHuaLieBiao, "派发计划" + std::to_string(kid) + "(");
    Pick(w.rg_FenLeiLieBiao, "派发库" + std::to_string(tid) + "(");
  }
  static void SetQuantity(rg_ChuangKou_PaFaHaoMa& w, const std::string& quantity, int32_t row = -1) {
    w.rg_PaFaShuLiangKuang.SetText("");
    TypeText(w.rg_PaFaShuLiangKuang, quantity);
    w.rg_RenYuanLieBiao.SelectRow(row);
    Click(w.rg_SheZhiAnNiu);
  }
  static std::vector<std::string> Statuses(rg_ChuangKou_PaFaHaoMa& w) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < w.rg_RenYuanLieBiao.rg_QuHangShu(); ++i) {
      out.push_back(w.rg_RenYuanLieBiao.rg_QuDanYuanGeWenBen(i, 5));
    }
    return out;
  }

  // The message box shown modally now; null when none.
  static QWidget* ShownMessageBox() {
    QWidget* m = QApplication::activeModalWidget();
    return m != nullptr && m->isVisible() && m->objectName() == "messagebox" ? m : nullptr;
  }
  // Runs steps once the next message box shows (inside its loop), then presses its OK.
  static void OnNextMessageBox(std::function<void(const std::string& text)> steps) {
    RunInsideModalWidget(
        &ShownMessageBox,
        [steps = std::move(steps)](QWidget* box) {
          steps(plat::ui::ModalRecords().empty() ? std::string() : plat::ui::ModalRecords().back().text);
          if (auto* ok = box->findChild<QPushButton*>("button1")) ok->click();
        },
        std::chrono::seconds(20));
  }

  int32_t Dispatched(const std::string& condition) { return CountRows("t_call_umberlist", condition); }
};

}  // namespace brenvo::test

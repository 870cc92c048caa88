/*
 * Lets tests change the definition texts in the public fields before CreateModeless, because
 * Layout reads them at each creation. Layout also binds each control's event to a handler that
 * counts or records it, and tests read those counts and records from public fields. NativeOf
 * reaches the Qt widget behind a control. RunOnWorker runs a function on a worker thread while the
 * UI thread keeps processing events.
 */
#pragma once
// A window holding one control of each list kind, laid out the way program
// windows do it, and recording the events they raise.

#include <string>
#include <vector>

#include <QWidget>

#include "platform/ui/combo.h"
#include "platform/ui/datebox.h"
#include "platform/ui/lists.h"
#include "platform/ui/native.h"
#include "platform/ui/statusbar.h"
#include "platform/ui/tree.h"
#include "platform/ui/window.h"
#include "resources/images.h"

namespace controls_test {

// Six columns of five fields each: image-on-right flag, image, alignment, width, title. The widths
// are 50, 120, 100, 80, 100 and 160. The literal is split inside "-1", which the adjacent strings
// join back together.
inline constexpr const char kOperatorColumns[] =
    "0\n-1\n0\n50\nid\n0\n-1\n0\n120\n姓名\n0\n-1\n0\n100\n手机号\n0\n-1\n0\n80\n密码\n0\n-1\n0\n100\n类型\n0\n-"
    "1\n0\n160\n"
    "创建时间";

class ControlsWindow : public plat::Generated<ControlsWindow, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "controls_test::ControlsWindow";
  static constexpr bool kIdentityEquals = true;

  ControlsWindow() {
    SetTitle("控件");
    brenvo_init_resources();
  }
  // The 760 by 420 design size matches the status bar's placement: its width is 760, and y 398
  // plus height 22 ends at 420.
  int DesignWidth() const override { return 760; }
  int DesignHeight() const override { return 420; }

  // Set before showing to change what Layout does.
  std::string status_text = "120\n0\n-1\n登录名：\n\n-1\n0\n-1\n张三\n提示\n50\n256\n-1\n末尾\n";
  std::string combo_items = "超级管理员\n0\n普通管理员\n1";
  std::string list_columns = kOperatorColumns;

  void Layout() override {
    // Handlers are bound inside Layout, so each creation binds them again, with target_ as the
    // receiver.
    list.CurrentRowChanged.BindMethod<&ControlsWindow::OnCurrentRow>(this, target_.get());
    list.BeginCellEdit.BindMethod<&ControlsWindow::OnBeginEdit>(this, target_.get());
    tree.SelectionChanged.BindMethod<&ControlsWindow::OnTreeSelection>(this, target_.get());
    combo.SelectionChanged.BindMethod<&ControlsWindow::OnComboSelection>(this, target_.get());
    checks.SelectionChanged.BindMethod<&ControlsWindow::OnCheckSelection>(this, target_.get());
    date.DateTimeChanged.BindMethod<&ControlsWindow::OnDate>(this, target_.get());

    tree.SetHasButtons(true);
    tree.SetHasLines(true);
    tree.SetLinesAtRoot(true);
    tree.SetAlwaysShowSelection(true);
    tree.SetItemHeight(20);
    tree.SetImageList(brenvo_image_path(515));
    tree.SetSunkenBorder(true);
    Place(tree, 3, 3, 172, 300);

    list.SetColumnText(list_columns);
    list.SetGridLines(true);
    list.SetFullRowSelect(true);
    list.SetAlwaysShowSelection(true);
    list.SetHeaderDragDrop(true);
    Place(list, 181, 3, 570, 300);

    // An empty combo_items skips SetItemsText, so text kept on the combo before creation is the
    // text that gets applied.
    if (!combo_items.empty()) combo.SetItemsText(combo_items);
    combo.SetCueText("请选择账户类型");
    Place(combo, 3, 310, 150, 24);

    Place(checks, 160, 310, 200, 80);
    Place(date, 370, 310, 150, 24);

    status.SetPartsText(status_text);
    status.SetImageList(brenvo_image_path(500), 16);
    status.SetDockBottom(true);
    Place(status, 0, 398, 760, 22);
  }

  // Records the selected row as the handler sees it, so a test can tell whether the selection
  // changed before the event was raised.
  int32_t OnCurrentRow(plat::Object*) {
    ++current_row_events;
    selected_at_event.push_back(list.rg_QuXuanZhongHang());
    return 0;
  }
  // Every request is recorded. Returning 1 when refuse_edit is set, and 0 otherwise, is how a test
  // turns edits down.
  int32_t OnBeginEdit(plat::Object*, int32_t row) {
    edit_rows.push_back(row);
    return refuse_edit ? 1 : 0;
  }
  int32_t OnTreeSelection(plat::Object*, int32_t how) {
    tree_hows.push_back(how);
    return 0;
  }
  int32_t OnComboSelection(plat::Object*) {
    ++combo_events;
    // The selection is read inside the handler, so a test sees the index that was current when the
    // event ran.
    combo_index_at_event = combo.rg_QuXuanZhongXiang();
    return 0;
  }
  int32_t OnCheckSelection(plat::Object*) {
    ++check_selection_events;
    return 0;
  }
  int32_t OnDate(plat::Object*) {
    date_events.push_back(date.Date());
    return 0;
  }

  plat::ui::TreeView tree;
  plat::ui::ReportList list;
  plat::ui::ComboBox combo;
  plat::ui::CheckListBox checks;
  plat::ui::DateBox date;
  plat::ui::StatusBar status;

  int current_row_events = 0;
  std::vector<int32_t> edit_rows;
  std::vector<int32_t> selected_at_event;  // the selected row each selection event saw
  bool refuse_edit = false;
  std::vector<int32_t> tree_hows;
  int combo_events = 0;
  // -2 shows that no combo event has run, which keeps it apart from -1, the value for no
  // selection.
  int32_t combo_index_at_event = -2;
  int check_selection_events = 0;
  std::vector<std::string> date_events;

  BRENVO_MEMBERS()
  plat::OwnTarget target_{this};
};

// The Qt widget behind a control (tests only).
template <class W>
W* NativeOf(const plat::ui::Control& c) {
  // qobject_cast gives nullptr when the native widget is not a W, which the tests check before
  // using it.
  return qobject_cast<W*>(plat::ui::detail::Access::Native(c));
}

}  // namespace controls_test

#include <atomic>
#include <functional>
#include <thread>

#include "tests/support/driver.h"

namespace controls_test {

// Runs fn on a worker thread while this (UI) thread keeps serving the worker's
// calls; true when it finished before the deadline.
inline bool RunOnWorker(const std::function<void()>& fn) {
  // done is atomic because the worker sets it while this thread polls it.
  std::atomic<bool> done{false};
  std::thread worker([&] {
    fn();
    done = true;
  });
  const bool finished = brenvo::test::WaitUntil([&] { return done.load(); });
  // The thread has to be joined before returning, because the lambda refers to fn and done by
  // reference.
  worker.join();
  return finished;
}

}  // namespace controls_test

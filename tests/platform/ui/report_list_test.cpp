/*
 * Drives a ReportList inside the ControlsWindow fixture through a real table view. Its columns,
 * header images and alignment come from the column text, and rows, cells, selection, check boxes
 * and cell editing are checked both through the list's own calls and through the view's model. The
 * list answers its own calls at once, while the model catches up only after ProcessEvents, which
 * is why the model is read after events are processed. The last two tests add rows from worker
 * threads while the window closes, checking that calls without a window give defaults and that
 * rows from one showing never reach the next.
 */
#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include <atomic>
#include <string>
#include <thread>

#include "tests/platform/ui/controls_window.h"
#include "tests/support/driver.h"

namespace {

using brenvo::test::ProcessEvents;
using brenvo::test::WaitUntil;
using controls_test::ControlsWindow;
using controls_test::kOperatorColumns;
using controls_test::NativeOf;

class ReportListTest : public brenvo::test::GuiTest {};

TEST_F(ReportListTest, WithoutAWindowEveryOperationGivesItsDefault) {
  // With no native window, additions return -1, reads give empty text, zero rows and no selection,
  // and writes are dropped; only a design selected row set beforehand is read back.
  plat::ui::ReportList list;
  list.SetColumnText(kOperatorColumns);
  EXPECT_EQ(list.rg_TianJiaHang("x"), -1);
  list.rg_ZhiDanYuanGeWenBen(0, 0, "y");
  EXPECT_EQ(list.rg_QuDanYuanGeWenBen(0, 0), "");
  EXPECT_EQ(list.rg_QuHangShu(), 0);
  EXPECT_EQ(list.rg_QuXuanZhongHang(), -1);
  list.rg_QingKongLieBiao();
  list.SetRowChecked(0, true);
  EXPECT_FALSE(list.RowChecked(0));
  EXPECT_EQ(list.ColumnCount(), 0);
  list.SetDesignSelectedRow(4);
  EXPECT_EQ(list.rg_QuXuanZhongHang(), 4) << "the design value is read without a window";
}

TEST_F(ReportListTest, ColumnsComeFromTheColumnTextWithUnscaledWidths) {
  ControlsWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  auto* view = NativeOf<QTableView>(w.list);
  ASSERT_NE(view, nullptr);
  ASSERT_EQ(w.list.ColumnCount(), 6);
  // The widths are compared with the design numbers as given, so the column text's widths reach
  // the header without scaling.
  const int widths[] = {50, 120, 100, 80, 100, 160};
  const char* titles[] = {"id", "姓名", "手机号", "密码", "类型", "创建时间"};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(view->horizontalHeader()->sectionSize(i), widths[i]) << i;
    EXPECT_EQ(view->model()->headerData(i, Qt::Horizontal).toString().toStdString(), titles[i]);
  }
  EXPECT_FALSE(view->horizontalHeader()->sectionsClickable()) << "no sorting by column";
  EXPECT_TRUE(view->horizontalHeader()->sectionsMovable());
  EXPECT_TRUE(view->showGrid());
  brenvo::test::ClickCloseBox(w);
}

TEST_F(ReportListTest, HeaderImagesAndAlignmentFromTheColumnText) {
  ControlsWindow w;
  // right-aligned with image 1 on the right; centred with image 0; left without
  // an image; a field left over after the last whole column.
  w.list_columns = "1\n1\n2\n60\n金额\n0\n0\n1\n70\n状态\n0\n-1\n7\n80\n备注\n0";
  // The text has sixteen fields, five per column, so it forms three whole columns and the last
  // field is dropped, which ColumnCount 3 confirms.
  w.list.SetHeaderImageList(brenvo_image_path(500));
  ASSERT_EQ(w.CreateModeless(), 1);
  auto* view = NativeOf<QTableView>(w.list);
  QAbstractItemModel* m = view->model();
  ASSERT_EQ(w.list.ColumnCount(), 3);
  EXPECT_FALSE(m->headerData(0, Qt::Horizontal, Qt::DecorationRole).isNull());
  EXPECT_FALSE(m->headerData(1, Qt::Horizontal, Qt::DecorationRole).isNull());
  EXPECT_TRUE(m->headerData(2, Qt::Horizontal, Qt::DecorationRole).isNull());
  const Qt::Alignment h[] = {Qt::AlignRight, Qt::AlignHCenter, Qt::AlignLeft};
  // A row is added so that cells exist to carry the column alignment, and events are processed
  // before the model is read.
  w.list.rg_TianJiaHang("x");
  ProcessEvents();
  for (int i = 0; i < 3; ++i) {
    const auto a = m->headerData(i, Qt::Horizontal, Qt::TextAlignmentRole).value<Qt::Alignment>();
    EXPECT_EQ(a & Qt::AlignHorizontal_Mask, h[i]) << i;
    const auto cell = m->index(0, i).data(Qt::TextAlignmentRole).value<Qt::Alignment>();
    EXPECT_EQ(cell & Qt::AlignHorizontal_Mask, h[i]) << i;
  }
  brenvo::test::ClickCloseBox(w);
}

TEST_F(ReportListTest, RowsCellsSelectionAndClearing) {
  ControlsWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  plat::ui::ReportList& list = w.list;
  for (int r = 0; r < 3; ++r) {
    // Rows are numbered from 0 in the order added. The text passed to rg_TianJiaHang lands in
    // column 0, as "again" shows below, and column 0 can then be overwritten like any other cell.
    ASSERT_EQ(list.rg_TianJiaHang(""), r);
    for (int c = 0; c < 6; ++c) list.rg_ZhiDanYuanGeWenBen(r, c, "r" + std::to_string(r) + "c" + std::to_string(c));
  }
  EXPECT_EQ(list.rg_QuHangShu(), 3);
  EXPECT_EQ(list.rg_QuDanYuanGeWenBen(2, 5), "r2c5");
  EXPECT_EQ(list.rg_QuDanYuanGeWenBen(0, 0), "r0c0") << "column 0 is set like every other cell";

  struct Case {
    int row, column;
  };
  // Rows -1 and 3 and columns -1 and 6 lie just outside the 3 by 6 table; every read gives empty
  // text, and every write is dropped without adding a row.
  for (Case c : {Case{-1, 0}, Case{3, 0}, Case{0, -1}, Case{0, 6}, Case{100, 100}}) {
    EXPECT_EQ(list.rg_QuDanYuanGeWenBen(c.row, c.column), "") << c.row << "," << c.column;
    list.rg_ZhiDanYuanGeWenBen(c.row, c.column, "ignored");
  }
  EXPECT_EQ(list.rg_QuHangShu(), 3) << "writes out of range add nothing";

  EXPECT_EQ(list.rg_QuXuanZhongHang(), -1);
  list.SelectRow(1);
  EXPECT_EQ(list.rg_QuXuanZhongHang(), 1);
  EXPECT_EQ(w.current_row_events, 1);
  ProcessEvents();
  auto* view = NativeOf<QTableView>(list);
  EXPECT_EQ(view->model()->rowCount(), 3);
  EXPECT_EQ(view->model()->index(1, 2).data().toString().toStdString(), "r1c2");

  // A user's click selects the row; its handler already sees it selected (the
  // toolkit makes the row current before it selects it). Keys select too, and a
  // click on the selected row changes nothing.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(2, 3)).center());
  EXPECT_EQ(list.rg_QuXuanZhongHang(), 2);
  QTest::keyClick(view, Qt::Key_Up);
  EXPECT_EQ(list.rg_QuXuanZhongHang(), 1);
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(1, 0)).center());
  // selected_at_event records the selected row seen inside each handler: 1 from SelectRow, 2 from
  // the click and 1 from the Up key. The second click, on the already selected row 1, adds no
  // entry.
  EXPECT_EQ(w.selected_at_event, (std::vector<int32_t>{1, 2, 1}));

  // Clearing drops the rows and the selection but keeps the columns, so the next row added is
  // numbered 0 again.
  list.rg_QingKongLieBiao();
  EXPECT_EQ(list.rg_QuHangShu(), 0);
  EXPECT_EQ(list.rg_QuXuanZhongHang(), -1);
  EXPECT_EQ(list.ColumnCount(), 6) << "the columns stay";
  EXPECT_EQ(list.rg_TianJiaHang("again"), 0);
  EXPECT_EQ(list.rg_QuDanYuanGeWenBen(0, 0), "again");
  brenvo::test::ClickCloseBox(w);
}

// A cell's tip shows the cell's text as it is, also when the text (from the
// server) looks like markup.
TEST_F(ReportListTest, ACellsTipShowsItsTextAsItIs) {
  ControlsWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  const std::string text = "<b>张三</b>";
  ASSERT_EQ(w.list.rg_TianJiaHang("1"), 0);
  w.list.rg_ZhiDanYuanGeWenBen(0, 1, text);
  ProcessEvents();
  auto* view = NativeOf<QTableView>(w.list);
  const QPoint at = view->visualRect(view->model()->index(0, 1)).center();
  // The tip is raised by sending a ToolTip help event to the viewport at the cell's centre; it is
  // then found among the top-level widgets by its object name.
  QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
  QApplication::sendEvent(view->viewport(), &help);
  QLabel* tip = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->objectName() == "qtooltip_label" && top->isVisible()) tip = qobject_cast<QLabel*>(top);
  }
  ASSERT_NE(tip, nullptr) << "no tip shown";
  const int literal = QFontMetrics(tip->font()).horizontalAdvance(QString::fromStdString(text));
  // If the text were rendered as markup, the tags would vanish and the tip would be narrower than
  // the literal string; the 9/10 allows the tip to be up to a tenth narrower than the measured
  // literal.
  EXPECT_GE(tip->sizeHint().width(), literal * 9 / 10) << "the tip is laid out with the angle brackets";
  QToolTip::hideText();
  brenvo::test::ClickCloseBox(w);
}

TEST_F(ReportListTest, CheckBoxesAndCellEditingThatAHandlerMayRefuse) {
  ControlsWindow w;
  w.list.SetCheckBoxes(true);
  w.list.SetCellEditing(true);
  ASSERT_EQ(w.CreateModeless(), 1);
  ASSERT_EQ(w.list.rg_TianJiaHang("a"), 0);
  ASSERT_EQ(w.list.rg_TianJiaHang("b"), 1);
  EXPECT_FALSE(w.list.RowChecked(1));
  w.list.SetRowChecked(1, true);
  EXPECT_TRUE(w.list.RowChecked(1));
  ProcessEvents();
  auto* view = NativeOf<QTableView>(w.list);
  // Check marks live in column 0 under CheckStateRole.
  EXPECT_EQ(view->model()->index(1, 0).data(Qt::CheckStateRole).toInt(), Qt::Checked);
  // A click on the box (through the model, as the view does) reaches the row.
  view->model()->setData(view->model()->index(0, 0), Qt::Checked, Qt::CheckStateRole);
  EXPECT_TRUE(w.list.RowChecked(0));

  w.refuse_edit = true;
  // With refuse_edit set, the window's handler turns the edit down, so no line editor opens;
  // edit_rows still records row 1, so the handler runs for refused edits too.
  view->edit(view->model()->index(1, 3));
  EXPECT_EQ(view->findChild<QLineEdit*>(), nullptr) << "refused";
  w.refuse_edit = false;
  view->edit(view->model()->index(0, 2));
  EXPECT_NE(view->findChild<QLineEdit*>(), nullptr);
  EXPECT_EQ(w.edit_rows, (std::vector<int32_t>{1, 0}));
  brenvo::test::ClickCloseBox(w);
}

TEST_F(ReportListTest, RowsFromAWorkerAppearAndAreDroppedOnceTheWindowIsClosed) {
  ControlsWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  constexpr int kRows = 3000;
  std::atomic<bool> done{false};
  // The worker calls the list from another thread. WaitUntil waits both for the worker to finish
  // and for the view's model to reach all 3000 rows, because the model only catches up as events
  // are processed.
  std::thread worker([&] {
    for (int r = 0; r < kRows; ++r) {
      int row = w.list.rg_TianJiaHang("");
      for (int c = 0; c < 6; ++c) w.list.rg_ZhiDanYuanGeWenBen(row, c, std::to_string(r * 10 + c));
    }
    done = true;
  });
  auto* view = NativeOf<QTableView>(w.list);
  ASSERT_TRUE(WaitUntil([&] { return done.load() && view->model()->rowCount() == kRows; }));
  worker.join();
  ProcessEvents();
  EXPECT_EQ(w.list.rg_QuHangShu(), kRows);
  // The last row added holds the worker's final values: row 2999, column 5 is 2999 * 10 + 5 =
  // 29995.
  EXPECT_EQ(view->model()->index(kRows - 1, 5).data().toString().toStdString(), std::to_string((kRows - 1) * 10 + 5));

  brenvo::test::ClickCloseBox(w);
  ASSERT_FALSE(w.list.HasNative());
  int32_t added = 0, count = -1;
  // Once the window is closed, calls from another thread give the defaults: -1 for the added row
  // and 0 rows.
  std::thread late([&] {
    added = w.list.rg_TianJiaHang("late");
    count = w.list.rg_QuHangShu();
  });
  late.join();
  EXPECT_EQ(added, -1);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(w.CreateModeless(), 1);
  EXPECT_EQ(w.list.rg_QuHangShu(), 0) << "a new showing starts with no rows";
  brenvo::test::ClickCloseBox(w);
}

TEST_F(ReportListTest, AWorkerStillAddingWhileTheWindowClosesChangesOnlyThatShowing) {
  // The close races with the worker, so the test is repeated five times.
  for (int round = 0; round < 5; ++round) {
    ControlsWindow w;
    ASSERT_EQ(w.CreateModeless(), 1);
    std::atomic<bool> stop{false};
    std::atomic<int> added{0};
    std::thread worker([&] {
      while (!stop.load()) {
        if (w.list.rg_TianJiaHang("row") >= 0) ++added;
        // This write to row 0 also runs while the window is closed, when it is dropped.
        w.list.rg_ZhiDanYuanGeWenBen(0, 1, "x");
      }
    });
    // Waiting for more than 50 successful additions makes sure the worker is still adding while
    // the window closes.
    ASSERT_TRUE(WaitUntil([&] { return added.load() > 50; }));
    brenvo::test::ClickCloseBox(w);
    ProcessEvents();
    ASSERT_EQ(w.CreateModeless(), 1);
    // before counts only the rows of the second showing so far. The worker keeps adding until
    // stop, so the count can only grow, and it stays below added because more than 50 additions
    // went to the first showing.
    const int before = w.list.rg_QuHangShu();
    stop = true;
    worker.join();
    // Rows of the first showing never reach the second one; rows the worker
    // added after the reopening do.
    EXPECT_GE(w.list.rg_QuHangShu(), before);
    EXPECT_LT(w.list.rg_QuHangShu(), added.load());
    brenvo::test::ClickCloseBox(w);
  }
}

}  // namespace

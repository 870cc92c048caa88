/*
 * Tests the tree view control and the image-strip cutter it uses. Nodes are added with
 * rg_TianJiaJieDian(parent index, text, image, data), which returns the new node's index in
 * pre-order over the whole tree. Adding a child therefore renumbers every node after it, and reads
 * by an index outside the nodes give empty text and 0 data. Each selection change is recorded in
 * the ControlsWindow's tree_hows along with how it came about. Adds without a window, or from a
 * worker after the window has closed, are refused with -1. A last test checks that trees and
 * report lists colour an unfocused selection alike.
 */
#include <QImage>
#include <QPalette>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <functional>
#include <string>
#include <thread>

#include "platform/ui/image_strip.h"
#include "tests/platform/ui/controls_window.h"
#include "tests/support/driver.h"

namespace {

using brenvo::test::ProcessEvents;
using controls_test::ControlsWindow;
using controls_test::NativeOf;

class TreeTest : public brenvo::test::GuiTest {};

TEST_F(TreeTest, WithoutAWindowNodesAreRefusedAndTheDesignSelectionIsRead) {
  plat::ui::TreeView tree;
  // With no native tree, adds return -1 and reads give empty text, 0 data and no selection until a
  // design selection is given.
  EXPECT_EQ(tree.rg_TianJiaJieDian(-1, "a", 0, 1), -1);
  EXPECT_EQ(tree.rg_QuJieDianWenBen(0), "");
  EXPECT_EQ(tree.rg_QuJieDianShuJu(0), 0);
  EXPECT_EQ(tree.rg_QuXuanZhongJieDian(), -1);
  tree.SetDesignSelectedNode(2);
  EXPECT_EQ(tree.rg_QuXuanZhongJieDian(), 2);
  tree.rg_QingKongJieDian();
}

TEST_F(TreeTest, NodesAreNumberedInPreOrderOverEveryNode) {
  ControlsWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  plat::ui::TreeView& t = w.tree;
  // Built out of order: children are appended after later top-level nodes.
  ASSERT_EQ(t.rg_TianJiaJieDian(-1, "A", 0, 10), 0);
  ASSERT_EQ(t.rg_TianJiaJieDian(-1, "B", 0, 20), 1);
  // A1 goes in right after A, at 1, so B moves to 2.
  ASSERT_EQ(t.rg_TianJiaJieDian(0, "A1", 0, 11), 1) << "a child comes right after its parent";
  // Parent 1 is now A1; A1a takes 2 and B moves to 3.
  ASSERT_EQ(t.rg_TianJiaJieDian(1, "A1a", 0, 111), 2);
  // A2 follows A1 and its child A1a, at 3; B moves to 4.
  ASSERT_EQ(t.rg_TianJiaJieDian(0, "A2", 0, 12), 3) << "after A's whole first subtree";
  // Parent 4 is B at this point; the image -5 is checked below.
  ASSERT_EQ(t.rg_TianJiaJieDian(4, "B1", -5, 21), 5);
  ASSERT_EQ(t.rg_TianJiaJieDian(99, "C", 1, 30), 6) << "an unknown parent appends a top-level node";
  const char* order[] = {"A", "A1", "A1a", "A2", "B", "B1", "C"};
  const int values[] = {10, 11, 111, 12, 20, 21, 30};
  for (int i = 0; i < 7; ++i) {
    EXPECT_EQ(t.rg_QuJieDianWenBen(i), order[i]) << i;
    EXPECT_EQ(t.rg_QuJieDianShuJu(i), values[i]) << i;
  }
  EXPECT_EQ(t.NodeImage(5), 0) << "a negative image counts as 0";
  EXPECT_EQ(t.NodeImage(6), 1);
  // -1 and -7 lie below the range, 7 is one past the seven nodes and 1000 is far beyond.
  for (int bad : {-1, -7, 7, 1000}) {
    EXPECT_EQ(t.rg_QuJieDianWenBen(bad), "") << bad;
    EXPECT_EQ(t.rg_QuJieDianShuJu(bad), 0) << bad;
  }

  EXPECT_EQ(t.rg_QuXuanZhongJieDian(), -1);
  // A selection made from code is recorded as kOther, neither mouse nor keyboard.
  t.SelectNode(2);  // inside a collapsed branch
  EXPECT_EQ(t.rg_QuXuanZhongJieDian(), 2);
  ASSERT_FALSE(w.tree_hows.empty());
  EXPECT_EQ(w.tree_hows.back(), plat::ui::TreeView::kOther);

  // Clearing drops the selection as well, and numbering restarts at 0.
  t.rg_QingKongJieDian();
  EXPECT_EQ(t.NodeCount(), 0);
  EXPECT_EQ(t.rg_QuXuanZhongJieDian(), -1);
  EXPECT_EQ(t.rg_TianJiaJieDian(-1, "new", 0, 0), 0);
  brenvo::test::ClickCloseBox(w);
}

TEST_F(TreeTest, SelectionChangesTellKeyboardFromMouse) {
  ControlsWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  for (const char* name : {"一组", "二组", "三组"}) w.tree.rg_TianJiaJieDian(-1, name, 0, 0);
  auto* widget = NativeOf<QTreeWidget>(w.tree);
  ASSERT_NE(widget, nullptr);
  // Lets the tree lay out its rows so visualItemRect gives a real rectangle.
  ProcessEvents();
  QRect r = widget->visualItemRect(widget->topLevelItem(1));
  // Clicks the centre of the second top-level row, so index 1 is expected.
  QTest::mouseClick(widget->viewport(), Qt::LeftButton, {}, r.center());
  EXPECT_EQ(w.tree.rg_QuXuanZhongJieDian(), 1);
  ASSERT_FALSE(w.tree_hows.empty());
  EXPECT_EQ(w.tree_hows.back(), plat::ui::TreeView::kByMouse);
  // Down moves the selection from row 1 to row 2 and is recorded as a keyboard change.
  QTest::keyClick(widget, Qt::Key_Down);
  EXPECT_EQ(w.tree.rg_QuXuanZhongJieDian(), 2);
  EXPECT_EQ(w.tree_hows.back(), plat::ui::TreeView::kByKeyboard);
  brenvo::test::ClickCloseBox(w);
}

TEST_F(TreeTest, NodesFromAWorkerForAClosedWindowAreDropped) {
  ControlsWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  int32_t first = -2;
  // A worker's add while the window is open goes through and returns index 0.
  ASSERT_TRUE(controls_test::RunOnWorker([&] { first = w.tree.rg_TianJiaJieDian(-1, "from worker", 0, 5); }));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(w.tree.rg_QuJieDianShuJu(0), 5);
  brenvo::test::ClickCloseBox(w);
  int32_t late = -2;
  // After the close the worker's add returns -1 and leaves nothing behind for the next showing.
  ASSERT_TRUE(controls_test::RunOnWorker([&] { late = w.tree.rg_TianJiaJieDian(-1, "late", 0, 6); }));
  EXPECT_EQ(late, -1);
  ASSERT_EQ(w.CreateModeless(), 1);
  EXPECT_EQ(w.tree.NodeCount(), 0);
  brenvo::test::ClickCloseBox(w);
}

TEST_F(TreeTest, ImageListsAreCutIntoSquareCellsWithMagentaMadeTransparentOnRequest) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QImage strip(50, 16, QImage::Format_RGB32);  // three whole 16-pixel cells and a 2-pixel rest
  strip.fill(QColor(0, 128, 0));
  // Pure magenta at the origin of the first cell, the pixel whose alpha is checked.
  strip.setPixel(0, 0, qRgb(255, 0, 255));
  strip.setPixel(17, 3, qRgb(255, 0, 254));  // close to magenta is not magenta
  const std::string path = (dir.path() + "/strip.png").toStdString();
  ASSERT_TRUE(strip.save(QString::fromStdString(path)));

  struct Case {
    int cell;
    bool magenta;
    size_t cells;
    int alpha_at_origin;
  };
  // A cell of 0 expects the same three cells as 16 for this 16-high strip; 25 gives 50 / 25 = 2
  // cells. With magenta on, the origin pixel gets alpha 0; with it off, it stays 255.
  for (Case c : {Case{0, true, 3, 0}, Case{16, false, 3, 255}, Case{25, true, 2, 0}}) {
    auto cells = plat::ui::detail::CutImageStrip(path, c.cell, c.magenta);
    ASSERT_EQ(cells.size(), c.cells) << c.cell;
    QImage first = cells[0].toImage();
    EXPECT_EQ(qAlpha(first.pixel(0, 0)), c.alpha_at_origin);
    // With 16-wide cells, point (1,3) of the second cell is strip pixel (17,3), the near-magenta
    // one, which must stay opaque; with 25-wide cells that pixel lies in the first cell, so (0,3)
    // of the second cell is checked instead.
    EXPECT_EQ(qAlpha(cells[1].toImage().pixel(c.cell == 25 ? 0 : 1, 3)), 255);
  }
  // A missing file and an empty path both give no cells rather than failing.
  EXPECT_TRUE(plat::ui::detail::CutImageStrip(dir.path().toStdString() + "/missing.png", 16, true).empty());
  EXPECT_TRUE(plat::ui::detail::CutImageStrip("", 16, true).empty());
}

}  // namespace

namespace {

// Trees and report lists show their selection alike while they do not have the
// focus: a grey mark when kept visible, otherwise nothing, on the control's own
// background colour as well.
TEST_F(TreeTest, WithoutTheFocusTreesAndListsKeepAGreyMarkOrShowNothingOnTheirOwnBackground) {
  ControlsWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  struct Case {
    const char* kind;
    plat::ui::Control* control;
    std::function<void(bool)> keep_visible;
  };
  const Case cases[] = {
      {"tree", &w.tree, [&](bool on) { w.tree.SetAlwaysShowSelection(on); }},
      {"list", &w.list, [&](bool on) { w.list.SetAlwaysShowSelection(on); }},
  };
  const QPalette app;
  const QColor back(250, 240, 200);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    auto inactive_highlight = [&] {
      return plat::ui::detail::Access::Native(*c.control)->palette().color(QPalette::Inactive, QPalette::Highlight);
    };
    // The background is set first, so the unfocused case can be compared with it.
    c.control->SetBackColor(plat::ui::Rgb(back.red(), back.green(), back.blue()));
    c.keep_visible(true);
    // Kept visible, the inactive highlight is the fixed grey whatever the background.
    EXPECT_EQ(inactive_highlight(), QColor::fromRgb(plat::ui::detail::kKeptSelectionColor));
    c.keep_visible(false);
    EXPECT_EQ(inactive_highlight(), back) << "an unfocused selection blends into the background";
  }
  brenvo::test::ClickCloseBox(w);
  ProcessEvents();
}

}  // namespace

/*
 * Exercises the ComboBox wrapper inside a ControlsWindow. It covers how item definition text, read
 * as alternating text and value lines, becomes items, and what reads outside the item range give.
 * It checks that selection set by code raises no event while a user's key press raises one later.
 * It also checks that text given before the window exists is applied at the next creation only.
 * Each test creates the window modeless, checks it, and closes it through its close box.
 */
#include <QComboBox>
#include <QTest>

#include "tests/platform/ui/controls_window.h"
#include "tests/support/driver.h"

namespace {

using brenvo::test::ProcessEvents;
using controls_test::ControlsWindow;
using controls_test::NativeOf;

class ComboTest : public brenvo::test::GuiTest {};

TEST_F(ComboTest, ItemTextIsAppliedWithTrailingBlanksTrimmedAndNothingSelected) {
  ControlsWindow w;
  // Fields pair up as text then value: the first text with 7, the tab text with -3, the third text
  // with "abc", and the last text alone, which has no value line and is dropped, leaving 3 items.
  w.combo_items = "  前后空格  \n7\n制表\t\r\n-3\n无值\nabc\n多余";
  ASSERT_EQ(w.CreateModeless(), 1);
  plat::ui::ComboBox& c = w.combo;
  ASSERT_EQ(c.ItemCount(), 3) << "the incomplete last pair is ignored";
  EXPECT_EQ(c.rg_QuXiangMuWenBen(0), "  前后空格") << "blanks at the start stay";
  EXPECT_EQ(c.rg_QuXiangMuWenBen(1), "制表");
  EXPECT_EQ(c.rg_QuXiangMuShuJu(0), 7);
  EXPECT_EQ(c.rg_QuXiangMuShuJu(1), -3);
  // The third item's value line "abc" has no leading digits, so its value reads as 0.
  EXPECT_EQ(c.rg_QuXiangMuShuJu(2), 0);
  EXPECT_EQ(c.rg_QuXuanZhongXiang(), -1);
  EXPECT_EQ(c.Text(), "");
  // Both sides of the range, -1 and the item count 3, give empty text and value 0 instead of
  // failing.
  for (int bad : {-1, 3}) {
    EXPECT_EQ(c.rg_QuXiangMuWenBen(bad), "");
    EXPECT_EQ(c.rg_QuXiangMuShuJu(bad), 0);
  }
  // Adding returns the new item's index, 3 after three items, and leaves the selection as it was.
  EXPECT_EQ(c.rg_TianJiaXiangMu("新增", 9), 3);
  EXPECT_EQ(c.rg_QuXuanZhongXiang(), -1);
  c.rg_QingKongXiangMu();
  EXPECT_EQ(c.ItemCount(), 0);
  EXPECT_EQ(c.rg_TianJiaXiangMu("first", 1), 0);
  EXPECT_EQ(c.rg_QuXuanZhongXiang(), -1) << "the first item added is not selected by itself";
  brenvo::test::ClickCloseBox(w);
}

TEST_F(ComboTest, CodeSelectionRaisesNothingAndAUserChoiceRaisesAfterTheNotification) {
  ControlsWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  plat::ui::ComboBox& c = w.combo;
  // Index 1 of the default items that Layout applies from combo_items.
  c.rg_ZhiXuanZhongXiang(1);
  EXPECT_EQ(c.Text(), "普通管理员");
  // -1 clears the selection and with it the shown text.
  c.rg_ZhiXuanZhongXiang(-1);
  EXPECT_EQ(c.Text(), "");
  // Events are posted, so the queue is drained before checking that the code changes raised none.
  ProcessEvents();
  EXPECT_EQ(w.combo_events, 0);

  auto* native = NativeOf<QComboBox>(c);
  ASSERT_NE(native, nullptr);
  native->setFocus();
  QTest::keyClick(native, Qt::Key_Down);  // the user picks the first item
  EXPECT_EQ(w.combo_events, 0) << "raised from a posted message";
  ProcessEvents();
  EXPECT_EQ(w.combo_events, 1);
  // With nothing selected, Down moves to index 0, and the handler already sees that index when it
  // runs.
  EXPECT_EQ(w.combo_index_at_event, 0);
  EXPECT_EQ(c.Text(), "超级管理员");
  brenvo::test::ClickCloseBox(w);
}

TEST_F(ComboTest, ItemTextSetWithoutAWindowIsKeptUntilTheNextCreationOnly) {
  // A combo with no window cannot add an item and reports -1.
  plat::ui::ComboBox c;
  EXPECT_EQ(c.rg_TianJiaXiangMu("x", 1), -1);
  EXPECT_EQ(c.rg_QuXuanZhongXiang(), -1);
  ControlsWindow w;
  w.combo_items = "";  // Layout gives no items
  // Text given before creation is kept and applied by CreateModeless. combo_items was emptied so
  // that Layout does not replace it.
  w.combo.SetItemsText("甲\n1");
  w.combo.SetItemsText("乙\n2\n丙\n3");  // a later text replaces the kept one
  ASSERT_EQ(w.CreateModeless(), 1);
  ASSERT_EQ(w.combo.ItemCount(), 2);
  EXPECT_EQ(w.combo.rg_QuXiangMuWenBen(0), "乙");
  w.combo.SetItemsText("丁\n4");  // with a window: replaces the items at once
  EXPECT_EQ(w.combo.ItemCount(), 1);
  EXPECT_EQ(w.combo.rg_QuXiangMuShuJu(0), 4);
  brenvo::test::ClickCloseBox(w);
  // On the second creation the kept text is gone, and the replacement made while the window was
  // open was not kept either.
  ASSERT_EQ(w.CreateModeless(), 1);
  EXPECT_EQ(w.combo.ItemCount(), 0) << "the kept text was applied once and forgotten";
  brenvo::test::ClickCloseBox(w);
}

}  // namespace

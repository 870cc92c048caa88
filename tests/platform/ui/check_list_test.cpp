/*
 * Exercises CheckListBox through ControlsWindow. Adding an item returns its index, from the UI
 * thread or a worker, and returns -1 before the box is in a created window. Item data reads back,
 * with 0 for a missing index. Marks collects every item's mark, and ClickMark sends real clicks to
 * the check indicator. In single-check mode user clicks can neither add a second mark nor clear
 * the last one, while code can still clear it.
 */
#include <QListWidget>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTest>

#include <thread>
#include <vector>

#include "tests/platform/ui/controls_window.h"
#include "tests/support/driver.h"

namespace {

using brenvo::test::ProcessEvents;
using controls_test::ControlsWindow;
using controls_test::NativeOf;

class CheckListTest : public brenvo::test::GuiTest {};

// Clicks the check box of item i as a user would.
void ClickMark(QListWidget* list, int i) {
  // The indicator rectangle comes from the list's own style, so the click lands on the box however
  // the style draws it. The features tell the style that an indicator and text are present.
  QRect r = list->visualItemRect(list->item(i));
  QStyleOptionViewItem opt;
  opt.initFrom(list);
  opt.rect = r;
  opt.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
  QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, list);
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, box.center());
}

std::vector<int> Marks(plat::ui::CheckListBox& box) {
  std::vector<int> out;
  for (int i = 0; i < box.rg_QuXuanXiangShu(); ++i) out.push_back(box.rg_QuGouXuanZhuangTai(i));
  return out;
}

TEST_F(CheckListTest, ItemsValuesAndMarks) {
  plat::ui::CheckListBox closed;
  // A box never placed in a created window refuses items with -1 and keeps a count of 0.
  EXPECT_EQ(closed.rg_TianJiaXuanXiang("x", 1), -1);
  EXPECT_EQ(closed.rg_QuXuanXiangShu(), 0);

  ControlsWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  plat::ui::CheckListBox& b = w.checks;
  EXPECT_EQ(b.rg_TianJiaXuanXiang("张三", 1001), 0);
  int32_t from_worker = -2;
  ASSERT_TRUE(controls_test::RunOnWorker([&] { from_worker = b.rg_TianJiaXuanXiang("李四", -7); }));
  EXPECT_EQ(from_worker, 1);
  EXPECT_EQ(b.rg_QuXuanXiangShu(), 2);
  EXPECT_EQ(b.rg_QuXuanXiangShuJu(0), 1001);
  EXPECT_EQ(b.rg_QuXuanXiangShuJu(1), -7);
  // Index 2 is past the last item and reads as 0; index 5 below is ignored by rg_ZhiGouXuan.
  EXPECT_EQ(b.rg_QuXuanXiangShuJu(2), 0);
  EXPECT_EQ(b.ItemText(1), "李四");
  EXPECT_EQ(Marks(b), (std::vector<int>{0, 0}));
  b.rg_ZhiGouXuan(1, 1);
  b.rg_ZhiGouXuan(5, 1);
  EXPECT_EQ(Marks(b), (std::vector<int>{0, 1}));

  // Without single-check mode a click toggles freely.
  ProcessEvents();
  auto* list = NativeOf<QListWidget>(b);
  ClickMark(list, 0);
  EXPECT_EQ(Marks(b), (std::vector<int>{1, 1}));
  ClickMark(list, 0);
  EXPECT_EQ(Marks(b), (std::vector<int>{0, 1}));

  // A click on the text selects the item without touching its mark.
  const int selections = w.check_selection_events;
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
  EXPECT_GT(w.check_selection_events, selections);
  EXPECT_EQ(Marks(b), (std::vector<int>{0, 1}));

  b.rg_QingKongXuanXiang();
  EXPECT_EQ(b.rg_QuXuanXiangShu(), 0);
  brenvo::test::ClickCloseBox(w);
}

TEST_F(CheckListTest, SingleCheckModeKeepsExactlyOneMarkAgainstClicks) {
  ControlsWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  plat::ui::CheckListBox& b = w.checks;
  // Every item gets data 0; only the marks matter in this test.
  for (const char* name : {"甲", "乙", "丙", "丁"}) b.rg_TianJiaXuanXiang(name, 0);
  b.rg_ZhiGouXuan(1, 1);
  b.rg_ZhiGouXuan(3, 1);
  b.rg_DanXuanMoShi();
  EXPECT_EQ(Marks(b), (std::vector<int>{0, 1, 0, 0})) << "only the first checked item keeps its mark";

  ProcessEvents();
  auto* list = NativeOf<QListWidget>(b);
  ClickMark(list, 2);  // would check a second item
  EXPECT_EQ(Marks(b), (std::vector<int>{0, 1, 0, 0}));
  ClickMark(list, 1);  // would clear the only mark
  EXPECT_EQ(Marks(b), (std::vector<int>{0, 1, 0, 0}));

  // Code may move the mark: clear it, then a click may set another one.
  b.rg_ZhiGouXuan(1, 0);
  EXPECT_EQ(Marks(b), (std::vector<int>{0, 0, 0, 0}));
  ClickMark(list, 3);
  EXPECT_EQ(Marks(b), (std::vector<int>{0, 0, 0, 1}));
  brenvo::test::ClickCloseBox(w);
}

}  // namespace

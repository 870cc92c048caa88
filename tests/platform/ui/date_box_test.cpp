/*
 * Checks the DateBox wrapper. A box without a window rejects malformed or impossible dates and
 * stays empty. Creation shows today's date unless a value was stored first, and code changes raise
 * no event. A user's key press raises DateTimeChanged from a posted message, and so does each
 * later change away from the last raised value.
 */
#include <QDate>
#include <QDateEdit>
#include <QTest>

#include "tests/platform/ui/controls_window.h"
#include "tests/support/driver.h"

namespace {

using brenvo::test::ProcessEvents;
using controls_test::ControlsWindow;
using controls_test::NativeOf;

class DateBoxTest : public brenvo::test::GuiTest {};

TEST_F(DateBoxTest, ValueTextTodayAtCreationAndStoredValues) {
  plat::ui::DateBox closed;
  EXPECT_EQ(closed.Date(), "");
  // Each text is rejected: empty, month 13, a day past February's end, no separators, unpadded
  // parts, letters.
  for (const char* bad : {"", "2026-13-01", "2026-02-30", "20260101", "2026-1-1", "abcd-ef-gh"}) {
    EXPECT_FALSE(closed.SetDate(bad)) << bad;
  }
  EXPECT_EQ(closed.Date(), "");

  ControlsWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  EXPECT_EQ(w.date.Date(), QDate::currentDate().toString("yyyy-MM-dd").toStdString());
  EXPECT_TRUE(w.date.SetDate("2024-02-29"));
  EXPECT_EQ(w.date.Date(), "2024-02-29");
  ProcessEvents();
  EXPECT_TRUE(w.date_events.empty()) << "code changes raise nothing";
  brenvo::test::ClickCloseBox(w);

  // Set after the window has closed, the value is kept and shown again by the next creation.
  EXPECT_TRUE(w.date.SetDate("2025-07-01"));
  ASSERT_EQ(w.CreateModeless(), 1);
  EXPECT_EQ(w.date.Date(), "2025-07-01");
  brenvo::test::ClickCloseBox(w);
}

TEST_F(DateBoxTest, UserChangesRaiseAfterTheirNotification) {
  ControlsWindow w;
  w.date.SetDate("2026-03-10");
  ASSERT_EQ(w.CreateModeless(), 1);
  auto* edit = NativeOf<QDateEdit>(w.date);
  ASSERT_NE(edit, nullptr);
  edit->setFocus();
  edit->setSelectedSection(QDateTimeEdit::DaySection);
  // Up raises the selected day section by one.
  QTest::keyClick(edit, Qt::Key_Up);
  EXPECT_TRUE(w.date_events.empty()) << "posted";
  ProcessEvents();
  ASSERT_EQ(w.date_events.size(), 1u);
  EXPECT_EQ(w.date_events[0], "2026-03-11");
  // Down returns to the starting day, which still differs from the last raised value, so a second
  // event follows.
  QTest::keyClick(edit, Qt::Key_Down);
  ProcessEvents();
  EXPECT_EQ(w.date_events.size(), 2u) << "back to the earlier day still differs from the last raise";
  brenvo::test::ClickCloseBox(w);
}

}  // namespace

/*
 * Tests the status bar control through its parts text, a newline-joined run of five fields per
 * part: the width, a second field, the icon, the text and the tip. Each test creates a
 * ControlsWindow or a Keeper, then reads back right edges, pixel spans, simple mode, texts, tips
 * and icons, and closes the window with its close box. The tests also pin down which writes
 * outlive a closing. A ControlsWindow's Layout sets its bar text again at every showing, while a
 * Keeper's Layout leaves it, so text written from a worker comes back at the next showing.
 */
#include <QWidget>

#include <string>
#include <thread>
#include <vector>

#include "tests/platform/ui/controls_window.h"
#include "tests/support/driver.h"

namespace {

using controls_test::ControlsWindow;
using controls_test::NativeOf;

class StatusBarTest : public brenvo::test::GuiTest {};

// A window whose Layout leaves the part text alone: what a worker wrote while
// it was shown comes back at the next showing.
class Keeper : public plat::Generated<Keeper, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "controls_test::Keeper";
  static constexpr bool kIdentityEquals = true;
  // Two parts, 80 and 120 wide, both with -1 in the icon field; part 0 holds the text the test
  // later expects to find again, and part 1 starts empty.
  Keeper() { bar.SetPartsText("80\n256\n-1\n登录名：\n\n120\n256\n-1\n\n\n"); }
  int DesignWidth() const override { return 300; }
  int DesignHeight() const override { return 60; }
  // Layout only places the bar and never sets its parts text, so text written at run time stays in
  // the stored text across showings.
  void Layout() override { Place(bar, 0, 40, 300, 20); }
  plat::ui::StatusBar bar;
  BRENVO_MEMBERS()
  plat::OwnTarget target_{this};
};

TEST_F(StatusBarTest, PartsEndAtRightEdgesANegativeWidthReachingTheEnd) {
  // Marks an expected right edge equal to the bar's own width, which is read from the native
  // widget at each case.
  constexpr int32_t kEnd = -1;  // the right end of the bar
  struct Case {
    const char* what;
    std::string text;
    std::vector<int32_t> edges;
    std::vector<int32_t> pixel_rights;  // each part starts where the one before ends
  };
  // Edges are running sums of the widths: 80, 80+120=200, 200+110=310. A negative width stores -1
  // and every part after it stores 0, and both mean the bar's right end; a width past the bar is
  // cut at the bar's width as well.
  const Case cases[] = {
      {"three parts, the middle one open",
       "120\n0\n-1\na\n\n-1\n0\n-1\nb\n\n50\n0\n-1\nc\n",
       {120, -1, 0},
       {120, kEnd, kEnd}},
      {"running sums", "80\n0\n-1\n\n\n120\n0\n-1\n\n\n110\n256\n-1\n\n", {80, 200, 310}, {80, 200, 310}},
      {"open first part, two empty ones after it",
       "-5\n0\n-1\n\n\n10\n0\n-1\n\n\n10\n0\n-1\n\n\n",
       {-1, 0, 0},
       {kEnd, kEnd, kEnd}},
      {"one part wider than the bar", "5000\n256\n-1\n提示\n", {5000}, {kEnd}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ControlsWindow w;
    w.status_text = c.text;
    ASSERT_EQ(w.CreateModeless(), 1);
    EXPECT_FALSE(w.status.IsSimpleMode());
    EXPECT_EQ(w.status.PartRightEdges(), c.edges);
    const auto spans = w.status.PartSpans();
    // The bar is docked and as wide as its window, so the expected spans are computed from its
    // native width.
    const int32_t width = plat::ui::detail::Access::Native(w.status)->width();
    ASSERT_EQ(spans.size(), c.pixel_rights.size());
    int32_t left = 0;
    for (size_t i = 0; i < spans.size(); ++i) {
      // Each span starts where the one before ended, so parts after an open one come out as empty
      // spans from the bar's width to the bar's width.
      const int32_t right = c.pixel_rights[i] == kEnd ? width : c.pixel_rights[i];
      EXPECT_EQ(spans[i], std::make_pair(left, right)) << "part " << i;
      left = right;
    }
    brenvo::test::ClickCloseBox(w);
  }
}

TEST_F(StatusBarTest, FewerThanFiveFieldsGiveTheSimpleMode) {
  // An empty text and a text with only four fields both fall short of one whole part.
  for (const char* text : {"", "120\n0\n-1\nx"}) {
    ControlsWindow w;
    w.status_text = text;
    ASSERT_EQ(w.CreateModeless(), 1);
    EXPECT_TRUE(w.status.IsSimpleMode());
    EXPECT_EQ(w.status.PartCount(), 0);
    // Five fields without a trailing newline still make one part, which leaves simple mode.
    w.status.SetPartsText("60\n0\n-1\n就绪\n提示");  // set while the window exists: applied at once
    EXPECT_FALSE(w.status.IsSimpleMode());
    EXPECT_EQ(w.status.PartText(0), "就绪");
    EXPECT_EQ(w.status.PartTip(0), "提示");
    brenvo::test::ClickCloseBox(w);
  }
}

TEST_F(StatusBarTest, PartTextOutsideThePartsChangesNothingAndOtherwiseSurvivesARecreation) {
  ControlsWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  const std::string before = w.status.PartsText();
  // 3 is one past the last of the three parts, -1 and 100 lie further out; the whole parts text
  // must stay the same byte for byte.
  for (int bad : {3, -1, 100}) {
    w.status.rg_ZhiFenQuWenBen(bad, "不该出现");
    EXPECT_EQ(w.status.PartsText(), before) << bad;
  }
  EXPECT_EQ(w.status.PartText(2), "末尾");

  w.status.rg_ZhiFenQuWenBen(1, "李四");
  EXPECT_EQ(w.status.PartText(1), "李四");
  brenvo::test::ClickCloseBox(w);
  w.status.rg_ZhiFenQuWenBen(2, "关闭时写入");  // no window: only the stored text
  ASSERT_EQ(w.CreateModeless(), 1);             // Layout sets the original text again
  // The rename of part 1 made while open is lost too, because the next Layout sets the whole parts
  // text again.
  EXPECT_EQ(w.status.PartText(1), "张三");

  // Without Layout resetting it, the stored text carries the writes over.
  plat::ui::StatusBar bar;
  bar.SetPartsText("100\n0\n-1\n旧\n\n");
  // A newline would split the fields of the stored text, so it is stored as a space: 新\n行 becomes
  // 新 行.
  bar.rg_ZhiFenQuWenBen(0, "新\n行");
  EXPECT_EQ(bar.PartsText(), "100\n0\n-1\n新 行\n\n");
  brenvo::test::ClickCloseBox(w);
}

TEST_F(StatusBarTest, TheStoredTextIsShownAtTheNextShowing) {
  Keeper k;
  ASSERT_EQ(k.CreateModeless(), 1);
  // The write comes from a worker thread while the window is shown, and the shown text takes it at
  // once.
  ASSERT_TRUE(controls_test::RunOnWorker([&] { k.bar.rg_ZhiFenQuWenBen(1, "王五"); }));
  EXPECT_EQ(k.bar.PartText(1), "王五");
  brenvo::test::ClickCloseBox(k);
  ASSERT_EQ(k.CreateModeless(), 1);
  // Keeper's Layout leaves the stored text alone, so the worker's write and the constructor's part
  // 0 text both come back.
  EXPECT_EQ(k.bar.PartText(1), "王五");
  EXPECT_EQ(k.bar.PartText(0), "登录名：");
  brenvo::test::ClickCloseBox(k);
}

TEST_F(StatusBarTest, IconOfPartOneFromTheImageList) {
  ControlsWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  EXPECT_EQ(w.status.PartIcon(1), -1);
  // Takes only an image index and sets it as the icon of part one, which the checks below read.
  w.status.rg_ZhiFenQuTuBiao(1);
  EXPECT_EQ(w.status.PartIcon(1), 1);
  EXPECT_NE(w.status.PartsText().find("\n1\n张三\n"), std::string::npos);
  w.status.rg_ZhiFenQuTuBiao(9);  // outside the three images: the icon stays
  EXPECT_EQ(w.status.PartIcon(1), 1);
  // The stored field records 9 although the shown icon stays 1, so the stored text and the shown
  // icon can differ.
  EXPECT_NE(w.status.PartsText().find("\n9\n张三\n"), std::string::npos);
  EXPECT_EQ(w.status.PartIcon(0), -1);
  brenvo::test::ClickCloseBox(w);
}

TEST_F(StatusBarTest, DockedBarFollowsTheBottomEdge) {
  ControlsWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  QWidget* bar = plat::ui::detail::Access::Native(w.status);
  ASSERT_NE(bar, nullptr);
  QWidget* parent = bar->parentWidget();
  parent->resize(parent->width() + 40, parent->height() + 30);
  // QRect::bottom() is top + height - 1, so it equals the parent's height minus one only when the
  // bar still touches the bottom edge after the 40 by 30 resize.
  EXPECT_EQ(bar->geometry().bottom(), parent->height() - 1);
  EXPECT_EQ(bar->width(), parent->width());
  brenvo::test::ClickCloseBox(w);
}

}  // namespace

/*
 * Tests how a parent's children are bound and then resized in proportion, against the in-memory
 * window system, which logs each move. rg_BangDingZiChuangKou records a parent's children into the
 * registry with their rectangles and ratios and returns how many it recorded. After the parent's
 * rectangle changes, ResizeChildren reads that record and moves each child, and the tests compare
 * the logged moves with values they work out themselves. Flag 1 adds the caption correction. The
 * last test covers the X11 clamping helpers.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "layoutlib/adapt.h"
#include "layoutlib/x11_system.h"
#include "tests/layoutlib/fake_windows.h"

namespace {

using fenwy_test::FakeWindows;
using fenwy_test::Move;
using rg_vlk_chx::Rect;
using rg_vlk_chx::ResizeChildren;
using rg_vlk_chx::rg_BangDingZiChuangKou;
using rg_vlk_chx::rg_kjzkyl;
using rg_vlk_chx::WindowHandle;

// The placement a child recorded against parent p and caption cap gets in the
// resized parent q, computed with the same double operations as the library.
Move Expected(WindowHandle h, Rect c, Rect p, int32_t cap, Rect q) {
  // d is top minus bottom and so negative; y ratios come out negative and multiplying by d2
  // restores the sign, e.g. top 60 in a parent spanning 50 to 350 gives 10 / -300, and times -600
  // gives 20.
  const double w = p.right - p.left, d = p.top - p.bottom;
  const double w2 = q.right - q.left, d2 = q.top - q.bottom;
  // With the correction the caption height comes off the child's top before the ratio, so the
  // child ends up higher.
  const double x = (c.left - p.left) / w, y = (c.top - cap - p.top) / d;
  const double cw = (c.right - c.left) / w, ch = (c.bottom - c.top) / d;
  // static_cast truncates toward zero, so negative products round up, e.g. -2.5 becomes -2.
  return Move{h, static_cast<int32_t>(x * w2), static_cast<int32_t>(y * d2), static_cast<int32_t>(cw * w2),
              static_cast<int32_t>(ch * d2)};
}

struct Case {
  const char* name;
  Rect parent;
  // Each Add puts the new child on top, so the last rectangle listed is the topmost child.
  std::vector<Rect> children;  // added bottom-most first
  int32_t caption;
  int32_t flag;  // 1: with the caption correction
  Rect resized;
};

class BindAndResize : public ::testing::TestWithParam<Case> {};

TEST_P(BindAndResize, ChildrenKeepTheirProportions) {
  const Case& c = GetParam();
  FakeWindows ws;
  rg_kjzkyl registry;
  WindowHandle parent = ws.Add(c.parent, 0, c.caption);
  std::vector<WindowHandle> kids;
  for (const Rect& r : c.children) kids.push_back(ws.Add(r, parent));

  // Binding returns the number of children it recorded.
  EXPECT_EQ(rg_BangDingZiChuangKou(ws, registry, parent, c.flag), static_cast<int32_t>(kids.size()));
  ws.SetRect(parent, c.resized);
  ResizeChildren(ws, registry, parent);

  // Topmost first in the record, so the bottom-most child is moved last.
  std::vector<Move> expected;
  // Without flag 1 the parent's caption is ignored even when it has one, which the
  // caption_ignored_by_container case checks.
  const int32_t cap = c.flag == 1 ? c.caption : 0;
  // kids[size - 1] was added last and is topmost, so counting i down from size builds the moves in
  // the library's order.
  for (size_t i = kids.size(); i > 0; --i) {
    expected.push_back(Expected(kids[i - 1], c.children[i - 1], c.parent, cap, c.resized));
  }
  EXPECT_EQ(ws.moves, expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BindAndResize,
    ::testing::Values(
        Case{"container", {100, 50, 500, 350}, {{110, 60, 210, 110}, {300, 200, 480, 340}}, 0, 0, {100, 50, 900, 650}},
        Case{"caption", {100, 50, 500, 350}, {{110, 90, 210, 140}, {300, 200, 480, 340}}, 23, 1, {0, 0, 800, 300}},
        Case{"caption_ignored_by_container", {100, 50, 500, 350}, {{110, 90, 210, 140}}, 23, 0, {0, 0, 800, 300}},
        Case{"odd_sizes",
             {7, 3, 340, 260},
             {{12, 9, 111, 77}, {100, 101, 333, 255}, {8, 200, 9, 201}},
             0,
             0,
             {7, 3, 508, 390}},
        Case{"odd_sizes_caption",
             {7, 3, 340, 260},
             {{12, 29, 111, 77}, {100, 101, 333, 255}},
             19,
             1,
             {-40, -20, 251, 157}},
        Case{"children_outside",
             {200, 200, 333, 317},
             {{150, 170, 260, 230}, {320, 300, 400, 400}},
             0,
             0,
             {200, 200, 401, 355}},
        Case{"shrink", {0, 0, 1000, 700}, {{333, 222, 777, 666}}, 31, 1, {0, 0, 77, 53}}),
    [](const auto& info) { return std::string(info.param.name); });

// Sizes that are powers of two keep the products exact, so the numbers the
// proportions promise can be written down.
TEST(BindAndResizeExact, DoubleWidthWithAndWithoutCaption) {
  for (int32_t flag : {0, 1}) {
    FakeWindows ws;
    rg_kjzkyl registry;
    WindowHandle parent = ws.Add({0, 0, 512, 256}, 0, 16);
    WindowHandle child = ws.Add({64, 48, 192, 112}, parent);
    ASSERT_EQ(rg_BangDingZiChuangKou(ws, registry, parent, flag), 1);
    ws.SetRect(parent, {0, 0, 1024, 256});
    // Traced for flag 1: x = 64/512*1024 = 128, y = (48-16)/-256*-256 = 32, width = 128/512*1024 =
    // 256.
    ResizeChildren(ws, registry, parent);
    ASSERT_EQ(ws.moves.size(), 1u);
    // Twice the offset and width; the height is kept, and the caption
    // correction raises the child by the caption height.
    EXPECT_EQ(ws.moves[0], (Move{child, 128, flag == 1 ? 32 : 48, 256, 64})) << "flag " << flag;
  }
}

TEST(BindAndResizeExact, TruncationIsTowardZero) {
  FakeWindows ws;
  rg_kjzkyl registry;
  WindowHandle parent = ws.Add({0, 0, 4, 4});
  // x ratio -0.25, y ratio 0.25 (stored negated for a child above the parent).
  WindowHandle child = ws.Add({-1, -1, 1, 1}, parent);
  ASSERT_EQ(rg_BangDingZiChuangKou(ws, registry, parent, 0), 1);
  ws.SetRect(parent, {0, 0, 10, 10});  // products -2.5 and -2.5
  ResizeChildren(ws, registry, parent);
  ASSERT_EQ(ws.moves.size(), 1u);
  // 2/4*10 gives a width and height of 5, and both -2.5 positions truncate to -2, not -3.
  EXPECT_EQ(ws.moves[0], (Move{child, -2, -2, 5, 5}));
}

// Each resize starts from the ratios stored at bind time and not from where the last resize left
// the children, so returning to the start rectangle, even after a 1x1 parent, gives the first
// moves exactly.
TEST(Resize, RepeatedResizesDoNotDrift) {
  FakeWindows ws;
  rg_kjzkyl registry;
  const Rect start{10, 20, 343, 277};
  WindowHandle parent = ws.Add(start, 0, 21);
  std::vector<WindowHandle> kids{ws.Add({17, 45, 120, 99}, parent), ws.Add({150, 130, 301, 260}, parent)};
  ASSERT_EQ(rg_BangDingZiChuangKou(ws, registry, parent, 1), 2);

  // With the caption correction even a resize at the bound rectangle moves the children, so these
  // moves, not the bound rectangles, are the baseline.
  ResizeChildren(ws, registry, parent);
  const std::vector<Move> first = ws.moves;
  for (Rect r : {Rect{10, 20, 97, 61}, Rect{10, 20, 1999, 1501}, Rect{10, 20, 345, 279}, Rect{10, 20, 11, 21}}) {
    ws.SetRect(parent, r);
    ResizeChildren(ws, registry, parent);
  }
  ws.SetRect(parent, start);
  ws.moves.clear();
  ResizeChildren(ws, registry, parent);
  EXPECT_EQ(ws.moves, first);
}

TEST(Resize, FirstRecordWinsAfterRebind) {
  FakeWindows ws;
  rg_kjzkyl registry;
  const Rect parent_rect{0, 0, 400, 300};
  WindowHandle parent = ws.Add(parent_rect);
  WindowHandle child = ws.Add({40, 30, 140, 90}, parent);
  ASSERT_EQ(rg_BangDingZiChuangKou(ws, registry, parent, 0), 1);

  ws.SetRect(child, {200, 150, 390, 290});  // moved by hand
  // Binding again appends a second record for the same parent.
  ASSERT_EQ(rg_BangDingZiChuangKou(ws, registry, parent, 0), 1);
  EXPECT_EQ(registry.records.size(), 2u);

  ResizeChildren(ws, registry, parent);
  ASSERT_EQ(ws.moves.size(), 1u);
  // The first record wins, so at the unchanged parent the child goes back to 40,30 at 100x60
  // despite the hand move.
  EXPECT_EQ(ws.moves[0], (Move{child, 40, 30, 100, 60}));
}

TEST(Resize, DestroyedChildIsSkippedAndTheOthersMove) {
  FakeWindows ws;
  rg_kjzkyl registry;
  WindowHandle parent = ws.Add({0, 0, 200, 100});
  WindowHandle a = ws.Add({0, 0, 50, 50}, parent);
  WindowHandle b = ws.Add({50, 0, 100, 50}, parent);
  WindowHandle c = ws.Add({100, 0, 150, 50}, parent);
  ASSERT_EQ(rg_BangDingZiChuangKou(ws, registry, parent, 0), 3);
  ws.Destroy(b);

  ws.SetRect(parent, {0, 0, 400, 200});
  // ResizeChildren returns how many children it moved: the destroyed one fails and is skipped,
  // leaving 2, e.g. c gets x 100/200*400 = 200 and height 50/-100*-200 = 100.
  EXPECT_EQ(ResizeChildren(ws, registry, parent), 2);
  EXPECT_EQ(ws.moves, (std::vector<Move>{{c, 200, 0, 100, 100}, {a, 0, 0, 100, 100}}));
  // The record keeps the destroyed child.
  EXPECT_EQ(registry.records[0].child_count, 3);
}

TEST(Bind, NonWindowRecordsNothingAndResizeMovesNothing) {
  FakeWindows ws;
  rg_kjzkyl registry;
  // 0xdead is no window in the fake, yet a record with no children is still made for it and
  // binding returns 0.
  EXPECT_EQ(rg_BangDingZiChuangKou(ws, registry, 0xdead, 1), 0);
  ASSERT_EQ(registry.records.size(), 1u);
  EXPECT_EQ(registry.records[0].container, 0xdeadu);
  EXPECT_EQ(registry.records[0].child_count, 0);
  EXPECT_EQ(ResizeChildren(ws, registry, 0xdead), 0);
  EXPECT_TRUE(ws.moves.empty());
}

TEST(Bind, WindowWithoutChildrenAndUnboundWindow) {
  FakeWindows ws;
  rg_kjzkyl registry;
  WindowHandle lonely = ws.Add({0, 0, 100, 100});
  WindowHandle unbound = ws.Add({0, 0, 100, 100});
  ws.Add({10, 10, 20, 20}, unbound);
  EXPECT_EQ(rg_BangDingZiChuangKou(ws, registry, lonely, 0), 0);
  ResizeChildren(ws, registry, lonely);
  // An unbound window has no record, so its child never moves.
  ResizeChildren(ws, registry, unbound);
  EXPECT_TRUE(ws.moves.empty());
}

TEST(Bind, ChildrenAreRecordedTopmostFirstWithTheirRectangles) {
  FakeWindows ws;
  rg_kjzkyl registry;
  WindowHandle parent = ws.Add({0, 0, 100, 100});
  WindowHandle low = ws.Add({1, 2, 3, 4}, parent);
  WindowHandle high = ws.Add({5, 6, 7, 8}, parent);
  ASSERT_EQ(rg_BangDingZiChuangKou(ws, registry, parent, 0), 2);
  const auto& rec = registry.records[0];
  // high was added last and so is topmost; it comes first in children, rectangles and ratios
  // alike.
  EXPECT_EQ(rec.children, (std::vector<WindowHandle>{high, low}));
  ASSERT_EQ(rec.rectangles.size(), 2u);
  EXPECT_EQ(rec.rectangles[0].left, 5);
  EXPECT_EQ(rec.rectangles[1].bottom, 4);
  // Its y ratio is its top, 6, over top minus bottom, -100, as in Expected.
  EXPECT_DOUBLE_EQ(rec.ratios[0].y, 6.0 / -100.0);
}

// A bound window of zero width or height gives no proportions: its children
// are recorded, and no resize moves them.
TEST(Bind, ZeroSizedWindowRecordsChildrenThatNeverMove) {
  // Zero width, zero height, and all zero.
  for (Rect flat : {Rect{10, 10, 10, 200}, Rect{10, 10, 200, 10}, Rect{}}) {
    FakeWindows ws;
    rg_kjzkyl registry;
    WindowHandle parent = ws.Add(flat);
    ws.Add({20, 20, 40, 40}, parent);
    EXPECT_EQ(rg_BangDingZiChuangKou(ws, registry, parent, 0), 1);
    EXPECT_FALSE(registry.records[0].ratios[0].Usable());
    ws.SetRect(parent, {0, 0, 300, 300});
    // Unusable ratios are skipped, so no move is counted.
    EXPECT_EQ(ResizeChildren(ws, registry, parent), 0);
    EXPECT_TRUE(ws.moves.empty());
  }
}

TEST(Resize, ProductsBeyond32BitsSaturate) {
  FakeWindows ws;
  rg_kjzkyl registry;
  WindowHandle parent = ws.Add({0, 0, 1, 1});
  // Over a 1x1 parent the ratios are 2000000 and, with d = -1, 2000000 for y too; times 100000 or
  // -100000 these overflow int32 and land at INT32_MAX and INT32_MIN, while height -1 times
  // -100000 gives 100000.
  WindowHandle child = ws.Add({2000000, -2000000, 2000001, -1999999}, parent);
  ASSERT_EQ(rg_BangDingZiChuangKou(ws, registry, parent, 0), 1);
  ws.SetRect(parent, {0, 0, 100000, 100000});
  ResizeChildren(ws, registry, parent);
  ASSERT_EQ(ws.moves.size(), 1u);
  EXPECT_EQ(ws.moves[0], (Move{child, INT32_MAX, INT32_MIN, 100000, 100000}));
}

TEST(X11Limits, SizesAndPositionsAreClamped) {
  using rg_vlk_chx::X11System;
  // ClampSize raises sizes below 1 to 1 and caps them at 65535; ClampPosition keeps positions
  // within -32768 to 32767.
  EXPECT_EQ(X11System::ClampSize(0), 1);
  EXPECT_EQ(X11System::ClampSize(-7), 1);
  EXPECT_EQ(X11System::ClampSize(640), 640);
  EXPECT_EQ(X11System::ClampSize(70000), 65535);
  EXPECT_EQ(X11System::ClampPosition(-40000), -32768);
  EXPECT_EQ(X11System::ClampPosition(40000), 32767);
  EXPECT_EQ(X11System::ClampPosition(-12), -12);
}

}  // namespace

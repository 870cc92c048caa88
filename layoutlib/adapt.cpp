/*
 * Records a parent window's children with each child's rectangle and its position and size as
 * ratios of the parent's outer rectangle, then on resize multiplies those ratios by the parent's
 * current size to move and size the children. Each bind appends one record to the registry, and
 * resize uses only the first record Find returns for the window, so binding the same parent again
 * adds a record that resize does not use.
 */
#include "layoutlib/adapt.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace rg_vlk_chx {

// Truncates first and then saturates, so -2.7 gives -2 and 3e9 gives the int32 maximum.
int32_t TruncateToInt32(double v) {
  double t = std::trunc(v);
  if (t <= static_cast<double>(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
  if (t >= static_cast<double>(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(t);
}

int32_t rg_BangDingZiChuangKou(WindowSystem& ws, rg_kjzkyl& registry, WindowHandle parent, int32_t caption_flag) {
  rg_zkyshjjg record;
  record.container = parent;
  record.children = ws.Children(parent);

  Rect p;
  if (!ws.OuterRect(parent, p)) p = Rect{};
  // The caption height is taken off each child's top only when caption_flag is exactly 1; any
  // other value leaves it at zero.
  const int32_t cap = caption_flag == 1 ? ws.CaptionHeight(parent) : 0;

  // Differences are taken in 64 bits so that no rectangle can overflow them.
  const int64_t w = static_cast<int64_t>(p.right) - p.left;
  // For ordinary screen rectangles d is negative. Example: parent left 100, right 500, top 50,
  // bottom 350 gives w 400 and d -300; a child at left 150, top 80, right 350, bottom 230 with no
  // caption gets x 0.125, y -0.1, width 0.5 and height -0.5.
  const int64_t d = static_cast<int64_t>(p.top) - p.bottom;
  const bool usable = w != 0 && d != 0;
  constexpr double kNone = std::numeric_limits<double>::quiet_NaN();

  for (WindowHandle child : record.children) {
    Rect c;
    if (!ws.OuterRect(child, c)) c = Rect{};
    // A rectangle and a ratio are appended together for every child, which keeps the record's
    // arrays index-aligned.
    rg_RECT& kept = record.rectangles.AddNew();
    kept.left = c.left;
    kept.top = c.top;
    kept.right = c.right;
    kept.bottom = c.bottom;

    rg_wzhhdx& r = record.ratios.AddNew();
    if (usable) {
      r.x = static_cast<double>(static_cast<int64_t>(c.left) - p.left) / static_cast<double>(w);
      r.y = static_cast<double>(static_cast<int64_t>(c.top) - cap - p.top) / static_cast<double>(d);
      r.width = static_cast<double>(static_cast<int64_t>(c.right) - c.left) / static_cast<double>(w);
      r.height = static_cast<double>(static_cast<int64_t>(c.bottom) - c.top) / static_cast<double>(d);
    } else {
      // A window of zero width or height gives no proportions to keep.
      r.x = r.y = r.width = r.height = kNone;
    }
  }
  record.child_count = static_cast<int32_t>(record.rectangles.size());
  registry.records.AddCopy(record);
  return record.child_count;
}

int32_t ResizeChildren(WindowSystem& ws, const rg_kjzkyl& registry, WindowHandle window) {
  Rect p;
  // An unreadable rectangle counts as all zeros, so every product below becomes 0.
  if (!ws.OuterRect(window, p)) p = Rect{};
  const rg_zkyshjjg* record = registry.Find(window);
  if (record == nullptr) return 0;

  const double w = static_cast<double>(static_cast<int64_t>(p.right) - p.left);
  const double d = static_cast<double>(static_cast<int64_t>(p.top) - p.bottom);
  // Bounds the loop by the shortest of the three arrays, with a negative child_count treated as 0,
  // so no index runs past any array.
  const size_t n = std::min(
      {static_cast<size_t>(std::max<int32_t>(record->child_count, 0)), record->ratios.size(), record->children.size()});
  int32_t placed = 0;
  for (size_t i = 0; i < n; ++i) {
    const rg_wzhhdx& r = record->ratios[i];
    // Ratios left as NaN by a zero-size bind are skipped and not counted as placed.
    if (!r.Usable()) continue;
    // Continuing the example, a parent now 800 wide with d -600 gives 100, 60, 400 and 300.
    if (ws.MoveAndSize(record->children[i], TruncateToInt32(r.x * w), TruncateToInt32(r.y * d),
                       TruncateToInt32(r.width * w), TruncateToInt32(r.height * d))) {
      ++placed;
    }
  }
  return placed;
}

}  // namespace rg_vlk_chx

#pragma once
// Binding a window's children and re-applying their proportions on resize.
// Callers serialise calls: the registry is not guarded here.

#include <cstdint>

#include "layoutlib/classes.h"
#include "layoutlib/window_system.h"

namespace rg_vlk_chx {

// Records every direct child of the parent with its ratios of the parent's outer
// rectangle and appends the record to the registry. With caption_flag 1 the
// vertical offsets are taken from below the caption. Returns the child count.
int32_t rg_BangDingZiChuangKou(WindowSystem& ws, rg_kjzkyl& registry, WindowHandle parent, int32_t caption_flag);

// Moves and sizes the children of the first record bound for the window to the
// recorded ratios of its current outer rectangle. Returns the number of children
// placed (the exports do not report it).
int32_t ResizeChildren(WindowSystem& ws, const rg_kjzkyl& registry, WindowHandle window);

// Truncates toward zero into a 32-bit integer, saturating at the range's ends.
// Only called with finite values.
int32_t TruncateToInt32(double v);

}  // namespace rg_vlk_chx

#pragma once
// What the layout library needs of a window system: the direct children of a
// window, outer rectangles, the caption height and moving a child.

#include <cstdint>
#include <vector>

#include "layoutlib/classes.h"

namespace rg_vlk_chx {

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};

class WindowSystem {
 public:
  virtual ~WindowSystem() = default;
  // Every direct child, visible or not, topmost first. Empty for a non-window.
  virtual std::vector<WindowHandle> Children(WindowHandle parent) = 0;
  // The outer rectangle in screen coordinates; false (and all zeros) when the
  // handle is not a window.
  virtual bool OuterRect(WindowHandle window, Rect& out) = 0;
  // The height of the window's caption, 0 when it has none.
  virtual int32_t CaptionHeight(WindowHandle window) = 0;
  // Moves and sizes the window's outer rectangle to the given position within
  // its parent and puts it on top of its siblings; false when that failed.
  virtual bool MoveAndSize(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height) = 0;
};

}  // namespace rg_vlk_chx

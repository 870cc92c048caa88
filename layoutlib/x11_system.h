#pragma once
// The window system on X11 through Xlib, on a display connection of its own.

#include <cstdint>
#include <vector>

#include "layoutlib/window_system.h"

typedef struct _XDisplay Display;

namespace rg_vlk_chx {

class X11System final : public WindowSystem {
 public:
  // The connection is not owned: the caller opens and closes it.
  explicit X11System(Display* display) : display_(display) {}

  std::vector<WindowHandle> Children(WindowHandle parent) override;
  bool OuterRect(WindowHandle window, Rect& out) override;
  int32_t CaptionHeight(WindowHandle window) override;
  bool MoveAndSize(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height) override;

  // Frame extents a window manager set on the window (left, right, top, bottom);
  // false when the window is not framed.
  bool FrameExtents(WindowHandle window, int32_t extents[4]);

  // X limits: a size is 1..65535, a position a signed 16-bit value.
  static int32_t ClampSize(int64_t v);
  static int32_t ClampPosition(int64_t v);

 private:
  Display* display_;
};

// Runs the library's requests on one connection with X errors caught: while a
// scope lives, errors of that connection are counted instead of ending the
// process, and errors of other connections go to the handler that was installed
// before. The destructor syncs, so that errors of requests without replies are
// caught too, and restores the previous handler.
class XErrorScope {
 public:
  explicit XErrorScope(Display* display);
  ~XErrorScope();
  XErrorScope(const XErrorScope&) = delete;
  XErrorScope& operator=(const XErrorScope&) = delete;

  // Errors caught on the connection so far.
  static unsigned long Count();
};

}  // namespace rg_vlk_chx

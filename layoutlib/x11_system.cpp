/*
 * Implements WindowSystem on Xlib over a borrowed connection, and provides the error scope that
 * the exports wrap around it. XErrorScope swaps in CatchError, which counts errors of the scope's
 * display and hands other errors to the saved handler; its destructor syncs before it restores
 * that handler. OuterRect widens a window's geometry by its border and by the window-manager frame
 * extents that FrameExtents reads, which CaptionHeight also uses. MoveAndSize turns an outer size
 * back into an inner one and clamps it to X limits.
 */
#include "layoutlib/x11_system.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#include <atomic>

namespace rg_vlk_chx {

namespace {

// The handler state of the scope that is open; calls are serialised by the
// library, so at most one scope exists at a time.
Display* g_scope_display = nullptr;
XErrorHandler g_previous_handler = nullptr;
std::atomic<unsigned long> g_errors{0};

// Xlib ignores the handler's return value. Errors on the scope's display are only counted, and
// when there was no earlier handler, any other error is dropped.
int CatchError(Display* display, XErrorEvent* event) {
  if (display == g_scope_display) {
    g_errors.fetch_add(1);
    return 0;
  }
  return g_previous_handler != nullptr ? g_previous_handler(display, event) : 0;
}

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); }

}  // namespace

// XSetErrorHandler returns the handler it replaces; it is kept here so the destructor can put it
// back.
XErrorScope::XErrorScope(Display* display) {
  g_scope_display = display;
  g_previous_handler = XSetErrorHandler(CatchError);
}

XErrorScope::~XErrorScope() {
  // The sync must come before the handler is restored: errors of queued requests without replies
  // arrive only now, and they must still reach CatchError.
  if (g_scope_display != nullptr) XSync(g_scope_display, False);
  XSetErrorHandler(g_previous_handler);
  g_previous_handler = nullptr;
  g_scope_display = nullptr;
}

unsigned long XErrorScope::Count() { return g_errors.load(); }

// Example: a width of 0 becomes 1, and 70000 becomes 65535.
int32_t X11System::ClampSize(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 1, 65535)); }

int32_t X11System::ClampPosition(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

std::vector<WindowHandle> X11System::Children(WindowHandle parent) {
  std::vector<WindowHandle> out;
  if (display_ == nullptr || parent == 0) return out;
  Window root = 0;
  Window up = 0;
  Window* children = nullptr;
  unsigned int n = 0;
  // A failed query, such as one for a window that no longer exists, leaves the list empty.
  if (XQueryTree(display_, parent, &root, &up, &children, &n) == 0) return out;
  // The server lists the bottom-most child first.
  for (unsigned int i = n; i > 0; --i) out.push_back(static_cast<WindowHandle>(children[i - 1]));
  if (children != nullptr) XFree(children);
  return out;
}

bool X11System::FrameExtents(WindowHandle window, int32_t extents[4]) {
  if (display_ == nullptr || window == 0) return false;
  // With only_if_exists set, None means the atom was never interned on the server, so no window
  // can carry the property.
  Atom name = XInternAtom(display_, "_NET_FRAME_EXTENTS", True);
  if (name == None) return false;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  int status =
      XGetWindowProperty(display_, window, name, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after, &data);
  // Any other type, format or count is treated as no frame, so extents is written only when the
  // call returns true.
  bool ok = status == Success && type == XA_CARDINAL && format == 32 && count == 4 && data != nullptr;
  if (ok) {
    // Format 32 properties come as longs.
    const auto* values = reinterpret_cast<const long*>(data);
    for (int i = 0; i < 4; ++i) extents[i] = static_cast<int32_t>(std::clamp<long>(values[i], 0, 65535));
  }
  if (data != nullptr) XFree(data);
  return ok;
}

bool X11System::OuterRect(WindowHandle window, Rect& out) {
  out = Rect{};
  if (display_ == nullptr || window == 0) return false;
  XWindowAttributes a;
  if (XGetWindowAttributes(display_, window, &a) == 0) return false;
  int rx = 0;
  int ry = 0;
  Window child = 0;
  if (XTranslateCoordinates(display_, window, a.root, 0, 0, &rx, &ry, &child) == 0) return false;
  // Example: a 200x100 window at root position (100,50) with border 1 gives 99,49,301,151; frame
  // extents of 2,2,20,2 widen that to 97,29,303,153.
  const int64_t bw = a.border_width;
  int64_t left = rx - bw;
  int64_t top = ry - bw;
  int64_t right = left + a.width + 2 * bw;
  int64_t bottom = top + a.height + 2 * bw;
  int32_t e[4];
  if (FrameExtents(window, e)) {
    left -= e[0];
    right += e[1];
    top -= e[2];
    bottom += e[3];
  }
  out = Rect{Clamp32(left), Clamp32(top), Clamp32(right), Clamp32(bottom)};
  return true;
}

int32_t X11System::CaptionHeight(WindowHandle window) {
  int32_t e[4];
  // The top extent, e[2] in left, right, top, bottom order, serves as the caption height.
  return FrameExtents(window, e) ? e[2] : 0;
}

bool X11System::MoveAndSize(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height) {
  if (display_ == nullptr || window == 0) return false;
  Window root = 0;
  int gx = 0;
  int gy = 0;
  unsigned int gw = 0;
  unsigned int gh = 0;
  unsigned int bw = 0;
  unsigned int depth = 0;
  // The geometry is fetched only for the border width and to confirm that the window exists.
  if (XGetGeometry(display_, window, &root, &gx, &gy, &gw, &gh, &bw, &depth) == 0) return false;
  // X sizes exclude the border, so both borders come off: an outer width of 100 with border 2 asks
  // for 96.
  const int64_t border2 = 2 * static_cast<int64_t>(bw);
  XMoveResizeWindow(display_, window, ClampPosition(x), ClampPosition(y),
                    static_cast<unsigned int>(ClampSize(width - border2)),
                    static_cast<unsigned int>(ClampSize(height - border2)));
  XRaiseWindow(display_, window);
  // True means only that the requests were queued; their errors surface at the scope's sync.
  return true;
}

}  // namespace rg_vlk_chx

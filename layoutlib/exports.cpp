// The three functions the library exports. Calls are serialised; each runs on
// the library's own display connection, opened at the first call and closed
// when the library is unloaded, and syncs with the server before it returns.

#include <X11/Xlib.h>

#include <cstdint>
#include <mutex>

#include "layoutlib/adapt.h"
#include "layoutlib/classes.h"
#include "layoutlib/fenwy.h"
#include "layoutlib/x11_system.h"

#define FENWY_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

using rg_vlk_chx::WindowHandle;

class Connection {
 public:
  constexpr Connection() = default;
  ~Connection() {
    if (display_ != nullptr) XCloseDisplay(display_);
  }
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Opens the connection on first use; null while no display can be reached.
  Display* Get() {
    if (display_ == nullptr) display_ = XOpenDisplay(nullptr);
    return display_;
  }

 private:
  Display* display_ = nullptr;
};

std::mutex g_calls;
// The registry; released at unload, after which the connection closes.
Connection g_connection;
rg_vlk_chx::rg_kjzkyl g_registry;

int32_t Bind(uint32_t window, int32_t caption_flag) {
  std::lock_guard<std::mutex> lock(g_calls);
  Display* display = g_connection.Get();
  rg_vlk_chx::X11System ws(display);
  if (display == nullptr) return rg_vlk_chx::rg_BangDingZiChuangKou(ws, g_registry, window, caption_flag);
  rg_vlk_chx::XErrorScope errors(display);
  return rg_vlk_chx::rg_BangDingZiChuangKou(ws, g_registry, window, caption_flag);
}

}  // namespace

FENWY_EXPORT int32_t tarnAdpBindContainer(uint32_t window) { return Bind(window, 0); }

FENWY_EXPORT int32_t tarnAdpBindWindows(uint32_t window) { return Bind(window, 1); }

FENWY_EXPORT int32_t tarnAdpResize(uint32_t window) {
  std::lock_guard<std::mutex> lock(g_calls);
  Display* display = g_connection.Get();
  rg_vlk_chx::X11System ws(display);
  if (display == nullptr) return rg_vlk_chx::ResizeChildren(ws, g_registry, window);
  rg_vlk_chx::XErrorScope errors(display);
  return rg_vlk_chx::ResizeChildren(ws, g_registry, window);
}

#pragma once
// An in-memory window system: windows with outer rectangles in screen
// coordinates, children listed topmost first, and a log of every move.

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <vector>

#include "layoutlib/window_system.h"

namespace fenwy_test {

using rg_vlk_chx::Rect;
using rg_vlk_chx::WindowHandle;

struct Move {
  WindowHandle window;
  int32_t x, y, width, height;
  bool operator==(const Move&) const = default;
};

class FakeWindows final : public rg_vlk_chx::WindowSystem {
 public:
  struct Window {
    Rect rect;
    WindowHandle parent = 0;
    std::vector<WindowHandle> children;  // topmost first
    int32_t caption = 0;
  };

  WindowHandle Add(Rect rect, WindowHandle parent = 0, int32_t caption = 0) {
    WindowHandle h = next_++;
    windows_[h] = Window{rect, parent, {}, caption};
    // A new child goes on top of its siblings.
    if (parent != 0) windows_[parent].children.insert(windows_[parent].children.begin(), h);
    return h;
  }
  void SetRect(WindowHandle h, Rect rect) { windows_.at(h).rect = rect; }
  Rect RectOf(WindowHandle h) const { return windows_.at(h).rect; }
  void Destroy(WindowHandle h) {
    auto it = windows_.find(h);
    if (it == windows_.end()) return;
    if (it->second.parent != 0) {
      auto& sib = windows_[it->second.parent].children;
      std::erase(sib, h);
    }
    windows_.erase(it);
  }
  const std::vector<WindowHandle>& ChildrenOf(WindowHandle h) const { return windows_.at(h).children; }

  std::vector<Move> moves;

  std::vector<WindowHandle> Children(WindowHandle parent) override {
    auto it = windows_.find(parent);
    return it == windows_.end() ? std::vector<WindowHandle>{} : it->second.children;
  }
  bool OuterRect(WindowHandle window, Rect& out) override {
    auto it = windows_.find(window);
    out = it == windows_.end() ? Rect{} : it->second.rect;
    return it != windows_.end();
  }
  int32_t CaptionHeight(WindowHandle window) override {
    auto it = windows_.find(window);
    return it == windows_.end() ? 0 : it->second.caption;
  }
  // Positions are within the parent; the fake has no frame, so its client area
  // starts at the outer rectangle's corner.
  bool MoveAndSize(WindowHandle window, int32_t x, int32_t y, int32_t width, int32_t height) override {
    auto it = windows_.find(window);
    if (it == windows_.end()) return false;
    moves.push_back(Move{window, x, y, width, height});
    Window& w = it->second;
    Rect p = windows_.at(w.parent).rect;
    auto at = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    const int64_t left = int64_t{p.left} + x, top = int64_t{p.top} + y;
    w.rect = Rect{at(left), at(top), at(left + width), at(top + height)};
    auto& sib = windows_[w.parent].children;
    std::erase(sib, window);
    sib.insert(sib.begin(), window);
    return true;
  }

 private:
  std::map<WindowHandle, Window> windows_;
  WindowHandle next_ = 0x100;
};

}  // namespace fenwy_test

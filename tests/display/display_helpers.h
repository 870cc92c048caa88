#pragma once
// What the real-display cases share: reading trees and colours as shown, clicking a node by its text.

#include <cstdint>
#include <string>

#include "platform/ui/tree.h"
#include "tests/support/display/display_test.h"

namespace brenvo::test {

// The node whose text begins with prefix; -1 when none (UI thread).
inline int32_t NodeStarting(plat::ui::TreeView& tree, const std::string& prefix) {
  for (int32_t i = 0; i < tree.NodeCount(); ++i) {
    if (tree.rg_QuJieDianWenBen(i).rfind(prefix, 0) == 0) return i;
  }
  return -1;
}

// Waits until the tree shows a node whose text begins with prefix and clicks
// it where the screen shows it: the node, or -1 when it never showed or could
// not be clicked.
inline int32_t ClickNodeStarting(User& u, plat::ui::TreeView& tree, const std::string& prefix) {
  int32_t node = -1;
  if (!u.WaitFor([&] { return (node = NodeStarting(tree, prefix)) >= 0; })) return -1;
  return u.ClickNode(tree, node) ? node : -1;
}

// Two screen colours (0xRRGGBB) an eye tells apart: a channel differs by a
// quarter of its range or more.
inline bool ClearlyDiffer(uint32_t a, uint32_t b) {
  for (int shift : {0, 8, 16}) {
    const int x = static_cast<int>((a >> shift) & 0xff), y = static_cast<int>((b >> shift) & 0xff);
    if (x - y >= 0x20 || y - x >= 0x20) return true;
  }
  return false;
}

}  // namespace brenvo::test

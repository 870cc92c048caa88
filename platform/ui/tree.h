#pragma once
// The tree view. Nodes are named by their depth-first pre-order index over all
// nodes, expanded or not: 0 is the first top-level node, a node's children
// follow it before its next sibling.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/window.h"

namespace plat::ui {

class TreeView : public PlatformClass<TreeView, Control> {
 public:
  static constexpr const char kClassName[] = "plat::ui::TreeView";
  enum How { kByKeyboard = 0, kByMouse = 1, kOther = 2 };

  // (how) the selected node changed.
  Event<int32_t, int32_t> SelectionChanged;

  // ---- properties ------------------------------------------------------------
  void SetHasButtons(bool on);
  void SetHasLines(bool on);
  void SetLinesAtRoot(bool on);
  void SetAlwaysShowSelection(bool on);
  void SetItemHeight(int pixels);  // 0: the default
  // Node images: the picture at image_path cut into square cells of its
  // height; magenta RGB(255,0,255) becomes transparent when asked.
  void SetImageList(std::string_view image_path, bool magenta_transparent = false);
  // The index rg_QuXuanZhongJieDian reports while there is no native window.
  void SetDesignSelectedNode(int32_t index);

  // ---- nodes -----------------------------------------------------------------
  // Appends a node as the last child of parent (top level for -1 or an index
  // that names no node); a negative image counts as 0. The new node's index,
  // -1 without a window.
  int32_t rg_TianJiaJieDian(int32_t parent, std::string_view text, int32_t image, int32_t value);
  std::string rg_QuJieDianWenBen(int32_t index) const;
  int32_t rg_QuJieDianShuJu(int32_t index) const;
  int32_t rg_QuXuanZhongJieDian() const;
  void rg_QingKongJieDian();

  int32_t NodeCount() const;
  int32_t NodeImage(int32_t index) const;  // -1 for no such node
  // Selects the node (raising SelectionChanged with kOther); -1 clears.
  void SelectNode(int32_t index);
  void ExpandAll();

 protected:
  QWidget* BuildNative(QWidget* parent) override;
  void ApplyNative(QWidget* w) override;

 private:
  bool buttons_ = false;
  bool lines_ = false;
  bool lines_at_root_ = false;
  bool always_show_selection_ = false;
  int item_height_ = 0;
  std::string images_;
  bool magenta_ = false;
  int32_t design_node_ = -1;
};

}  // namespace plat::ui

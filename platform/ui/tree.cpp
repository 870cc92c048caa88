#include "platform/ui/tree.h"

#include <QWidget>

namespace plat::ui {

void TreeView::SetHasButtons(bool on) { buttons_ = on; }
void TreeView::SetHasLines(bool on) { lines_ = on; }
void TreeView::SetLinesAtRoot(bool on) { lines_at_root_ = on; }
void TreeView::SetAlwaysShowSelection(bool on) { always_show_selection_ = on; }
void TreeView::SetItemHeight(int pixels) { item_height_ = pixels; }
void TreeView::SetImageList(std::string_view p, bool m) {
  images_ = std::string(p);
  magenta_ = m;
}
void TreeView::SetDesignSelectedNode(int32_t index) { design_node_ = index; }
int32_t TreeView::rg_TianJiaJieDian(int32_t, std::string_view, int32_t, int32_t) { return -1; }
std::string TreeView::rg_QuJieDianWenBen(int32_t) const { return {}; }
int32_t TreeView::rg_QuJieDianShuJu(int32_t) const { return 0; }
int32_t TreeView::rg_QuXuanZhongJieDian() const { return design_node_; }
void TreeView::rg_QingKongJieDian() {}
int32_t TreeView::NodeCount() const { return 0; }
int32_t TreeView::NodeImage(int32_t) const { return -1; }
void TreeView::SelectNode(int32_t) {}
void TreeView::ExpandAll() {}
QWidget* TreeView::BuildNative(QWidget* parent) { return new QWidget(parent); }
void TreeView::ApplyNative(QWidget*) {}
void TreeView::AfterNativeCreated() {}
bool TreeView::OnNativeEvent(QEvent*) { return false; }

}  // namespace plat::ui

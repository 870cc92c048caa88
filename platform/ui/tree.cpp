/*
 * Backs TreeView with a QTreeWidget subclass that draws its own branch lines and buttons and
 * records whether the keyboard or the mouse is moving the selection. Nodes are found by their
 * pre-order index over all nodes, so every lookup, count and index answer walks the whole tree
 * through Walk and WalkAll. Each item keeps its value and image index in data roles of column 0,
 * and the icon is resolved from those whenever images change. Setters store a field and, once a
 * window exists, run ApplyNative again, which pushes every stored property onto the widget.
 */
#include "platform/ui/tree.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <utility>
#include <vector>

#include "platform/ui/image_strip.h"
#include "platform/ui/native.h"

namespace plat::ui {
namespace {

// Both roles live on column 0, the tree's only column; the image role holds an index into
// TreeWidget::images, not a picture.
constexpr int kValueRole = Qt::UserRole;
constexpr int kImageRole = Qt::UserRole + 1;

// Rows of a fixed height when one is set.
class HeightDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  // Zero or less keeps the style's own row height.
  int height = 0;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    if (height > 0) s.setHeight(height);
    return s;
  }
};

class TreeWidget : public QTreeWidget {
 public:
  explicit TreeWidget(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setIndentation(19);
    // The delegate is parented to the tree, so the tree deletes it.
    setItemDelegate(delegate = new HeightDelegate(this));
  }
  HeightDelegate* delegate;
  // Set only while the base key or mouse handler runs, so a selection signal emitted inside it
  // reports kByKeyboard or kByMouse; a selection made from code, such as by SelectNode, reports
  // kOther.
  int how = TreeView::kOther;  // what is moving the selection right now
  bool lines = false;
  bool buttons = false;
  // Cells cut from the image list; a node's image role picks one by position.
  std::vector<QPixmap> images;

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    how = TreeView::kByKeyboard;
    QTreeWidget::keyPressEvent(e);
    how = TreeView::kOther;
  }
  void mousePressEvent(QMouseEvent* e) override {
    // As on a desktop tree, the selection stays until another node is
    // chosen: a click on empty space, or a Ctrl click on the selected node,
    // only takes the focus.
    const QModelIndex at = indexAt(e->position().toPoint());
    // Only a click on no row, or a Ctrl click on the row already selected, is caught. Left and
    // right clicks there skip the base handler, so the selection is kept; other buttons fall
    // through.
    if (!at.isValid() || ((e->modifiers() & Qt::ControlModifier) && selectionModel()->isSelected(at))) {
      if (e->button() == Qt::LeftButton || e->button() == Qt::RightButton) {
        setFocus(Qt::MouseFocusReason);
        e->accept();
        return;
      }
    }
    how = TreeView::kByMouse;
    QTreeWidget::mousePressEvent(e);
    how = TreeView::kOther;
  }

  // Dotted connecting lines and boxed +/- buttons, as desktop trees draw them.
  void drawBranches(QPainter* p, const QRect& rect, const QModelIndex& index) const override {
    // With both off, nothing is drawn in the branch area, not even the style's default indicators,
    // since the base drawBranches is never called.
    if (!lines && !buttons) return;
    const int indent = indentation();
    QPen dotted(palette().color(QPalette::Mid), 1, Qt::DotLine);
    p->save();
    // The rect covers one indentation column per level. With indent 19 and a rect 38 wide, levels
    // is 2: column 1 belongs to the node itself, column 0 to its parent.
    const int levels = rect.width() / indent;
    const int cy = rect.top() + rect.height() / 2;
    QModelIndex cur = index;
    // Moves left one column and up one ancestor per step. An ancestor's column gets a through line
    // only when that ancestor has a next sibling.
    for (int col = levels - 1; col >= 0 && cur.isValid(); --col) {
      const int cx = rect.left() + col * indent + indent / 2;
      const bool has_next = cur.sibling(cur.row() + 1, 0).isValid();
      if (lines) {
        p->setPen(dotted);
        if (cur == index) {
          // The very first top-level node starts its vertical line at its middle, so nothing
          // sticks out above the tree.
          const bool first_top = !index.parent().isValid() && index.row() == 0;
          // Without a next sibling the line stops at the middle, making an elbow into the
          // horizontal stub.
          p->drawLine(cx, first_top ? cy : rect.top(), cx, has_next ? rect.bottom() : cy);
          p->drawLine(cx, cy, rect.left() + (col + 1) * indent, cy);
        } else if (has_next) {
          p->drawLine(cx, rect.top(), cx, rect.bottom());
        }
      }
      // The 8x8 box is centred on the node's own column; the vertical stroke is drawn only while
      // collapsed, turning the minus into a plus.
      if (cur == index && buttons && model()->hasChildren(index)) {
        QRect box(cx - 4, cy - 4, 8, 8);
        p->setPen(QPen(palette().color(QPalette::Mid), 1, Qt::SolidLine));
        p->fillRect(box, palette().color(QPalette::Base));
        p->drawRect(box);
        p->setPen(palette().color(QPalette::Text));
        p->drawLine(cx - 2, cy, cx + 2, cy);
        if (!isExpanded(index)) p->drawLine(cx, cy - 2, cx, cy + 2);
      }
      cur = cur.parent();
    }
    p->restore();
  }
};

// Valid only for widgets made by BuildNative, which always builds a TreeWidget.
TreeWidget* TreeOf(QWidget* w) { return static_cast<TreeWidget*>(w); }

// Pre-order walk over every node; fn returns true to stop.
template <class F>
bool Walk(QTreeWidgetItem* item, int& count, F&& fn) {
  // count is shared by the whole walk, so n is the pre-order index. For top nodes A (children B,
  // C) and D, the indexes are A 0, B 1, C 2, D 3.
  if (fn(item, count++)) return true;
  for (int i = 0; i < item->childCount(); ++i) {
    if (Walk(item->child(i), count, fn)) return true;
  }
  return false;
}

template <class F>
void WalkAll(QTreeWidget* tree, F&& fn) {
  int count = 0;
  for (int i = 0; i < tree->topLevelItemCount(); ++i) {
    if (Walk(tree->topLevelItem(i), count, fn)) return;
  }
}

// Gives -1 for null or for an item not found in the tree.
int32_t IndexOf(QTreeWidget* tree, QTreeWidgetItem* target) {
  int32_t index = -1;
  if (target == nullptr) return index;
  WalkAll(tree, [&](QTreeWidgetItem* item, int n) {
    if (item != target) return false;
    index = n;
    return true;
  });
  return index;
}

int32_t CountAll(QTreeWidget* tree) {
  int32_t total = 0;
  WalkAll(tree, [&](QTreeWidgetItem*, int) {
    ++total;
    return false;
  });
  return total;
}

// An out-of-range image index gives an empty icon but keeps the index, so the icon appears once a
// long enough image list is set.
void SetIcon(TreeWidget* tree, QTreeWidgetItem* item) {
  const int image = item->data(0, kImageRole).toInt();
  if (image >= 0 && image < static_cast<int>(tree->images.size())) {
    item->setIcon(0, QIcon(tree->images[image]));
  } else {
    item->setIcon(0, QIcon());
  }
}

}  // namespace

// Gives null for a negative index and for one at or past the node count, since the walk then ends
// without a match.
QTreeWidgetItem* detail::NodeAt(QTreeWidget* tree, int32_t index) {
  if (index < 0) return nullptr;
  QTreeWidgetItem* found = nullptr;
  WalkAll(tree, [&](QTreeWidgetItem* item, int n) {
    if (n != index) return false;
    found = item;
    return true;
  });
  return found;
}

#define BRENVO_TREE_SETTER(field, value)            \
  OnUi([&] {                                        \
    field = value;                                  \
    if (native() != nullptr) ApplyNative(native()); \
  })

void TreeView::SetHasButtons(bool on) { BRENVO_TREE_SETTER(buttons_, on); }
void TreeView::SetHasLines(bool on) { BRENVO_TREE_SETTER(lines_, on); }
void TreeView::SetLinesAtRoot(bool on) { BRENVO_TREE_SETTER(lines_at_root_, on); }
void TreeView::SetAlwaysShowSelection(bool on) { BRENVO_TREE_SETTER(always_show_selection_, on); }
void TreeView::SetItemHeight(int pixels) { BRENVO_TREE_SETTER(item_height_, pixels); }
void TreeView::SetImageList(std::string_view image_path, bool magenta_transparent) {
  std::string p(image_path);
  OnUi([&] {
    images_ = p;
    magenta_ = magenta_transparent;
    if (native() != nullptr) ApplyNative(native());
  });
}
// Only stored, with no ApplyNative, because it is read only while no native window exists.
void TreeView::SetDesignSelectedNode(int32_t index) {
  OnUi([&] { design_node_ = index; });
}

#undef BRENVO_TREE_SETTER

QWidget* TreeView::BuildNative(QWidget* parent) {
  auto* tree = new TreeWidget(parent);
  QObject::connect(tree, &QTreeWidget::itemSelectionChanged, tree, [this, tree] {
    // A tree no longer attached to this TreeView raises nothing.
    if (native() == tree) SelectionChanged.Raise(this, tree->how);
  });
  return tree;
}

void TreeView::ApplyNative(QWidget* w) {
  TreeWidget* tree = TreeOf(w);
  tree->lines = lines_;
  tree->buttons = buttons_;
  tree->setRootIsDecorated(lines_at_root_);
  tree->setItemsExpandable(true);
  tree->delegate->height = item_height_;
  // Replaces every cell. The icon size follows the first cell, and the walk below re-resolves each
  // node's icon against the new list.
  tree->images = detail::CutImageStrip(images_, 0, magenta_);
  if (!tree->images.empty()) {
    const QSize s = tree->images.front().size();
    tree->setIconSize(s);
  }
  WalkAll(tree, [&](QTreeWidgetItem* item, int) {
    SetIcon(tree, item);
    return false;
  });
  detail::SetInactiveSelection(tree, always_show_selection_);
  // Forces a fresh layout so a changed item height takes effect on rows already shown.
  tree->doItemsLayout();
  tree->viewport()->update();
}

int32_t TreeView::rg_TianJiaJieDian(int32_t parent, std::string_view text, int32_t image, int32_t value) {
  std::string t(text);
  return OnUiValue(int32_t{-1}, [&] {
    if (native() == nullptr) return int32_t{-1};
    TreeWidget* tree = TreeOf(native());
    QTreeWidgetItem* parent_item = detail::NodeAt(tree, parent);
    auto* item = new QTreeWidgetItem(QStringList{detail::ToQ(t)});
    item->setData(0, kValueRole, value);
    item->setData(0, kImageRole, image < 0 ? 0 : image);
    SetIcon(tree, item);
    if (parent_item != nullptr) {
      parent_item->addChild(item);
    } else {
      tree->addTopLevelItem(item);
    }
    // The index is read after insertion because it depends on position. With A 0 (child B 1) and D
    // 2, a new child of A gets index 2 and D moves to 3.
    return IndexOf(tree, item);
  });
}

// An unknown index or no window gives an empty string; rg_QuJieDianShuJu gives 0 and NodeImage
// gives -1.
std::string TreeView::rg_QuJieDianWenBen(int32_t index) const {
  return OnUiValue(std::string(), [&] {
    QTreeWidgetItem* item = native() != nullptr ? detail::NodeAt(TreeOf(native()), index) : nullptr;
    return item != nullptr ? detail::FromQ(item->text(0)) : std::string();
  });
}

int32_t TreeView::rg_QuJieDianShuJu(int32_t index) const {
  return OnUiValue(int32_t{0}, [&] {
    QTreeWidgetItem* item = native() != nullptr ? detail::NodeAt(TreeOf(native()), index) : nullptr;
    return item != nullptr ? item->data(0, kValueRole).toInt() : 0;
  });
}

int32_t TreeView::NodeImage(int32_t index) const {
  return OnUiValue(int32_t{-1}, [&] {
    QTreeWidgetItem* item = native() != nullptr ? detail::NodeAt(TreeOf(native()), index) : nullptr;
    return item != nullptr ? item->data(0, kImageRole).toInt() : -1;
  });
}

int32_t TreeView::rg_QuXuanZhongJieDian() const {
  return OnUiValue(int32_t{-1}, [&] {
    if (native() == nullptr) return design_node_;
    TreeWidget* tree = TreeOf(native());
    const QList<QTreeWidgetItem*> selected = tree->selectedItems();
    // Single selection mode leaves at most one selected item.
    return selected.isEmpty() ? int32_t{-1} : IndexOf(tree, selected.front());
  });
}

void TreeView::rg_QingKongJieDian() {
  OnUi([&] {
    if (native() != nullptr) TreeOf(native())->clear();
  });
}

int32_t TreeView::NodeCount() const {
  return OnUiValue(int32_t{0}, [&] { return native() != nullptr ? CountAll(TreeOf(native())) : 0; });
}

// An index naming no node changes nothing. Ancestors are expanded first so scrollToItem can reach
// a row that was hidden.
void TreeView::SelectNode(int32_t index) {
  OnUi([&] {
    if (native() == nullptr) return;
    TreeWidget* tree = TreeOf(native());
    if (index < 0) {
      tree->clearSelection();
      return;
    }
    QTreeWidgetItem* item = detail::NodeAt(tree, index);
    if (item == nullptr) return;
    for (QTreeWidgetItem* p = item->parent(); p != nullptr; p = p->parent()) p->setExpanded(true);
    tree->setCurrentItem(item);
    tree->scrollToItem(item);
  });
}

void TreeView::ExpandAll() {
  OnUi([&] {
    if (native() != nullptr) TreeOf(native())->expandAll();
  });
}

}  // namespace plat::ui

#pragma once
// Inside the window layer (and the test driver): the Qt side of controls.
// Program windows never include this header.

#include <QColor>
#include <QFont>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "platform/ui/window.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace plat::ui::detail {

// Child of every native widget of a control: forwards the widget's events to
// the control, and tells the control when the widget is destroyed.
class Bridge : public QObject {
 public:
  Bridge(Control* control, QWidget* widget);
  ~Bridge() override;
  Control* control() const { return control_; }
  void Cut() { control_ = nullptr; }
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  Control* control_;
  QWidget* widget_;
  QWidget* viewport_ = nullptr;  // of scroll areas: mouse presses arrive there
};

// LeftButtonDown's modifier flags.
int32_t Modifiers(Qt::KeyboardModifiers m);

// The control of a native widget (null when it has none or it was cut).
Control* ControlOf(const QWidget* widget);

// How an item view shows its selection while it does not have the focus: a
// grey mark (kKeptSelectionColor) when kept visible, nothing otherwise (the
// view's own colours).
inline constexpr QRgb kKeptSelectionColor = 0xffd9d9d9;
void SetInactiveSelection(QWidget* view, bool keep_visible);

struct Access {
  static QWidget* Native(const Control& c) { return c.native_; }
  static QWidget* TopLevel(const Form& f);
  static LayoutContainer* Owner(const Control& c) { return c.owner_; }
};

// A font text's size gives the cell height of its face (ascent plus descent),
// not the character height. The pixel size that carries it out: the largest
// whose cell does not exceed cell_height; 1 when even that one's does.
int PixelSizeForCellHeight(QFont font, int cell_height);
int CellHeight(const QFont& font);

// A modal window (dialog, message box, file dialog) that notes whether it had
// the keyboard when it ended, for GiveKeyboardBack.
template <class Window>
class RemembersActivation : public Window {
 public:
  using Window::Window;
  bool was_active = false;  // it had the keyboard when it ended
  void setVisible(bool visible) override {
    if (!visible && this->isVisible()) was_active = this->isActiveWindow();
    Window::setVisible(visible);
  }
};

// After a modal window ended: when it had the keyboard (was_active), the
// keyboard goes back to its owner, as it does when an owned window closes.
void GiveKeyboardBack(QWidget* owner, bool was_active);

// After a modal window ended: the focus goes back to the widget that had it
// before the window opened, and the keyboard to that widget's window.
void RestoreFocus(QWidget* had_focus);

// A tree view's node by its index: nodes count in pre-order, the first top-level
// node 0 (null when there is no such node).
QTreeWidgetItem* NodeAt(QTreeWidget* tree, int32_t index);

QString ToQ(std::string_view utf8);
std::string FromQ(const QString& s);

}  // namespace plat::ui::detail

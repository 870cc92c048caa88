#include "platform/ui/window.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPalette>
#include <QScreen>
#include <QTimer>
#include <QTranslator>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <vector>

#include "platform/ui/metrics.h"
#include "platform/ui/native.h"
#include "platform/ui/ui_app.h"

namespace plat::ui {

namespace detail {

QString ToQ(std::string_view utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }
std::string FromQ(const QString& s) { return s.toStdString(); }

int CellHeight(const QFont& font) {
  QFontMetrics m(font);
  return m.ascent() + m.descent();
}

int PixelSizeForCellHeight(QFont font, int cell_height) {
  if (cell_height <= 0) return 1;
  auto cell_at = [&font](int pixels) {
    font.setPixelSize(pixels);
    return CellHeight(font);
  };
  // Faces have cells taller than their character height, so the answer lies at
  // or below the cell height; a face with a shorter cell is followed upwards.
  int px = cell_height;
  if (cell_at(px) <= cell_height) {
    while (px < 4 * cell_height && cell_at(px + 1) <= cell_height) ++px;
    return px;
  }
  while (px > 1 && cell_at(px - 1) > cell_height) --px;
  return std::max(1, px - 1);
}

}  // namespace detail

namespace {

using detail::FromQ;
using detail::ToQ;

Form* g_main_window = nullptr;
bool g_in_activation = false;  // one activation event at a time, process-wide
QString g_icon_path;

// Which window of the program had the keyboard before the one that has it now:
// a window that becomes active again after a modal window of the program
// (a dialog or a box) closed over it is told so; one that becomes active again
// on a return from another application is not.
struct FocusHistory {
  QPointer<QWindow> last;   // the last window of the program that had the keyboard
  bool last_modal = false;  // ... and whether it was modal
  bool from_modal = false;  // the window that has it now took it over from a modal window
};
FocusHistory g_focus;

void OnFocusWindowChanged(QWindow* window) {
  if (window == nullptr) return;  // the keyboard left the program, or is between two windows
  g_focus.from_modal = g_focus.last_modal && g_focus.last != window;
  g_focus.last = window;
  g_focus.last_modal = window->modality() != Qt::NonModal;
}

constexpr const char kCjkFallback[] = "Noto Sans CJK SC";

double ScreenDpi() {
  QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->logicalDotsPerInchY() : 96.0;
}

QFont MakeFont(const std::string& font_text) {
  QFont font = QApplication::font();
  FontText f = ParseFontText(font_text);
  if (f.face) {
    QStringList families{ToQ(*f.face)};
    if (!QFontDatabase::hasFamily(families.front())) families.push_back(kCjkFallback);
    font.setFamilies(families);
  }
  if (f.bold) font.setWeight(*f.bold ? QFont::Bold : QFont::Normal);
  if (f.italic) font.setItalic(*f.italic);
  if (f.underline) font.setUnderline(*f.underline);
  if (f.strike_out) font.setStrikeOut(*f.strike_out);
  // The size gives the cell height (ascent plus descent), measured on the face
  // the families, weight and slant resolve to.
  if (f.points) {
    int cell = FontPixelHeight(ScreenDpi(), *f.points);
    if (cell > 0) font.setPixelSize(detail::PixelSizeForCellHeight(font, cell));
  }
  return font;
}

QColor ToQColor(Color c) { return QColor(c.r, c.g, c.b); }

// Does the widget take keyboard input of its own (edit-like)?
bool TakesInput(const QWidget* w) {
  return w->testAttribute(Qt::WA_InputMethodEnabled) && w->focusPolicy() != Qt::NoFocus;
}

bool Usable(const QWidget* w) { return w->isEnabled() && !w->isHidden(); }

QWidget* FirstDescendant(QWidget* root, bool (*want)(const QWidget*)) {
  for (QObject* o : root->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w == nullptr || w->isWindow() || !Usable(w)) continue;
    if (want(w)) return w;
    if (QWidget* inner = FirstDescendant(w, want)) return inner;
  }
  return nullptr;
}

QWidget* FirstChild(QWidget* root) {
  for (QObject* o : root->children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w != nullptr && !w->isWindow()) return w;
  }
  return nullptr;
}

QPoint CentredPosition(QSize frame_size) {
  QScreen* primary = QGuiApplication::primaryScreen();
  if (primary == nullptr) return QPoint(0, 0);
  QRect area = primary->availableGeometry();
  QPoint pos(area.x() + (area.width() - frame_size.width()) / 2, area.y() + (area.height() - frame_size.height()) / 2);
  if (Form* main = Form::MainWindow()) {
    if (QWidget* top = detail::Access::TopLevel(*main)) {
      if (QScreen* s = top->screen(); s != nullptr && s != primary) pos += s->geometry().topLeft();
    }
  }
  return pos;
}

}  // namespace

// ---- the native side of a form ------------------------------------------------

namespace detail {

// The top-level window of a form knows its form until the form lets it go.
struct FormLink {
  Form* form = nullptr;
};

Form* FormOfTop(QWidget* top) {
  auto* link = dynamic_cast<FormLink*>(top);
  return link != nullptr ? link->form : nullptr;
}

struct FormNative {
  QPointer<QWidget> top;
  bool modal = false;
  bool activated = false;  // the first activation of this native window happened
  bool closing = false;
  bool focus_queued = false;  // a GotFocus for the latest activation waits in the queue

  static void Activation(Form* form, bool active) {
    FormNative* fn = form->frame_;
    if (fn == nullptr || !active) return;
    if (!fn->modal && !fn->activated && !g_in_activation) {
      g_in_activation = true;
      fn->activated = true;
      form->FirstActivation.Raise(form);
      g_in_activation = false;
      if (form->frame_ != fn) return;
    }
    // A window that gets the keyboard with no control of its own to give it
    // to hands it on, before the toolkit would give it to the first button.
    // One that had a focused control gets it back there.
    QWidget* remembered = fn->top->focusWidget();
    if (remembered == nullptr || !remembered->isVisible() || !remembered->isEnabled()) form->HandFocusOn();
    // GotFocus comes once the handler that is running now has returned: a
    // handler that showed a box over this window does the rest of its work
    // (setting a flag, say) before the window hears of the focus.
    if (!fn->focus_queued) {
      fn->focus_queued = true;
      QPointer<QWidget> top = fn->top;
      QMetaObject::invokeMethod(
          top,
          [top] {
            // A window closed meanwhile has been let go by its form.
            if (Form* f = FormOfTop(top); f != nullptr && f->frame_ != nullptr) GotFocusAfterActivation(*f);
          },
          Qt::QueuedConnection);
    }
  }

  // The queued half of an activation: the window raises GotFocus. A modeless
  // window that took the keyboard back from a modal window of the program
  // also tells its shown pages, without moving the focus.
  static void GotFocusAfterActivation(Form& form) {
    FormNative* fn = form.frame_;
    fn->focus_queued = false;
    if (fn->closing || form.native_ == nullptr || fn->top == nullptr) return;
    if (!fn->top->isActiveWindow()) return;  // deactivated meanwhile: its next activation tells it
    form.GotFocus.Raise(&form);
    if (form.frame_ != fn || fn->modal || !g_focus.from_modal) return;
    g_focus.from_modal = false;
    for (Page* page : ShownPages(form)) page->GotFocus.Raise(page);
  }

  static std::vector<Page*> ShownPages(Form& form) {
    std::vector<Page*> pages;
    for (Control* c : form.Children()) {
      auto* page = dynamic_cast<Page*>(c);
      if (page != nullptr && page->native_ != nullptr && page->native_->isVisible()) pages.push_back(page);
    }
    return pages;
  }
  static void CloseRequested(Form* form) {
    if (form->frame_ != nullptr) form->DestroyNative(true, true);
  }
};

int32_t Modifiers(Qt::KeyboardModifiers m) {
  int32_t flags = 0;
  if (m & Qt::ControlModifier) flags |= kModCtrl;
  if (m & Qt::AltModifier) flags |= kModAlt;
  if (m & Qt::ShiftModifier) flags |= kModShift;
  return flags;
}

void SetInactiveSelection(QWidget* view, bool keep_visible) {
  QPalette pal = view->palette();
  const QPalette app;
  if (keep_visible) {
    // A grey mark stays on the selected row while the view does not have the
    // focus, dark enough to be seen on the white rows.
    pal.setColor(QPalette::Inactive, QPalette::Highlight, QColor::fromRgb(kKeptSelectionColor));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, app.color(QPalette::Active, QPalette::Text));
  } else {
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Base));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText, pal.color(QPalette::Active, QPalette::Text));
  }
  pal.setColor(QPalette::Active, QPalette::Highlight, app.color(QPalette::Active, QPalette::Highlight));
  view->setPalette(pal);
}

QWidget* Access::TopLevel(const Form& f) { return f.frame_ != nullptr ? f.frame_->top.data() : nullptr; }

Control* ControlOf(const QWidget* widget) {
  if (widget == nullptr) return nullptr;
  for (QObject* o : widget->children()) {
    if (auto* b = dynamic_cast<Bridge*>(o)) return b->control();
  }
  return nullptr;
}

Bridge::Bridge(Control* control, QWidget* widget) : QObject(widget), control_(control), widget_(widget) {
  widget->installEventFilter(this);
  if (auto* area = qobject_cast<QAbstractScrollArea*>(widget)) {
    viewport_ = area->viewport();
    viewport_->installEventFilter(this);
  }
}

Bridge::~Bridge() {
  if (control_ != nullptr) control_->DetachNative();
}

bool Bridge::eventFilter(QObject* watched, QEvent* event) {
  if (control_ == nullptr) return false;
  Control* c = control_;
  if (watched == viewport_ && viewport_ != nullptr) {
    // Mouse presses of lists, trees and multi-line boxes land on the viewport.
    if (event->type() != QEvent::MouseButtonPress) return false;
    auto* me = static_cast<QMouseEvent*>(event);
    if (me->button() != Qt::LeftButton) return false;
    QPoint p = viewport_->mapTo(widget_, me->position().toPoint());
    return c->LeftButtonDown.Raise(c, p.x() & 0xffff, p.y() & 0xffff, Modifiers(me->modifiers())) != 0;
  }
  if (watched != widget_) return false;
  if (c->OnNativeEvent(event)) return true;
  switch (event->type()) {
    case QEvent::FocusIn:
      if (!c->PassesFocus()) c->GotFocus.Raise(c);
      break;
    case QEvent::MouseButtonPress: {
      auto* me = static_cast<QMouseEvent*>(event);
      if (me->button() != Qt::LeftButton) break;
      QPoint p = me->position().toPoint();
      if (c->LeftButtonDown.Raise(c, p.x() & 0xffff, p.y() & 0xffff, Modifiers(me->modifiers())) != 0) return true;
      // A page or frame clicked on its own area (or on a child that lets the
      // click through, such as a label) takes the focus and hands it on; its
      // parents do not see the click.
      if (c->TakesFocusOnClick()) {
        c->FocusPassingOn();
        return true;
      }
      break;
    }
    default:
      break;
  }
  return false;
}

void GiveKeyboardBack(QWidget* owner, bool was_active) {
  if (was_active && owner != nullptr && owner->isVisible()) owner->activateWindow();
}

void RestoreFocus(QWidget* had_focus) {
  if (had_focus == nullptr) return;
  if (QWidget* win = had_focus->window(); win != nullptr && win->isVisible()) win->activateWindow();
  had_focus->setFocus(Qt::OtherFocusReason);
}

}  // namespace detail

namespace {

// The client area of a form: the parent of its controls.
class ClientWidget : public QWidget {
 public:
  ClientWidget(QWidget* parent, QSize size) : QWidget(parent), size_(size) {
    setFocusPolicy(Qt::NoFocus);
    resize(size);
  }
  QSize sizeHint() const override { return size_; }

 private:
  QSize size_;
};

class TopWindow : public QWidget, public detail::FormLink {
 public:
  explicit TopWindow(Form* f, Qt::WindowFlags flags) : QWidget(nullptr, flags) { form = f; }

 protected:
  void closeEvent(QCloseEvent* e) override {
    e->accept();
    if (form != nullptr) detail::FormNative::CloseRequested(form);
  }
  void changeEvent(QEvent* e) override {
    if (e->type() == QEvent::ActivationChange && form != nullptr) {
      detail::FormNative::Activation(form, isActiveWindow());
    }
    QWidget::changeEvent(e);
  }
};

class ModalFrame : public detail::RemembersActivation<QDialog>, public detail::FormLink {
 public:
  ModalFrame(Form* f, QWidget* owner)
      : RemembersActivation(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                       Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    form = f;
    setModal(true);
    setSizeGripEnabled(false);
  }
  void reject() override { done(-1); }  // close box, Escape, cancel

 protected:
  void changeEvent(QEvent* e) override {
    if (e->type() == QEvent::ActivationChange && form != nullptr) {
      detail::FormNative::Activation(form, isActiveWindow());
    }
    QDialog::changeEvent(e);
  }
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      e->accept();  // Enter does nothing
      return;
    }
    QDialog::keyPressEvent(e);
  }
};

Qt::WindowFlags FlagsForBorder(int style) {
  Qt::WindowFlags base = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint;
  switch (style) {
    case 0:
      return Qt::Window | Qt::FramelessWindowHint;
    case 1:
    case 5:
      return base | Qt::WindowMaximizeButtonHint;
    case 3:
    case 4:
      return Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint;
    default:
      return base;
  }
}

bool Sizable(int style) { return style == 1 || style == 3 || style == 5; }

}  // namespace

// ---- Control ------------------------------------------------------------------

Control::Control() = default;

Control::~Control() {
  if (owner_ != nullptr) owner_->Forget(this);
  owner_ = nullptr;
  if (native_ != nullptr) {
    QWidget* w = native_;
    DetachNative();
    delete w;
  }
}

void Control::AttachNative(QWidget* widget) {
  native_ = widget;
  bridge_ = new detail::Bridge(this, widget);
  native_gen_.fetch_add(1, std::memory_order_acq_rel);  // now odd
}

void Control::DetachNative() {
  if (native_ == nullptr) return;
  if (bridge_ != nullptr) bridge_->Cut();
  bridge_ = nullptr;
  native_ = nullptr;
  id_ = 0;
  native_gen_.fetch_add(1, std::memory_order_acq_rel);  // now even
}

void Control::ApplyCommon(QWidget* w) {
  if (!font_.empty()) w->setFont(MakeFont(font_));
  if (has_text_color_ || has_back_color_) {
    QPalette pal = w->palette();
    if (has_text_color_) {
      pal.setColor(QPalette::WindowText, ToQColor(text_color_));
      pal.setColor(QPalette::ButtonText, ToQColor(text_color_));
      pal.setColor(QPalette::Text, ToQColor(text_color_));
    }
    if (has_back_color_) {
      pal.setColor(QPalette::Window, ToQColor(back_color_));
      pal.setColor(QPalette::Button, ToQColor(back_color_));
      pal.setColor(QPalette::Base, ToQColor(back_color_));
      w->setAutoFillBackground(true);
    }
    w->setPalette(pal);
  }
  if (auto* frame = qobject_cast<QFrame*>(w)) {
    constexpr int kSunken = QFrame::Panel | QFrame::Sunken;
    if (sunken_) {
      frame->setFrameStyle(kSunken);
      frame->setLineWidth(1);
    } else if (frame->frameStyle() == kSunken) {
      frame->setFrameStyle(QFrame::NoFrame);
    }
  }
  w->setEnabled(enabled_);
  w->setToolTip(ToQ(tooltip_));
}

QRect Control::DesignPixelRect() const { return QRect(Scale(x_), Scale(y_), Scale(w_), Scale(h_)); }

bool Control::CreateNativeIn(QWidget* parent, int id, LayoutContainer* owner) {
  if (native_ != nullptr || parent == nullptr) return false;
  QWidget* w = BuildNative(parent);
  if (w == nullptr) return false;
  AttachNative(w);
  id_ = id;
  owner_ = owner;
  w->setGeometry(DesignPixelRect());
  ApplyCommon(w);
  ApplyNative(w);
  ApplyText(w, text_);
  AfterNativeCreated();
  if (native_ == w) w->setVisible(visible_);
  return native_ == w;
}

void Control::ApplyText(QWidget* widget, const std::string& text) { widget->setWindowTitle(ToQ(text)); }
std::string Control::ReadText(QWidget* widget) const { return FromQ(widget->windowTitle()); }

void Control::ShowNative(bool show) { native_->setVisible(show); }

void Control::SetText(std::string_view text) {
  std::string t(text);
  OnUi([&] {
    if (native_ != nullptr) {
      ApplyText(native_, t);
    } else {
      text_ = t;
    }
  });
}

std::string Control::Text() const {
  return OnUiValue(std::string(), [&] { return native_ != nullptr ? ReadText(native_) : text_; });
}

void Control::SetVisible(bool visible) {
  OnUi([&] {
    visible_ = visible;
    if (native_ != nullptr) const_cast<Control*>(this)->ShowNative(visible);
  });
}

bool Control::Visible() const {
  return OnUiValue(false, [&] { return visible_; });
}

void Control::SetEnabled(bool enabled) {
  OnUi([&] {
    enabled_ = enabled;
    if (native_ != nullptr) native_->setEnabled(enabled);
  });
}

bool Control::Enabled() const {
  return OnUiValue(false, [&] { return enabled_; });
}

void Control::SetFont(std::string_view font_text) {
  std::string f(font_text);
  OnUi([&] {
    font_ = f;
    if (native_ != nullptr) native_->setFont(MakeFont(font_));
  });
}

void Control::SetTextColor(Color c) {
  OnUi([&] {
    has_text_color_ = true;
    text_color_ = c;
    if (native_ != nullptr) ApplyCommon(native_);
  });
}

void Control::SetBackColor(Color c) {
  OnUi([&] {
    has_back_color_ = true;
    back_color_ = c;
    if (native_ != nullptr) ApplyCommon(native_);
  });
}

void Control::SetSunkenBorder(bool on) {
  OnUi([&] {
    sunken_ = on;
    if (native_ != nullptr) ApplyCommon(native_);
  });
}

void Control::SetToolTip(std::string_view tip) {
  std::string t(tip);
  OnUi([&] {
    tooltip_ = t;
    if (native_ != nullptr) native_->setToolTip(ToQ(tooltip_));
  });
}

void Control::SetDesignRect(int x, int y, int width, int height) {
  OnUi([&] {
    x_ = x, y_ = y, w_ = width, h_ = height;
    if (native_ != nullptr && owner_ != nullptr) native_->setGeometry(DesignPixelRect());
  });
}

void Control::SetPixelRect(int x, int y, int width, int height) {
  OnUi([&] {
    if (native_ == nullptr || owner_ == nullptr) return;
    if (native_->geometry() != QRect(x, y, width, height)) native_->setGeometry(x, y, width, height);
  });
}

int Control::PixelWidth() const {
  return OnUiValue(0, [&] { return native_ != nullptr ? native_->width() : 0; });
}

int Control::PixelHeight() const {
  return OnUiValue(0, [&] { return native_ != nullptr ? native_->height() : 0; });
}

void Control::SetFocus() {
  OnUi([&] {
    if (native_ == nullptr) return;
    if (PassesFocus()) {
      const_cast<Control*>(this)->FocusPassingOn();
    } else {
      native_->setFocus(Qt::OtherFocusReason);
    }
  });
}

void Control::BringToFront() {
  OnUi([&] {
    if (native_ != nullptr) native_->raise();
  });
}

void Control::FocusPassingOn() {
  GotFocus.Raise(this);
  HandFocusOn();
}

void Control::HandFocusOn() {
  if (native_ == nullptr) return;
  QWidget* target = FirstDescendant(native_, &TakesInput);
  if (target == nullptr) {
    target = FirstDescendant(native_, [](const QWidget* w) { return (w->focusPolicy() & Qt::TabFocus) != 0; });
  }
  if (target == nullptr) target = FirstChild(native_);
  if (target == nullptr) return;
  Control* c = detail::ControlOf(target);
  if (c != nullptr && c->PassesFocus()) {
    c->FocusPassingOn();
  } else {
    target->setFocus(Qt::OtherFocusReason);
  }
}

bool Control::HasNative() const {
  return OnUiValue(false, [&] { return native_ != nullptr; });
}
int Control::ControlId() const {
  return OnUiValue(0, [&] { return native_ != nullptr ? id_ : 0; });
}

// ---- LayoutContainer --------------------------------------------------------------

LayoutContainer::~LayoutContainer() {
  for (Control* c : placed_) c->owner_ = nullptr;
  placed_.clear();
}

std::vector<Control*> LayoutContainer::Children() const {
  return OnUiValue(std::vector<Control*>(), [&] { return placed_; });
}

void LayoutContainer::Forget(Control* child) {
  placed_.erase(std::remove(placed_.begin(), placed_.end(), child), placed_.end());
}

bool LayoutContainer::Place(Control& child, int x, int y, int width, int height, Control* parent) {
  return OnUiValue(false, [&] {
    Control* host = parent != nullptr ? parent : this;
    if (native() == nullptr || host->native() == nullptr) return false;
    child.x_ = x, child.y_ = y, child.w_ = width, child.h_ = height;
    int id = next_id_;
    if (!child.CreateNativeIn(host->native(), id, this)) return false;
    ++next_id_;
    placed_.push_back(&child);
    return true;
  });
}

void LayoutContainer::RunCreation() {
  placed_.clear();
  next_id_ = 101;
  Layout();
  if (native() != nullptr) Created.Raise(this);
}

void LayoutContainer::DropPendingCalls() {
  if (native() != nullptr) NewCallGeneration();
  for (Control* c : placed_) {
    if (auto* lc = dynamic_cast<LayoutContainer*>(c)) {
      lc->DropPendingCalls();
    } else if (c->native_ != nullptr) {
      c->NewCallGeneration();
    }
  }
}

void LayoutContainer::DetachChildren() {
  std::vector<Control*> children;
  children.swap(placed_);
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    Control* c = *it;
    if (auto* lc = dynamic_cast<LayoutContainer*>(c)) lc->DetachChildren();
    c->owner_ = nullptr;
    c->DetachNative();
  }
}

// ---- Form ---------------------------------------------------------------------

Form::Form() = default;

Form::~Form() {
  if (g_main_window == this) g_main_window = nullptr;
  // As for any closing, Destroying is raised; the target holder of the window
  // was cut first, so no handler of the dying object runs.
  if (frame_ != nullptr) DestroyNative(true, false);
}

Form* Form::MainWindow() { return g_main_window; }

bool Form::IsModal() const {
  return OnUiValue(false, [&] { return frame_ != nullptr && frame_->modal; });
}

QWidget* Form::BuildNative(QWidget* parent) {
  return new ClientWidget(parent, QSize(Scale(DesignWidth()), Scale(DesignHeight())));
}

void Form::ApplyText(QWidget*, const std::string& text) {
  if (frame_ != nullptr && frame_->top != nullptr) frame_->top->setWindowTitle(ToQ(text));
}

std::string Form::ReadText(QWidget*) const {
  return frame_ != nullptr && frame_->top != nullptr ? FromQ(frame_->top->windowTitle()) : std::string();
}

void Form::ApplyNative(QWidget*) {
  if (icon_ && frame_ != nullptr && frame_->top != nullptr && !g_icon_path.isEmpty()) {
    frame_->top->setWindowIcon(QIcon(g_icon_path));
  }
}

void Form::ShowNative(bool show) {
  if (frame_ == nullptr || frame_->top == nullptr) return;
  if (frame_->modal && !show) return;  // hiding a modal frame would end its loop
  frame_->top->setVisible(show);
}

void Form::SetIcon() {
  OnUi([&] {
    icon_ = true;
    if (native() != nullptr) ApplyNative(native());
  });
}

void Form::SetBorderStyle(int style) {
  OnUi([&] { border_style_ = std::clamp(style, 0, 6); });
}

int Form::CreateModeless(Menu* menu) { return Create(menu, false); }

int Form::CreateAsMainWindow(Menu* menu) {
  int r = Create(menu, false);
  if (r != 0) g_main_window = this;
  return r;
}

int Form::Create(Menu* menu, bool modal) {
  if (!IsUiThread() || frame_ != nullptr || native() != nullptr) return 0;
  QGuiApplication::setQuitOnLastWindowClosed(false);
  auto* fn = new detail::FormNative;
  fn->modal = modal;
  QWidget* top = nullptr;
  if (modal) {
    QWidget* owner = QApplication::activeWindow();
    if (owner == nullptr && g_main_window != nullptr) owner = detail::Access::TopLevel(*g_main_window);
    top = new ModalFrame(this, owner);
  } else {
    top = new TopWindow(this, FlagsForBorder(border_style_));
  }
  fn->top = top;
  frame_ = fn;
  auto* layout = new QVBoxLayout(top);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  QWidget* client = BuildNative(top);
  layout->addWidget(client);
  AttachNative(client);
  ApplyCommon(client);
  // The caption: the stored title, or the default one (the stored title stays empty).
  top->setWindowTitle(ToQ(text_.empty() ? std::string(kDefaultCaption) : text_));
  ApplyNative(client);
  if (menu != nullptr) menu->Install(*this, top);

  RunCreation();
  if (frame_ != fn) return 0;  // destroyed inside its own creation

  const bool fixed = modal || !Sizable(border_style_);
  QSize client_size(Scale(DesignWidth()), Scale(DesignHeight()));
  if (fixed) {
    client->setFixedSize(client_size);
    top->setFixedSize(top->sizeHint());
  } else {
    top->resize(top->sizeHint());
  }
  top->move(CentredPosition(top->frameGeometry().size()));
  if (!modal && visible_) {
    top->show();
    // A new window comes to the front with the keyboard, also where no window
    // manager hands out the activation (its first activation starts work).
    top->activateWindow();
  }
  return 1;
}

int Form::ShowModal(Menu* menu) {
  if (!IsUiThread() || frame_ != nullptr) return -1;
  QPointer<QWidget> had_focus = QApplication::focusWidget();
  if (Create(menu, true) == 0) return -1;
  QPointer<ModalFrame> dialog = static_cast<ModalFrame*>(frame_->top.data());
  QPointer<QWidget> owner = dialog->parentWidget();
  // The window takes the keyboard once its loop runs; its activation raises
  // GotFocus and hands the focus on.
  QTimer::singleShot(0, dialog, [dialog] {
    if (dialog != nullptr && dialog->isVisible()) dialog->activateWindow();
  });
  if (!visible_) dialog->setWindowOpacity(0.0);
  int result = dialog->exec();
  const bool was_active = dialog != nullptr && dialog->was_active;
  if (frame_ != nullptr && frame_->top == dialog) DestroyNative(true, false);
  if (had_focus != nullptr) {
    detail::RestoreFocus(had_focus);
  } else {
    detail::GiveKeyboardBack(owner, was_active);
  }
  return result;
}

void Form::Close() {
  OnUi([&] {
    if (frame_ == nullptr || frame_->closing || frame_->top == nullptr) return;
    QWidget* top = frame_->top;
    if (frame_->modal) {
      // Dropped with the frame if it goes first; the frame lives no longer than the form.
      QMetaObject::invokeMethod(
          top, [top] { static_cast<QDialog*>(top)->done(0); }, Qt::QueuedConnection);
      return;
    }
    QMetaObject::invokeMethod(
        top,
        [top] {
          // A window closed meanwhile has been cut from its form.
          if (Form* form = detail::FormOfTop(top)) form->DestroyNative(true, true);
        },
        Qt::QueuedConnection);
  });
}

void Form::DestroyNative(bool raise_events, bool defer_delete) {
  detail::FormNative* fn = frame_;
  if (fn == nullptr || fn->closing) return;
  fn->closing = true;
  // From here on the window is closing: worker calls aimed at this showing drop,
  // also those served while a Destroying handler waits for its workers.
  DropPendingCalls();
  if (raise_events) Destroying.Raise(this);
  DetachChildren();
  DetachNative();
  frame_ = nullptr;
  QWidget* top = fn->top;
  if (top != nullptr) {
    if (auto* link = dynamic_cast<detail::FormLink*>(top)) link->form = nullptr;
    top->hide();
    if (defer_delete) {
      top->deleteLater();  // we may be inside one of its own events
    } else {
      delete top;
    }
  }
  delete fn;
  if (g_main_window == this) {
    g_main_window = nullptr;
    if (raise_events) QCoreApplication::exit(0);
  }
}

// ---- Page, Frame ------------------------------------------------------------------

namespace {
class PageWidget : public QWidget {
 public:
  explicit PageWidget(QWidget* parent) : QWidget(parent) { setFocusPolicy(Qt::NoFocus); }
};
}  // namespace

QWidget* Page::BuildNative(QWidget* parent) { return new PageWidget(parent); }

void Page::FitPixelRect(int x, int y, int width, int height) {
  OnUi([&] {
    SetPixelRect(x, y, width, height);
    if (native() == nullptr || owner_ == nullptr) return;
    const int shortfall = Scale(DesignWidth()) - width;
    // The width of the page and of each frame narrowed so far, for the controls inside them.
    std::vector<std::pair<const QWidget*, int>> widths{{native(), width}};
    auto width_of = [&widths](const QWidget* w) {
      for (const auto& [widget, wide] : widths) {
        if (widget == w) return wide;
      }
      return -1;
    };
    auto crosses = [&](const Control* c) {
      const int parent_width = width_of(c->native_->parentWidget());
      const QRect r = c->DesignPixelRect();
      return shortfall > 0 && parent_width >= 0 && r.x() + r.width() > parent_width;
    };
    // Frames are placed before what they hold, so a frame's width is known
    // before its children are looked at.
    const std::vector<Control*> placed = Children();
    for (Control* c : placed) {
      if (c->native_ == nullptr) continue;
      QRect r = c->DesignPixelRect();
      if (crosses(c)) {
        const QRect moved = r.translated(-shortfall, 0);
        bool blocked = moved.x() < 0;
        for (const Control* other : placed) {
          if (blocked) break;
          blocked = other != c && other->native_ != nullptr &&
                    other->native_->parentWidget() == c->native_->parentWidget() && !crosses(other) &&
                    moved.intersects(other->DesignPixelRect());
        }
        if (blocked) {
          r.setWidth(std::max(1, r.width() - shortfall));
          widths.emplace_back(c->native_, r.width());
        } else {
          r = moved;
        }
      }
      if (c->native_->geometry() != r) c->native_->setGeometry(r);
    }
  });
}

void Page::AfterNativeCreated() { RunCreation(); }

bool Page::OnNativeEvent(QEvent* event) {
  if (event->type() == QEvent::Show) Shown.Raise(this);
  return false;
}

QWidget* Frame::BuildNative(QWidget* parent) {
  auto* f = new QFrame(parent);
  f->setFocusPolicy(Qt::NoFocus);
  return f;
}

void SetProgramIcon(const std::string& image_path) { g_icon_path = ToQ(image_path); }

// ---- start-up -------------------------------------------------------------------

int DefaultFontPixelHeight() { return static_cast<int>(ScreenDpi() * 9 / 72); }

void InitUi() {
  SetUiThread();
  static QPointer<QCoreApplication> watched;
  if (watched != QCoreApplication::instance()) {
    watched = QCoreApplication::instance();
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, &OnFocusWindowChanged);
    // Qt's own dialogs (file, print, print preview) speak the program's
    // language; without the translation file they stay in English.
    auto* qt_texts = new QTranslator(qApp);
    if (qt_texts->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
      QCoreApplication::installTranslator(qt_texts);
    } else {
      delete qt_texts;
    }
  }
  QGuiApplication::setQuitOnLastWindowClosed(false);
  SetDpiFactor(DpiFactorFromDpi(ScreenDpi()));
  QFont font = QApplication::font();
  QStringList families{font.family()};
  families.push_back(kCjkFallback);
  font.setFamilies(families);
  font.setPixelSize(DefaultFontPixelHeight());
  QApplication::setFont(font);
}

}  // namespace plat::ui

#include "tests/support/display/user.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QTableView>
#include <QTreeWidget>
#include <QWindow>

#include "tests/support/driver.h"

// After Qt and GoogleTest: Xlib defines macros (None, Bool, Status, ...) that clash with their names.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <thread>

#include "platform/ui/native.h"

namespace brenvo::test {
namespace {

using Clock = std::chrono::steady_clock;

// Between two looks at the screen while waiting.
constexpr std::chrono::milliseconds kPollInterval{5};

bool OnScreen(const QWidget* w) {
  if (w == nullptr || !w->isVisible()) return false;
  const QWindow* handle = w->window()->windowHandle();
  return handle != nullptr && handle->isExposed();
}

ScreenRect ToScreen(const QWidget* w, QRect local) {
  if (local.isEmpty()) return {};
  const QPoint p = w->mapToGlobal(local.topLeft());
  return {p.x(), p.y(), local.width(), local.height()};
}

// Polls fn until it holds; false, told on standard error with the place that
// called the wait, when the deadline passed first.
bool Poll(const std::function<bool()>& fn, std::chrono::milliseconds deadline, const std::source_location& where) {
  const auto until = Clock::now() + deadline;
  for (;;) {
    if (fn()) return true;
    if (Clock::now() > until) break;
    std::this_thread::sleep_for(kPollInterval);
  }
  std::fprintf(stderr, "a wait ran out after %lld ms: %s:%u, in %s\n", static_cast<long long>(deadline.count()),
               where.file_name(), static_cast<unsigned>(where.line()), where.function_name());
  return false;
}

// The message box or input box that has the keyboard, or null.
QWidget* ActiveBox() {
  QWidget* active = QApplication::activeWindow();
  if (active == nullptr || active != QApplication::activeModalWidget()) return nullptr;
  return IsBox(active) ? active : nullptr;
}

// The text a box shows: a message box's message, an input box's prompt.
std::string BoxText(QWidget* box) {
  if (auto* message = qobject_cast<QMessageBox*>(box)) return message->text().toStdString();
  auto* prompt = box->findChild<QLabel*>("prompt");
  return prompt != nullptr ? prompt->text().toStdString() : std::string();
}

// The action captioned caption (its "&" marks and shortcut text left out).
QAction* ActionNamed(const QWidget* menu, std::string_view caption) {
  for (QAction* a : menu->actions()) {
    QString text = a->text();
    text.remove(QLatin1Char('&'));
    if (const qsizetype tab = text.indexOf(QLatin1Char('\t')); tab >= 0) text.truncate(tab);
    if (text.toStdString() == caption) return a;
  }
  return nullptr;
}

}  // namespace

QWidget* NativeOf(const plat::ui::Control& control) { return plat::ui::detail::Access::Native(control); }

User::User(const std::string& display) {
  dpy_ = XOpenDisplay(display.c_str());
  if (dpy_ == nullptr) return;
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (XTestQueryExtension(dpy_, &event_base, &error_base, &major, &minor) == 0) {
    XCloseDisplay(dpy_);
    dpy_ = nullptr;
  }
}

User::~User() {
  if (dpy_ != nullptr) XCloseDisplay(dpy_);
}

bool User::WaitFor(const std::function<bool()>& on_ui, std::chrono::milliseconds deadline, std::source_location where) {
  return Poll([&] { return Look(on_ui); }, deadline, where);
}

bool User::WaitHere(const std::function<bool()>& fn, std::chrono::milliseconds deadline, std::source_location where) {
  return Poll(fn, deadline, where);
}

bool User::WaitForIdleWorkers(std::chrono::milliseconds deadline, std::source_location where) {
  return WaitFor(IdleWorkersCheck(), deadline, where);
}

ScreenRect User::RectOf(const plat::ui::Control& control) {
  return Look([&] {
    const QWidget* w = NativeOf(control);
    return OnScreen(w) ? ToScreen(w, w->rect()) : ScreenRect{};
  });
}

ScreenRect User::RowRect(const plat::ui::ReportList& list, int32_t row) {
  return Look([&]() -> ScreenRect {
    auto* view = qobject_cast<QTableView*>(NativeOf(list));
    if (!OnScreen(view) || view->model() == nullptr || row < 0 || row >= view->model()->rowCount()) return {};
    const int columns = view->model()->columnCount();
    if (columns <= 0) return {};
    const QRect first = view->visualRect(view->model()->index(row, 0));
    const QRect last = view->visualRect(view->model()->index(row, columns - 1));
    return ToScreen(view->viewport(), first.united(last).intersected(view->viewport()->rect()));
  });
}

ScreenRect User::NodeRect(const plat::ui::TreeView& tree, int32_t node) {
  return Look([&]() -> ScreenRect {
    auto* view = qobject_cast<QTreeWidget*>(NativeOf(tree));
    if (!OnScreen(view)) return {};
    QTreeWidgetItem* item = plat::ui::detail::NodeAt(view, node);
    if (item == nullptr) return {};
    return ToScreen(view->viewport(), view->visualItemRect(item).intersected(view->viewport()->rect()));
  });
}

bool User::IsActive(const plat::ui::Form& form) {
  return Look([&] {
    QWidget* top = plat::ui::detail::Access::TopLevel(form);
    return top != nullptr && top->isVisible() && QApplication::activeWindow() == top;
  });
}

bool User::WaitForActive(const plat::ui::Form& form, std::chrono::milliseconds deadline, std::source_location where) {
  // IsActive's look runs at once on the UI thread.
  return WaitFor([&] { return IsActive(form); }, deadline, where);
}

std::string User::ActiveBoxText() {
  return Look([]() -> std::string {
    QWidget* box = ActiveBox();
    return box != nullptr ? BoxText(box) : std::string();
  });
}

std::string User::ActiveBoxCaption() {
  return Look([]() -> std::string {
    QWidget* box = ActiveBox();
    return box != nullptr ? box->windowTitle().toStdString() : std::string();
  });
}

std::string User::WaitForBox(std::string_view part, std::chrono::milliseconds deadline, std::source_location where) {
  std::string text;
  const std::string wanted(part);
  WaitFor(
      [&] {
        QWidget* box = ActiveBox();
        if (box == nullptr) return false;
        text = BoxText(box);
        return text.find(wanted) != std::string::npos;
      },
      deadline, where);
  return text.find(wanted) != std::string::npos ? text : std::string();
}

bool User::AnswerBox(bool ok) {
  QPointer<QWidget> box;
  if (!WaitFor([&] { return (box = ActiveBox()) != nullptr; })) return false;
  Key(ok ? XK_Return : XK_Escape);
  return WaitFor([&] { return box == nullptr || !box->isVisible(); });
}

bool User::ChooseFile(const std::string& path) {
  QPointer<QFileDialog> dialog;
  QPointer<QLineEdit> name;
  // The dialog opens with the keyboard in its file name box.
  const bool up = WaitFor([&] {
    auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    auto* edit = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    if (d == nullptr || !d->isActiveWindow() || edit == nullptr || edit->window() != d) return false;
    dialog = d;
    name = edit;
    return true;
  });
  if (!up) return false;
  MoveTo(0, 0);  // the mouse highlights nothing in the box's completion list
  // Types text into the box and presses Return until done() holds. The box's
  // completion list drops down while one types, and again once the dialog has
  // read the folder typed; while it is down it takes Return only to close
  // itself. A user closes it with Escape (which the list takes) and presses
  // Return again when nothing happened.
  auto enter = [&](const std::string& text, const std::function<bool()>& done) {
    auto shows = [&] { return name != nullptr && name->text().toStdString() == text; };
    Key(XK_a, true);  // what the box holds is replaced
    Type(text);
    if (!WaitFor(shows)) return false;
    auto list_down = [] { return QApplication::activePopupWidget() != nullptr; };
    for (int tries = 0; tries < 8; ++tries) {
      if (Look(list_down)) {
        PressEscape();
        if (!WaitFor([&] { return !list_down(); })) return false;
      }
      const bool ready = WaitFor(
          [&] { return list_down() || (shows() && name->hasFocus() && dialog != nullptr && dialog->isVisible()); });
      if (!ready) return false;
      if (Look(list_down)) continue;  // down again: closed first
      PressReturn();
      if (WaitFor(done, std::chrono::seconds(2) * kSanitizerSlowdown)) return true;
    }
    return false;
  };
  // The file by its name in the folder the dialog shows; in another folder, that
  // folder first: while the dialog looks up a file typed with its whole path, it
  // may put the file's bare name in the box in place of the path (a folder's
  // never).
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos) {
    const std::string folder = path.substr(0, slash + 1);
    const QString wanted = QFileInfo(QString::fromStdString(folder)).canonicalFilePath();
    auto there = [&] { return dialog != nullptr && dialog->directory().canonicalPath() == wanted; };
    if (!Look(there) && !enter(folder, [&] { return there() && name != nullptr && name->text().isEmpty(); })) {
      return false;
    }
  }
  return enter(path.substr(slash == std::string::npos ? 0 : slash + 1),
               [&] { return dialog == nullptr || !dialog->isVisible(); });
}

bool User::WaitForNoBox(std::chrono::milliseconds deadline, std::source_location where) {
  return WaitFor(
      [] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
          if (IsBox(w) && w->isVisible()) return false;
        }
        return true;
      },
      deadline, where);
}

bool User::FocusAnotherApplication() {
  if (dpy_ == nullptr) return false;
  if (other_window_ == 0) {
    const Window root = DefaultRootWindow(dpy_);
    other_window_ = XCreateSimpleWindow(dpy_, root, 0, 0, 120, 80, 0, 0, 0x808080);
    XSelectInput(dpy_, other_window_, StructureNotifyMask);
    XMapWindow(dpy_, other_window_);
    // Focus can go only to a window the server shows.
    XEvent e;
    do XWindowEvent(dpy_, other_window_, StructureNotifyMask, &e);
    while (e.type != MapNotify);
  }
  XSetInputFocus(dpy_, other_window_, RevertToParent, CurrentTime);
  XSync(dpy_, False);
  return WaitFor([] { return QApplication::activeWindow() == nullptr; });
}

bool User::HasFocus(const plat::ui::Control& control) {
  return Look([&] {
    QWidget* w = NativeOf(control);
    return w != nullptr && QApplication::focusWidget() == w && w->window()->isActiveWindow();
  });
}

void User::MoveTo(int x, int y) {
  if (dpy_ == nullptr) return;
  XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime);
  XFlush(dpy_);
}

void User::ClickAt(int x, int y) {
  if (dpy_ == nullptr) return;
  XTestFakeMotionEvent(dpy_, -1, x, y, CurrentTime);
  XTestFakeButtonEvent(dpy_, 1, True, CurrentTime);
  XTestFakeButtonEvent(dpy_, 1, False, CurrentTime);
  XFlush(dpy_);
}

bool User::Click(const plat::ui::Control& control) {
  ScreenRect r;
  if (!WaitFor([&] {
        const QWidget* w = NativeOf(control);
        return OnScreen(w);
      })) {
    return false;
  }
  r = RectOf(control);
  if (r.Empty()) return false;
  const bool check_box = Look([&] { return qobject_cast<QCheckBox*>(NativeOf(control)) != nullptr; });
  ClickAt(check_box ? r.x + 6 : r.CentreX(), r.CentreY());
  return true;
}

bool User::ClickInside(const plat::ui::Control& control, int dx, int dy) {
  ScreenRect r;
  if (!WaitFor([&] { return !(r = RectOf(control)).Empty(); })) return false;
  ClickAt(r.x + dx, r.y + dy);
  return true;
}

bool User::ClickRow(const plat::ui::ReportList& list, int32_t row, Held held) {
  ScreenRect r;
  if (!WaitFor([&] { return !(r = RowRect(list, row)).Empty(); })) return false;
  // Into the row's first cells, as one clicks a name.
  Hold(held, true);
  ClickAt(r.x + std::min(40, r.width / 2), r.CentreY());
  Hold(held, false);
  return true;
}

void User::Hold(Held held, bool down) {
  if (dpy_ == nullptr || held == kNoKey) return;
  const unsigned code = XKeysymToKeycode(dpy_, held == kCtrlKey ? XK_Control_L : XK_Shift_L);
  XTestFakeKeyEvent(dpy_, code, down ? True : False, CurrentTime);
  XFlush(dpy_);
}

bool User::ClickNode(const plat::ui::TreeView& tree, int32_t node) {
  ScreenRect r;
  if (!WaitFor([&] { return !(r = NodeRect(tree, node)).Empty(); })) return false;
  // On the node's text, right of its expand button and image.
  ClickAt(r.x + std::min(r.width - 2, 40), r.CentreY());
  return true;
}

bool User::ChooseItem(const plat::ui::Control& combo, std::string_view prefix) {
  const std::string wanted(prefix);
  auto item_index = [&](QComboBox* box) {
    for (int i = 0; i < box->count(); ++i) {
      if (box->itemText(i).toStdString().rfind(wanted, 0) == 0) return i;
    }
    return -1;
  };
  // The item must be there before the list is opened.
  if (!WaitFor([&] {
        auto* box = qobject_cast<QComboBox*>(NativeOf(combo));
        return box != nullptr && OnScreen(box) && item_index(box) >= 0;
      })) {
    return false;
  }
  if (!Click(combo)) return false;
  ScreenRect r;
  const bool shown = WaitFor([&] {
    auto* box = qobject_cast<QComboBox*>(NativeOf(combo));
    if (box == nullptr || !OnScreen(box->view())) return false;
    const int i = item_index(box);
    if (i < 0) return false;
    QAbstractItemView* view = box->view();
    const QRect local = view->visualRect(view->model()->index(i, box->modelColumn()));
    r = ToScreen(view->viewport(), local.intersected(view->viewport()->rect()));
    return !r.Empty();
  });
  if (!shown) return false;
  ClickAt(r.x + std::min(20, r.width / 2), r.CentreY());
  return WaitFor([&] {
    auto* box = qobject_cast<QComboBox*>(NativeOf(combo));
    return box != nullptr && !OnScreen(box->view()) && box->currentText().toStdString().rfind(wanted, 0) == 0;
  });
}

bool User::ClickMenu(const plat::ui::Form& form, std::string_view menu, std::string_view item) {
  ScreenRect r;
  const bool bar_shown = WaitFor([&] {
    QWidget* top = plat::ui::detail::Access::TopLevel(form);
    auto* bar = top != nullptr ? top->findChild<QMenuBar*>() : nullptr;
    QAction* a = bar != nullptr && OnScreen(bar) ? ActionNamed(bar, menu) : nullptr;
    if (a == nullptr) return false;
    r = ToScreen(bar, bar->actionGeometry(a));
    return !r.Empty();
  });
  if (!bar_shown) return false;
  ClickAt(r.CentreX(), r.CentreY());
  const bool item_shown = WaitFor([&] {
    auto* list = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QAction* a = list != nullptr && OnScreen(list) ? ActionNamed(list, item) : nullptr;
    if (a == nullptr) return false;
    r = ToScreen(list, list->actionGeometry(a));
    return !r.Empty();
  });
  if (!item_shown) return false;
  ClickAt(r.CentreX(), r.CentreY());
  return true;
}

void User::PressKeyCode(unsigned code, bool shift, bool ctrl) {
  if (dpy_ == nullptr || code == 0) return;
  const unsigned shift_code = XKeysymToKeycode(dpy_, XK_Shift_L);
  const unsigned ctrl_code = XKeysymToKeycode(dpy_, XK_Control_L);
  if (shift) XTestFakeKeyEvent(dpy_, shift_code, True, CurrentTime);
  if (ctrl) XTestFakeKeyEvent(dpy_, ctrl_code, True, CurrentTime);
  // One millisecond of server time before each press: a release and the next
  // press of the same key never share a time stamp, which the toolkit would
  // take for the keyboard's auto-repeat.
  XTestFakeKeyEvent(dpy_, code, True, 1);
  XTestFakeKeyEvent(dpy_, code, False, CurrentTime);
  if (ctrl) XTestFakeKeyEvent(dpy_, ctrl_code, False, CurrentTime);
  if (shift) XTestFakeKeyEvent(dpy_, shift_code, False, CurrentTime);
  XFlush(dpy_);
}

unsigned User::KeyFor(unsigned long keysym) {
  if (dpy_ == nullptr) return 0;
  int min_code = 0, max_code = 0;
  XDisplayKeycodes(dpy_, &min_code, &max_code);
  int per_code = 0;
  KeySym* map = XGetKeyboardMapping(dpy_, static_cast<::KeyCode>(min_code), max_code - min_code + 1, &per_code);
  if (map == nullptr) return 0;
  unsigned bound_to = 0, spare = 0;
  // From the top: the low codes are the keys of a real keyboard.
  for (int code = max_code; code >= min_code && bound_to == 0; --code) {
    const KeySym* syms = map + (code - min_code) * per_code;
    if (syms[0] == keysym) bound_to = static_cast<unsigned>(code);
    bool unbound = true;
    for (int i = 0; i < per_code; ++i) unbound = unbound && syms[i] == NoSymbol;
    if (unbound && spare == 0) spare = static_cast<unsigned>(code);
  }
  XFree(map);
  if (bound_to != 0 || spare == 0) return bound_to;
  KeySym syms[1] = {keysym};
  XChangeKeyboardMapping(dpy_, static_cast<int>(spare), 1, syms, 1);
  XSync(dpy_, False);
  return spare;
}

void User::Type(std::string_view utf8) {
  if (dpy_ == nullptr) return;
  const QString text = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
  for (char32_t cp : text.toUcs4()) {
    if (cp == U'\n') {
      PressReturn();
      continue;
    }
    // Latin-1 characters are their own keysyms; the others are Unicode keysyms.
    const KeySym sym = cp < 0x100 ? static_cast<KeySym>(cp) : static_cast<KeySym>(0x01000000u | cp);
    const unsigned code = XKeysymToKeycode(dpy_, sym);
    if (code != 0 && XkbKeycodeToKeysym(dpy_, static_cast<::KeyCode>(code), 0, 0) == sym) {
      PressKeyCode(code, false, false);
      continue;
    }
    if (code != 0 && XkbKeycodeToKeysym(dpy_, static_cast<::KeyCode>(code), 0, 1) == sym) {
      PressKeyCode(code, true, false);
      continue;
    }
    // A character without a key: a spare key gets its keysym and keeps it, so
    // that the toolkit, which reads the keyboard map again when told it
    // changed, never sees a key change meaning between a map change and the
    // key press it was made for.
    const unsigned spare = KeyFor(sym);
    if (spare == 0) return;
    PressKeyCode(spare, false, false);
  }
}

void User::Key(unsigned long keysym, bool ctrl) {
  if (dpy_ == nullptr) return;
  const unsigned code = XKeysymToKeycode(dpy_, keysym);
  const bool shift = code != 0 && XkbKeycodeToKeysym(dpy_, static_cast<::KeyCode>(code), 0, 0) != keysym &&
                     XkbKeycodeToKeysym(dpy_, static_cast<::KeyCode>(code), 0, 1) == keysym;
  PressKeyCode(code, shift, ctrl);
}

void User::PressReturn() { Key(XK_Return); }
void User::PressEscape() { Key(XK_Escape); }

bool User::TypeInto(const plat::ui::Control& edit_box, std::string_view text) {
  if (!Click(edit_box)) return false;
  if (!WaitFor([&] { return QApplication::focusWidget() == NativeOf(edit_box); })) return false;
  Key(XK_a, true);  // select all: the typed text replaces it
  Type(text);
  const std::string wanted(text);
  return WaitFor([&] { return edit_box.Text() == wanted; });
}

bool User::Screenshot(const std::string& path) {
  if (dpy_ == nullptr) return false;
  XWindowAttributes a{};
  if (XGetWindowAttributes(dpy_, DefaultRootWindow(dpy_), &a) == 0) return false;
  const QImage shot = Grab({0, 0, a.width, a.height});
  return !shot.isNull() && shot.save(QString::fromStdString(path), "PNG");
}

QImage User::Grab(const ScreenRect& part) {
  if (dpy_ == nullptr || part.Empty()) return {};
  // Whatever changed is painted before the picture is taken.
  Look([] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (w->isVisible()) w->repaint();
    }
  });
  XSync(dpy_, False);
  XImage* image = XGetImage(dpy_, DefaultRootWindow(dpy_), part.x, part.y, static_cast<unsigned>(part.width),
                            static_cast<unsigned>(part.height), AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  QImage shot;
  if (image->bits_per_pixel == 32) {
    shot = QImage(reinterpret_cast<const uchar*>(image->data), image->width, image->height, image->bytes_per_line,
                  QImage::Format_RGB32)
               .copy();
  }
  XDestroyImage(image);
  return shot;
}

uint32_t User::Pixel(int x, int y) {
  if (dpy_ == nullptr) return 0;
  XImage* image = XGetImage(dpy_, DefaultRootWindow(dpy_), x, y, 1, 1, AllPlanes, ZPixmap);
  if (image == nullptr) return 0;
  const uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xffffffu;
  XDestroyImage(image);
  return pixel;
}

}  // namespace brenvo::test

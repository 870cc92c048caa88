#pragma once
// The window model: controls, containers, windows (forms), pages and frames.
//
// A window object lives as long as its owner; its native window is built at each
// showing and destroyed at each closing. Every creation runs Layout() (which
// places the child controls and binds events) and then raises Created.
//
// A window of the program:
//
//   class rg_ChuangKou_X : public plat::Generated<rg_ChuangKou_X, plat::ui::Form> {
//    public:
//     static constexpr const char kClassName[] = "rg_com_Y::rg_ChuangKou_X";
//     static constexpr bool kIdentityEquals = true;
//     rg_ChuangKou_X() { SetTitle("..."); }              // target_ is built last
//     int DesignWidth() const override { return 400; }   // design units
//     int DesignHeight() const override { return 300; }
//     void Layout() override {
//       Created.BindMethod<&rg_ChuangKou_X::OnCreated>(this, target_.get());
//       ok_.SetText("确定");                               // before creation: stored
//       Place(ok_, 20, 20, 80, 28);                       // design rectangle, id 101, 102, ...
//       ok_.Clicked.BindMethod<&rg_ChuangKou_X::OnOk>(this, target_.get());
//     }
//     int32_t OnCreated(plat::Object* sender);
//     int32_t OnOk(plat::Object* sender);
//     plat::ui::PushButton ok_;
//     BRENVO_MEMBERS()
//     plat::OwnTarget target_{this};                      // last member
//   };
//
// Handlers are int32_t Method(plat::Object* sender, args...) bound with
// BindMethod and the window's target holder. Bind a window's own events and its
// controls' events in Layout (anew at each showing); bind in the constructor
// only what must hold for the object's whole life (a pool's task event, a
// dialog's GotFocus). Pages: derive from Page and Place them in a window's
// Layout; their own Layout and Created run inside that placing. Frames (Frame,
// ShapeBox, GroupBox): Place the frame, then Place(child, x, y, w, h, &frame).
//
// Start-up calls plat::ui::InitUi() (ui_app.h) once the QApplication exists.
//
// Threads: every operation may be called from any thread. Off the UI thread it
// is carried to the UI thread and waits there. A call made while the control's
// native window existed is dropped when, by the time the UI thread runs it, that
// native window is closing, gone, or replaced by a later showing. An operation
// that needs a native window does nothing and returns its default without one.
// Creating, showing modally and the protected members are UI-thread only.
//
// Focus: a window raises GotFocus each time it becomes the active window (when
// shown, and again when a box or another window over it closes), once the
// handler running at that moment has returned; it then hands the focus on to
// its first descendant that takes input unless one of its controls has it. A
// modeless window that becomes active again after a modal window of the
// program closed over it also raises GotFocus of its shown pages, without
// moving the focus (not when the keyboard comes back from another
// application). A page or frame clicked on its own area takes the focus,
// raises GotFocus and hands the focus on the same way.
//
// Text rule (titles and control texts): without a native window, SetText stores
// the text and it becomes the initial text at the next creation; with one,
// SetText changes only the native window and Text() reads it.
//
// Adding a control kind: derive from Control (or Container when it holds
// children), keep its properties as plain members, and override
//   QWidget* BuildNative(QWidget* parent)  - make the widget (in a .cpp file),
//   void ApplyNative(QWidget* w)           - apply the kind's stored properties,
//   ApplyText / ReadText                   - when the text is not windowTitle,
// and have each setter store its value and, with a native window, apply it at
// once (see controls.cpp). The base already applies geometry, font, colours,
// visibility, enabled state, tooltip and raises GotFocus / LeftButtonDown.

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/object/event.h"
#include "platform/object/object.h"
#include "platform/ui/ui_thread.h"

class QWidget;  // only the control kinds' implementations see Qt
class QEvent;
class QRect;

namespace plat::ui {

namespace detail {
class Bridge;
struct Access;
struct FormNative;
}  // namespace detail

class LayoutContainer;
class Form;
class Page;

// The caption a window shows while its title is empty.
inline constexpr const char kDefaultCaption[] = "Quorin号码分配管理系统";

struct Color {
  uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Color&, const Color&) = default;
};
constexpr Color Rgb(int r, int g, int b) {
  return Color{static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b)};
}

class RefObject : public PlatformClass<RefObject, Object> {
 public:
  static constexpr const char kClassName[] = "plat::ui::RefObject";
};

// Modifier flags of LeftButtonDown.
inline constexpr int32_t kModCtrl = 0x2000;
inline constexpr int32_t kModAlt = 0x4000;
inline constexpr int32_t kModShift = 0x8000;

class Control : public PlatformClass<Control, RefObject> {
 public:
  static constexpr const char kClassName[] = "plat::ui::Control";

  Control();
  ~Control() override;

  SimpleEvent GotFocus;
  // (x, y in client pixels, modifier flags); a nonzero result consumes the press.
  Event<int32_t, int32_t, int32_t, int32_t> LeftButtonDown;

  // Text rule (see top of file).
  void SetText(std::string_view text);
  std::string Text() const;

  // Stored, applied at creation, and applied at once while the native window exists.
  void SetVisible(bool visible);
  bool Visible() const;
  void SetEnabled(bool enabled);
  bool Enabled() const;
  void SetFont(std::string_view font_text);  // "微软雅黑, 9, 0, 0, 0, 0, 0"
  void SetTextColor(Color c);
  void SetBackColor(Color c);
  void SetSunkenBorder(bool on);  // thin sunken (static-edge) border
  void SetToolTip(std::string_view tip);
  // Design rectangle relative to the parent; scaled by the DPI factor.
  void SetDesignRect(int x, int y, int width, int height);
  // Places the native window at a rectangle in pixels of its parent, for sizes
  // measured from other windows (no scaling). Without a native window nothing
  // changes.
  void SetPixelRect(int x, int y, int width, int height);
  // Size of the native window in pixels; 0 without one.
  int PixelWidth() const;
  int PixelHeight() const;

  // Gives the keyboard focus to the control (windows, pages and frames raise
  // GotFocus and hand it on to their first descendant that takes input).
  void SetFocus();
  // Puts the native window above its siblings (a panel shown over others).
  void BringToFront();

  bool HasNative() const;
  int ControlId() const;  // 0 without a native window

  // The window or page whose Layout placed this control (null when none; UI thread).
  LayoutContainer* Owner() const { return owner_; }

 protected:
  // ---- for control kinds -------------------------------------------------
  virtual QWidget* BuildNative(QWidget* parent) = 0;
  virtual void ApplyNative(QWidget* /*widget*/) {}
  virtual void ApplyText(QWidget* widget, const std::string& text);
  virtual std::string ReadText(QWidget* widget) const;
  // Containers pass the focus on instead of taking it.
  virtual bool PassesFocus() const { return false; }
  // A click on the control's own area gives it the focus, which it passes on
  // (pages and frames; not a window's client area).
  virtual bool TakesFocusOnClick() const { return PassesFocus(); }
  // Called on the UI thread right after the native window was made.
  virtual void AfterNativeCreated() {}
  // Shows or hides the native window (a form shows its top-level window).
  virtual void ShowNative(bool show);
  // Sees every event of the native window first; true consumes it.
  virtual bool OnNativeEvent(QEvent* /*event*/) { return false; }

  QWidget* native() const { return native_; }
  // The showing generation (any thread): odd while a native window exists,
  // changed at every creation and destruction of it.
  uint32_t NativeGeneration() const { return native_gen_.load(std::memory_order_acquire); }

  // Runs fn on the UI thread (see top of file). fn checks native() itself when
  // it needs the native window.
  template <class F>
  void OnUi(F&& fn) const {
    if (IsUiThread()) {
      fn();
      return;
    }
    uint32_t gen = native_gen_.load(std::memory_order_acquire);
    InvokeOnUi([&] {
      if (StaleFor(gen)) return;
      fn();
    });
  }
  template <class R, class F>
  R OnUiValue(R fallback, F&& fn) const {
    if (IsUiThread()) return fn();
    uint32_t gen = native_gen_.load(std::memory_order_acquire);
    R result = fallback;
    InvokeOnUi([&] {
      if (StaleFor(gen)) return;
      result = fn();
    });
    return result;
  }

  // Raises GotFocus and hands the focus to the first descendant that takes input.
  void FocusPassingOn();
  // Hands the focus on as FocusPassingOn does, without raising GotFocus.
  void HandFocusOn();

 private:
  friend class LayoutContainer;
  friend class Form;
  friend class Page;
  friend class detail::Bridge;
  friend struct detail::Access;
  friend struct detail::FormNative;

  bool StaleFor(uint32_t gen) const { return (gen & 1u) != 0 && native_gen_.load(std::memory_order_acquire) != gen; }
  // Makes the native window inside parent at the pixel rectangle.
  bool CreateNativeIn(QWidget* parent, int id, LayoutContainer* owner);
  // The design rectangle scaled to pixels of the parent.
  QRect DesignPixelRect() const;
  void AttachNative(QWidget* widget);
  void ApplyCommon(QWidget* widget);
  // Forgets the native window (it is being or has been destroyed).
  void DetachNative();
  // Worker calls captured so far become stale; the native window stays.
  void NewCallGeneration() { native_gen_.fetch_add(2, std::memory_order_acq_rel); }

  QWidget* native_ = nullptr;
  detail::Bridge* bridge_ = nullptr;
  std::atomic<uint32_t> native_gen_{0};  // odd while a native window exists
  LayoutContainer* owner_ = nullptr;
  int id_ = 0;

  std::string text_;
  bool visible_ = true;
  bool enabled_ = true;
  std::string font_;
  bool has_text_color_ = false;
  Color text_color_;
  bool has_back_color_ = false;
  Color back_color_;
  bool sunken_ = false;
  std::string tooltip_;
  int x_ = 0, y_ = 0, w_ = 0, h_ = 0;  // design units
};

class Container : public PlatformClass<Container, Control> {
 public:
  static constexpr const char kClassName[] = "plat::ui::Container";

 protected:
  bool PassesFocus() const override { return true; }
};

// A container with a Layout of its own (windows, pages) or whose children a
// window places (frames).
class LayoutContainer : public PlatformClass<LayoutContainer, Container> {
 public:
  static constexpr const char kClassName[] = "plat::ui::LayoutContainer";
  ~LayoutContainer() override;

  // Raised at every native creation, right after Layout.
  SimpleEvent Created;

  // Client size in design units.
  virtual int DesignWidth() const { return 0; }
  virtual int DesignHeight() const { return 0; }
  // Places the children and binds events; runs inside every native creation.
  virtual void Layout() {}

  // Controls placed by this container's Layout in the current showing, in
  // creation order (empty without a native window).
  std::vector<Control*> Children() const;

 protected:
  // Inside Layout: creates child's native window at the design rectangle
  // inside parent (this container when null; a frame, shape box or group box
  // placed earlier otherwise) with the next control id (101, 102, ...).
  // False when the child already has a native window or the parent has none.
  bool Place(Control& child, int x, int y, int width, int height, Control* parent = nullptr);

  // Runs Layout and raises Created: the body of every native creation.
  void RunCreation();
  void DetachChildren();
  // Worker calls made so far for this container and its children will drop.
  void DropPendingCalls();

 private:
  friend class Control;
  void Forget(Control* child);
  std::vector<Control*> placed_;
  int next_id_ = 101;
};

class Menu;

// A top-level window, shown modeless or modally.
class Form : public PlatformClass<Form, LayoutContainer> {
 public:
  static constexpr const char kClassName[] = "plat::ui::Form";
  Form();
  ~Form() override;

  SimpleEvent Destroying;       // the native window is going, children still there
  SimpleEvent FirstActivation;  // first activation of each modeless native window
  // (command id) from the window's menu and accelerators; nonzero: handled.
  Event<int32_t, int32_t> MenuCommand;

  // Creates the native window; visible at once unless hidden before. 1 on
  // success, 0 when it already exists.
  int CreateModeless(Menu* menu = nullptr);
  // CreateModeless, then this becomes the main window: destroying it ends the
  // application's event loop.
  int CreateAsMainWindow(Menu* menu = nullptr);
  // Runs the window in a modal frame (fixed border, caption and close box).
  // 0 when it closed itself through Close(); -1 for the close box, Escape, or
  // when it could not be created. Focus returns to where it was.
  int ShowModal(Menu* menu = nullptr);
  // Asynchronous: the window closes after the current handler returns.
  void Close();

  void SetTitle(std::string_view title) { SetText(title); }
  std::string Title() const { return Text(); }
  void SetIcon();                  // the program icon (see SetProgramIcon)
  void SetBorderStyle(int style);  // 0..6, clamped; 2 (fixed) by default
  int BorderStyle() const { return border_style_; }
  void Show(bool show) { SetVisible(show); }

  bool IsModal() const;  // the native window runs in a modal frame
  static Form* MainWindow();

  // Raises MenuCommand (the menu layer calls it).
  int32_t RaiseMenuCommand(int32_t command_id) { return MenuCommand.Raise(this, command_id); }

  // A modal message box owned by this window (see boxes.h): the button id,
  // 1 OK, 2 Cancel, 6 Yes, 7 No. The focus returns to where it was.
  int32_t rg_XinXiKuang(std::string_view text, int32_t type, std::string_view caption);
  // The modal input box owned by this window (see boxes.h): 1 with the entered
  // text in result when confirmed, 0 with an empty result otherwise.
  int32_t rg_ShuRuKuang(std::string& result, std::string_view prompt, std::string_view title, std::string_view initial,
                        int32_t kind);

 protected:
  QWidget* BuildNative(QWidget* parent) override;
  void ApplyText(QWidget* widget, const std::string& text) override;
  std::string ReadText(QWidget* widget) const override;
  void ApplyNative(QWidget* widget) override;
  void ShowNative(bool show) override;
  bool TakesFocusOnClick() const override { return false; }

 private:
  friend struct detail::FormNative;
  friend struct detail::Access;
  int Create(Menu* menu, bool modal);
  void DestroyNative(bool raise_events, bool defer_delete);

  detail::FormNative* frame_ = nullptr;  // the top-level window around the client
  int border_style_ = 2;
  bool icon_ = false;
};

// A layout container hosted in a window (placed like a control); it has its
// own Layout, Created and control ids.
class Page : public PlatformClass<Page, LayoutContainer> {
 public:
  static constexpr const char kClassName[] = "plat::ui::Page";
  SimpleEvent Shown;  // its native window is shown (not when hidden)

  // Places the page at a pixel rectangle of its parent (as SetPixelRect does)
  // and keeps the controls of its Layout inside it. A page fitted d pixels
  // narrower than its design width moves each control that would end beyond
  // the right edge of the page, or of a frame narrowed this way, d pixels to
  // the left; a control that would then leave its parent's left edge or
  // overlap a control beside it that stays (a list beside a tree, a tool strip
  // beside another) is narrowed by d instead. Nothing else moves, and each
  // fitting starts again from the design rectangles.
  void FitPixelRect(int x, int y, int width, int height);

 protected:
  QWidget* BuildNative(QWidget* parent) override;
  void AfterNativeCreated() override;
  bool OnNativeEvent(QEvent* event) override;
};

// A plain child container whose children the window's Layout places inside it.
class Frame : public PlatformClass<Frame, LayoutContainer> {
 public:
  static constexpr const char kClassName[] = "plat::ui::Frame";

 protected:
  QWidget* BuildNative(QWidget* parent) override;
};

// A menu bar source (built by the menu layer). The window calls Install once
// per native creation with its top-level window.
class Menu : public PlatformClass<Menu, RefObject> {
 public:
  static constexpr const char kClassName[] = "plat::ui::Menu";
  virtual void Install(Form& /*form*/, QWidget* /*top_level*/) {}
};

// The picture SetIcon applies (a file path); set once at start-up.
void SetProgramIcon(const std::string& image_path);

}  // namespace plat::ui

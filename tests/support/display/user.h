#pragma once
// The user in front of a real X display: mouse clicks at a control's place on
// the screen, typed text and keys, all sent through the X server (XTest), so
// the program sees them exactly as it sees a person's input. The user runs on
// a thread of its own while the test's main thread runs the program's event
// loop; everything it wants to know of the windows (where a control is, what a
// list shows, which window is active) it asks of the UI thread, as one looks
// at the screen. It never raises an event or calls a handler.
//
// Waits poll a condition on the UI thread until it holds or a deadline passes.
// A wait that runs out says so on standard error with the place that called
// it, so a failed test tells which of its waits (or which wait inside a step
// such as Click) gave up.

#include <chrono>
#include <cstdint>
#include <functional>
#include <source_location>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/ui/lists.h"
#include "platform/ui/tree.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/window.h"
#include "tests/support/sanitizer.h"

class QImage;
class QWidget;
struct _XDisplay;  // Xlib's Display

namespace brenvo::test {

// A rectangle in pixels of the X screen.
struct ScreenRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Empty() const { return width <= 0 || height <= 0; }
  int CentreX() const { return x + width / 2; }
  int CentreY() const { return y + height / 2; }
};

// How long the user waits for what a step should bring. A sanitized program is
// slower: ThreadSanitizer checks every memory access and lock (its authors
// give five to fifteen times), AddressSanitizer with UBSan about twice; the
// factors leave room for a machine busy with other tests.
inline constexpr int kSanitizerSlowdown = kThreadSanitizer ? 5 : kAddressSanitizer ? 3 : 1;

inline constexpr std::chrono::milliseconds kUserPatience{10000 * kSanitizerSlowdown};

class User {
 public:
  // Opens a connection of its own to the display (one user per thread).
  explicit User(const std::string& display);
  ~User();
  User(const User&) = delete;
  User& operator=(const User&) = delete;

  bool Connected() const { return dpy_ != nullptr; }

  // ---- looking at the screen (run on the UI thread) --------------------------
  // fn's result, computed on the UI thread.
  template <class F>
  auto Look(F&& fn) -> std::invoke_result_t<F> {
    using R = std::invoke_result_t<F>;
    if constexpr (std::is_void_v<R>) {
      plat::ui::InvokeOnUi(std::forward<F>(fn));
    } else {
      R result{};
      plat::ui::InvokeOnUi([&] { result = fn(); });
      return result;
    }
  }
  // Polls on_ui on the UI thread until it holds; false when the deadline passed.
  bool WaitFor(const std::function<bool()>& on_ui, std::chrono::milliseconds deadline = kUserPatience,
               std::source_location where = std::source_location::current());

  // Polls fn on the user's own thread (for what the server holds, say).
  bool WaitHere(const std::function<bool()>& fn, std::chrono::milliseconds deadline = kUserPatience,
                std::source_location where = std::source_location::current());

  // Waits until the program's workers are idle (see WaitForIdleWorkers in
  // tests/support/driver.h): a check that nothing changed comes after this.
  bool WaitForIdleWorkers(std::chrono::milliseconds deadline = kUserPatience,
                          std::source_location where = std::source_location::current());

  // Where a control is on the screen; empty unless it is shown in a mapped,
  // exposed window.
  ScreenRect RectOf(const plat::ui::Control& control);
  // The visible part of a list row or a tree node; empty when it is not shown.
  ScreenRect RowRect(const plat::ui::ReportList& list, int32_t row);
  ScreenRect NodeRect(const plat::ui::TreeView& tree, int32_t node);

  // The form's window is the active window (it has the keyboard).
  bool IsActive(const plat::ui::Form& form);
  bool WaitForActive(const plat::ui::Form& form, std::chrono::milliseconds deadline = kUserPatience,
                     std::source_location where = std::source_location::current());
  // A message box or input box is the active window; its text (message or
  // prompt) and caption, empty while none is.
  std::string ActiveBoxText();
  std::string ActiveBoxCaption();
  // Waits for a box whose text contains part; its whole text, or empty.
  std::string WaitForBox(std::string_view part, std::chrono::milliseconds deadline = kUserPatience,
                         std::source_location where = std::source_location::current());
  // Answers the active box with Return (its default button, OK) or, when ok is
  // false, Escape, and waits until that box has gone. False when no box had
  // the keyboard or it stayed.
  bool AnswerBox(bool ok = true);
  // No box is open any more.
  bool WaitForNoBox(std::chrono::milliseconds deadline = kUserPatience,
                    std::source_location where = std::source_location::current());
  // The control has the keyboard focus.
  bool HasFocus(const plat::ui::Control& control);
  // Waits for the program's file dialog to have the keyboard and chooses the
  // file by its name typed into the file name box and Return; a file of another
  // folder than the one shown, after going into its folder the same way. True
  // once the dialog has gone.
  bool ChooseFile(const std::string& path);

  // Another application takes the keyboard: a window of the user's own
  // connection at the top-left corner of the screen (outside the program's
  // windows) is shown and given the input focus. True once the program has
  // no active window any more.
  bool FocusAnotherApplication();

  // ---- input -----------------------------------------------------------------
  void MoveTo(int x, int y);
  void ClickAt(int x, int y);
  // Keys held down while clicking (ClickRow takes one).
  enum Held { kNoKey = 0, kCtrlKey, kShiftKey };
  // Waits until the control is on the screen, then clicks its middle (a check
  // box: its box). False when it never showed.
  bool Click(const plat::ui::Control& control);
  // Clicks the control's own area at (dx, dy) from its top-left corner.
  bool ClickInside(const plat::ui::Control& control, int dx, int dy);
  bool ClickRow(const plat::ui::ReportList& list, int32_t row, Held held = kNoKey);
  bool ClickNode(const plat::ui::TreeView& tree, int32_t node);
  // Opens the drop-down list of a combo box and clicks the first item whose
  // text begins with prefix; true once the box shows that item.
  bool ChooseItem(const plat::ui::Control& combo, std::string_view prefix);
  // Opens the menu titled menu in the form's menu bar and clicks its item
  // (captions without their "&" marks). False when either never showed.
  bool ClickMenu(const plat::ui::Form& form, std::string_view menu, std::string_view item);
  // Types text into whatever has the keyboard focus. A character without a key
  // on the keyboard (Chinese, for one) is typed on a spare key that the
  // character's keysym is bound to and stays bound to.
  void Type(std::string_view utf8);
  // One key (an X keysym such as XK_Return), with Ctrl held when asked.
  void Key(unsigned long keysym, bool ctrl = false);
  void PressReturn();
  void PressEscape();
  // Clicks into the edit box, selects what it holds, types text and waits until
  // the box shows it. False when any step did not happen.
  bool TypeInto(const plat::ui::Control& edit_box, std::string_view text);

  // The whole screen as a PNG file.
  bool Screenshot(const std::string& path);
  // The pixels of a part of the screen, once everything is painted (a null
  // image when they cannot be read).
  QImage Grab(const ScreenRect& part);
  // The colour of one screen pixel as 0xRRGGBB (0 when it cannot be read).
  uint32_t Pixel(int x, int y);

 private:
  void PressKeyCode(unsigned code, bool shift, bool ctrl);
  // Presses or lets go of the key held for a click.
  void Hold(Held held, bool down);
  // The key the keysym is bound to, binding it to a key that had none when no
  // key has it yet (0 when the keyboard has no such key left).
  unsigned KeyFor(unsigned long keysym);

  _XDisplay* dpy_ = nullptr;
  unsigned long other_window_ = 0;  // the other application's window, once made
};

// The native window of a control (UI thread).
QWidget* NativeOf(const plat::ui::Control& control);

}  // namespace brenvo::test

#pragma once
// The GUI test driver: an in-process QApplication on the offscreen platform and
// the steps a user takes (type, click, answer boxes, act inside a modal loop),
// plus waiting for a condition with a deadline and grabbing windows to PNG.
//
//   class LoginTest : public brenvo::test::GuiTest {};
//   TEST_F(LoginTest, ...) {
//     brenvo::test::TypeText(w.rg_ZhangHaoKuang, "138");
//     brenvo::test::AnswerNextMessageBox(1);
//     brenvo::test::Click(*brenvo::test::FindByCaption<plat::ui::PushButton>(w, "登 录"));
//     ASSERT_TRUE(brenvo::test::WaitUntil([&] { return ...; }));
//   }
//
// Rows and nodes selected in code (SelectRow, SelectNode) and GotFocus raised
// in code run the handlers alone. What a user's click, key or focus change
// does is tested on a real display (tests/support/display, tests/display).

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/modal_answers.h"
#include "platform/ui/window.h"

namespace brenvo::test {

// Creates the process's QApplication once (offscreen unless QT_QPA_PLATFORM
// says otherwise) and runs the window layer's start-up.
void EnsureApplication();

// Base of GUI tests: the application exists, no answer is left queued, and
// windows closed by a test are really deleted when it ends.
class GuiTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Runs pending events, worker calls and deferred deletions.
void ProcessEvents();

// Every control placed in the current showing of a window or page, pages'
// controls included, in creation order.
std::vector<plat::ui::Control*> AllControls(plat::ui::LayoutContainer& window);

template <class C>
C* FindByType(plat::ui::LayoutContainer& window, int nth = 0) {
  for (plat::ui::Control* c : AllControls(window)) {
    if (auto* typed = dynamic_cast<C*>(c); typed != nullptr && nth-- == 0) return typed;
  }
  return nullptr;
}

template <class C = plat::ui::Control>
C* FindByCaption(plat::ui::LayoutContainer& window, std::string_view caption) {
  for (plat::ui::Control* c : AllControls(window)) {
    if (auto* typed = dynamic_cast<C*>(c); typed != nullptr && c->Text() == caption) return typed;
  }
  return nullptr;
}

// A member control of a window, checked to be placed in the current showing.
template <class W, class C>
C& Find(W& window, C W::*member) {
  C& c = window.*member;
  EXPECT_TRUE(c.HasNative()) << "control is not placed in the window's current showing";
  return c;
}

// Types text key by key into the control, as a user would.
void TypeText(plat::ui::Control& control, std::string_view text);
// Presses and releases the left mouse button in the middle of the control.
void Click(plat::ui::Control& control);
std::string TextOf(const plat::ui::Control& control);

// Makes the window the active window, as a user clicking it would.
void Activate(plat::ui::Form& window);

// Keys and the close box of a window (modal: its frame).
void PressEscape(plat::ui::Form& window);
void PressEnter(plat::ui::Form& window);
void ClickCloseBox(plat::ui::Form& window);

// The next box of that kind returns this answer without showing.
void AnswerNextMessageBox(int result);
void AnswerNextInputBox(int result, std::string text);
// The next file dialog returns this path (empty: the user cancelled).
void ChooseNextFile(std::string path);
// Boxes shown (or answered) so far; cleared by GuiTest::SetUp.
std::vector<plat::ui::ModalRecord> ShownModals();

// Runs steps inside the modal loop of window once it is shown; the call that
// opens the modal window comes after this one. A failure is reported when the
// window is not shown modally within the deadline.
void RunInsideModal(plat::ui::Form& window, std::function<void()> steps,
                    std::chrono::milliseconds deadline = std::chrono::seconds(5));

// The same for any modal widget: steps run with the widget once find() returns
// it (find returns null until then). Steps that have not run when the test ends
// are dropped and reported by GuiTest::TearDown. When the deadline passes,
// whatever modal windows stand instead are ended (EndModalLoops).
void RunInsideModalWidget(std::function<QWidget*()> find, std::function<void(QWidget*)> steps,
                          std::chrono::milliseconds deadline = std::chrono::seconds(5));

// Ends every modal loop still running, the innermost first, so that a test
// whose steps failed ends: a pop-up menu is closed, a dialog rejected (as
// Escape would, also a box whose close box does nothing), any other modal
// window closed (UI thread).
void EndModalLoops();

// A message box ("messagebox") or an input box ("inputbox") of the window layer.
bool IsBox(const QWidget* widget);

// Pumps events and worker calls until done() holds; false when the deadline passed.
bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = std::chrono::seconds(5));

// Pumps events and worker calls until the workers are idle: no task queued or
// running in any worker pool of the process, no worker call waiting for the UI
// thread, and still so once the events that came meanwhile have run. A check
// that something was not sent, or did not change, comes after this: after a
// bare ProcessEvents() a worker may still be about to send. False, with a
// failure reported, when the deadline passed.
bool WaitForIdleWorkers(std::chrono::milliseconds deadline = std::chrono::seconds(20));

// The test both idle waits poll (on the UI thread): true once no task is in
// flight in any worker pool and no worker call waits for the UI thread, at two
// looks in a row. Each check counts its own looks.
std::function<bool()> IdleWorkersCheck();

// Writes the window (with its frame's client area) to a PNG file.
bool GrabToPng(plat::ui::Form& window, const std::string& path);

}  // namespace brenvo::test

/*
 * Tests the form model, in which a window object keeps stored state such as texts, check state,
 * fonts, border style and colours, and builds a native Qt window from it at each creation, running
 * Layout and then Created. Anything changed on the open window is lost when it closes. Most tests
 * use SampleWindow and its Log of handler calls; small forms declared here cover pages, page
 * fitting, focus during destruction, click events and a dialog opened from a click. Closing is
 * posted, so tests wait with WaitUntil or CloseAndWait before checking. Modal tests arm their
 * steps with RunInsideModal before ShowModal, which the tests expect to return 0 after a close
 * from code and -1 after Escape or the close box.
 */
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPoint>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/boxes.h"
#include "platform/ui/controls.h"
#include "platform/ui/lists.h"
#include "platform/ui/metrics.h"
#include "platform/ui/native.h"
#include "platform/ui/tree.h"
#include "platform/ui/ui_app.h"
#include "tests/platform/ui/sample_window.h"
#include "tests/platform/ui/x11_keys.h"
#include "tests/support/driver.h"

namespace {

using brenvo::test::Click;
using brenvo::test::ClickCloseBox;
using brenvo::test::RunInsideModal;
using brenvo::test::WaitUntil;
using plat::ui::detail::Access;
using sample::Log;
using sample::SampleWindow;

// A page created hidden that counts its Layout runs and its Created and Shown events; the handlers
// are bound inside Layout, so each creation binds them afresh.
class TestPage : public plat::Generated<TestPage, plat::ui::Page> {
 public:
  static constexpr const char kClassName[] = "sample::TestPage";
  static constexpr bool kIdentityEquals = true;
  int layouts = 0, created = 0, shown = 0;
  TestPage() { SetVisible(false); }
  void Layout() override {
    ++layouts;
    Created.BindMethod<&TestPage::OnCreated>(this, target_.get());
    Shown.BindMethod<&TestPage::OnShown>(this, target_.get());
    Place(edit_, 5, 5, 100, 20);
  }
  int32_t OnCreated(plat::Object*) { return ++created; }
  int32_t OnShown(plat::Object*) { return ++shown; }
  plat::ui::EditBox edit_;
  BRENVO_MEMBERS()
  plat::OwnTarget target_{this};
};
// The label is placed before the page, so it takes id 101 and the page 102.
class Host : public plat::Generated<Host, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "sample::Host";
  static constexpr bool kIdentityEquals = true;
  int DesignWidth() const override { return 300; }
  int DesignHeight() const override { return 200; }
  void Layout() override {
    Place(label_, 0, 0, 50, 20);
    Place(page_, 0, 30, 300, 170);
  }
  plat::ui::Label label_;
  TestPage page_;
  BRENVO_MEMBERS()
  plat::OwnTarget target_{this};
};

class WindowModel : public brenvo::test::GuiTest {};

// A form counts as closed once it has no native window.
bool Closed(const plat::ui::Form& w) { return !w.HasNative(); }

// Close only posts the closing, so the state is checked only after the wait.
void CloseAndWait(SampleWindow& w) {
  w.Close();
  ASSERT_TRUE(WaitUntil([&] { return Closed(w); }));
}

TEST_F(WindowModel, EveryShowingRunsLayoutThenCreatedAndRebindsLayoutHandlers) {
  Log log;
  SampleWindow w(&log);
  for (int showing = 1; showing <= 2; ++showing) {
    SCOPED_TRACE(showing);
    // Each loop pass is one showing; the counters below must equal the showing's number.
    ASSERT_EQ(w.CreateModeless(), 1);
    // Both ran inside the creation, Layout first.
    EXPECT_EQ(log.layouts, showing);
    EXPECT_EQ(log.created, showing);
    EXPECT_EQ(log.lines.back(), "created");
    EXPECT_EQ(log.lines[log.lines.size() - 2], "layout");
    EXPECT_EQ(w.CreateModeless(), 0) << "a second creation while open does nothing";
    // ShowModal on a window that is already open returns -1 and runs no Layout.
    EXPECT_EQ(w.ShowModal(), -1);
    EXPECT_EQ(log.layouts, showing);

    Click(w.ok_);
    EXPECT_EQ(log.clicks, showing);
    EXPECT_EQ(log.last_click_user_data, showing) << "the Layout binding of this showing";

    Click(w.close_);  // the window closes itself, after the handler
    // Still open right after the click handler has returned; the closing runs later.
    EXPECT_TRUE(w.HasNative());
    ASSERT_TRUE(WaitUntil([&] { return Closed(w); }));
    // Bound in the constructor: still fires on the second showing.
    EXPECT_EQ(log.destroying, showing);
    EXPECT_EQ(log.lines.back(), "destroying with children");
  }
}

TEST_F(WindowModel, ControlsArePlacedAtScaledRectanglesWithIdsInCreationOrder) {
  // Creation reads the factor, so it is reset right after to keep later windows at scale 1. Every
  // design rectangle is scaled by 1.5: 15,15,150,36 is 10,10,100,24.
  plat::ui::SetDpiFactor(1.5);
  SampleWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  plat::ui::SetDpiFactor(1.0);

  QWidget* client = Access::Native(w);
  // The client is 400 by 240 as designed, times 1.5.
  EXPECT_EQ(client->size(), QSize(600, 360));
  struct Expect {
    plat::ui::Control* control;
    int id;
    QRect rect;
    plat::ui::Control* parent;
  };
  // Ids run from 101 in creation order across the window and its frame; the button rectangles are
  // relative to the frame, their parent.
  const Expect expected[] = {
      {&w.name_label_, 101, QRect(15, 15, 150, 36), &w},    {&w.name_edit_, 102, QRect(180, 15, 300, 36), &w},
      {&w.frame_, 103, QRect(15, 75, 570, 180), &w},        {&w.ok_, 104, QRect(15, 15, 120, 42), &w.frame_},
      {&w.close_, 105, QRect(150, 15, 120, 42), &w.frame_}, {&w.remember_, 106, QRect(15, 75, 240, 36), &w.frame_},
  };
  for (const Expect& e : expected) {
    SCOPED_TRACE(e.id);
    EXPECT_EQ(e.control->ControlId(), e.id);
    QWidget* native = Access::Native(*e.control);
    ASSERT_NE(native, nullptr);
    EXPECT_EQ(native->geometry(), e.rect);
    EXPECT_EQ(native->parentWidget(), Access::Native(*e.parent));
  }
  // The count includes the three controls inside the frame.
  EXPECT_EQ(w.Children().size(), 6u);
  CloseAndWait(w);
  // After the closing, ids go back to 0 and the children list is emptied.
  EXPECT_EQ(w.ok_.ControlId(), 0);
  EXPECT_TRUE(w.Children().empty());
}

TEST_F(WindowModel, TextRuleForTitlesAndControlTexts) {
  SampleWindow w;
  struct Case {
    const char* what;
    std::function<void(std::string_view)> set;
    std::function<std::string()> get;
  };
  const Case cases[] = {
      {"title", [&](std::string_view t) { w.SetTitle(t); }, [&] { return w.Title(); }},
      {"edit", [&](std::string_view t) { w.name_edit_.SetText(t); }, [&] { return w.name_edit_.Text(); }},
      {"label", [&](std::string_view t) { w.name_label_.SetText(t); }, [&] { return w.name_label_.Text(); }},
      {"button", [&](std::string_view t) { w.ok_.SetText(t); }, [&] { return w.ok_.Text(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set before creation: this is the stored text.
    c.set("stored");
    EXPECT_EQ(c.get(), "stored");
    ASSERT_EQ(w.CreateModeless(), 1);
    EXPECT_EQ(c.get(), "stored") << "the stored text is the initial text";
    c.set("while open");
    EXPECT_EQ(c.get(), "while open");
    CloseAndWait(w);
    EXPECT_EQ(c.get(), "stored") << "a text set while open is lost at closing";
    ASSERT_EQ(w.CreateModeless(), 1);
    EXPECT_EQ(c.get(), "stored");
    CloseAndWait(w);
  }
  // The loop left every stored text as "stored"; the stored title becomes the caption of the
  // top-level Qt window.
  if (w.CreateModeless() == 1) {
    EXPECT_EQ(Access::TopLevel(w)->windowTitle().toStdString(), "stored");
    // The typing goes on after the stored text already in the box.
    brenvo::test::TypeText(w.name_edit_, "号码");
    EXPECT_EQ(w.name_edit_.Text(), "stored号码");
    CloseAndWait(w);
    EXPECT_EQ(w.name_edit_.Text(), "stored") << "typed text does not survive the closing";
  }
}

TEST_F(WindowModel, CheckStateFollowsTheTextRule) {
  SampleWindow w;
  w.remember_.SetChecked(true);
  ASSERT_EQ(w.CreateModeless(), 1);
  EXPECT_TRUE(w.remember_.Checked());
  Click(w.remember_);
  // The click changes only the open window's state; the stored check state comes back at the
  // closing.
  EXPECT_FALSE(w.remember_.Checked());
  CloseAndWait(w);
  EXPECT_TRUE(w.remember_.Checked());
}

TEST_F(WindowModel, UntitledWindowShowsTheDefaultCaption) {
  SampleWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  // An empty stored title shows a fixed default caption on the native window.
  EXPECT_EQ(Access::TopLevel(w)->windowTitle().toStdString(), "Quorin号码分配管理系统");
  CloseAndWait(w);
  EXPECT_EQ(w.Title(), "") << "the stored title stays empty";

  std::string modal_caption;
  // The steps run inside the modal loop that ShowModal below starts; the caption is read from
  // there.
  RunInsideModal(w, [&] {
    modal_caption = Access::TopLevel(w)->windowTitle().toStdString();
    w.Close();
  });
  EXPECT_EQ(w.ShowModal(), 0);
  EXPECT_EQ(modal_caption, "Quorin号码分配管理系统");
  EXPECT_EQ(w.Title(), "");
}

TEST_F(WindowModel, ModalResults) {
  struct Case {
    const char* how;
    std::function<void(SampleWindow&)> end;
    int result;
  };
  // Closing from code, directly or from the window's own button, gives 0; Escape and the close box
  // give -1. In every case the window is created and destroyed exactly once.
  const Case cases[] = {
      {"own close button", [](SampleWindow& w) { Click(w.close_); }, 0},
      {"Close from code", [](SampleWindow& w) { w.Close(); }, 0},
      {"Escape", [](SampleWindow& w) { brenvo::test::PressEscape(w); }, -1},
      {"close box", [](SampleWindow& w) { ClickCloseBox(w); }, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    Log log;
    SampleWindow w(&log);
    RunInsideModal(w, [&] { c.end(w); });
    EXPECT_EQ(w.ShowModal(), c.result);
    EXPECT_FALSE(w.HasNative());
    EXPECT_EQ(log.created, 1);
    EXPECT_EQ(log.destroying, 1);
  }
}

TEST_F(WindowModel, EnterDoesNothingInAModalWindowAndFocusComesBack) {
  Log owner_log;
  SampleWindow owner(&owner_log);
  ASSERT_EQ(owner.CreateModeless(), 1);
  // The owner's edit box holds the focus, which must come back to it once the dialog is gone.
  brenvo::test::Activate(owner);
  owner.name_edit_.SetFocus();
  ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == Access::Native(owner.name_edit_); }));

  Log log;
  SampleWindow dialog(&log);
  bool still_open = false;
  bool focus_went_in = false;
  RunInsideModal(dialog, [&] {
    // First wait until the focus is somewhere inside the dialog.
    focus_went_in = WaitUntil([&] {
      QWidget* focus = QApplication::focusWidget();
      return focus != nullptr && Access::TopLevel(dialog)->isAncestorOf(focus);
    });
    brenvo::test::PressEnter(dialog);  // on the focused edit box
    dialog.ok_.SetFocus();
    brenvo::test::PressEnter(dialog);  // on a push button
    brenvo::test::ProcessEvents();
    // After two Enters the dialog must still be open.
    still_open = dialog.HasNative();
    dialog.Close();
  });
  EXPECT_EQ(dialog.ShowModal(), 0);
  EXPECT_TRUE(still_open);
  EXPECT_EQ(log.clicks, 0) << "Enter pressed no button";
  EXPECT_TRUE(focus_went_in);
  EXPECT_EQ(log.window_focus, 1) << "the window received the focus and handed it on";
  EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == Access::Native(owner.name_edit_); }))
      << "the focus came back to the edit box that had it";
  CloseAndWait(owner);
}

TEST_F(WindowModel, FirstActivationOncePerModelessCreationNeverForModal) {
  Log log;
  SampleWindow w(&log);
  // A second window to move the activation away to and back from.
  SampleWindow other;
  ASSERT_EQ(other.CreateModeless(), 1);
  for (int showing = 1; showing <= 2; ++showing) {
    ASSERT_EQ(w.CreateModeless(), 1);
    brenvo::test::Activate(w);
    // Activating a newly created window raises the first activation once.
    ASSERT_TRUE(WaitUntil([&] { return log.first_activations == showing; }));
    brenvo::test::Activate(other);
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == Access::TopLevel(other); }));
    brenvo::test::Activate(w);
    ASSERT_TRUE(WaitUntil([&] { return QApplication::activeWindow() == Access::TopLevel(w); }));
    // Going to the other window and back does not count again on the same native window.
    EXPECT_EQ(log.first_activations, showing) << "a later activation of the same native window";
    CloseAndWait(w);
  }
  CloseAndWait(other);

  Log modal_log;
  SampleWindow m(&modal_log);
  // Two modal showings, neither of which may raise a first activation.
  for (int i = 0; i < 2; ++i) {
    RunInsideModal(m, [&] {
      brenvo::test::ProcessEvents();
      m.Close();
    });
    EXPECT_EQ(m.ShowModal(), 0);
  }
  EXPECT_EQ(modal_log.first_activations, 0);
}

TEST_F(WindowModel, ClosingTheMainWindowEndsTheEventLoop) {
  SampleWindow w;
  ASSERT_EQ(w.CreateAsMainWindow(), 1);
  EXPECT_EQ(plat::ui::Form::MainWindow(), &w);
  // Queued with a zero timeout, the close-box click runs only once exec's loop is running.
  QTimer::singleShot(0, [&] { ClickCloseBox(w); });
  EXPECT_EQ(QApplication::exec(), 0);  // returns because the main window went
  EXPECT_FALSE(w.HasNative());
  EXPECT_EQ(plat::ui::Form::MainWindow(), nullptr);

  // Any other window closes without ending anything.
  SampleWindow other;
  ASSERT_EQ(other.CreateModeless(), 1);
  // A window other than the main one closes without making exec return.
  CloseAndWait(other);
}

// Its edit box is destroyed first (members go in reverse order) while it has
// the focus, so the focus moves on to the button while the window is dying.
class FocusWindow : public plat::Generated<FocusWindow, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "sample::FocusWindow";
  static constexpr bool kIdentityEquals = true;
  FocusWindow() = default;
  // Only this constructor binds Destroying, once per object; the focus events are bound in Layout
  // at each showing.
  explicit FocusWindow(std::vector<std::string>* log) : log_(log) {
    Destroying.BindMethod<&FocusWindow::OnEvent>(this, target_.get());
  }
  int DesignWidth() const override { return 200; }
  int DesignHeight() const override { return 100; }
  void Layout() override {
    // The button is placed before the edit box.
    Place(button_, 10, 10, 80, 24);
    Place(edit_, 10, 50, 120, 24);
    button_.GotFocus.BindMethod<&FocusWindow::OnEvent>(this, target_.get());
    edit_.GotFocus.BindMethod<&FocusWindow::OnEvent>(this, target_.get());
    edit_.LostFocus.BindMethod<&FocusWindow::OnEvent>(this, target_.get());
    edit_.ContentChanged.BindMethod<&FocusWindow::OnEvent>(this, target_.get());
  }
  int32_t OnEvent(plat::Object* sender) {
    // The sender tells which member raised the event; anything else is logged as the window.
    log_->push_back(sender == &button_ ? "button" : sender == &edit_ ? "edit" : "window");
    return 0;
  }
  plat::ui::PushButton button_;
  plat::ui::EditBox edit_;

 private:
  std::vector<std::string>* log_ = nullptr;
  BRENVO_MEMBERS()
  plat::OwnTarget target_{this};
};

TEST_F(WindowModel, NothingIsCalledOnceTheDestructorHasStarted) {
  std::vector<std::string> log;
  auto w = std::make_unique<FocusWindow>(&log);
  ASSERT_EQ(w->CreateModeless(), 1);
  brenvo::test::Activate(*w);
  w->edit_.SetFocus();
  ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == Access::Native(w->edit_); }));
  // The same moves while the window lives do call its handlers.
  w->button_.SetFocus();
  w->edit_.SetFocus();
  // Focusing the edit logs got, moving to the button logs edit lost then button got, and focusing
  // the edit again logs got.
  EXPECT_EQ(log, (std::vector<std::string>{"edit", "edit", "button", "edit"}));  // got, lost, got, got
  log.clear();
  w.reset();  // destroyed while its native window is open and its edit box has the focus
  brenvo::test::ProcessEvents();
  // Even Destroying, bound in the constructor, and the focus leaving the dying edit box must not
  // reach OnEvent once the destructor has begun.
  EXPECT_TRUE(log.empty()) << log.size() << " handler calls, first from " << log.front();
}

TEST_F(WindowModel, PagesHaveTheirOwnLayoutAndRaiseShown) {
  Host h;
  ASSERT_EQ(h.CreateModeless(), 1);
  EXPECT_EQ(h.page_.layouts, 1);
  EXPECT_EQ(h.page_.created, 1);
  EXPECT_EQ(h.page_.ControlId(), 102);
  EXPECT_EQ(h.page_.edit_.ControlId(), 101) << "a page numbers its own controls";
  // The page is created hidden, so Shown has not been raised yet.
  EXPECT_EQ(h.page_.shown, 0) << "created hidden";
  h.page_.SetVisible(true);
  // Making the page visible raises Shown once.
  EXPECT_TRUE(WaitUntil([&] { return h.page_.shown == 1; }));
  // The driver's search goes down into the page.
  EXPECT_EQ(brenvo::test::FindByType<plat::ui::EditBox>(h), &h.page_.edit_);
  h.Close();
  ASSERT_TRUE(WaitUntil([&] { return !h.HasNative(); }));
  // Closing the host also destroys the controls inside its page.
  EXPECT_FALSE(h.page_.edit_.HasNative());
}

// A page drawn 400 wide with a tool strip and a list beside a tree, a search
// box at the strip's right end and a paging strip at the bottom right.
class ToolPage : public plat::Generated<ToolPage, plat::ui::Page> {
 public:
  static constexpr const char kClassName[] = "sample::ToolPage";
  static constexpr bool kIdentityEquals = true;
  int DesignWidth() const override { return 400; }
  int DesignHeight() const override { return 200; }
  // Each Place with a last argument puts the control inside that frame, in coordinates relative to
  // it: the button, search box and search button in right_strip_, the page label in paging_.
  void Layout() override {
    Place(back_, 0, 0, 400, 200);
    Place(left_strip_, 4, 3, 100, 30, &back_);
    Place(right_strip_, 110, 3, 285, 30, &back_);
    Place(button_, 5, 3, 60, 24, &right_strip_);
    Place(search_box_, 200, 4, 60, 20, &right_strip_);
    Place(search_, 265, 3, 18, 24, &right_strip_);
    Place(tree_, 3, 36, 100, 150, &back_);
    Place(list_, 110, 36, 290, 150, &back_);
    Place(paging_, 250, 188, 148, 10, &back_);
    Place(page_label_, 100, 1, 45, 8, &paging_);
  }
  plat::ui::ShapeBox back_, left_strip_, right_strip_, paging_;
  plat::ui::PushButton button_, search_;
  plat::ui::EditBox search_box_;
  plat::ui::TreeView tree_;
  plat::ui::ReportList list_;
  plat::ui::Label page_label_;
  BRENVO_MEMBERS()
  plat::OwnTarget target_{this};
};
class ToolHost : public plat::Generated<ToolHost, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "sample::ToolHost";
  static constexpr bool kIdentityEquals = true;
  int DesignWidth() const override { return 400; }
  int DesignHeight() const override { return 200; }
  void Layout() override { Place(page_, 0, 0, 400, 200); }
  ToolPage page_;
  BRENVO_MEMBERS()
  plat::OwnTarget target_{this};
};

TEST_F(WindowModel, APageFittedNarrowerKeepsItsControlsInside) {
  // Scale 1, so native rectangles equal the drawn ones.
  plat::ui::SetDpiFactor(1.0);
  ToolHost h;
  ASSERT_EQ(h.CreateModeless(), 1);
  ToolPage& p = h.page_;
  // Geometry relative to the control's parent.
  auto at = [](const plat::ui::Control& c) { return Access::Native(c)->geometry(); };
  const std::vector<std::pair<plat::ui::Control*, QRect>> design = {
      {&p.back_, QRect(0, 0, 400, 200)},         {&p.left_strip_, QRect(4, 3, 100, 30)},
      {&p.right_strip_, QRect(110, 3, 285, 30)}, {&p.button_, QRect(5, 3, 60, 24)},
      {&p.search_box_, QRect(200, 4, 60, 20)},   {&p.search_, QRect(265, 3, 18, 24)},
      {&p.tree_, QRect(3, 36, 100, 150)},        {&p.list_, QRect(110, 36, 290, 150)},
      {&p.paging_, QRect(250, 188, 148, 10)},    {&p.page_label_, QRect(100, 1, 45, 8)}};

  p.FitPixelRect(0, 0, 360, 200);  // 40 pixels short
  EXPECT_EQ(at(p), QRect(0, 0, 360, 200));
  // The page is 40 short. A control reaching past the right edge moves left by 40 unless it would
  // then overlap a neighbour, in which case it is narrowed by 40. The right strip moved to 70
  // would cover the left strip (4 to 104), so it stays at 110 and goes from 285 to 245 wide, and
  // the search box inside it moves from 200 to 160.
  const std::vector<std::pair<plat::ui::Control*, QRect>> fitted = {
      {&p.back_, QRect(0, 0, 360, 200)},          // would leave the page: narrowed
      {&p.left_strip_, QRect(4, 3, 100, 30)},     // inside: stays
      {&p.right_strip_, QRect(110, 3, 245, 30)},  // would cover the left strip: narrowed
      {&p.button_, QRect(5, 3, 60, 24)},          // inside the narrowed strip: stays
      {&p.search_box_, QRect(160, 4, 60, 20)},    // moved left, its button with it
      {&p.search_, QRect(225, 3, 18, 24)},       {&p.tree_, QRect(3, 36, 100, 150)},
      {&p.list_, QRect(110, 36, 250, 150)},     // would cover the tree: narrowed
      {&p.paging_, QRect(210, 188, 148, 10)},   // moved left, nothing beside it
      {&p.page_label_, QRect(100, 1, 45, 8)}};  // inside a moved frame: stays
  for (const auto& [control, rect] : fitted) EXPECT_EQ(at(*control), rect) << control->ControlId();

  p.FitPixelRect(0, 0, 360, 200);  // fitting again changes nothing
  for (const auto& [control, rect] : fitted) EXPECT_EQ(at(*control), rect) << control->ControlId();
  // Each fit starts from the drawn rectangles, not from the last fit, which is why a second fit at
  // 360 matches the first and a fit at 400 restores the design.
  p.FitPixelRect(0, 0, 400, 200);  // as wide as drawn: every control back in its place
  for (const auto& [control, rect] : design) EXPECT_EQ(at(*control), rect) << control->ControlId();
  h.Close();
  ASSERT_TRUE(WaitUntil([&] { return !h.HasNative(); }));
}

TEST_F(WindowModel, EditBoxEventsAndProperties) {
  struct Filter : plat::Object {
    int changes = 0;
    // Returning 1 refuses the character, 0 lets it in.
    int32_t OnChar(plat::Object*, int32_t ch) { return ch >= '0' && ch <= '9' ? 0 : 1; }  // digits only
    int32_t OnChange(plat::Object*) { return ++changes; }
  } filter;
  plat::OwnTarget target(&filter);
  SampleWindow w;
  // The properties are stored before creation and applied to the native box when it is made.
  w.name_edit_.SetMaxLength(5);
  w.name_edit_.SetPasswordMode(true);
  w.name_edit_.SetCueText("请输入密码");
  w.name_edit_.SetText("1");
  w.name_edit_.CharInput.BindMethod<&Filter::OnChar>(&filter, target.get());
  w.name_edit_.ContentChanged.BindMethod<&Filter::OnChange>(&filter, target.get());
  ASSERT_EQ(w.CreateModeless(), 1);
  EXPECT_EQ(filter.changes, 0) << "the initial text raises nothing";
  // Starting from "1", the digits 2, 3, 4 and 5 go in; 6 and 7 hit the limit of 5 and the letters
  // are refused.
  brenvo::test::TypeText(w.name_edit_, "2a3b4567");
  EXPECT_EQ(w.name_edit_.Text(), "12345");
  // One change per accepted character: four.
  EXPECT_EQ(filter.changes, 4);
  w.name_edit_.SetText("9");
  EXPECT_EQ(filter.changes, 5) << "a change from code counts too";
  auto* edit = static_cast<QLineEdit*>(Access::Native(w.name_edit_));
  EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
  EXPECT_EQ(edit->placeholderText().toStdString(), "请输入密码");
  CloseAndWait(w);
}

namespace beeps {
// Counts calls of the refusal beep hook installed below.
std::atomic<int> count{0};
void Count() { ++count; }
}  // namespace beeps

// A box filtered through CharInput (as the account box is): what an input
// method commits goes through the handler character by character.
TEST_F(WindowModel, InputMethodTextGoesThroughCharInput) {
  struct Filter : plat::Object {
    std::string seen;
    int32_t OnChar(plat::Object*, int32_t ch) {
      // Records every character handed over, non-ASCII ones as '?', to show what reached the
      // handler.
      seen += static_cast<char>(ch < 128 ? ch : '?');
      return (ch >= '0' && ch <= '9') || ch == '-' ? 0 : 1;
    }
  } filter;
  plat::OwnTarget target(&filter);
  SampleWindow w;
  w.name_edit_.CharInput.BindMethod<&Filter::OnChar>(&filter, target.get());
  ASSERT_EQ(w.CreateModeless(), 1);
  QWidget* edit = Access::Native(w.name_edit_);
  // Input-method text goes through OnChar one character at a time.
  x11_keys::Commit(edit, QString::fromUtf8("13a8-账号"));
  EXPECT_EQ(w.name_edit_.Text(), "138-");
  // 账号 is two characters, each recorded as '?'; the refused a shows that the handler still saw it.
  EXPECT_EQ(filter.seen, "13a8-??");
  CloseAndWait(w);
}

// Digits-and-"-" mode: typed keys (as X11 sends them) and input-method text
// keep digits and "-" only, editing keys work; pasted text goes in as it is
// unless the box filters pasted text too.
TEST_F(WindowModel, DigitsAndDashModeFiltersTypedTextAndOptionallyPastedText) {
  using namespace x11_keys;
  beeps::count = 0;
  // Refusals call this hook, so beeps can be counted.
  plat::ui::SetRefusalBeep(&beeps::Count);
  for (bool filter_pasted : {false, true}) {
    SCOPED_TRACE(filter_pasted ? "paste filtered" : "paste as it is");
    beeps::count = 0;
    SampleWindow w;
    // The second argument decides whether pasted text is filtered too.
    w.name_edit_.SetDigitsAndDash(true, filter_pasted);
    w.name_edit_.SetText("1x");  // code's text is never filtered
    ASSERT_EQ(w.CreateModeless(), 1);
    auto* edit = static_cast<QLineEdit*>(Access::Native(w.name_edit_));
    EXPECT_EQ(w.name_edit_.Text(), "1x");
    edit->setFocus();
    edit->setCursorPosition(2);
    // "a" and the space are refused, two beeps; 3, - and 4 go in after the caret at 2.
    TypeKeys(edit, "3a -4");
    EXPECT_EQ(w.name_edit_.Text(), "1x3-4");
    EXPECT_EQ(beeps::count.load(), 2);
    Send(edit, Home());
    // Home then Delete removes the leading 1; End then BackSpace removes the trailing 4.
    Send(edit, Delete());
    Send(edit, End());
    Send(edit, BackSpace());
    EXPECT_EQ(w.name_edit_.Text(), "x3-");
    EXPECT_EQ(beeps::count.load(), 2) << "editing keys pass without a beep";
    // 五 is refused with one beep; 5 and 6 go in.
    Commit(edit, QString::fromUtf8("5五6"));
    EXPECT_EQ(w.name_edit_.Text(), "x3-56");
    EXPECT_EQ(beeps::count.load(), 3);

    QGuiApplication::clipboard()->setText(QStringLiteral("tel: 139-0"));
    edit->setSelection(1, 2);  // "3-" is replaced by the pasted text
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    if (filter_pasted) {
      // "tel: 139-0" is cut to "139-0" and replaces "3-": x + 139-0 + 56.
      EXPECT_EQ(w.name_edit_.Text(), "x139-056") << "only the pasted stretch is filtered";
      // The caret ends after the pasted stretch: 1 + 5 = 6.
      EXPECT_EQ(edit->cursorPosition(), 6);
      // One beep for the whole paste, although five characters of it were dropped.
      EXPECT_EQ(beeps::count.load(), 4);
    } else {
      EXPECT_EQ(w.name_edit_.Text(), "xtel: 139-056");
      EXPECT_EQ(beeps::count.load(), 3);
    }
    w.name_edit_.SetText("a-1");
    EXPECT_EQ(w.name_edit_.Text(), "a-1");
    CloseAndWait(w);
  }
  // Removes the hook so no later test calls into this counter.
  plat::ui::SetRefusalBeep(nullptr);
}

// The cue banner shows while the box is empty and unfocused, in single- and
// multi-line boxes alike; a cue set while the box has the focus waits for it
// to leave.
TEST_F(WindowModel, CueBannerHidesWhileTheBoxHasTheFocus) {
  // A multi-line box is a QPlainTextEdit, a single-line one a QLineEdit; both hold the cue as
  // placeholder text.
  auto placeholder = [](QWidget* w) {
    if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return m->placeholderText().toStdString();
    return static_cast<QLineEdit*>(w)->placeholderText().toStdString();
  };
  for (bool multi_line : {false, true}) {
    SCOPED_TRACE(multi_line ? "multi-line" : "single-line");
    SampleWindow w;
    w.name_edit_.SetMultiLine(multi_line);
    w.name_edit_.SetCueText("输入名字或手机号搜素");
    ASSERT_EQ(w.CreateModeless(), 1);
    brenvo::test::Activate(w);
    QWidget* edit = Access::Native(w.name_edit_);
    // The focus is moved away first, so the cue shows.
    w.ok_.SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == Access::Native(w.ok_); }));
    EXPECT_EQ(placeholder(edit), "输入名字或手机号搜素");

    w.name_edit_.SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == edit; }));
    EXPECT_EQ(placeholder(edit), "") << "hidden while the box has the focus";
    // A cue set while the box has the focus is held back until the focus leaves.
    w.name_edit_.SetCueText("新的提示");
    EXPECT_EQ(placeholder(edit), "");

    w.ok_.SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == Access::Native(w.ok_); }));
    EXPECT_EQ(placeholder(edit), "新的提示") << "back once the focus leaves";
    CloseAndWait(w);
  }
}

TEST_F(WindowModel, DriverFindsControlsByCaptionAndType) {
  SampleWindow w;
  w.ok_.SetText("确 定");
  w.close_.SetText("关 闭");
  ASSERT_EQ(w.CreateModeless(), 1);
  EXPECT_EQ(brenvo::test::FindByCaption<plat::ui::PushButton>(w, "关 闭"), &w.close_);
  EXPECT_EQ(brenvo::test::FindByCaption(w, "没有"), nullptr);
  // Index 1 is the second push button in the window, close_.
  EXPECT_EQ(brenvo::test::FindByType<plat::ui::PushButton>(w, 1), &w.close_);
  EXPECT_EQ(&brenvo::test::Find(w, &SampleWindow::ok_), &w.ok_);
  CloseAndWait(w);
}

TEST_F(WindowModel, QueuedAnswersAreTakenByKindInOrder) {
  brenvo::test::AnswerNextMessageBox(1);
  brenvo::test::ChooseNextFile("/tmp/a.xlsx");
  brenvo::test::AnswerNextMessageBox(2);
  auto take = [](plat::ui::ModalKind k) { return plat::ui::TakeModalAnswer(k); };
  // No input-box answer is queued, and asking for one leaves the queued answers untouched.
  EXPECT_FALSE(take(plat::ui::ModalKind::kInputBox).has_value());
  EXPECT_EQ(take(plat::ui::ModalKind::kMessageBox)->result, 1);
  // The file answer is taken although it was queued between two message-box answers: each kind is
  // served in its own order.
  EXPECT_EQ(take(plat::ui::ModalKind::kFileDialog)->text, "/tmp/a.xlsx");
  EXPECT_EQ(take(plat::ui::ModalKind::kMessageBox)->result, 2);
  // Both message-box answers are used up.
  EXPECT_FALSE(take(plat::ui::ModalKind::kMessageBox).has_value());
}

}  // namespace

namespace {

// Four kinds of clickable control, stacked 30 apart, for the click and markup tests.
class ClickWindow : public plat::Generated<ClickWindow, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "sample::ClickWindow";
  static constexpr bool kIdentityEquals = true;
  int DesignWidth() const override { return 300; }
  int DesignHeight() const override { return 200; }
  void Layout() override {
    Place(push_, 10, 10, 80, 24);
    Place(check_, 10, 40, 80, 24);
    Place(super_, 10, 70, 80, 24);
    Place(link_, 10, 100, 80, 24);
  }
  plat::ui::PushButton push_;
  plat::ui::CheckBox check_;
  plat::ui::SuperButton super_;
  plat::ui::HyperlinkLabel link_;
  BRENVO_MEMBERS()
  plat::OwnTarget target_{this};
};

// Counts presses and clicks; OnPress returns consume, and a nonzero return stops the click that
// would follow the press.
struct ClickCounter : plat::Object {
  int clicks = 0;
  int presses = 0;
  int32_t consume = 0;
  plat::Object* last_sender = nullptr;
  int32_t OnClicked(plat::Object* sender) {
    ++clicks;
    last_sender = sender;
    return 0;
  }
  int32_t OnPress(plat::Object*, int32_t x, int32_t y, int32_t flags) {
    ++presses;
    // The press lands inside the control with no flags set.
    EXPECT_GT(x, 0);
    EXPECT_GT(y, 0);
    EXPECT_EQ(flags, 0);
    return consume;
  }
};

// A label shows its text as it is: a text that looks like markup is not
// rendered as markup (which would hide the tags, or the whole text).
TEST_F(WindowModel, LabelsShowTextsThatLookLikeMarkupAsTheyAre) {
  Host host;
  ClickWindow clicks;
  ASSERT_EQ(host.CreateModeless(), 1);
  ASSERT_EQ(clicks.CreateModeless(), 1);
  struct Case {
    const char* kind;
    plat::ui::Control* control;
  };
  const Case cases[] = {{"label", &host.label_}, {"hyperlink", &clicks.link_}};
  for (const Case& c : cases) {
    for (const char* text : {"<b>粗体</b>", "<未设置>"}) {
      SCOPED_TRACE(std::string(c.kind) + " " + text);
      c.control->SetText(text);
      EXPECT_EQ(c.control->Text(), text);
      auto* label = qobject_cast<QLabel*>(Access::Native(*c.control));
      ASSERT_NE(label, nullptr);
      // The width the text takes laid out literally; a label that rendered it as markup would drop
      // the tags and report a narrower size hint.
      const int literal = QFontMetrics(label->font()).horizontalAdvance(QString::fromUtf8(text));
      EXPECT_GE(label->sizeHint().width(), literal) << "the text is laid out with its angle brackets";
    }
  }
  host.Close();
  clicks.Close();
  ASSERT_TRUE(WaitUntil([&] { return !host.HasNative() && !clicks.HasNative(); }));
}

TEST_F(WindowModel, ClickRaisesLeftButtonDownThenClickedUnlessThePressIsConsumed) {
  ClickWindow w;
  ClickCounter counter;
  plat::OwnTarget target(&counter);
  struct Case {
    const char* kind;
    plat::ui::Control* control;
    plat::SimpleEvent* clicked;
  };
  const Case cases[] = {
      {"push button", &w.push_, &w.push_.Clicked},
      {"check box", &w.check_, &w.check_.Clicked},
      {"super button", &w.super_, &w.super_.Clicked},
      {"hyperlink", &w.link_, &w.link_.Clicked},
  };
  w.push_.SetText("按钮");
  w.check_.SetText("选择");
  w.super_.SetText("超级");
  w.link_.SetText("链接");
  ASSERT_EQ(w.CreateModeless(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // Bound per case, each on that control's own events.
    c.clicked->BindMethod<&ClickCounter::OnClicked>(&counter, target.get());
    c.control->LeftButtonDown.BindMethod<&ClickCounter::OnPress>(&counter, target.get());
    counter.clicks = 0;
    counter.presses = 0;
    counter.consume = 0;
    // One click raises LeftButtonDown first, then Clicked with the control as sender.
    Click(*c.control);
    EXPECT_EQ(counter.presses, 1);
    EXPECT_EQ(counter.clicks, 1);
    EXPECT_EQ(counter.last_sender, c.control);

    counter.consume = 1;  // the press is consumed: no click follows
    Click(*c.control);
    EXPECT_EQ(counter.presses, 2);
    EXPECT_EQ(counter.clicks, 1);

    counter.consume = 0;
    // Disabled, the control takes no clicks.
    c.control->SetEnabled(false);
    Click(*c.control);
    EXPECT_EQ(counter.clicks, 1) << "a disabled control takes no clicks";
    c.control->SetEnabled(true);
  }
  w.Close();
  ASSERT_TRUE(WaitUntil([&] { return !w.HasNative(); }));
}

// How well one colour reads on another (1 for equal colours, 21 for black on white).
double ContrastOf(const QColor& a, const QColor& b) {
  // Relative luminance of sRGB colours: each channel is linearised with the 0.04045 cut-off, then
  // weighted 0.2126, 0.7152 and 0.0722.
  auto luminance = [](const QColor& c) {
    auto linear = [](int v) {
      const double x = v / 255.0;
      return x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
  };
  const double x = luminance(a), y = luminance(b);
  // Black on white: (1 + 0.05) / (0 + 0.05) = 21; two equal colours give 1.
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// Apart when any channel differs by 0x20 (32) or more; for example 0,185,0 and 0,150,0 differ by
// 35 in green.
bool ClearlyApart(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) >= 0x20 || std::abs(a.green() - b.green()) >= 0x20 ||
         std::abs(a.blue() - b.blue()) >= 0x20;
}

// Counts the pixels whose colour equals the given one exactly.
int PixelsOf(const QImage& image, const QColor& colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) n += QColor(image.pixel(x, y)) == colour ? 1 : 0;
  }
  return n;
}

// Disabled, a super button with colours of its own keeps its caption colour on
// a background washed out towards the face colour, clearly apart from its
// enabled one, with its 3-D edges drawn from that background and the caption
// still readable; one in the system's colours looks as the platform has it.
TEST_F(WindowModel, DisabledSuperButtonWithItsOwnColoursShowsAWashedOutBackground) {
  ClickWindow w;
  w.super_.SetText("立即入库");
  ASSERT_EQ(w.CreateModeless(), 1);
  QWidget* button = Access::Native(w.super_);
  const QColor face = button->palette().color(QPalette::Active, QPalette::Button);
  struct Case {
    QColor text, back, hot;
  };
  // Eight schemes: caption, background and pressed colour, the last built from the platform's own
  // face colour.
  const Case cases[] = {
      {Qt::white, QColor(0, 185, 0), QColor(0, 147, 0)},     {Qt::white, QColor(0, 128, 255), QColor(0, 121, 242)},
      {Qt::white, QColor(255, 128, 64), QColor(128, 64, 0)}, {Qt::white, QColor(128, 128, 128), QColor(96, 96, 96)},
      {Qt::white, QColor(96, 96, 96), QColor(0, 0, 0)},      {Qt::white, QColor(192, 192, 192), QColor(96, 96, 96)},
      {Qt::black, QColor(255, 200, 0), QColor(255, 160, 0)}, {Qt::white, face, face.darker(120)},
  };
  auto rgb = [](const QColor& c) { return plat::ui::Rgb(c.red(), c.green(), c.blue()); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.back.name().toStdString());
    w.super_.SetColors({rgb(c.text), rgb(c.back), rgb(c.text), rgb(c.hot), rgb(c.text), rgb(c.back)});
    w.super_.SetEnabled(true);
    const QImage enabled = button->grab().toImage();
    w.super_.SetEnabled(false);
    const QImage disabled = button->grab().toImage();
    ASSERT_FALSE(disabled.isNull());
    // Enabled, point (2,2) shows the background exactly as given.
    EXPECT_EQ(QColor(enabled.pixel(2, 2)), c.back);
    const QColor back(disabled.pixel(2, 2));
    EXPECT_TRUE(ClearlyApart(back, c.back)) << back.name().toStdString();
    // Disabled, the caption must read at least as well as 2.5 or as the enabled scheme, whichever
    // is lower, less 0.01.
    EXPECT_GE(ContrastOf(c.text, back), std::min(2.5, ContrastOf(c.text, c.back)) - 0.01)
        << "the caption is hard to read on " << back.name().toStdString();
    EXPECT_GT(PixelsOf(disabled, c.text), 5) << "the caption lost its own colour";
    // Fewer than 5 pixels may match the disabled text colour, so the caption keeps its own colour.
    EXPECT_LT(PixelsOf(disabled, button->palette().color(QPalette::Disabled, QPalette::ButtonText)), 5)
        << "the caption is drawn in the disabled text colour";
    // Down the middle: the light edge at the top, the dark one at the bottom.
    std::vector<QRgb> column;
    // Setting the alpha to 0xff makes each pixel comparable with QColor::rgb(), which is always
    // opaque.
    for (int y = 0; y < disabled.height(); ++y) column.push_back(disabled.pixel(disabled.width() / 2, y) | 0xff000000u);
    EXPECT_EQ(column.front(), back.lighter(160).rgb()) << "the top edge";
    // The dark edge may sit in either of the last two rows.
    EXPECT_NE(std::find(column.end() - 2, column.end(), back.darker(160).rgb()), column.end()) << "the bottom edge";
  }
  w.super_.SetSystemColors(true);
  w.super_.SetEnabled(false);
  const QImage system = button->grab().toImage();
  // With system colours the disabled look is the platform's: its disabled face and text colours.
  EXPECT_EQ(QColor(system.pixel(2, 2)), button->palette().color(QPalette::Disabled, QPalette::Button));
  EXPECT_GT(PixelsOf(system, button->palette().color(QPalette::Disabled, QPalette::ButtonText)), 5);
  w.Close();
  ASSERT_TRUE(WaitUntil([&] { return !w.HasNative(); }));
}

}  // namespace

namespace {

TEST_F(WindowModel, ContainersRaiseGotFocusAndHandItToTheirFirstInputDescendant) {
  SampleWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  brenvo::test::Activate(w);
  struct Counter : plat::Object {
    int got = 0;
    int32_t On(plat::Object*) { return ++got; }
  } counter;
  plat::OwnTarget target(&counter);
  w.frame_.GotFocus.BindMethod<&Counter::On>(&counter, target.get());
  w.GotFocus.BindMethod<&Counter::On>(&counter, target.get());
  struct Case {
    const char* what;
    plat::ui::Control* container;
    plat::ui::Control* receiver;
  };
  const Case cases[] = {
      {"window: the edit box takes input", &w, &w.name_edit_},
      {"frame: no input box, the first tab stop", &w.frame_, &w.ok_},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    counter.got = 0;
    c.container->SetFocus();
    // Each SetFocus on a container raises its GotFocus once before the focus is handed on.
    EXPECT_EQ(counter.got, 1);
    // The window hands the focus to the edit box; the frame, with no input box, to its first tab
    // stop.
    EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == Access::Native(*c.receiver); }));
  }
  w.Close();
  ASSERT_TRUE(WaitUntil([&] { return !w.HasNative(); }));
}

// A click on a frame's own area (not on a control in it) gives the frame the
// focus, which it hands on; a click on a control, or on a window's own area,
// does not.
TEST_F(WindowModel, AFrameClickedOnItsOwnAreaTakesTheFocusAndHandsItOn) {
  SampleWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  brenvo::test::Activate(w);
  struct Counter : plat::Object {
    int got = 0;
    int32_t On(plat::Object*) { return ++got; }
  } counter;
  plat::OwnTarget target(&counter);
  w.frame_.GotFocus.BindMethod<&Counter::On>(&counter, target.get());
  w.name_edit_.SetFocus();
  ASSERT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == Access::Native(w.name_edit_); }));

  // A point clear of the frame's children, on its own area.
  QTest::mouseClick(Access::Native(w.frame_), Qt::LeftButton, {}, QPoint(300, 100));
  EXPECT_EQ(counter.got, 1);
  EXPECT_TRUE(WaitUntil([&] { return QApplication::focusWidget() == Access::Native(w.ok_); }))
      << "no input box in the frame: its first tab stop";

  w.name_edit_.SetFocus();
  // Clicks on a control inside the frame and on the window's own area.
  QTest::mouseClick(Access::Native(w.remember_), Qt::LeftButton, {}, QPoint(6, 12));
  QTest::mouseClick(Access::Native(w.name_label_), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(counter.got, 1) << "a control in the frame, and the window's own area, leave the frame alone";
  w.Close();
  ASSERT_TRUE(WaitUntil([&] { return !w.HasNative(); }));
}

}  // namespace

namespace {

TEST_F(WindowModel, APendingCloseActsOnlyOnTheShowingItWasMadeFor) {
  Log log;
  SampleWindow w(&log);
  ASSERT_EQ(w.CreateModeless(), 1);
  w.Close();         // queued for the first showing
  // The user closes the first showing before the queued close runs.
  ClickCloseBox(w);  // which the user closes first
  ASSERT_EQ(w.CreateModeless(), 1);
  brenvo::test::ProcessEvents();
  EXPECT_TRUE(w.HasNative()) << "the second showing stays open";
  // Only the first showing was destroyed; the pending close did not act on the second.
  EXPECT_EQ(log.destroying, 1);

  auto doomed = std::make_unique<SampleWindow>(&log);
  ASSERT_EQ(doomed->CreateModeless(), 1);
  doomed->Close();
  doomed.reset();  // the object goes before its queued close runs
  // The queued close must not touch the destroyed object.
  brenvo::test::ProcessEvents();
  CloseAndWait(w);
}

}  // namespace

namespace {

TEST_F(WindowModel, BorderStylesAreClampedAndDecideWhetherTheWindowResizes) {
  struct Case {
    int set;
    int stored;
    bool fixed;
  };
  // Stored styles are clamped to 0 through 6: 9 becomes 6 and -3 becomes 0. Only 1 and 5 leave the
  // window resizable.
  const Case cases[] = {{1, 1, false}, {2, 2, true}, {6, 6, true}, {9, 6, true}, {-3, 0, true}, {5, 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.set);
    SampleWindow w;
    w.SetBorderStyle(c.set);
    EXPECT_EQ(w.BorderStyle(), c.stored);
    ASSERT_EQ(w.CreateModeless(), 1);
    QWidget* top = Access::TopLevel(w);
    // A fixed window has equal minimum and maximum sizes.
    EXPECT_EQ(top->minimumSize() == top->maximumSize(), c.fixed);
    EXPECT_EQ(Access::Native(w)->size(), QSize(400, 240)) << "the client has the design size";
    CloseAndWait(w);
  }
}

// The cell a font text asks for is the face's ascent plus descent: the pixel
// size is the largest whose cell stays within it.
::testing::AssertionResult CellFits(const QFont& f, int cell) {
  // The cell at the chosen pixel size, and below at one pixel more, which must no longer fit.
  const int at = plat::ui::detail::CellHeight(f);
  QFont bigger = f;
  bigger.setPixelSize(f.pixelSize() + 1);
  const int above = plat::ui::detail::CellHeight(bigger);
  if (at <= cell && above > cell) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "pixel size " << f.pixelSize() << " has a cell of " << at << ", one more of "
                                       << above << ", for a cell of " << cell;
}

TEST_F(WindowModel, FontTextsApplyAndAMissingFaceFallsBackToACjkFont) {
  SampleWindow w;
  // Size 18 points; bold and underline set, italic not.
  w.name_label_.SetFont("微软雅黑, 18, 1, 0, 1, 0, 0");
  ASSERT_EQ(w.CreateModeless(), 1);
  QFont f = Access::Native(w.name_label_)->font();
  const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
  EXPECT_TRUE(CellFits(f, plat::ui::FontPixelHeight(dpi, 18)));
  EXPECT_TRUE(f.bold());
  EXPECT_TRUE(f.underline());
  EXPECT_FALSE(f.italic());
  // The requested face stays first in the family list even when it is not installed.
  EXPECT_EQ(f.families().front().toStdString(), "微软雅黑");
  if (!QFontDatabase::hasFamily("微软雅黑")) {
    EXPECT_TRUE(f.families().contains("Noto Sans CJK SC"));
  }
  // Set while open: applied at once.
  w.name_label_.SetFont("Noto Sans CJK SC, 9, 0, 0, 0, 0, 0");
  EXPECT_TRUE(CellFits(Access::Native(w.name_label_)->font(), plat::ui::FontPixelHeight(dpi, 9)));
  EXPECT_FALSE(Access::Native(w.name_label_)->font().bold());
  CloseAndWait(w);
}

TEST_F(WindowModel, FontTextSizeIsTheCellHeightAndTheDefaultFontKeepsItsCharacterHeight) {
  const double dpi = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
  const char* const texts[] = {
      "微软雅黑, 9, 0, 0, 0, 0, 0",
      "微软雅黑, -9, 1, 0, 0, 0, 0",
      "微软雅黑, 12, 0, 1, 0, 0, 0",
      "微软雅黑, 18, 1, 0, 0, 0, 0",
      "Noto Sans CJK SC, 9",
      "DejaVu Sans, 10",
      "宋体, 36",
  };
  SampleWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    w.name_label_.SetFont(text);
    const QFont f = Access::Native(w.name_label_)->font();
    // The points come from the font text itself; -9 is parsed too, and the cell is derived from
    // it.
    const int cell = plat::ui::FontPixelHeight(dpi, plat::ui::ParseFontText(text).points.value());
    EXPECT_TRUE(CellFits(f, cell));
  }
  // 9 points at 96 dpi is 9 × 96 / 72 = 12 pixels, the bound for the cell.
  if (dpi == 96) {
    w.name_label_.SetFont("微软雅黑, 9, 0, 0, 0, 0, 0");
    EXPECT_LE(plat::ui::detail::CellHeight(Access::Native(w.name_label_)->font()), 12);
  }
  // A size of 0 keeps the default height; a control without a font text has
  // the default font, whose height is a character height.
  w.name_label_.SetFont("微软雅黑, 0");
  // Size 0 keeps the default pixel height, the same as a control without a font text.
  EXPECT_EQ(Access::Native(w.name_label_)->font().pixelSize(), plat::ui::DefaultFontPixelHeight());
  EXPECT_EQ(Access::Native(w.close_)->font().pixelSize(), plat::ui::DefaultFontPixelHeight());
  CloseAndWait(w);
}

}  // namespace

namespace {

// Opens its dialog modally from a click handler, as pages do.
class OpenerWindow : public plat::Generated<OpenerWindow, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "sample::OpenerWindow";
  static constexpr bool kIdentityEquals = true;
  int DesignWidth() const override { return 200; }
  int DesignHeight() const override { return 80; }
  // The click handler is bound in Layout, so each showing binds it again.
  void Layout() override {
    Place(open_, 10, 10, 80, 24);
    open_.Clicked.BindMethod<&OpenerWindow::OnOpen>(this, target_.get());
  }
  // ShowModal blocks inside the click handler until the dialog closes, then its result is
  // recorded.
  int32_t OnOpen(plat::Object*) {
    results.push_back(dialog_.ShowModal());
    return 0;
  }
  plat::ui::PushButton open_;
  SampleWindow dialog_;
  std::vector<int> results;
  BRENVO_MEMBERS()
  plat::OwnTarget target_{this};
};

TEST_F(WindowModel, StepsRunInsideAModalLoopOpenedByAClick) {
  OpenerWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  std::string typed;
  // The steps are armed before the click, since the click returns only after the dialog has
  // closed.
  RunInsideModal(w.dialog_, [&] {
    brenvo::test::TypeText(w.dialog_.name_edit_, "张三");
    typed = w.dialog_.name_edit_.Text();
    brenvo::test::PressEscape(w.dialog_);
  });
  Click(w.open_);  // returns once the dialog has closed
  EXPECT_EQ(typed, "张三");
  // Escape gives -1.
  EXPECT_EQ(w.results, std::vector<int>{-1});
  EXPECT_FALSE(w.dialog_.HasNative());
  EXPECT_TRUE(w.HasNative());
  w.Close();
  ASSERT_TRUE(WaitUntil([&] { return !w.HasNative(); }));
}

}  // namespace

namespace {

TEST_F(WindowModel, MultiLineEditBoxKeepsWindowsLineBreaksAndItsLimit) {
  struct Counter : plat::Object {
    int changes = 0, presses = 0;
    int32_t OnChange(plat::Object*) { return ++changes; }
    // The comma expression returns 0, so the press is never consumed.
    int32_t OnPress(plat::Object*, int32_t, int32_t, int32_t) { return ++presses, 0; }
  } counter;
  plat::OwnTarget target(&counter);
  SampleWindow w;
  w.name_edit_.SetMultiLine(true);
  // The limit counts the \r\n line break as two characters.
  w.name_edit_.SetMaxLength(8);
  w.name_edit_.SetText("第一行\r\n二");
  w.name_edit_.ContentChanged.BindMethod<&Counter::OnChange>(&counter, target.get());
  w.name_edit_.LeftButtonDown.BindMethod<&Counter::OnPress>(&counter, target.get());
  ASSERT_EQ(w.CreateModeless(), 1);
  EXPECT_EQ(w.name_edit_.Text(), "第一行\r\n二");
  // The box opens with the caret at its start; the typing goes on at the end.
  qobject_cast<QPlainTextEdit*>(Access::Native(w.name_edit_))->moveCursor(QTextCursor::End);
  brenvo::test::TypeText(w.name_edit_, "abcdef");
  // 第一行 (3) + \r\n (2) + 二 (1) = 6, so only a and b fit.
  EXPECT_EQ(w.name_edit_.Text(), "第一行\r\n二ab") << "8 characters, the line break counting two";
  EXPECT_EQ(counter.changes, 6) << "one change per key, the cut ones included";
  Click(w.name_edit_);
  // The press lands on the box's viewport and is still raised as LeftButtonDown.
  EXPECT_EQ(counter.presses, 1) << "a press on the box's viewport";
  CloseAndWait(w);
  EXPECT_EQ(w.name_edit_.Text(), "第一行\r\n二");
}

// Alignment and the face background are stored before creation and applied
// at once afterwards, in both kinds of box.
TEST_F(WindowModel, EditBoxAlignmentAndFaceBackground) {
  using plat::ui::EditBox;
  const QPalette system = QApplication::palette();
  for (bool multi_line : {false, true}) {
    SCOPED_TRACE(multi_line ? "multi-line" : "single-line");
    SampleWindow w;
    auto alignment = [&]() -> Qt::Alignment {
      QWidget* native = Access::Native(w.name_edit_);
      if (auto* m = qobject_cast<QPlainTextEdit*>(native)) return m->document()->defaultTextOption().alignment();
      // QLineEdit's alignment carries vertical bits too, so only the horizontal ones are compared.
      return static_cast<QLineEdit*>(native)->alignment() & Qt::AlignHorizontal_Mask;
    };
    auto base = [&] { return Access::Native(w.name_edit_)->palette().color(QPalette::Base); };
    w.name_edit_.SetMultiLine(multi_line);
    w.name_edit_.SetAlignment(EditBox::kRight);
    w.name_edit_.SetFaceBackground(true);
    w.name_edit_.SetText("12");
    ASSERT_EQ(w.CreateModeless(), 1);
    EXPECT_EQ(alignment(), Qt::AlignRight);
    // With the face background on, the box's base takes the system button colour.
    EXPECT_EQ(base(), system.color(QPalette::Button));
    EXPECT_EQ(w.name_edit_.Text(), "12");

    w.name_edit_.SetAlignment(EditBox::kCentre);
    EXPECT_EQ(alignment(), Qt::AlignHCenter);
    w.name_edit_.SetText("3");
    // Setting a new text keeps the alignment.
    EXPECT_EQ(alignment(), Qt::AlignHCenter) << "a new text keeps the alignment";
    w.name_edit_.SetAlignment(EditBox::kLeft);
    EXPECT_EQ(alignment(), Qt::AlignLeft);
    w.name_edit_.SetFaceBackground(false);
    EXPECT_EQ(base(), system.color(QPalette::Base));
    CloseAndWait(w);
  }
}

// A multi-line box shows the start of the text set into it, the caret at its
// start, read-only or editable alike.
TEST_F(WindowModel, MultiLineEditBoxOpensAtItsFirstLineReadOnlyOrEditable) {
  std::string text;
  // Sixty lines, enough for the text to run past the box.
  for (int i = 0; i < 60; ++i) text += "第" + std::to_string(i) + "行\r\n";
  for (bool read_only : {true, false}) {
    SCOPED_TRACE(read_only ? "read-only" : "editable");
    SampleWindow w;
    w.name_edit_.SetMultiLine(true);
    w.name_edit_.SetReadOnly(read_only);
    w.name_edit_.SetText(text);
    ASSERT_EQ(w.CreateModeless(), 1);
    auto* m = qobject_cast<QPlainTextEdit*>(Access::Native(w.name_edit_));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->isReadOnly(), read_only);
    // The caret starts at position 0 and the view at the top.
    EXPECT_EQ(m->textCursor().position(), 0);
    EXPECT_EQ(m->verticalScrollBar()->value(), 0);
    EXPECT_EQ(m->cursorForPosition(QPoint(1, 1)).blockNumber(), 0) << "the first line is out of view";
    // Set again once the box is shown and scrolled to its end.
    m->moveCursor(QTextCursor::End);
    // The box really scrolled, so the reset by the next SetText can be seen.
    ASSERT_GT(m->verticalScrollBar()->value(), 0);
    w.name_edit_.SetText(text);
    // Setting the text again brings the caret and the view back to the start.
    EXPECT_EQ(m->textCursor().position(), 0);
    EXPECT_EQ(m->cursorForPosition(QPoint(1, 1)).blockNumber(), 0) << "the first line is out of view";
    CloseAndWait(w);
  }
}

}  // namespace

namespace {

TEST_F(WindowModel, ClosingAWindowWhoseObjectGoesBeforeTheCloseRunsIsHarmless) {
  auto w = std::make_unique<SampleWindow>();
  ASSERT_EQ(w->CreateModeless(), 1);
  // The close is posted and the object is destroyed before it runs; processing the queue
  // afterwards must not touch the object.
  w->Close();
  w.reset();  // the posted close has not run yet
  brenvo::test::ProcessEvents();
}

}  // namespace

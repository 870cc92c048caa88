/*
 * Tests the input box that rg_ShuRuKuang opens on a TestWindow. The callback given to OnNextBox
 * drives the box during that call, which returns 1 on confirm and 0 on cancel and writes the text
 * to its result argument. It covers per-kind filtering of typed keys, X11 editing keys and input
 * method commits, with refusal beeps counted through SetRefusalBeep. It also covers the selected
 * initial text, three ways of cancelling, answers queued without a real box, and the pixel layout
 * worked out from dialog units, saved as screenshots.
 */
#include <QAbstractButton>
#include <QClipboard>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QTest>

#include <atomic>
#include <filesystem>

#include "platform/ui/boxes.h"
#include "platform/ui/metrics.h"
#include "tests/platform/ui/box_helpers.h"
#include "tests/platform/ui/x11_keys.h"

namespace {

using namespace boxes_test;
using namespace plat::ui;
using brenvo::test::GuiTest;

// Counts calls to the refusal beep hook. Each case resets it before typing.
std::atomic<int> g_beeps{0};
void CountBeep() { ++g_beeps; }

class InputBoxTest : public GuiTest {
 protected:
  // Installs the counting hook for each test, and TearDown removes it again, so the hook does not
  // outlive the fixture.
  void SetUp() override {
    GuiTest::SetUp();
    g_beeps = 0;
    SetRefusalBeep(&CountBeep);
  }
  void TearDown() override {
    SetRefusalBeep(nullptr);
    GuiTest::TearDown();
  }
};

// Types text key by key into the widget, as a user would.
void Type(QWidget* w, const std::string& text) {
  // Sends one key click for each byte of text.
  for (char ch : text) QTest::keyClick(w, ch);
}

// The box holds both a plain edit and a password edit and shows one of them depending on kind.
// This returns the one that is shown.
QLineEdit* VisibleEdit(QWidget* box) {
  QLineEdit* plain = Child<QLineEdit>(box, "edit");
  QLineEdit* password = Child<QLineEdit>(box, "password");
  EXPECT_NE(plain->isVisible(), password->isVisible()) << "exactly one edit box shows";
  return plain->isVisible() ? plain : password;
}

TEST_F(InputBoxTest, TypedCharactersAreFilteredByKindWhilePasteAndEditingKeysPass) {
  struct Case {
    int32_t kind;
    std::string typed;
    std::string kept;
    bool password;
    int beeps;
  };
  // Kind 2 keeps digits and "-" and refuses a, the space, b, "." and c, which makes 5 beeps. Kind
  // 3 also keeps ".", so 4 beeps. Kinds 0, 1 and -3 filter nothing, and kinds 4 and up use the
  // password edit.
  const std::vector<Case> cases = {
      {2, "a1 -b2.c", "1-2", false, 5}, {3, "a1 -b2.c", "1-2.", false, 4}, {0, "a1 -b2.c", "a1 -b2.c", false, 0},
      {1, "xy", "xy", false, 0},        {-3, "xy", "xy", false, 0},        {4, "pw1", "pw1", true, 0},
      {9, "pw2", "pw2", true, 0},  // above 4 counts as 4
  };
  TestWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    g_beeps = 0;
    OnNextBox([&](QWidget* box) {
      QLineEdit* edit = VisibleEdit(box);
      EXPECT_EQ(edit->echoMode() == QLineEdit::Password, c.password);
      Type(edit, c.typed);
      EXPECT_EQ(Utf8(edit->text()), c.kept);
      EXPECT_EQ(g_beeps.load(), c.beeps) << "one beep per refused character";
      Child<QAbstractButton>(box, "ok")->click();
    });
    // result starts as "stale" so that the call is seen to overwrite it.
    std::string result = "stale";
    EXPECT_EQ(w.rg_ShuRuKuang(result, "", "", "", c.kind), 1);
    EXPECT_EQ(result, c.kept);
  }

  // Paste inserts any text, and Backspace edits, even in a digits-only box.
  g_beeps = 0;
  // Typed into a kind 2 box, most of this clipboard text would be refused, yet the paste inserts
  // it whole.
  QGuiApplication::clipboard()->setText("abc 12");
  OnNextBox([](QWidget* box) {
    QLineEdit* edit = VisibleEdit(box);
    Type(edit, "7");
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(Utf8(edit->text()), "7abc 12");
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_EQ(Utf8(edit->text()), "7abc 1");
    EXPECT_EQ(g_beeps.load(), 0);
    QTest::keyClick(edit, Qt::Key_Return);  // Enter confirms
  });
  std::string result;
  EXPECT_EQ(w.rg_ShuRuKuang(result, "验证码", "", "", 2), 1);
  EXPECT_EQ(result, "7abc 1");
}

// The keys as X11 delivers them: Delete carries the text U+007F, Home and End
// carry none. They edit a filtered box without a beep, while a refused
// character still beeps.
TEST_F(InputBoxTest, X11EditingKeysEditAFilteredBox) {
  using namespace x11_keys;
  TestWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  for (int32_t kind : {2, 3}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    g_beeps = 0;
    OnNextBox([](QWidget* box) {
      QLineEdit* edit = VisibleEdit(box);
      // Home then Delete removes the first digit. End then BackSpace removes the last.
      TypeKeys(edit, "1234");
      EXPECT_EQ(Utf8(edit->text()), "1234");
      Send(edit, Home());
      Send(edit, Delete());
      EXPECT_EQ(Utf8(edit->text()), "234") << "Delete removes the character after the caret";
      Send(edit, End());
      Send(edit, BackSpace());
      EXPECT_EQ(Utf8(edit->text()), "23");
      Send(edit, Delete());  // at the end: nothing to remove, and no beep
      Send(edit, Left());
      Send(edit, Delete());
      EXPECT_EQ(Utf8(edit->text()), "2");
      EXPECT_EQ(g_beeps.load(), 0) << "editing keys are not refused characters";
      // Of "a 5" only 5 is kept, and the a and the space give the two beeps.
      TypeKeys(edit, "a 5");
      EXPECT_EQ(Utf8(edit->text()), "25");
      EXPECT_EQ(g_beeps.load(), 2);
      Child<QAbstractButton>(box, "ok")->click();
    });
    std::string result;
    EXPECT_EQ(w.rg_ShuRuKuang(result, "验证码", "", "", kind), 1);
    EXPECT_EQ(result, "25");
  }
}

// Text an input method commits is typed text: the kind's filter leaves the
// refused characters out, with a beep.
TEST_F(InputBoxTest, InputMethodCommitsAreFilteredByKind) {
  struct Case {
    int32_t kind;
    const char* committed;
    const char* kept;
    int beeps;
  };
  // A commit with refused characters beeps once, however many it drops: "ab" in "12ab-3" costs 1
  // beep. Kind 3 refuses the ideographic full stop but keeps ".".
  const std::vector<Case> cases = {
      {2, "12ab-3", "12-3", 1}, {2, "４５", "", 1},  // full-width digits are not digits here
      {3, "1.5", "1.5", 0},     {3, "1。5", "15", 1}, {0, "验证码12", "验证码12", 0}, {4, "密码", "密码", 0},
  };
  TestWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("kind ") + std::to_string(c.kind) + " " + c.committed);
    g_beeps = 0;
    OnNextBox([&](QWidget* box) {
      QLineEdit* edit = VisibleEdit(box);
      x11_keys::Commit(edit, QString::fromUtf8(c.committed));
      EXPECT_EQ(Utf8(edit->text()), c.kept);
      EXPECT_EQ(g_beeps.load(), c.beeps);
      Child<QAbstractButton>(box, "ok")->click();
    });
    std::string result;
    EXPECT_EQ(w.rg_ShuRuKuang(result, "", "", "", c.kind), 1);
    EXPECT_EQ(result, c.kept);
  }
}

TEST_F(InputBoxTest, InitialTextIsSelectedAndCancelGivesZeroWithEmptyResult) {
  TestWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  enum class Way { kCancelButton, kEscape, kCloseBox };
  for (Way way : {Way::kCancelButton, Way::kEscape, Way::kCloseBox}) {
    OnNextBox([&](QWidget* box) {
      // The box is parented to the window's top-level widget.
      EXPECT_EQ(box->parentWidget(), Access::TopLevel(w));
      QLineEdit* edit = VisibleEdit(box);
      EXPECT_EQ(Utf8(edit->text()), "初始");
      // The initial text starts fully selected.
      EXPECT_EQ(Utf8(edit->selectedText()), "初始");
      switch (way) {
        case Way::kCancelButton:
          Child<QAbstractButton>(box, "cancel")->click();
          break;
        case Way::kEscape:
          QTest::keyClick(edit, Qt::Key_Escape);
          break;
        case Way::kCloseBox:
          box->close();
          break;
      }
    });
    std::string result = "stale";
    // Each way of cancelling returns 0 and clears the stale result.
    EXPECT_EQ(w.rg_ShuRuKuang(result, "请输入名称", "新增分组", "初始", 0), 0);
    EXPECT_EQ(result, "");
  }
  // Typing over the selection replaces the initial text.
  OnNextBox([](QWidget* box) {
    Type(VisibleEdit(box), "12");
    Child<QAbstractButton>(box, "ok")->click();
  });
  std::string result;
  // The initial "99" is selected, so the typed "12" replaces it.
  EXPECT_EQ(w.rg_ShuRuKuang(result, "", "", "99", 2), 1);
  EXPECT_EQ(result, "12");
}

TEST_F(InputBoxTest, AnsweredBoxRecordsCaptionAndPrompt) {
  TestWindow w;
  // Answers are used in order. The first call gets 1 with "5678", and the second gets 0, whose
  // text is discarded, leaving an empty result.
  brenvo::test::AnswerNextInputBox(1, "5678");
  brenvo::test::AnswerNextInputBox(0, "ignored");
  std::string result;
  EXPECT_EQ(w.rg_ShuRuKuang(result, "请输入验证码", "", "", 2), 1);
  EXPECT_EQ(result, "5678");
  EXPECT_EQ(w.rg_ShuRuKuang(result, "请输入验证码", "人员调动", "", 2), 0);
  EXPECT_EQ(result, "");
  auto shown = brenvo::test::ShownModals();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].kind, ModalKind::kInputBox);
  // The first call gave an empty caption, so the default caption was recorded; the second recorded
  // the caption it was given.
  EXPECT_EQ(shown[0].caption, "请输入：");
  EXPECT_EQ(shown[0].text, "请输入验证码");
  EXPECT_EQ(shown[1].caption, "人员调动");
}

// Converts a layout rectangle to a QRect for comparison with widget geometry.
QRect Px(const DialogRect& r) { return QRect(r.x, r.y, r.width, r.height); }

TEST_F(InputBoxTest, LayoutsWithAndWithoutPromptFollowTheirDialogUnits) {
  // 252 x 92 and 214 x 56 dialog units at base units 6 x 13.
  const double factor = DpiFactor();
  // A fixed factor of 1.0 makes the expected pixels hold on any screen. The old factor is restored
  // at the end.
  SetDpiFactor(1.0);
  const InputBoxLayout with = InputBoxLayoutInPixels(true);
  // Horizontal units scale by the base width over 4: 252 * 6 / 4 = 378.
  EXPECT_EQ(with.width, 378);
  EXPECT_EQ(with.height, 150);  // 92 * 13 / 8 = 149.5
  EXPECT_EQ(with.edit, (DialogRect{11, 73, 357, 20}));
  EXPECT_EQ(with.ok, (DialogRect{95, 107, 83, 31}));
  const InputBoxLayout without = InputBoxLayoutInPixels(false);
  // 214 * 6 / 4 = 321 and 56 * 13 / 8 = 91.
  EXPECT_EQ(without.width, 321);
  EXPECT_EQ(without.height, 91);
  EXPECT_EQ(without.cancel, (DialogRect{227, 49, 83, 31}));

  TestWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  const std::string dir = std::string(BRENVO_BUILD_DIR) + "/screenshots";
  std::filesystem::create_directories(dir);
  struct Case {
    bool with_prompt;
    int32_t kind;
    const char* title;
    const char* png;
  };
  for (const Case& c : {Case{true, 2, "人员档案删除", "input_box_with_prompt.png"},
                        Case{false, 4, "", "input_box_without_prompt.png"}}) {
    const InputBoxLayout l = InputBoxLayoutInPixels(c.with_prompt);
    OnNextBox([&](QWidget* box) {
      EXPECT_EQ(box->size(), QSize(l.width, l.height));
      // An empty title falls back to the default caption.
      EXPECT_EQ(Utf8(box->windowTitle()), c.title[0] != 0 ? c.title : "请输入：");
      auto* prompt = box->findChild<QLabel*>("prompt");
      auto* frame = box->findChild<QFrame*>("frame");
      if (c.with_prompt) {
        ASSERT_NE(prompt, nullptr);
        ASSERT_NE(frame, nullptr);
        EXPECT_EQ(prompt->geometry(), Px(l.prompt));
        EXPECT_EQ(frame->geometry(), Px(l.frame));
        // A long prompt wraps instead of widening the box.
        EXPECT_TRUE(prompt->wordWrap());
      } else {
        EXPECT_EQ(prompt, nullptr);
        EXPECT_EQ(frame, nullptr);
      }
      EXPECT_EQ(Child<QLineEdit>(box, "edit")->geometry(), Px(l.edit));
      // Both edits share one rectangle, so switching between them does not move anything.
      EXPECT_EQ(Child<QLineEdit>(box, "password")->geometry(), Px(l.edit));
      auto* ok = Child<QPushButton>(box, "ok");
      auto* cancel = Child<QPushButton>(box, "cancel");
      EXPECT_EQ(ok->geometry(), Px(l.ok));
      EXPECT_EQ(cancel->geometry(), Px(l.cancel));
      EXPECT_EQ(Utf8(ok->text()), "确认输入(&O)");
      EXPECT_EQ(Utf8(cancel->text()), "取消(&C)");
      EXPECT_TRUE(ok->isDefault());
      Type(VisibleEdit(box), "1234");
      // The grab, with the four typed characters showing, is saved for looking at by eye.
      EXPECT_TRUE(box->grab().save(QString::fromStdString(dir + "/" + c.png), "PNG"));
      Child<QAbstractButton>(box, "cancel")->click();
    });
    std::string result;
    // This call's return value is not checked. The callback's assertions carry the test.
    w.rg_ShuRuKuang(result, c.with_prompt ? "需要删除【张三】该人员,请在框中输入防止误删验证码【4821】" : "", c.title,
                    "", c.kind);
  }
  SetDpiFactor(factor);
}

}  // namespace

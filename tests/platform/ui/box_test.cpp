/*
 * Drives the box functions through TestWindow. Answers preset with AnswerNextMessageBox skip the
 * real box but are still listed by ShownModals. OnNextBox steps act on a real QMessageBox or input
 * box from inside its modal loop. The cases check ownership, the buttons and icon chosen by the
 * type, and what Esc and the close box return. They also check restored focus, the timed box's
 * timeout, and a box asked for on a worker being shown on the UI thread while the worker blocks.
 */
#include <QAbstractButton>
#include <QMessageBox>
#include <QTest>
#include <QThread>

#include <atomic>
#include <thread>

#include "platform/ui/boxes.h"
#include "platform/ui/click.h"
#include "tests/platform/ui/box_helpers.h"

namespace {

using namespace boxes_test;
using namespace plat::ui;
using brenvo::test::GuiTest;

class MessageBoxTest : public GuiTest {
 protected:
  // Tests set the timed-box timeout to 1 ms or 1 minute; putting it back here keeps that change
  // out of later tests.
  void TearDown() override {
    SetTimedBoxTimeout(std::chrono::milliseconds(5000));
    GuiTest::TearDown();
  }
};

// ShownModals lists both preset answers in call order, with caption and text taken from the call's
// third and first arguments.
TEST_F(MessageBoxTest, AnsweredBoxReturnsTheAnswerAndRecordsWhatItShows) {
  TestWindow w;
  // Without a native window the box is unowned; it still records and answers.
  brenvo::test::AnswerNextMessageBox(kIdCancel);
  EXPECT_EQ(w.rg_XinXiKuang("是否确认新增操作员？", kMbOkCancel, "友情提示"), kIdCancel);
  ASSERT_EQ(w.CreateModeless(), 1);
  brenvo::test::AnswerNextMessageBox(kIdYes);
  EXPECT_EQ(w.rg_XinXiKuang("继续派发？", kMbYesNo, "派发号码"), kIdYes);
  auto shown = brenvo::test::ShownModals();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].kind, ModalKind::kMessageBox);
  EXPECT_EQ(shown[0].caption, "友情提示");
  EXPECT_EQ(shown[0].text, "是否确认新增操作员？");
  EXPECT_EQ(shown[1].caption, "派发号码");
  EXPECT_EQ(shown[1].text, "继续派发？");
}

// How the user closes a real box: a button id to click, or Esc / the close box.
enum class Way { kClick, kEscape, kCloseBox };

struct BoxCase {
  int32_t type;
  std::vector<std::string> buttons;  // texts in order
  QMessageBox::Icon icon;
  Way way;
  int32_t click;     // button id for kClick
  int32_t expected;  // 0: the box stays open (then OK/Yes is clicked)
};

// Each case runs a real box: OnNextBox's steps inspect it and close it, then rg_XinXiKuang returns
// and its result is compared.
TEST_F(MessageBoxTest, ShownBoxHasTheTypesButtonsAndReturnsTheirIds) {
  const std::vector<BoxCase> cases = {
      {kMbOk, {"确定"}, QMessageBox::NoIcon, Way::kClick, kIdOk, kIdOk},
      {kMbOk, {"确定"}, QMessageBox::NoIcon, Way::kEscape, 0, kIdOk},
      {kMbOkCancel, {"确定", "取消"}, QMessageBox::NoIcon, Way::kClick, kIdOk, kIdOk},
      {kMbOkCancel, {"确定", "取消"}, QMessageBox::NoIcon, Way::kClick, kIdCancel, kIdCancel},
      {kMbOkCancel, {"确定", "取消"}, QMessageBox::NoIcon, Way::kEscape, 0, kIdCancel},
      {kMbOkCancel, {"确定", "取消"}, QMessageBox::NoIcon, Way::kCloseBox, 0, kIdCancel},
      {kMbYesNo, {"是", "否"}, QMessageBox::NoIcon, Way::kClick, kIdYes, kIdYes},
      {kMbYesNo, {"是", "否"}, QMessageBox::NoIcon, Way::kClick, kIdNo, kIdNo},
      {kMbYesNo, {"是", "否"}, QMessageBox::NoIcon, Way::kEscape, 0, 0},
      {kMbYesNo, {"是", "否"}, QMessageBox::NoIcon, Way::kCloseBox, 0, 0},
      {kMbIconWarning, {"确定"}, QMessageBox::Warning, Way::kClick, kIdOk, kIdOk},
      {kMbIconInformation, {"确定"}, QMessageBox::Information, Way::kClick, kIdOk, kIdOk},
  };
  TestWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  QWidget* top = Access::TopLevel(w);
  for (size_t i = 0; i < cases.size(); ++i) {
    const BoxCase& c = cases[i];
    SCOPED_TRACE("case " + std::to_string(i));
    bool checked = false;
    OnNextBox([&](QWidget* box) {
      checked = true;
      auto* mb = qobject_cast<QMessageBox*>(box);
      ASSERT_NE(mb, nullptr);
      EXPECT_EQ(mb->parentWidget(), top);  // owned by the window
      EXPECT_EQ(Utf8(mb->windowTitle()), "标题");
      EXPECT_EQ(Utf8(mb->text()), "正文");
      EXPECT_EQ(mb->icon(), c.icon);
      std::vector<std::string> texts;
      for (QAbstractButton* b : mb->buttons()) texts.push_back(Utf8(b->text()));
      // Both lists are sorted, so only the set of button texts is checked, not their order.
      std::sort(texts.begin(), texts.end());
      std::vector<std::string> want = c.buttons;
      std::sort(want.begin(), want.end());
      EXPECT_EQ(texts, want);
      switch (c.way) {
        case Way::kClick:
          // Buttons are found by the object name "button" followed by the id. Returning here skips
          // the stay-open check, because the click has already closed the box.
          Child<QAbstractButton>(box, ("button" + std::to_string(c.click)).c_str())->click();
          return;
        case Way::kEscape:
          QTest::keyClick(box, Qt::Key_Escape);
          break;
        case Way::kCloseBox:
          box->close();
          break;
      }
      if (c.expected == 0) {
        EXPECT_TRUE(box->isVisible()) << "the box must stay open";
        // The low four bits of the type pick the button set. The first button is Yes for kMbYesNo
        // and OK otherwise, and clicking it ends the box.
        const int32_t first = (c.type & 0x0f) == kMbYesNo ? kIdYes : kIdOk;
        Child<QAbstractButton>(box, ("button" + std::to_string(first)).c_str())->click();
      }
    });
    // Worked case: kMbYesNo closed by Esc has expected 0, so the steps click Yes and the call must
    // return kIdYes. kMbOkCancel closed by Esc returns kIdCancel directly.
    const int32_t want = c.expected != 0 ? c.expected : ((c.type & 0x0f) == kMbYesNo ? kIdYes : kIdOk);
    EXPECT_EQ(w.rg_XinXiKuang("正文", c.type, "标题"), want);
    EXPECT_TRUE(checked);
  }
}

TEST_F(MessageBoxTest, FocusReturnsToTheControlThatHadIt) {
  TestWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  brenvo::test::Activate(w);
  w.edit_.SetFocus();
  QWidget* edit = Access::Native(w.edit_);
  ASSERT_EQ(QApplication::focusWidget(), edit);
  OnNextBox([](QWidget* box) {
    // Focus moves to the box only after it shows, so the check waits instead of reading the focus
    // once.
    EXPECT_TRUE(brenvo::test::WaitUntil([box] {
      QWidget* focus = QApplication::focusWidget();
      return focus != nullptr && box->isAncestorOf(focus);
    })) << "the box takes the focus while shown";
    Child<QAbstractButton>(box, "button1")->click();
  });
  EXPECT_EQ(w.rg_XinXiKuang("已保存", kMbOk, "友情提示"), kIdOk);
  // Pending events are run so the focus restored on closing has reached QApplication before it is
  // read.
  brenvo::test::ProcessEvents();
  EXPECT_EQ(QApplication::focusWidget(), edit);
}

TEST_F(MessageBoxTest, TimedBoxClosesItselfWithTheTimeoutResult) {
  // With a 1 ms timeout and no preset answer, the box closes itself and the call returns
  // kIdTimeout; the box is still recorded.
  SetTimedBoxTimeout(std::chrono::milliseconds(1));
  EXPECT_EQ(rg_DingShiXinXiKuang("请先选择左侧的号码分类", kMbOk, "友情提醒"), kIdTimeout);
  auto shown = brenvo::test::ShownModals();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(shown[0].caption, "友情提醒");
  EXPECT_EQ(shown[0].text, "请先选择左侧的号码分类");
}

TEST_F(MessageBoxTest, TimedBoxAnsweredBeforeItClosesReturnsTheButton) {
  // A preset answer is returned as given, without waiting for the timeout.
  brenvo::test::AnswerNextMessageBox(kIdOk);
  EXPECT_EQ(rg_DingShiXinXiKuang("发布成功", kMbIconInformation, "提示"), kIdOk);

  // A real click on OK, owned by the program's visible window.
  SetTimedBoxTimeout(std::chrono::minutes(1));
  TestWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  brenvo::test::Activate(w);
  OnNextBox([&](QWidget* box) {
    // rg_DingShiXinXiKuang is given no window, yet its box is parented to TestWindow's top-level
    // widget.
    EXPECT_EQ(box->parentWidget(), Access::TopLevel(w));
    EXPECT_EQ(qobject_cast<QMessageBox*>(box)->icon(), QMessageBox::Warning);
    Child<QAbstractButton>(box, "button1")->click();
  });
  EXPECT_EQ(rg_DingShiXinXiKuang("找不到升级程序", kMbIconWarning, "提示"), kIdOk);
}

// The worker calls rg_XinXiKuang. The steps check that they run on the application thread and that
// the worker has no result yet, so it is still waiting.
TEST_F(MessageBoxTest, BoxAskedForOnAWorkerIsShownByTheUiThreadWhileTheWorkerWaits) {
  TestWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  std::atomic<int32_t> result{-1};
  std::atomic<bool> box_seen_while_waiting{false};
  std::atomic<bool> shown_on_ui_thread{false};
  OnNextBox([&](QWidget* box) {
    shown_on_ui_thread = QThread::currentThread() == qApp->thread() && box->thread() == qApp->thread();
    box_seen_while_waiting = result.load() == -1;
    EXPECT_EQ(Utf8(box->windowTitle()), "导入号码");
    Child<QAbstractButton>(box, "button2")->click();
  });
  std::thread worker([&] { result = w.rg_XinXiKuang("导入完成，是否继续？", kMbOkCancel, "导入号码"); });
  // This thread waits for the result before joining, so it stays free to run the box that the
  // worker is waiting on.
  EXPECT_TRUE(brenvo::test::WaitUntil([&] { return result.load() != -1; }));
  worker.join();
  EXPECT_EQ(result.load(), kIdCancel);
  EXPECT_TRUE(box_seen_while_waiting.load());
  EXPECT_TRUE(shown_on_ui_thread.load());

  // An input box from a worker: its text comes back to the worker.
  std::atomic<int32_t> code{-1};
  std::string typed;
  OnNextBox([](QWidget* box) {
    Child<QLineEdit>(box, "edit")->setText("1234");
    Child<QAbstractButton>(box, "ok")->click();
  });
  // typed is written by the worker and read only after join, which orders the two accesses.
  std::thread asker([&] { code = w.rg_ShuRuKuang(typed, "请输入数量", "", "", 2); });
  EXPECT_TRUE(brenvo::test::WaitUntil([&] { return code.load() != -1; }));
  asker.join();
  EXPECT_EQ(code.load(), 1);
  EXPECT_EQ(typed, "1234");
}

// rg_ChuFaDanJi must reach the bound Clicked handler, with the control as sender, whether the
// control is enabled or visible. Cutting the target stops delivery.
TEST_F(MessageBoxTest, ClickFromCodeRaisesClickedEvenWhenDisabledOrHidden) {
  TestWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  struct Counter : plat::Object {
    int push = 0, super = 0;
    plat::Object* sender = nullptr;
    int32_t OnPush(plat::Object* s) {
      ++push;
      sender = s;
      return 0;
    }
    int32_t OnSuper(plat::Object* s) {
      ++super;
      sender = s;
      return 0;
    }
  } counter;
  plat::OwnTarget target(&counter);
  rg_ChuFaDanJi(w.button_);  // nothing bound: nothing happens
  w.button_.Clicked.BindMethod<&Counter::OnPush>(&counter, target.get());
  w.super_.Clicked.BindMethod<&Counter::OnSuper>(&counter, target.get());
  w.button_.SetEnabled(false);
  w.super_.SetVisible(false);
  rg_ChuFaDanJi(w.button_);
  EXPECT_EQ(counter.push, 1);
  EXPECT_EQ(counter.sender, &w.button_);
  rg_ChuFaDanJi(w.super_);
  EXPECT_EQ(counter.super, 1);
  EXPECT_EQ(counter.sender, &w.super_);
  // After Cut the binding no longer reaches counter, so push stays at 1.
  target.Cut();  // the handler's object is gone
  rg_ChuFaDanJi(w.button_);
  EXPECT_EQ(counter.push, 1);
}

}  // namespace

/*
 * Drives the code confirmation through the real input box: each case reads the four-character code
 * from the prompt, pastes it with text around it and clicks OK. It then checks what
 * rg_FangWuShanYanZhengMa returns and which modals were recorded.
 */
#include <QAbstractButton>
#include <QLabel>
#include <QTest>

#include "shell/confirm_code.h"
#include "tests/platform/ui/box_helpers.h"
#include "tests/support/session.h"

namespace {

using namespace boxes_test;
using namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong;
using brenvo::test::CodeInPrompt;
using brenvo::test::GuiTest;

class ConfirmWindowTest : public GuiTest {};

TEST_F(ConfirmWindowTest, CodeTypedIntoTheWindowsInputBoxIsComparedAsTheSiteSays) {
  struct Case {
    const char* name;
    ConfirmationRequest request;
    std::string prefix, suffix;  // typed around the code
    bool accepted;
  };
  // The same leading "0" fails for a staff deletion but passes for an operator deletion, and a
  // plan deletion accepts a leading space and trailing letters, so the comparison depends on the
  // request.
  const std::vector<Case> cases = {
      {"staff exact", DeleteStaffConfirmation("张三"), "", "", true},
      {"staff leading zero", DeleteStaffConfirmation("张三"), "0", "", false},
      {"operator leading zero", DeleteOperatorConfirmation(), "0", "", true},
      {"operator wrong", DeleteOperatorConfirmation(), "1", "", false},
      {"plan trailing letters", DeletePlanConfirmation("春季计划"), " ", "abc", true},
      {"move exact", MoveStaffConfirmation("一组", "二组"), "", "", true},
  };
  TestWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::ui::ClearModalRecords();
    std::string seen_prompt;
    // The handler runs while the input box is open, inside the call below, so seen_prompt is
    // filled before it is checked.
    OnNextBox([&](QWidget* box) {
      EXPECT_EQ(box->parentWidget(), Access::TopLevel(w));
      EXPECT_EQ(Utf8(box->windowTitle()), c.request.title);
      seen_prompt = Utf8(Child<QLabel>(box, "prompt")->text());
      const std::string code = CodeInPrompt(seen_prompt);
      EXPECT_EQ(code.size(), 4u);
      QLineEdit* edit = Child<QLineEdit>(box, "edit");
      edit->setText(QString::fromStdString(c.prefix + code + c.suffix));  // as pasted
      Child<QAbstractButton>(box, "ok")->click();
    });
    // A rejection is followed by a message box, so its answer is queued before the call.
    if (!c.accepted) brenvo::test::AnswerNextMessageBox(plat::ui::kIdOk);
    EXPECT_EQ(rg_FangWuShanYanZhengMa(w, c.request), c.accepted);
    EXPECT_EQ(seen_prompt.rfind(c.request.head, 0), 0u) << seen_prompt;
    auto shown = brenvo::test::ShownModals();
    // Acceptance records only the input box; rejection records the input box, then the message
    // box.
    ASSERT_EQ(shown.size(), c.accepted ? 1u : 2u);
    EXPECT_EQ(shown[0].kind, plat::ui::ModalKind::kInputBox);
    if (!c.accepted) {
      EXPECT_EQ(shown[1].kind, plat::ui::ModalKind::kMessageBox);
      EXPECT_EQ(shown[1].caption, "友情提示");
      EXPECT_EQ(shown[1].text, c.request.wrong_code_message);
    }
  }
}

TEST_F(ConfirmWindowTest, CancelShowsNothingFurther) {
  TestWindow w;
  ASSERT_EQ(w.CreateModeless(), 1);
  // Answering 0 with empty text counts as a cancel: the call returns false and no message box
  // follows.
  brenvo::test::AnswerNextInputBox(0, "");
  EXPECT_FALSE(rg_FangWuShanYanZhengMa(w, ClearNumbersConfirmation("默认分类", 2)));
  // Escape after typing a code-shaped text also cancels, so only the two input boxes are recorded,
  // each captioned with its request's title.
  OnNextBox([](QWidget* box) {
    Child<QLineEdit>(box, "edit")->setText("1234");
    QTest::keyClick(box, Qt::Key_Escape);
  });
  EXPECT_FALSE(rg_FangWuShanYanZhengMa(w, DeleteNumberConfirmation("13800000000")));
  auto shown = brenvo::test::ShownModals();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].kind, plat::ui::ModalKind::kInputBox);
  EXPECT_EQ(shown[0].caption, "清空号码资源");
  EXPECT_EQ(shown[1].kind, plat::ui::ModalKind::kInputBox);
  EXPECT_EQ(shown[1].caption, "单个号码删除");
}

}  // namespace

#pragma once
// A test window and the steps that act inside a box once it is shown.

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/ui/controls.h"
#include "platform/ui/native.h"
#include "platform/ui/window.h"
#include "tests/support/driver.h"

namespace boxes_test {

using plat::ui::detail::Access;

// A window with an edit box and two buttons that records its menu commands.
class TestWindow : public plat::Generated<TestWindow, plat::ui::Form> {
 public:
  static constexpr const char kClassName[] = "boxes_test::TestWindow";
  static constexpr bool kIdentityEquals = true;
  TestWindow() {
    SetTitle("测试窗口");
    MenuCommand.BindMethod<&TestWindow::OnMenuCommand>(this, target_.get());
  }
  int DesignWidth() const override { return 360; }
  int DesignHeight() const override { return 160; }
  void Layout() override {
    Place(edit_, 10, 10, 200, 24);
    button_.SetText("确定");
    Place(button_, 10, 50, 80, 28);
    super_.SetText("清空号码");
    Place(super_, 100, 50, 80, 28);
  }
  int32_t OnMenuCommand(plat::Object* /*sender*/, int32_t id) {
    commands.push_back(id);
    command_thread = std::this_thread::get_id();
    return 0;
  }
  std::vector<int32_t> commands;
  std::thread::id command_thread;
  plat::ui::EditBox edit_;
  plat::ui::PushButton button_;
  plat::ui::SuperButton super_;
  BRENVO_MEMBERS()
  plat::OwnTarget target_{this};
};

// The box (message box "messagebox", input box "inputbox") shown modally now.
inline QWidget* ShownBox() {
  QWidget* m = QApplication::activeModalWidget();
  return m != nullptr && m->isVisible() && brenvo::test::IsBox(m) ? m : nullptr;
}

// Runs steps on the next box once it is shown modally (from inside its own
// loop); a failure is reported when no box shows within the deadline.
inline void OnNextBox(std::function<void(QWidget*)> steps,
                      std::chrono::milliseconds deadline = std::chrono::seconds(5)) {
  brenvo::test::RunInsideModalWidget(&ShownBox, std::move(steps), deadline);
}

template <class W = QWidget>
W* Child(QWidget* box, const char* name) {
  W* w = box->findChild<W*>(QString::fromUtf8(name));
  EXPECT_NE(w, nullptr) << "no child " << name;
  return w;
}

inline std::string Utf8(const QString& s) { return s.toStdString(); }

}  // namespace boxes_test

#include "tests/support/driver.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "platform/pool/thread_pool.h"
#include "platform/ui/native.h"
#include "platform/ui/ui_app.h"
#include "platform/ui/ui_thread.h"

namespace brenvo::test {
namespace {

using plat::ui::detail::Access;

QWidget* NativeOf(const plat::ui::Control& c) { return Access::Native(c); }

QWidget* KeyTarget(plat::ui::Form& window) {
  QWidget* top = Access::TopLevel(window);
  if (top == nullptr) return nullptr;
  QWidget* focus = QApplication::focusWidget();
  if (focus != nullptr && top->isAncestorOf(focus)) return focus;
  return top;
}

}  // namespace

void EnsureApplication() {
  if (QApplication::instance() == nullptr) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char arg0[] = "brenvo_tests";
    static char* argv[] = {arg0, nullptr};
    new QApplication(argc, argv);  // lives for the whole test process
  }
  plat::ui::InitUi();
}

void GuiTest::SetUp() {
  EnsureApplication();
  plat::ui::ClearModalAnswers();
  plat::ui::ClearModalRecords();
}

namespace {
// Timers of RunInsideModal still waiting for their window.
std::vector<QPointer<QTimer>>& PendingModalSteps() {
  static std::vector<QPointer<QTimer>> timers;
  return timers;
}
}  // namespace

void GuiTest::TearDown() {
  for (QPointer<QTimer>& timer : PendingModalSteps()) {
    if (timer == nullptr) continue;
    // A timer still running found no modal window; a stopped one has done its work.
    if (timer->isActive()) ADD_FAILURE() << "steps for a modal window never ran: it was not shown modally";
    delete timer.data();
  }
  PendingModalSteps().clear();
  ProcessEvents();
  plat::ui::ClearModalAnswers();
  // Closing a main window asks the application to quit; with no event loop
  // running that request would end every later modal loop at once. One short
  // run of the loop takes it.
  QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
  QCoreApplication::exec();
}

void ProcessEvents() {
  plat::ui::ServePendingUiCalls();
  QCoreApplication::processEvents(QEventLoop::AllEvents);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

std::vector<plat::ui::Control*> AllControls(plat::ui::LayoutContainer& window) {
  std::vector<plat::ui::Control*> out;
  for (plat::ui::Control* c : window.Children()) {
    out.push_back(c);
    if (auto* page = dynamic_cast<plat::ui::Page*>(c)) {
      for (plat::ui::Control* inner : AllControls(*page)) out.push_back(inner);
    }
  }
  return out;
}

void TypeText(plat::ui::Control& control, std::string_view text) {
  QWidget* w = NativeOf(control);
  ASSERT_NE(w, nullptr) << "typing into a control without a native window";
  const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  for (uint cp : s.toUcs4()) {
    if (cp >= 0x20 && cp < 0x7f) {
      QTest::keyClick(w, static_cast<char>(cp));
      continue;
    }
    // No key code for it: a key event that carries only the character, as an
    // input method would give.
    const QString ch = QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, ch);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, ch);
    QApplication::sendEvent(w, &release);
  }
}

void Click(plat::ui::Control& control) {
  QWidget* w = NativeOf(control);
  ASSERT_NE(w, nullptr) << "clicking a control without a native window";
  // Lists, trees and multi-line boxes take clicks on their viewport.
  if (auto* area = qobject_cast<QAbstractScrollArea*>(w)) w = area->viewport();
  // A check box takes clicks on its box and caption; aim at the box.
  QPoint at = qobject_cast<QCheckBox*>(w) != nullptr ? QPoint(6, w->height() / 2) : w->rect().center();
  QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
}

std::string TextOf(const plat::ui::Control& control) { return control.Text(); }

void Activate(plat::ui::Form& window) {
  QWidget* top = Access::TopLevel(window);
  ASSERT_NE(top, nullptr);
  top->activateWindow();
  QApplication::setActiveWindow(top);
}

void PressEscape(plat::ui::Form& window) {
  QWidget* w = KeyTarget(window);
  ASSERT_NE(w, nullptr);
  QTest::keyClick(w, Qt::Key_Escape);
}

void PressEnter(plat::ui::Form& window) {
  QWidget* w = KeyTarget(window);
  ASSERT_NE(w, nullptr);
  QTest::keyClick(w, Qt::Key_Return);
}

void ClickCloseBox(plat::ui::Form& window) {
  QWidget* top = Access::TopLevel(window);
  ASSERT_NE(top, nullptr);
  top->close();
}

void AnswerNextMessageBox(int result) { plat::ui::QueueModalAnswer(plat::ui::ModalKind::kMessageBox, {result, {}}); }

void AnswerNextInputBox(int result, std::string text) {
  plat::ui::QueueModalAnswer(plat::ui::ModalKind::kInputBox, {result, std::move(text)});
}

void ChooseNextFile(std::string path) {
  int result = path.empty() ? 0 : 1;
  plat::ui::QueueModalAnswer(plat::ui::ModalKind::kFileDialog, {result, std::move(path)});
}

std::vector<plat::ui::ModalRecord> ShownModals() { return plat::ui::ModalRecords(); }

void RunInsideModal(plat::ui::Form& window, std::function<void()> steps, std::chrono::milliseconds deadline) {
  plat::ui::Form* target = &window;
  RunInsideModalWidget(
      [target]() -> QWidget* {
        auto* dialog = qobject_cast<QDialog*>(Access::TopLevel(*target));
        if (dialog == nullptr || !dialog->isVisible() || QApplication::activeModalWidget() != dialog) return nullptr;
        return dialog;
      },
      [steps = std::move(steps)](QWidget*) { steps(); }, deadline);
}

void RunInsideModalWidget(std::function<QWidget*()> find, std::function<void(QWidget*)> steps,
                          std::chrono::milliseconds deadline) {
  auto* timer = new QTimer(qApp);
  timer->setInterval(1);
  const auto until = std::chrono::steady_clock::now() + deadline;
  QObject::connect(timer, &QTimer::timeout, timer, [timer, until, find = std::move(find), steps = std::move(steps)] {
    if (QWidget* shown = find()) {
      timer->stop();
      timer->deleteLater();
      steps(shown);
      return;
    }
    if (std::chrono::steady_clock::now() > until) {
      timer->stop();
      timer->deleteLater();
      ADD_FAILURE() << "the modal window was not shown in time";
      // Whatever modal window stands instead (a box nobody answers) would
      // hold the test for ever.
      EndModalLoops();
    }
  });
  timer->start();
  PendingModalSteps().emplace_back(timer);
}

void EndModalLoops() {
  for (int guard = 0; guard < 32; ++guard) {
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
      menu->close();
      continue;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (modal == nullptr) return;
    // A dialog's close() can be refused (a message box without a cancel
    // answer ignores its close box); reject() ends its loop in any case.
    if (auto* dialog = qobject_cast<QDialog*>(modal)) {
      dialog->reject();
    } else {
      modal->close();
    }
  }
}

bool IsBox(const QWidget* widget) {
  if (widget == nullptr) return false;
  const QString name = widget->objectName();
  return name == QLatin1String("messagebox") || name == QLatin1String("inputbox");
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  const auto until = std::chrono::steady_clock::now() + deadline;
  QTimer tick;  // wakes the wait below so done() is tested again
  tick.start(2);
  for (;;) {
    plat::ui::ServePendingUiCalls();
    if (done()) return true;
    if (std::chrono::steady_clock::now() > until) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

bool WaitForIdleWorkers(std::chrono::milliseconds deadline) {
  const bool idle = WaitUntil(IdleWorkersCheck(), deadline);
  if (!idle) {
    ADD_FAILURE() << "the workers were still busy after " << deadline.count() << " ms ("
                  << plat::pool::ThreadPool::TasksInFlight() << " tasks in flight)";
  }
  return idle;
}

std::function<bool()> IdleWorkersCheck() {
  // Idle at two looks in a row, with the events that came in between run: a
  // posted event may hand a pool new work.
  return [idle_looks = 0]() mutable {
    const bool idle_now = plat::pool::ThreadPool::TasksInFlight() == 0 && plat::ui::PendingUiCalls() == 0;
    idle_looks = idle_now ? idle_looks + 1 : 0;
    return idle_looks >= 2;
  };
}

bool GrabToPng(plat::ui::Form& window, const std::string& path) {
  QWidget* top = Access::TopLevel(window);
  if (top == nullptr) return false;
  return top->grab().save(QString::fromStdString(path), "PNG");
}

}  // namespace brenvo::test

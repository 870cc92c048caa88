/*
 * Message boxes and the input box of the UI layer. Each public entry first takes a scripted answer
 * for its modal kind and records the call; when an answer was waiting, no window is shown.
 * Otherwise the window is built and run inside InvokeOnUi. RunMessageBox builds a MessageBox from
 * bit fields of the type (button set, icon, default button). InputDialog places its widgets from
 * dialog-unit rectangles converted to pixels, helped by CharacterFilter and PromptLabel. The
 * refusal beep and the timed-box timeout are atomics, so they can be changed without a lock.
 */
#include "platform/ui/boxes.h"

#include "platform/ui/char_filter.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QFontInfo>
#include <QFrame>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTextLayout>
#include <QTimer>
#include <algorithm>
#include <atomic>
#include <optional>
#include <utility>
#include <vector>

#include "platform/ui/metrics.h"
#include "platform/ui/modal_answers.h"
#include "platform/ui/native.h"
#include "platform/ui/ui_thread.h"
#include "platform/ui/window.h"

namespace plat::ui {

namespace {
// Milliseconds after which a box from rg_DingShiXinXiKuang closes itself with kIdTimeout.
std::atomic<int64_t> g_timed_box_ms{5000};
void DefaultBeep() { QApplication::beep(); }
// An atomic function pointer, so SetRefusalBeep can swap it while a filter is calling it; it is
// never null.
std::atomic<BeepFunction> g_beep{&DefaultBeep};
}  // namespace

// Null puts the default beep back. The previous function is returned so a caller can restore it.
BeepFunction SetRefusalBeep(BeepFunction beep) { return g_beep.exchange(beep != nullptr ? beep : &DefaultBeep); }
void RefusalBeep() { g_beep.load()(); }

// Only boxes started after this call see the new value, because rg_DingShiXinXiKuang reads it once
// before showing.
void SetTimedBoxTimeout(std::chrono::milliseconds timeout) { g_timed_box_ms.store(timeout.count()); }
std::chrono::milliseconds TimedBoxTimeout() { return std::chrono::milliseconds(g_timed_box_ms.load()); }

// Control characters and DEL pass for every kind, so editing keys keep working. Kinds above 4 act
// as 4. Kind 2 takes digits and '-', kind 3 also '.', and any other kind, negatives included,
// takes everything. Each character is judged alone, so kind 3 takes "1-.-" and refuses "e".
bool InputBoxAcceptsCharacter(int32_t kind, char32_t ch) {
  if (IsEditingCharacter(ch)) return true;
  if (kind > 4) kind = 4;
  const bool digit = ch >= U'0' && ch <= U'9';
  switch (kind) {
    case 2:
      return digit || ch == U'-';
    case 3:
      return digit || ch == U'-' || ch == U'.';
    default:
      return true;
  }
}

// Kind 4 and above, matching the clamp in InputBoxAcceptsCharacter.
bool InputBoxIsPassword(int32_t kind) { return kind >= 4; }

bool IsEditingCharacter(char32_t ch) { return ch < 32 || ch == 0x7f; }

bool AcceptsDigitOrDash(char32_t ch) { return (ch >= U'0' && ch <= U'9') || ch == U'-'; }

// Walks UCS-4 code points, so a character outside the BMP is judged and kept as one unit. refused
// is only ever set to true, so the caller starts it at false.
QString KeepAccepted(const QString& text, const std::function<bool(char32_t)>& accepts, bool* refused) {
  QString kept;
  for (char32_t ch : text.toUcs4()) {
    if (accepts(ch)) {
      kept.append(QString::fromUcs4(&ch, 1));
    } else if (refused != nullptr) {
      *refused = true;
    }
  }
  return kept;
}

bool FilterInputMethodCommit(QInputMethodEvent* event, const std::function<bool(char32_t)>& accepts) {
  const QString commit = event->commitString();
  // An event that carries only preedit text has no commit and is left alone.
  if (commit.isEmpty()) return false;
  bool refused = false;
  const QString kept = KeepAccepted(commit, accepts, &refused);
  // The commit is rewritten only when something was refused. The replacement range is passed on
  // unchanged, so the input method still replaces the same text.
  if (refused) event->setCommitString(kept, event->replacementStart(), event->replacementLength());
  return refused;
}

// Sizes in dialog units. Without a prompt the box is smaller, and frame and prompt are not set.
InputBoxLayout InputBoxLayoutFor(bool with_prompt) {
  InputBoxLayout l;
  l.has_prompt = with_prompt;
  if (with_prompt) {
    l.width = 252;
    l.height = 92;
    l.frame = {7, 7, 238, 35};
    l.prompt = {12, 11, 229, 27};
    l.edit = {7, 45, 238, 12};
    l.ok = {63, 66, 55, 19};
    l.cancel = {134, 66, 55, 19};
  } else {
    l.width = 214;
    l.height = 56;
    l.edit = {7, 7, 200, 12};
    l.ok = {82, 30, 55, 19};
    l.cancel = {151, 30, 55, 19};
  }
  return l;
}

// (du*6+2)/4 is du*1.5 rounded to nearest, and (du*13+4)/8 is du*13/8 rounded, both before Scale.
// A width of 252 gives 378, a height of 92 gives 150 (from 149.5), and 8 vertical units give 13.
int DialogUnitsToPixelsX(int dialog_units) { return Scale((dialog_units * 6 + 2) / 4); }
int DialogUnitsToPixelsY(int dialog_units) { return Scale((dialog_units * 13 + 4) / 8); }

// Position and size of each rectangle are converted and rounded separately.
InputBoxLayout InputBoxLayoutInPixels(bool with_prompt) {
  InputBoxLayout l = InputBoxLayoutFor(with_prompt);
  auto px = [](DialogRect r) {
    return DialogRect{DialogUnitsToPixelsX(r.x), DialogUnitsToPixelsY(r.y), DialogUnitsToPixelsX(r.width),
                      DialogUnitsToPixelsY(r.height)};
  };
  l.width = DialogUnitsToPixelsX(l.width);
  l.height = DialogUnitsToPixelsY(l.height);
  l.frame = px(l.frame);
  l.prompt = px(l.prompt);
  l.edit = px(l.edit);
  l.ok = px(l.ok);
  l.cancel = px(l.cancel);
  return l;
}

// ---- message boxes -------------------------------------------------------------

namespace {

// One button of a box: its caption, the id returned when it is clicked, and the role given to
// QMessageBox.
struct BoxButton {
  const char* text;
  int32_t id;
  QMessageBox::ButtonRole role;
};

// The buttons of a type, in their order, and the id that Esc and the close box
// give (0: neither closes the box).
std::vector<BoxButton> ButtonsOf(int32_t type, int32_t& escape_id) {
  // The low four bits of type pick the button set. Abort/Retry/Ignore and Yes/No leave escape_id
  // at 0, so neither Esc nor the close box dismisses them. Any other value gives a single OK that
  // Esc closes.
  switch (type & 0x0f) {
    case kMbOkCancel:
      escape_id = kIdCancel;
      return {{"确定", kIdOk, QMessageBox::AcceptRole}, {"取消", kIdCancel, QMessageBox::RejectRole}};
    case kMbAbortRetryIgnore:
      escape_id = 0;
      return {{"中止", kIdAbort, QMessageBox::AcceptRole},
              {"重试", kIdRetry, QMessageBox::ActionRole},
              {"忽略", kIdIgnore, QMessageBox::ActionRole}};
    case kMbYesNoCancel:
      escape_id = kIdCancel;
      return {{"是", kIdYes, QMessageBox::YesRole},
              {"否", kIdNo, QMessageBox::ActionRole},
              {"取消", kIdCancel, QMessageBox::RejectRole}};
    case kMbYesNo:
      escape_id = 0;
      return {{"是", kIdYes, QMessageBox::YesRole}, {"否", kIdNo, QMessageBox::ActionRole}};
    case kMbRetryCancel:
      escape_id = kIdCancel;
      return {{"重试", kIdRetry, QMessageBox::AcceptRole}, {"取消", kIdCancel, QMessageBox::RejectRole}};
    default:
      escape_id = kIdOk;
      return {{"确定", kIdOk, QMessageBox::AcceptRole}};
  }
}

// Bits 4 to 7 of type pick the icon; any other value shows none.
QMessageBox::Icon IconOf(int32_t type) {
  switch (type & 0xf0) {
    case kMbIconError:
      return QMessageBox::Critical;
    case kMbIconQuestion:
      return QMessageBox::Question;
    case kMbIconWarning:
      return QMessageBox::Warning;
    case kMbIconInformation:
      return QMessageBox::Information;
    default:
      return QMessageBox::NoIcon;
  }
}

// A message box whose Esc and close box follow the type's rule.
class MessageBox : public detail::RemembersActivation<QMessageBox> {
 public:
  MessageBox(QWidget* owner, int32_t escape_id) : RemembersActivation(owner), escape_id_(escape_id) {}
  // Stays 0 until a button, Esc, the close box or the timeout sets it; RunMessageBox returns it.
  int32_t result_id = 0;

 protected:
  // Plain Esc is handled here instead of by QMessageBox. It is always consumed and closes the box
  // only when the type has an escape id.
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
      e->accept();
      if (escape_id_ != 0) {
        result_id = escape_id_;
        done(0);
      }
      return;
    }
    QMessageBox::keyPressEvent(e);
  }
  // A close request is refused when nothing has chosen a result and the type has no escape id. A
  // result already set by a button or the timeout is kept over the escape id.
  void closeEvent(QCloseEvent* e) override {
    if (result_id == 0 && escape_id_ == 0) {
      e->ignore();
      return;
    }
    if (result_id == 0) result_id = escape_id_;
    QMessageBox::closeEvent(e);
  }

 private:
  int32_t escape_id_;
};

// Shows the box on the UI thread and waits for it. timeout: closes itself then
// with kIdTimeout.
int32_t RunMessageBox(QWidget* owner, std::string_view text, int32_t type, std::string_view caption,
                      std::optional<std::chrono::milliseconds> timeout) {
  int32_t escape_id = 0;
  std::vector<BoxButton> buttons = ButtonsOf(type, escape_id);
  // A QPointer, so a box destroyed during exec reads as null afterwards.
  QPointer<MessageBox> box = new MessageBox(owner, escape_id);
  box->setObjectName("messagebox");
  box->setWindowTitle(detail::ToQ(caption));
  box->setTextFormat(Qt::PlainText);
  box->setText(detail::ToQ(text));
  box->setIcon(IconOf(type));
  std::vector<std::pair<QPushButton*, int32_t>> ids;
  for (const BoxButton& b : buttons) {
    QPushButton* pb = box->addButton(detail::ToQ(b.text), b.role);
    // The name "button" plus the id lets each button be found by its id.
    pb->setObjectName(QStringLiteral("button%1").arg(b.id));
    ids.emplace_back(pb, b.id);
  }
  // The default button: the first unless the type names the second or third.
  const size_t def = std::min<size_t>(static_cast<size_t>((type >> 8) & 0x0f), ids.size() - 1);
  // Bits 8 to 11 give the default index, clamped to the last button: index 2 on a two-button box
  // picks index 1. ButtonsOf never returns an empty list, so size() - 1 does not wrap.
  box->setDefaultButton(ids[def].first);
  // Maps the clicked button back to its id through a copy of ids; box is checked because the
  // lambda holds only a QPointer.
  QObject::connect(box, &QMessageBox::buttonClicked, box, [box, ids](QAbstractButton* clicked) {
    for (const auto& [pb, id] : ids) {
      if (pb == clicked && box != nullptr) box->result_id = id;
    }
  });
  if (timeout) {
    // With box as the context object, the timer is dropped if the box is deleted first.
    QTimer::singleShot(*timeout, box, [box] {
      if (box == nullptr) return;
      box->result_id = kIdTimeout;
      box->done(0);
    });
  }
  // Taken before exec, because owner may be gone afterwards and the QPointer then reads null.
  QPointer<QWidget> owner_window = owner != nullptr ? owner->window() : nullptr;
  box->exec();
  if (box == nullptr) return 0;  // the owner took it away with it
  int32_t result = box->result_id;
  // Read before the delete, because the box's fields go with it.
  const bool was_active = box->was_active;
  delete box.data();
  detail::GiveKeyboardBack(owner_window, was_active);
  return result;
}

// The owner of the timed box: the active window, else the first visible
// top-level window of the program, else none.
QWidget* TimedBoxOwner() {
  // The active window counts only while it is visible.
  if (QWidget* active = QApplication::activeWindow(); active != nullptr && active->isVisible()) return active;
  for (QWidget* w : QApplication::topLevelWidgets()) {
    // Qt::Popup includes the Window bit that every window has, so masking with ~Qt::Window tests
    // only the popup bit. Window types built on it, such as tool windows and tooltips, are skipped
    // too.
    if (w->isVisible() && w->isWindow() && !(w->windowFlags() & Qt::Popup & ~Qt::Window)) return w;
  }
  return nullptr;
}

QWidget* OwnerWidget(Form* owner) { return owner != nullptr ? detail::Access::TopLevel(*owner) : nullptr; }

}  // namespace

// The call is recorded whether or not a scripted answer was waiting. With an answer the box is
// never shown, and the answer's result is returned.
int32_t MessageBoxFor(Form* owner, std::string_view text, int32_t type, std::string_view caption) {
  std::optional<ModalAnswer> answer = TakeModalAnswer(ModalKind::kMessageBox);
  RecordModal(ModalKind::kMessageBox, std::string(caption), std::string(text));
  if (answer) return answer->result;
  int32_t result = 0;
  // result and the text views are captured by reference, and result is read as soon as InvokeOnUi
  // returns. The widget that had focus is tracked by QPointer and given focus back after the box.
  InvokeOnUi([&] {
    QPointer<QWidget> had_focus = QApplication::focusWidget();
    result = RunMessageBox(OwnerWidget(owner), text, type, caption, std::nullopt);
    detail::RestoreFocus(had_focus);
  });
  return result;
}

// Same flow as MessageBoxFor, with three differences: the owner is found when the box is shown,
// the timeout is read once beforehand, and focus is not restored afterwards.
int32_t rg_DingShiXinXiKuang(std::string_view text, int32_t type, std::string_view caption) {
  std::optional<ModalAnswer> answer = TakeModalAnswer(ModalKind::kMessageBox);
  RecordModal(ModalKind::kMessageBox, std::string(caption), std::string(text));
  if (answer) return answer->result;
  int32_t result = 0;
  const std::chrono::milliseconds timeout = TimedBoxTimeout();
  InvokeOnUi([&] { result = RunMessageBox(TimedBoxOwner(), text, type, caption, timeout); });
  return result;
}

// ---- the input box ---------------------------------------------------------------

namespace {

QRect PixelRect(const DialogRect& r) { return QRect(r.x, r.y, r.width, r.height); }

// Refuses typed characters that the kind does not take, with a beep. Keys
// whose text is a control character (editing keys, paste) pass. Text that an
// input method commits is typed text too: the refused characters are left out.
class CharacterFilter : public QObject {
 public:
  CharacterFilter(QObject* parent, int32_t kind) : QObject(parent), kind_(kind) {}
  // Input method commits are trimmed in place and still passed on. A key press holding any refused
  // character is swallowed.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::InputMethod) {
      const int32_t kind = kind_;
      if (FilterInputMethodCommit(static_cast<QInputMethodEvent*>(event),
                                  [kind](char32_t ch) { return InputBoxAcceptsCharacter(kind, ch); })) {
        RefusalBeep();
      }
    } else if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // Shortcuts (paste, select all, ...) are not typed characters.
      if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
      // A key with empty text, such as an arrow key, passes. One refused character eats the whole
      // key.
      const QString text = key->text();
      for (char32_t ch : text.toUcs4()) {
        if (!InputBoxAcceptsCharacter(kind_, ch)) {
          RefusalBeep();
          return true;
        }
      }
    }
    // Returns false here, so accepted keys and trimmed commits still reach the line edit.
    return QObject::eventFilter(watched, event);
  }

 private:
  int32_t kind_;
};

// The prompt of the input box. Its area holds three lines of the dialog font
// the box's dialog units are measured in (13 pixels a line at 96 dpi); the
// font that draws Chinese text has lines half as tall again, of which only
// two and a half would show. The prompt therefore lays its lines out a
// dialog-font line apart, wrapping anywhere, as the dialog font would.
class PromptLabel : public QLabel {
 public:
  explicit PromptLabel(QWidget* parent) : QLabel(parent) {}

  // The height the whole text needs at a width.
  int heightForWidth(int width) const override {
    // Laid out afresh from the current text, so the height matches what paintEvent draws.
    QTextLayout layout;
    return LayOut(layout, width);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QTextLayout layout;
    LayOut(layout, contentsRect().width());
    QPainter p(this);
    p.setPen(palette().color(foregroundRole()));
    layout.draw(&p, contentsRect().topLeft());
  }

 private:
  // Lays the text out into lines at width; the height the lines take.
  int LayOut(QTextLayout& layout, int width) const {
    // One dialog-font line: 8 vertical dialog units, 13 pixels before Scale.
    const int step = DialogUnitsToPixelsY(8);
    // Chinese glyphs stand about nine tenths of the font's size above the
    // baseline: each line's glyphs start at the top of its step.
    const qreal baseline = std::min<qreal>(step - 1, QFontInfo(font()).pixelSize() * 0.9);
    // Capped at step - 1 so each baseline stays inside its step. A 12-pixel font puts baselines at
    // 10.8, 23.8 and 36.8 for three lines of step 13.
    layout.setText(text());
    layout.setFont(font());
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      // At least 1, so a zero or negative contents width still yields lines.
      line.setLineWidth(std::max(1, width));
      // Subtracting the ascent pins each baseline, not each line's top, to its place in the step,
      // whatever the font's ascent.
      line.setPosition(QPointF(0, lines * step + baseline - line.ascent()));
      ++lines;
    }
    layout.endLayout();
    return lines * step;
  }
};

// A fixed-size modal input dialog whose widgets are placed at pixel rectangles converted from
// dialog units. Entered reads the edit that the kind chose.
class InputDialog : public QDialog {
 public:
  // CustomizeWindowHint with these hints gives a title bar with a system menu and close button and
  // no other buttons.
  InputDialog(QWidget* owner, std::string_view prompt, std::string_view title, std::string_view initial, int32_t kind)
      : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint) {
    setObjectName("inputbox");
    setModal(true);
    // An empty prompt picks the smaller layout, without frame or label.
    const InputBoxLayout l = InputBoxLayoutInPixels(!prompt.empty());
    QFont f = font();
    f.setPointSize(8);
    setFont(f);
    setFixedSize(l.width, l.height);
    // An empty title falls back to kInputBoxCaption, the same caption InputBoxFor records.
    setWindowTitle(title.empty() ? QString::fromUtf8(kInputBoxCaption) : detail::ToQ(title));
    if (l.has_prompt) {
      auto* frame = new QFrame(this);
      frame->setObjectName("frame");
      frame->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      frame->setGeometry(PixelRect(l.frame));
      auto* label = new PromptLabel(this);
      label->setObjectName("prompt");
      label->setTextFormat(Qt::PlainText);
      label->setWordWrap(true);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      label->setText(detail::ToQ(prompt));
      label->setGeometry(PixelRect(l.prompt));
    }
    // Both edits are created with the same geometry and filter. The kind decides which one shows
    // and which one Entered reads.
    plain_ = new QLineEdit(this);
    plain_->setObjectName("edit");
    password_ = new QLineEdit(this);
    password_->setObjectName("password");
    password_->setEchoMode(QLineEdit::Password);
    auto* filter = new CharacterFilter(this, kind);
    for (QLineEdit* e : {plain_, password_}) {
      e->setGeometry(PixelRect(l.edit));
      e->installEventFilter(filter);
    }
    edit_ = InputBoxIsPassword(kind) ? password_ : plain_;
    (edit_ == plain_ ? password_ : plain_)->hide();
    // Set directly, so the initial text is not checked by the filter. It is selected so that
    // typing replaces it.
    edit_->setText(detail::ToQ(initial));
    edit_->selectAll();

    auto* ok = new QPushButton(QStringLiteral("确认输入(&O)"), this);
    ok->setObjectName("ok");
    ok->setGeometry(PixelRect(l.ok));
    // As the default button, it is triggered by Enter in the edit.
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName("cancel");
    cancel->setGeometry(PixelRect(l.cancel));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    edit_->setFocus(Qt::OtherFocusReason);
  }
  QString Entered() const { return edit_->text(); }

 private:
  QLineEdit* plain_ = nullptr;
  QLineEdit* password_ = nullptr;
  QLineEdit* edit_ = nullptr;
};

}  // namespace

int32_t InputBoxFor(Form* owner, std::string& result, std::string_view prompt, std::string_view title,
                    std::string_view initial, int32_t kind) {
  // Cleared first, so result stays empty on cancel, on a scripted answer other than 1, or when the
  // box is destroyed during exec.
  result.clear();
  std::optional<ModalAnswer> answer = TakeModalAnswer(ModalKind::kInputBox);
  RecordModal(ModalKind::kInputBox, title.empty() ? std::string(kInputBoxCaption) : std::string(title),
              std::string(prompt));
  if (answer) {
    // A scripted result of 1 means OK with its text; any other value means cancel.
    if (answer->result == 1) {
      result = answer->text;
      return 1;
    }
    return 0;
  }
  // Kinds above 4 become 4, a password box.
  if (kind > 4) kind = 4;
  int32_t code = 0;
  InvokeOnUi([&] {
    QPointer<QWidget> had_focus = QApplication::focusWidget();
    QPointer<InputDialog> box = new InputDialog(OwnerWidget(owner), prompt, title, initial, kind);
    const int r = box->exec();
    // box is null when its owner destroyed it during exec; the call then counts as cancelled.
    if (box != nullptr) {
      if (r == QDialog::Accepted) {
        result = detail::FromQ(box->Entered());
        code = 1;
      }
      delete box.data();
    }
    detail::RestoreFocus(had_focus);
  });
  return code;
}

// Both methods pass this form as owner, so the box belongs to the form's top-level widget.
int32_t Form::rg_XinXiKuang(std::string_view text, int32_t type, std::string_view caption) {
  return MessageBoxFor(this, text, type, caption);
}

int32_t Form::rg_ShuRuKuang(std::string& result, std::string_view prompt, std::string_view title,
                            std::string_view initial, int32_t kind) {
  return InputBoxFor(this, result, prompt, title, initial, kind);
}

}  // namespace plat::ui

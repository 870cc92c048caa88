#include "platform/ui/controls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QValidator>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/ui/boxes.h"
#include "platform/ui/char_filter.h"
#include "platform/ui/native.h"

namespace plat::ui {
namespace {

using detail::FromQ;
using detail::ToQ;

QColor Q(Color c) { return QColor(c.r, c.g, c.b); }

QImage LoadImage(const Image& image) {
  QImage out;
  if (!image.bytes.empty()) {
    out.loadFromData(reinterpret_cast<const uchar*>(image.bytes.data()), static_cast<int>(image.bytes.size()));
  } else if (!image.path.empty()) {
    out.load(ToQ(image.path));
  }
  return out;
}

Qt::Alignment AlignFor(int align) {
  Qt::Alignment h = align == 1 ? Qt::AlignHCenter : align == 2 ? Qt::AlignRight : Qt::AlignLeft;
  return h | Qt::AlignVCenter;
}

class PictureWidget : public QFrame {
 public:
  explicit PictureWidget(QWidget* parent) : QFrame(parent) {}
  QImage image;
  int mode = 0;

 protected:
  void paintEvent(QPaintEvent* e) override {
    QFrame::paintEvent(e);  // the border, when it has one
    if (image.isNull()) return;
    QPainter p(this);
    p.setClipRect(contentsRect());
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    if (mode == PictureBox::kStretch) {
      p.drawImage(rect(), image);
    } else if (mode == PictureBox::kFitCentred) {
      QSize s = image.size();
      if (s.width() > width() || s.height() > height()) s.scale(size(), Qt::KeepAspectRatio);
      QRect r(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
      p.drawImage(r, image);
    } else {
      p.drawImage(QPoint(0, 0), image);
    }
  }
};

class ShapeWidget : public QFrame {
 public:
  explicit ShapeWidget(QWidget* parent) : QFrame(parent) {}
  bool has_fill = false;
  QColor fill;
  int line_style = 1;
  QColor line = Qt::black;

 protected:
  void paintEvent(QPaintEvent* e) override {
    {
      QPainter p(this);
      p.fillRect(rect(), has_fill ? fill : palette().color(QPalette::Button));
    }
    QFrame::paintEvent(e);  // the border, when it has one
    QPainter p(this);
    static constexpr Qt::PenStyle kStyles[] = {Qt::NoPen,   Qt::SolidLine,   Qt::DashLine,
                                               Qt::DotLine, Qt::DashDotLine, Qt::DashDotDotLine};
    int s = line_style < 0 || line_style > 5 ? 1 : line_style;
    if (s == 0) return;
    QPen pen(line, 1, kStyles[s]);
    p.setPen(pen);
    p.drawRect(contentsRect().adjusted(0, 0, -1, -1));
  }
};

// Relative luminance of a screen colour, 0 for black to 1 for white.
double Luminance(const QColor& c) {
  auto linear = [](int channel) {
    const double v = channel / 255.0;
    return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(c.red()) + 0.7152 * linear(c.green()) + 0.0722 * linear(c.blue());
}

// How well one colour reads on the other: 1 for equal colours, 21 for black on white.
double Contrast(const QColor& a, const QColor& b) {
  const double x = Luminance(a), y = Luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

QColor Mix(const QColor& a, const QColor& b, double share_of_b) {
  auto channel = [&](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * share_of_b)); };
  return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

// Some channel differs by an eighth of its range or more: told apart at a glance.
bool FarApart(const QColor& a, const QColor& b) {
  return std::abs(a.red() - b.red()) >= 0x20 || std::abs(a.green() - b.green()) >= 0x20 ||
         std::abs(a.blue() - b.blue()) >= 0x20;
}

// The background of a disabled button with colours of its own: the normal
// background washed out, half of it the face colour. The caption keeps its
// colour, so where the washed-out background leaves it hard to read (a
// contrast under 2.5, or under the enabled button's own when that is lower),
// the background goes on away from the caption's colour (darker under a light
// caption) until the caption reads; and further, when it would still be
// hard to tell from the enabled background.
QColor DisabledBack(const QColor& back, const QColor& face, const QColor& ink) {
  constexpr double kReadable = 2.5;
  const QColor faded = Mix(back, face, 0.5);
  const double wanted = std::min(kReadable, Contrast(ink, back));
  const QColor away = Luminance(ink) > Luminance(faded) ? QColor(0, 0, 0) : QColor(255, 255, 255);
  QColor out = faded;
  for (int step = 1; step <= 32 && !(Contrast(ink, out) >= wanted && FarApart(out, back)); ++step) {
    out = Mix(faded, away, step / 32.0);
  }
  return out;
}

class SuperButtonWidget : public QAbstractButton {
 public:
  explicit SuperButtonWidget(QWidget* parent) : QAbstractButton(parent) {
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
  }
  QImage images[3];

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    const auto* owner = dynamic_cast<const SuperButton*>(detail::ControlOf(this));
    const bool hot = underMouse() || isDown();
    QColor back, ink;
    if (owner == nullptr || owner->system_colors()) {
      back = palette().color(QPalette::Button);
      if (hot) back = back.lighter(115);
      ink = palette().color(QPalette::ButtonText);
      if (!isEnabled()) ink = palette().color(QPalette::Disabled, QPalette::ButtonText);
    } else {
      const SuperButton::Colors& c = owner->colors();
      if (!isEnabled()) {
        // It shows it cannot be clicked by its washed-out background alone:
        // the caption keeps its colour and nothing under the mouse lights up.
        ink = Q(c.text_normal);
        back = DisabledBack(Q(c.back_normal), palette().color(QPalette::Active, QPalette::Button), ink);
      } else if (hot) {
        back = Q(c.back_hot), ink = Q(c.text_hot);
      } else if (hasFocus()) {
        back = Q(c.back_focused), ink = Q(c.text_focused);
      } else {
        back = Q(c.back_normal), ink = Q(c.text_normal);
      }
    }
    p.fillRect(rect(), back);
    if (owner != nullptr && owner->style() == 1) {
      QRect r = rect().adjusted(0, 0, -1, -1);
      p.setPen(isDown() ? back.darker(160) : back.lighter(160));
      p.drawLine(r.topLeft(), r.topRight());
      p.drawLine(r.topLeft(), r.bottomLeft());
      p.setPen(isDown() ? back.lighter(160) : back.darker(160));
      p.drawLine(r.bottomLeft(), r.bottomRight());
      p.drawLine(r.topRight(), r.bottomRight());
    }
    const QImage& img = !isEnabled() ? images[2] : hot && !images[1].isNull() ? images[1] : images[0];
    // Picture and caption stand side by side as one group, centred between
    // the edges. The room left over goes to the two margins and the gap
    // between them alike (at most kRoom each), so a caption nearly as wide as
    // the button still keeps clear of its edges.
    constexpr int kRoom = 4;
    const int edge = owner != nullptr && owner->style() == 1 ? 1 : 0;
    const QRect inner = rect().adjusted(edge, edge, -edge, -edge);
    QSize s = img.isNull() ? QSize() : img.size();
    if (s.height() > inner.height()) s.scale(inner.size(), Qt::KeepAspectRatio);
    const int caption = text().isEmpty() ? 0 : fontMetrics().horizontalAdvance(QAbstractButton::text().remove(u'&'));
    const int parts = (s.isEmpty() ? 0 : 1) + (caption > 0 ? 1 : 0);
    const int spare = std::max(0, inner.width() - s.width() - caption);
    const int gap = parts == 2 ? std::min({kRoom, spare, std::max(1, spare / 3)}) : 0;
    int x = inner.left() + (inner.width() - s.width() - gap - caption) / 2;
    if (!s.isEmpty()) {
      p.drawImage(QRect(QPoint(x, (height() - s.height()) / 2), s), img);
      x += s.width() + gap;
    }
    if (caption > 0) {
      p.setPen(ink);
      p.drawText(QRect(x, inner.top(), std::max(caption, inner.right() + 1 - x), inner.height()),
                 Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, text());
    }
  }
};

class LinkWidget : public QLabel {
 public:
  explicit LinkWidget(QWidget* parent) : QLabel(parent) {
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    setTextFormat(Qt::PlainText);
  }
  QColor normal, hover;
  std::function<void()> on_click;
  void Paint(bool over) {
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, over ? hover : normal);
    setPalette(pal);
  }

 protected:
  void enterEvent(QEnterEvent* e) override {
    Paint(true);
    QLabel::enterEvent(e);
  }
  void leaveEvent(QEvent* e) override {
    Paint(false);
    QLabel::leaveEvent(e);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) pressed_ = true;  // not reached when LeftButtonDown consumed it
    QLabel::mousePressEvent(e);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    QLabel::mouseReleaseEvent(e);
    const bool click = pressed_ && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    pressed_ = false;
    if (click && on_click) on_click();
  }

 private:
  bool pressed_ = false;
};

}  // namespace

// ---- Label ------------------------------------------------------------------------

void Label::SetAlignment(int align) {
  OnUi([&] {
    align_ = align;
    if (native() != nullptr) ApplyNative(native());
  });
}
QWidget* Label::BuildNative(QWidget* parent) {
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);  // a text that looks like markup is still shown as it is
  return label;
}
void Label::ApplyNative(QWidget* w) { static_cast<QLabel*>(w)->setAlignment(AlignFor(align_)); }
void Label::ApplyText(QWidget* w, const std::string& text) { static_cast<QLabel*>(w)->setText(ToQ(text)); }
std::string Label::ReadText(QWidget* w) const { return FromQ(static_cast<QLabel*>(w)->text()); }

// ---- PushButton -------------------------------------------------------------------

QWidget* PushButton::BuildNative(QWidget* parent) {
  auto* b = new QPushButton(parent);
  b->setAutoDefault(false);  // Enter does not press buttons
  b->setDefault(false);
  QObject::connect(b, &QAbstractButton::clicked, b, [this, b] {
    if (native() == b) Clicked.Raise(this);
  });
  return b;
}
void PushButton::ApplyText(QWidget* w, const std::string& text) { static_cast<QPushButton*>(w)->setText(ToQ(text)); }
std::string PushButton::ReadText(QWidget* w) const { return FromQ(static_cast<QPushButton*>(w)->text()); }

// ---- EditBox ----------------------------------------------------------------------

namespace {

// The text of a multi-line box travels with "\r\n" line breaks.
QString ToNativeLines(const std::string& text) {
  QString q = ToQ(text);
  q.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return q;
}
std::string FromNativeLines(const QString& text) {
  QString q = text;
  q.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  return FromQ(q);
}

// Holds what the user inserts into a single-line box (paste, drop, the
// selection's middle click) to the digits-and-"-" rule. It compares each new
// text with the last one it let through and filters only the inserted stretch,
// so text that code set stays as it is.
class InsertedTextFilter : public QValidator {
 public:
  explicit InsertedTextFilter(QLineEdit* edit) : QValidator(edit), last_(edit->text()) {
    connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) { last_ = text; });
  }
  // Code's texts pass unfiltered.
  bool bypass = false;

  State validate(QString& input, int& pos) const override {
    if (bypass || input == last_) return Acceptable;
    qsizetype head = 0;
    const qsizetype shorter = std::min(input.size(), last_.size());
    while (head < shorter && input[head] == last_[head]) ++head;
    qsizetype tail = 0;
    while (tail < shorter - head && input[input.size() - 1 - tail] == last_[last_.size() - 1 - tail]) ++tail;
    const QString inserted = input.mid(head, input.size() - head - tail);
    if (inserted.isEmpty()) return Acceptable;
    bool refused = false;
    const QString kept = KeepAccepted(inserted, &AcceptsDigitOrDash, &refused);
    if (!refused) return Acceptable;
    RefusalBeep();
    input = input.left(head) + kept + input.right(tail);
    const qsizetype end_of_insert = head + inserted.size();
    if (pos >= end_of_insert) {
      pos -= static_cast<int>(inserted.size() - kept.size());
    } else if (pos > head) {
      pos = static_cast<int>(head + KeepAccepted(inserted.left(pos - head), &AcceptsDigitOrDash, nullptr).size());
    }
    return Acceptable;
  }

 private:
  QString last_;
};

}  // namespace

QWidget* EditBox::BuildNative(QWidget* parent) {
  if (multi_line_) {
    auto* e = new QPlainTextEdit(parent);
    e->setVerticalScrollBarPolicy(scroll_bar_ ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    e->setTabChangesFocus(true);
    return e;
  }
  return new QLineEdit(parent);
}

void EditBox::ApplyNative(QWidget* w) {
  if (face_ || face_shown_) {
    QPalette pal = w->palette();
    const QPalette system = QApplication::palette(w);
    pal.setColor(QPalette::Base, face_ ? system.color(QPalette::Button) : system.color(QPalette::Base));
    w->setPalette(pal);
    face_shown_ = face_;
  }
  const Qt::Alignment align = AlignFor(align_);
  if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
    m->setReadOnly(read_only_);
    ShowCue(w, w->hasFocus());
    QTextOption option = m->document()->defaultTextOption();
    option.setAlignment(align & Qt::AlignHorizontal_Mask);
    m->document()->setDefaultTextOption(option);
    return;
  }
  auto* e = static_cast<QLineEdit*>(w);
  e->setEchoMode(password_ ? QLineEdit::Password : QLineEdit::Normal);
  if (password_) {
    e->setStyleSheet("QLineEdit { lineedit-password-character: 42; }");
  } else {
    e->setStyleSheet(QString());
  }
  e->setReadOnly(read_only_);
  e->setMaxLength(max_length_ > 0 ? max_length_ : 32767);
  ShowCue(w, w->hasFocus());
  e->setAlignment(align);
  auto* filter = dynamic_cast<InsertedTextFilter*>(const_cast<QValidator*>(e->validator()));
  if (digits_ && filter_pasted_ && filter == nullptr) {
    e->setValidator(new InsertedTextFilter(e));
  } else if (!(digits_ && filter_pasted_) && filter != nullptr) {
    e->setValidator(nullptr);
    delete filter;
  }
}

void EditBox::ApplyText(QWidget* w, const std::string& text) {
  if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
    // A text set into the box is read from its first line, the caret at its
    // start, whether the box is editable or not.
    m->setPlainText(ToNativeLines(text));
  } else {
    auto* e = static_cast<QLineEdit*>(w);
    auto* filter = dynamic_cast<InsertedTextFilter*>(const_cast<QValidator*>(e->validator()));
    if (filter != nullptr) filter->bypass = true;
    e->setText(ToQ(text));
    if (filter != nullptr) filter->bypass = false;
  }
}

std::string EditBox::ReadText(QWidget* w) const {
  if (auto* m = qobject_cast<QPlainTextEdit*>(w)) return FromNativeLines(m->toPlainText());
  return FromQ(static_cast<QLineEdit*>(w)->text());
}

void EditBox::AfterNativeCreated() {
  // Connected after the initial text, so creating the box raises nothing.
  QWidget* w = native();
  auto changed = [this, w] {
    if (native() == w) ContentChanged.Raise(this);
  };
  if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
    QObject::connect(m, &QPlainTextEdit::textChanged, m, [this, m, changed] {
      // The limit of a multi-line box: text beyond it is cut off, which changes
      // the text once more and raises ContentChanged from there.
      // A line break counts as two characters ("\r\n").
      if (max_length_ > 0) {
        const QString text = m->toPlainText();
        int cost = 0;
        int cut = 0;
        while (cut < text.size() && cost + (text[cut] == u'\n' ? 2 : 1) <= max_length_) {
          cost += text[cut] == u'\n' ? 2 : 1;
          ++cut;
        }
        if (cut < text.size()) {
          QTextCursor c = m->textCursor();
          c.movePosition(QTextCursor::End);
          c.setPosition(cut, QTextCursor::KeepAnchor);
          c.removeSelectedText();
          return;
        }
      }
      changed();
    });
  } else {
    QObject::connect(static_cast<QLineEdit*>(w), &QLineEdit::textChanged, w, changed);
  }
}

// The cue banner shows only while the box is empty and does not have the
// focus: the toolkit's placeholder would stay while the box has the focus, so
// it is taken away for as long as the focus stays.
void EditBox::ShowCue(QWidget* w, bool focused) const {
  const QString cue = focused ? QString() : ToQ(cue_);
  if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
    if (m->placeholderText() != cue) m->setPlaceholderText(cue);
  } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
    if (e->placeholderText() != cue) e->setPlaceholderText(cue);
  }
}

bool EditBox::OnNativeEvent(QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    ShowCue(native(), true);
  } else if (event->type() == QEvent::FocusOut) {
    ShowCue(native(), false);
    LostFocus.Raise(this);
  } else if (event->type() == QEvent::KeyPress) {
    auto* k = static_cast<QKeyEvent*>(event);
    const QString t = k->text();
    const char32_t cp = t.isEmpty() ? 0 : t.toUcs4().value(0);
    if (QChar::isPrint(cp) && (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) == 0) {
      if (digits_ && !AcceptsDigitOrDash(cp)) {
        RefusalBeep();
        return true;
      }
      if (CharInput.Raise(this, static_cast<int32_t>(cp)) != 0) return true;
    }
  } else if (event->type() == QEvent::InputMethod) {
    // What an input method commits is typed text: each character goes through
    // the same checks as a typed one, and the refused ones are left out.
    bool digits_refused = false;
    FilterInputMethodCommit(static_cast<QInputMethodEvent*>(event), [&](char32_t ch) {
      if (IsEditingCharacter(ch)) return true;
      if (digits_ && !AcceptsDigitOrDash(ch)) {
        digits_refused = true;
        return false;
      }
      return CharInput.Raise(this, static_cast<int32_t>(ch)) == 0;
    });
    if (digits_refused) RefusalBeep();
  }
  return false;
}

void EditBox::SetDigitsAndDash(bool on, bool filter_pasted) {
  OnUi([&] {
    digits_ = on;
    filter_pasted_ = on && filter_pasted;
    if (native() != nullptr) ApplyNative(native());
  });
}

void EditBox::SetMultiLine(bool on, bool scroll_bar) {
  OnUi([&] {
    multi_line_ = on;
    scroll_bar_ = scroll_bar;
  });
}

void EditBox::SetAlignment(int align) {
  OnUi([&] {
    align_ = align;
    if (native() != nullptr) ApplyNative(native());
  });
}

void EditBox::SetFaceBackground(bool on) {
  OnUi([&] {
    face_ = on;
    if (native() != nullptr) ApplyNative(native());
  });
}

void EditBox::SetPasswordMode(bool on) {
  OnUi([&] {
    password_ = on;
    if (native() != nullptr) ApplyNative(native());
  });
}
void EditBox::SetReadOnly(bool on) {
  OnUi([&] {
    read_only_ = on;
    if (native() != nullptr) ApplyNative(native());
  });
}
void EditBox::SetMaxLength(int characters) {
  OnUi([&] {
    max_length_ = characters;
    if (native() != nullptr) ApplyNative(native());
  });
}
void EditBox::SetCueText(std::string_view cue) {
  std::string c(cue);
  OnUi([&] {
    cue_ = c;
    if (native() != nullptr) ApplyNative(native());
  });
}

// ---- CheckBox ---------------------------------------------------------------------

QWidget* CheckBox::BuildNative(QWidget* parent) {
  auto* b = new QCheckBox(parent);
  QObject::connect(b, &QAbstractButton::clicked, b, [this, b] {
    if (native() == b) Clicked.Raise(this);
  });
  return b;
}
void CheckBox::ApplyNative(QWidget* w) { static_cast<QCheckBox*>(w)->setChecked(checked_); }
void CheckBox::ApplyText(QWidget* w, const std::string& text) { static_cast<QCheckBox*>(w)->setText(ToQ(text)); }
std::string CheckBox::ReadText(QWidget* w) const { return FromQ(static_cast<QCheckBox*>(w)->text()); }

void CheckBox::SetChecked(bool checked) {
  OnUi([&] {
    if (native() != nullptr) {
      static_cast<QCheckBox*>(native())->setChecked(checked);
    } else {
      checked_ = checked;
    }
  });
}
bool CheckBox::Checked() const {
  return OnUiValue(false,
                   [&] { return native() != nullptr ? static_cast<QCheckBox*>(native())->isChecked() : checked_; });
}

// ---- PictureBox -------------------------------------------------------------------

QWidget* PictureBox::BuildNative(QWidget* parent) { return new PictureWidget(parent); }
void PictureBox::ApplyNative(QWidget* w) {
  auto* p = static_cast<PictureWidget*>(w);
  p->image = LoadImage(image_);
  p->mode = mode_;
  p->update();
}
void PictureBox::SetImage(Image image) {
  OnUi([&] {
    image_ = std::move(image);
    if (native() != nullptr) ApplyNative(native());
  });
}
void PictureBox::SetMode(int mode) {
  OnUi([&] {
    mode_ = mode;
    if (native() != nullptr) ApplyNative(native());
  });
}

// ---- ShapeBox ---------------------------------------------------------------------

QWidget* ShapeBox::BuildNative(QWidget* parent) { return new ShapeWidget(parent); }
void ShapeBox::ApplyNative(QWidget* w) {
  auto* s = static_cast<ShapeWidget*>(w);
  s->has_fill = has_fill_;
  s->fill = Q(fill_);
  s->line_style = line_style_;
  s->line = Q(line_);
  s->update();
}
void ShapeBox::SetFillColor(Color c) {
  OnUi([&] {
    has_fill_ = true;
    fill_ = c;
    if (native() != nullptr) ApplyNative(native());
  });
}
void ShapeBox::SetLineStyle(int style) {
  OnUi([&] {
    line_style_ = style;
    if (native() != nullptr) ApplyNative(native());
  });
}
void ShapeBox::SetLineColor(Color c) {
  OnUi([&] {
    line_ = c;
    if (native() != nullptr) ApplyNative(native());
  });
}

// ---- SuperButton ------------------------------------------------------------------

QWidget* SuperButton::BuildNative(QWidget* parent) {
  auto* b = new SuperButtonWidget(parent);
  QObject::connect(b, &QAbstractButton::clicked, b, [this, b] {
    if (native() == b) Clicked.Raise(this);
  });
  return b;
}
void SuperButton::ApplyText(QWidget* w, const std::string& text) {
  static_cast<QAbstractButton*>(w)->setText(ToQ(text));
}
std::string SuperButton::ReadText(QWidget* w) const { return FromQ(static_cast<QAbstractButton*>(w)->text()); }
void SuperButton::ApplyNative(QWidget* w) {
  auto* b = static_cast<SuperButtonWidget*>(w);
  for (int i = 0; i < 3; ++i) b->images[i] = LoadImage(images_[i]);
  b->update();
}
void SuperButton::SetColors(const Colors& colors) {
  OnUi([&] {
    colors_ = colors;
    system_colors_ = false;
    if (native() != nullptr) native()->update();
  });
}
void SuperButton::SetSystemColors(bool on) {
  OnUi([&] {
    system_colors_ = on;
    if (native() != nullptr) native()->update();
  });
}
void SuperButton::SetImages(Image normal, Image hot, Image disabled) {
  OnUi([&] {
    images_[0] = std::move(normal);
    images_[1] = std::move(hot);
    images_[2] = std::move(disabled);
    if (native() != nullptr) ApplyNative(native());
  });
}
void SuperButton::SetStyle(int style) {
  OnUi([&] {
    style_ = style;
    if (native() != nullptr) native()->update();
  });
}

// ---- HyperlinkLabel ---------------------------------------------------------------

QWidget* HyperlinkLabel::BuildNative(QWidget* parent) {
  auto* l = new LinkWidget(parent);
  l->on_click = [this, l] {
    if (native() == l) Clicked.Raise(this);
  };
  return l;
}
void HyperlinkLabel::ApplyNative(QWidget* w) {
  auto* l = static_cast<LinkWidget*>(w);
  l->normal = Q(normal_);
  l->hover = Q(hover_);
  l->Paint(l->underMouse());
}
void HyperlinkLabel::ApplyText(QWidget* w, const std::string& text) { static_cast<QLabel*>(w)->setText(ToQ(text)); }
std::string HyperlinkLabel::ReadText(QWidget* w) const { return FromQ(static_cast<QLabel*>(w)->text()); }
void HyperlinkLabel::SetLinkColors(Color normal, Color hover) {
  OnUi([&] {
    normal_ = normal;
    hover_ = hover;
    if (native() != nullptr) ApplyNative(native());
  });
}

// ---- GroupBox ---------------------------------------------------------------------

QWidget* GroupBox::BuildNative(QWidget* parent) {
  auto* g = new QGroupBox(parent);
  g->setFocusPolicy(Qt::NoFocus);
  return g;
}
void GroupBox::ApplyText(QWidget* w, const std::string& text) { static_cast<QGroupBox*>(w)->setTitle(ToQ(text)); }
std::string GroupBox::ReadText(QWidget* w) const { return FromQ(static_cast<QGroupBox*>(w)->title()); }

}  // namespace plat::ui

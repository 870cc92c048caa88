/*
 * Draws a custom status bar and keeps StatusBar's stored settings in step with it. StatusBar holds
 * the parts text, the image strip and the dock flag, changes them on the UI thread through OnUi,
 * and pushes them into the StatusWidget whenever a native widget exists. The query methods read
 * the widget, so they return defaults before it is built or while it is in simple mode.
 * StatusWidget lays out the parts from their right edges, paints borders, icons and elided text,
 * shows a tip per part and, when docked, follows its parent's size.
 */
#include "platform/ui/statusbar.h"

#include <QEvent>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolTip>
#include <QWidget>

#include <algorithm>
#include <utility>

#include "platform/ui/image_strip.h"
#include "platform/ui/native.h"

namespace plat::ui {
namespace {

// The bar: parts that end at right edges (-1: the right end of the bar), each
// with a border style, an icon, a text and a tip; or one simple text.
class StatusWidget : public QWidget {
 public:
  struct Part {
    // Pixel right edge from the parts text; -1 or any other negative value reaches the bar's right
    // end.
    int32_t right_edge = 0;
    int32_t style = 0;
    QString text;
    QString tip;
    int32_t icon = -1;  // image index shown
  };

  explicit StatusWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_Hover);
    // Watching the parent's events lets a docked bar follow the parent's size.
    if (parent != nullptr) parent->installEventFilter(this);
  }

  // In simple mode only the background and the top line are painted, with no parts and no tips.
  bool simple = true;
  std::vector<Part> parts;
  std::vector<QPixmap> images;
  bool dock = false;

  void Dock() {
    if (!dock || parentWidget() == nullptr) return;
    const QWidget* p = parentWidget();
    // When docked, the bar spans the full parent width along its bottom edge and keeps its own
    // height.
    setGeometry(0, p->height() - height(), p->width(), height());
  }

  // Left and right pixel of part i.
  std::pair<int, int> Span(size_t i) const {
    int left = 0;
    // A part starts where the furthest previous part ended. Example with width 300 and edges 100,
    // 50, -1: part 0 spans 0..100, part 1 spans 100..100 (empty) and part 2 spans 100..300.
    for (size_t k = 0; k < i; ++k) left = std::max(left, Right(k, left));
    return {left, std::max(left, Right(i, left))};
  }

 protected:
  int Right(size_t i, int left) const {
    const int32_t edge = parts[i].right_edge;
    if (edge < 0) return width();
    // Clamped to the bar width and never left of the part's start, so a span never runs backwards.
    return std::max(left, std::min<int>(edge, width()));
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    // Returns false so the parent still handles its own resize.
    if (dock && watched == parentWidget() && event->type() == QEvent::Resize) Dock();
    return false;
  }

  bool event(QEvent* e) override {
    if (e->type() == QEvent::ToolTip) {
      auto* help = static_cast<QHelpEvent*>(e);
      QString tip;
      if (!simple) {
        for (size_t i = 0; i < parts.size(); ++i) {
          auto [l, r] = Span(i);
          // Spans do not overlap and empty spans hold no x, so at most one part sets the tip.
          if (help->pos().x() >= l && help->pos().x() < r) tip = parts[i].tip;
        }
      }
      if (tip.isEmpty()) {
        QToolTip::hideText();
        // An empty tip hides any shown tip; the event is still consumed by returning true.
        e->ignore();
      } else {
        QToolTip::showText(help->globalPos(), tip, this);
      }
      return true;
    }
    return QWidget::event(e);
  }

  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::Mid));
    // The top line separates the bar from the window content.
    p.drawLine(0, 0, width() - 1, 0);
    if (simple) return;
    for (size_t i = 0; i < parts.size(); ++i) {
      auto [l, r] = Span(i);
      // Empty parts draw nothing.
      if (r <= l) continue;
      QRect box(l, 1, r - l, height() - 1);
      if (parts[i].style != kStatusPartNoBorder) {
        // A sunken frame: darker top and left edges, lighter bottom and right edges.
        QRect frame = box.adjusted(1, 1, -2, -1);
        p.setPen(palette().color(QPalette::Mid));
        p.drawLine(frame.topLeft(), frame.topRight());
        p.drawLine(frame.topLeft(), frame.bottomLeft());
        p.setPen(palette().color(QPalette::Light));
        p.drawLine(frame.bottomLeft(), frame.bottomRight());
        p.drawLine(frame.topRight(), frame.bottomRight());
      }
      QRect inner = box.adjusted(3, 0, -3, 0);
      const int32_t icon = parts[i].icon;
      if (icon >= 0 && icon < static_cast<int>(images.size())) {
        const QPixmap& pm = images[icon];
        // The icon shrinks to fit the inner box but never grows; the text starts 3 pixels after
        // it.
        const QSize s = pm.size().boundedTo(QSize(inner.width(), inner.height()));
        p.drawPixmap(QRect(QPoint(inner.left(), inner.top() + (inner.height() - s.height()) / 2), s), pm);
        inner.setLeft(inner.left() + s.width() + 3);
      }
      p.setPen(palette().color(QPalette::WindowText));
      p.drawText(inner, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                 fontMetrics().elidedText(parts[i].text, Qt::ElideRight, inner.width()));
    }
  }
};

// Valid only for widgets made by BuildNative, which are always StatusWidgets.
StatusWidget* BarOf(QWidget* w) { return static_cast<StatusWidget*>(w); }

}  // namespace

void StatusBar::SetPartsText(std::string_view text) {
  std::string t(text);
  OnUi([&] {
    parts_text_ = t;
    // Before the native widget exists the text is only stored; ApplyNative applies it once the
    // widget is there.
    if (native() != nullptr) ApplyParts(native());
  });
}

std::string StatusBar::PartsText() const {
  return OnUiValue(std::string(), [&] { return parts_text_; });
}

void StatusBar::SetImageList(std::string_view image_path, int cell_size) {
  std::string p(image_path);
  OnUi([&] {
    image_path_ = p;
    cell_size_ = cell_size;
    if (native() != nullptr) ApplyNative(native());
  });
}

void StatusBar::SetDockBottom(bool on) {
  OnUi([&] {
    dock_bottom_ = on;
    if (native() != nullptr) ApplyNative(native());
  });
}

QWidget* StatusBar::BuildNative(QWidget* parent) { return new StatusWidget(parent); }

void StatusBar::ApplyNative(QWidget* w) {
  StatusWidget* bar = BarOf(w);
  // The images are cut before ApplyParts runs, because it checks icon indexes against them.
  bar->images = detail::CutImageStrip(image_path_, cell_size_, false);
  bar->dock = dock_bottom_;
  bar->Dock();
  ApplyParts(w);
}

// Sets the parts from the stored text; a valid icon index replaces the part's
// icon, any other index leaves the one it had.
void StatusBar::ApplyParts(QWidget* w) {
  StatusWidget* bar = BarOf(w);
  const StatusBarLayout layout = ParseStatusBarParts(parts_text_);
  bar->simple = layout.simple_mode;
  if (!layout.simple_mode) {
    // Resizing keeps the existing entries, so a part that remains keeps its icon when the index
    // below is not valid.
    bar->parts.resize(layout.parts.size());
    for (size_t i = 0; i < layout.parts.size(); ++i) {
      const StatusPart& src = layout.parts[i];
      StatusWidget::Part& part = bar->parts[i];
      part.right_edge = src.right_edge;
      part.style = src.style;
      part.text = detail::ToQ(src.text);
      part.tip = detail::ToQ(src.tip);
      if (src.icon >= 0 && src.icon < static_cast<int32_t>(bar->images.size())) part.icon = src.icon;
    }
  }
  bar->update();
}

void StatusBar::rg_ZhiFenQuWenBen(int32_t index, std::string_view text) {
  std::string t(text);
  OnUi([&] {
    // The stored text is edited first; a refused edit leaves both the text and the widget as they
    // were.
    if (!ReplaceStatusPartText(parts_text_, index, t)) return;
    if (native() == nullptr) return;
    StatusWidget* bar = BarOf(native());
    const StatusBarLayout layout = ParseStatusBarParts(parts_text_);
    // Checked against both the reparsed layout and the widget's parts, so the widget changes only
    // where both have that part.
    if (index < 0 || static_cast<size_t>(index) >= layout.parts.size() ||
        static_cast<size_t>(index) >= bar->parts.size()) {
      return;
    }
    // Only the text and the style are refreshed; the edge, the tip and the icon stay as they were.
    bar->parts[index].text = detail::ToQ(layout.parts[index].text);
    bar->parts[index].style = layout.parts[index].style;
    bar->update();
  });
}

void StatusBar::rg_ZhiFenQuTuBiao(int32_t icon) {
  OnUi([&] {
    if (!ReplaceStatusPartIcon(parts_text_, icon)) return;
    if (native() == nullptr) return;
    StatusWidget* bar = BarOf(native());
    // The icon goes to the second part (index 1); with fewer than two parts or an index outside
    // the image list, the widget stays as it was even though the stored text changed.
    if (bar->parts.size() < 2 || icon < 0 || icon >= static_cast<int32_t>(bar->images.size())) return;
    bar->parts[1].icon = icon;
    bar->update();
  });
}

bool StatusBar::IsSimpleMode() const {
  // Also true when no native widget exists.
  return OnUiValue(true, [&] { return native() == nullptr || BarOf(native())->simple; });
}

int32_t StatusBar::PartCount() const {
  return OnUiValue(int32_t{0}, [&] {
    if (native() == nullptr || BarOf(native())->simple) return int32_t{0};
    return static_cast<int32_t>(BarOf(native())->parts.size());
  });
}

std::vector<int32_t> StatusBar::PartRightEdges() const {
  return OnUiValue(std::vector<int32_t>(), [&] {
    std::vector<int32_t> edges;
    if (native() == nullptr || BarOf(native())->simple) return edges;
    for (const auto& part : BarOf(native())->parts) edges.push_back(part.right_edge);
    return edges;
  });
}

std::vector<std::pair<int32_t, int32_t>> StatusBar::PartSpans() const {
  return OnUiValue(std::vector<std::pair<int32_t, int32_t>>(), [&] {
    std::vector<std::pair<int32_t, int32_t>> spans;
    if (native() == nullptr || BarOf(native())->simple) return spans;
    StatusWidget* bar = BarOf(native());
    for (size_t i = 0; i < bar->parts.size(); ++i) {
      auto [l, r] = bar->Span(i);
      spans.emplace_back(l, r);
    }
    return spans;
  });
}

namespace {
template <class R, class F>
R PartValue(QWidget* w, int32_t index, R def, F&& fn) {
  if (w == nullptr) return def;
  StatusWidget* bar = BarOf(w);
  // One bounds check shared by the three part getters: no widget, simple mode or an index outside
  // the parts all give def.
  if (bar->simple || index < 0 || static_cast<size_t>(index) >= bar->parts.size()) return def;
  return fn(bar->parts[index]);
}
}  // namespace

std::string StatusBar::PartText(int32_t index) const {
  return OnUiValue(std::string(), [&] {
    return PartValue(native(), index, std::string(), [](const StatusWidget::Part& p) { return detail::FromQ(p.text); });
  });
}

std::string StatusBar::PartTip(int32_t index) const {
  return OnUiValue(std::string(), [&] {
    return PartValue(native(), index, std::string(), [](const StatusWidget::Part& p) { return detail::FromQ(p.tip); });
  });
}

int32_t StatusBar::PartIcon(int32_t index) const {
  return OnUiValue(int32_t{-1}, [&] {
    return PartValue(native(), index, int32_t{-1}, [](const StatusWidget::Part& p) { return p.icon; });
  });
}

}  // namespace plat::ui

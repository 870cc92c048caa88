/*
 * Drives a non-editable QComboBox for ComboBox. ParseComboItems splits the item text into text and
 * value pairs, and each value is stored with its item. Item text given before the native window
 * exists is kept and applied in AfterNativeCreated. Setters run on the UI thread through OnUi;
 * getters run through OnUiValue and give -1, 0 or empty text while there is no native window. The
 * selection starts at -1 after creation and after every replacement of the items.
 */
#include "platform/ui/combo.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QStyledItemDelegate>

#include "platform/ui/definition_texts.h"
#include "platform/ui/native.h"

namespace plat::ui {
namespace {

// addItem stores its value argument under this role, so rg_QuXiangMuShuJu must read it back under
// the same role.
constexpr int kValueRole = Qt::UserRole;

// Each row is as tall as the style makes it plus extra pixels, which ApplyNative copies from
// item_height_extra_.
class ExtraHeightDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  int extra = 0;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    s.setHeight(s.height() + extra);
    return s;
  }
};

// Unchecked cast: only widgets made by BuildNative reach it.
QComboBox* ComboOf(QWidget* w) { return static_cast<QComboBox*>(w); }

// Empty text leaves the list empty. Otherwise the parsed items are added, and the index is reset
// to -1 because adding to an empty combo selects item 0.
void ReplaceItems(QComboBox* combo, const std::string& text) {
  combo->clear();
  if (text.empty()) return;
  for (const ComboItem& item : ParseComboItems(text)) combo->addItem(detail::ToQ(item.text), item.value);
  combo->setCurrentIndex(-1);
}

}  // namespace

// With no native window, the text waits for the next creation and replaces any text already kept.
void ComboBox::SetItemsText(std::string_view text) {
  std::string t(text);
  OnUi([&] {
    if (native() != nullptr) {
      ReplaceItems(ComboOf(native()), t);
    } else {
      kept_items_ = t;
      has_kept_items_ = true;
    }
  });
}

void ComboBox::SetCueText(std::string_view cue) {
  std::string c(cue);
  OnUi([&] {
    cue_ = c;
    if (native() != nullptr) ApplyNative(native());
  });
}

void ComboBox::SetItemHeightExtra(int pixels) {
  OnUi([&] {
    item_height_extra_ = pixels;
    if (native() != nullptr) ApplyNative(native());
  });
}

QWidget* ComboBox::BuildNative(QWidget* parent) {
  auto* combo = new QComboBox(parent);
  combo->setEditable(false);
  combo->setMaxVisibleItems(30);
  auto* delegate = new ExtraHeightDelegate(combo);
  combo->setItemDelegate(delegate);
  // A choice the user confirms in the list; posted so that the handler runs
  // after the list has closed and the selection has settled.
  QObject::connect(combo, &QComboBox::activated, combo, [this, combo](int) {
    QMetaObject::invokeMethod(
        combo,
        [this, combo] {
          // Raised only while this combo is still the control's native window, so a posted call
          // that outlives a recreated window does nothing.
          if (native() == combo) SelectionChanged.Raise(this);
        },
        Qt::QueuedConnection);
  });
  return combo;
}

void ComboBox::ApplyNative(QWidget* w) {
  QComboBox* combo = ComboOf(w);
  combo->setPlaceholderText(detail::ToQ(cue_));
  // Changing extra affects the row heights the list computes from then on.
  if (auto* d = dynamic_cast<ExtraHeightDelegate*>(combo->itemDelegate())) d->extra = item_height_extra_;
}

void ComboBox::AfterNativeCreated() {
  QComboBox* combo = ComboOf(native());
  if (has_kept_items_) {
    ReplaceItems(combo, kept_items_);
    kept_items_.clear();
    has_kept_items_ = false;
  }
  // This runs even when no items were kept, so nothing is selected after creation.
  combo->setCurrentIndex(-1);
}

// A drop-down list has no text of its own: setting one changes nothing.
void ComboBox::ApplyText(QWidget*, const std::string&) {}
std::string ComboBox::ReadText(QWidget* w) const {
  QComboBox* combo = ComboOf(w);
  return combo->currentIndex() < 0 ? std::string() : detail::FromQ(combo->currentText());
}

int32_t ComboBox::rg_TianJiaXiangMu(std::string_view text, int32_t value) {
  std::string t(text);
  return OnUiValue(int32_t{-1}, [&] {
    if (native() == nullptr) return int32_t{-1};
    QComboBox* combo = ComboOf(native());
    const int before = combo->count();
    combo->addItem(detail::ToQ(t), value);
    // If addItem added nothing, the result is -1; otherwise it is the old count, for example 3
    // when the box held three items.
    if (combo->count() != before + 1) return int32_t{-1};
    if (before == 0) combo->setCurrentIndex(-1);  // the first item is not selected by itself
    return static_cast<int32_t>(before);
  });
}

int32_t ComboBox::rg_QuXuanZhongXiang() const {
  return OnUiValue(int32_t{-1}, [&] { return native() != nullptr ? int32_t(ComboOf(native())->currentIndex()) : -1; });
}

void ComboBox::rg_ZhiXuanZhongXiang(int32_t index) {
  OnUi([&] {
    if (native() == nullptr) return;
    QComboBox* combo = ComboOf(native());
    // Accepts -1 (clear) up to count-1; for a count of 3, an index of 3 or -2 is ignored.
    if (index < -1 || index >= combo->count()) return;
    combo->setCurrentIndex(index);
  });
}

int32_t ComboBox::rg_QuXiangMuShuJu(int32_t index) const {
  return OnUiValue(int32_t{0}, [&] {
    if (native() == nullptr) return int32_t{0};
    QComboBox* combo = ComboOf(native());
    // An out-of-range index gives 0, which cannot be told apart from a stored value of 0.
    return index >= 0 && index < combo->count() ? int32_t(combo->itemData(index, kValueRole).toInt()) : 0;
  });
}

std::string ComboBox::rg_QuXiangMuWenBen(int32_t index) const {
  return OnUiValue(std::string(), [&] {
    if (native() == nullptr) return std::string();
    QComboBox* combo = ComboOf(native());
    return index >= 0 && index < combo->count() ? detail::FromQ(combo->itemText(index)) : std::string();
  });
}

void ComboBox::rg_QingKongXiangMu() {
  OnUi([&] {
    if (native() != nullptr) ComboOf(native())->clear();
  });
}

int32_t ComboBox::ItemCount() const {
  return OnUiValue(int32_t{0}, [&] { return native() != nullptr ? int32_t(ComboOf(native())->count()) : 0; });
}

}  // namespace plat::ui

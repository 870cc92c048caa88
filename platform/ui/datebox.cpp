/*
 * Holds a date picker's value as "yyyy-MM-dd" text: before the QDateEdit exists it lives in
 * value_, afterwards in the widget itself. SetDate and SetLongFormat run their work through OnUi,
 * and Date reads through OnUiValue. BuildNative makes the popup-calendar edit and clears the
 * memory of earlier raises. AfterNativeCreated wires dateChanged so that only user changes post
 * DateTimeChanged; setting_ marks changes made by SetDate so they are skipped.
 */
#include "platform/ui/datebox.h"

#include <QCalendarWidget>
#include <QDateEdit>

#include "platform/ui/native.h"

namespace plat::ui {
namespace {

constexpr const char kIsoFormat[] = "yyyy-MM-dd";

QDate ParseIso(std::string_view text) {
  // Only texts of exactly ten characters are parsed; any other length gives a null QDate, which
  // SetDate reports as false.
  if (text.size() != 10) return {};
  return QDate::fromString(detail::ToQ(text), kIsoFormat);
}

QDateEdit* EditOf(QWidget* w) { return static_cast<QDateEdit*>(w); }

}  // namespace

bool DateBox::SetDate(std::string_view yyyy_mm_dd) {
  const QDate date = ParseIso(yyyy_mm_dd);
  if (!date.isValid()) return false;
  const std::string text(yyyy_mm_dd);
  OnUi([&] {
    if (native() == nullptr) {
      value_ = text;
      return;
    }
    // setting_ brackets setDate so the dateChanged handler treats this change as coming from code
    // and raises nothing.
    setting_ = true;
    EditOf(native())->setDate(date);
    setting_ = false;
  });
  return true;
}

std::string DateBox::Date() const {
  return OnUiValue(std::string(), [&] {
    if (native() == nullptr) return value_;
    return detail::FromQ(EditOf(native())->date().toString(kIsoFormat));
  });
}

void DateBox::SetLongFormat(bool on) {
  OnUi([&] {
    long_format_ = on;
    if (native() != nullptr) ApplyNative(native());
  });
}

QWidget* DateBox::BuildNative(QWidget* parent) {
  auto* edit = new QDateEdit(parent);
  edit->setCalendarPopup(true);
  edit->calendarWidget()->setGridVisible(false);
  // value_ is written only by SetDate after a successful parse, so a non-empty value here parses
  // to a valid date.
  edit->setDate(value_.empty() ? QDate::currentDate() : ParseIso(value_));
  // A new widget starts with no previous raise, so its first user change is always raised.
  raised_ = false;
  last_raised_.clear();
  return edit;
}

void DateBox::ApplyNative(QWidget* w) {
  EditOf(w)->setDisplayFormat(long_format_ ? QStringLiteral("yyyy'年'M'月'd'日'") : QString(kIsoFormat));
}

void DateBox::AfterNativeCreated() {
  QDateEdit* edit = EditOf(native());
  // Raised for the user's changes only, from a posted message, and only when the
  // value moved away from the one of the previous raise.
  QObject::connect(edit, &QDateEdit::dateChanged, edit, [this, edit](QDate date) {
    // Signals from a widget that has since been replaced are ignored.
    if (native() != edit || setting_) return;
    const std::string value = detail::FromQ(date.toString(kIsoFormat));
    // Example: the user picks A, which is raised; code sets B, which is not raised; the user then
    // picks A again, which equals last_raised_ and is not raised.
    if (raised_ && value == last_raised_) return;
    raised_ = true;
    last_raised_ = value;
    // The raise is queued, and the check inside drops it if the native widget was replaced before
    // it runs.
    QMetaObject::invokeMethod(
        edit,
        [this, edit] {
          if (native() == edit) DateTimeChanged.Raise(this);
        },
        Qt::QueuedConnection);
  });
}

}  // namespace plat::ui

#pragma once
// The date picker: a drop-down calendar holding a local date, today's date at
// creation unless a value was set before.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/window.h"

namespace plat::ui {

class DateBox : public PlatformClass<DateBox, Control> {
 public:
  static constexpr const char kClassName[] = "plat::ui::DateBox";

  // The user changed the value (posted); raised only when it differs from the
  // value at the previous DateTimeChanged of this box (any change counts while
  // none was raised yet).
  SimpleEvent DateTimeChanged;

  // "yyyy-MM-dd". Without a native window the value is stored for the next
  // creation; a text that is no valid date changes nothing (false).
  bool SetDate(std::string_view yyyy_mm_dd);
  // "yyyy-MM-dd": the shown value, or the stored one without a window (empty:
  // today at creation).
  std::string Date() const;
  void SetLongFormat(bool on);

 protected:
  QWidget* BuildNative(QWidget* parent) override;
  void ApplyNative(QWidget* w) override;
  void AfterNativeCreated() override;

 private:
  std::string value_;  // stored value, empty for today
  bool long_format_ = false;
  bool raised_ = false;
  bool setting_ = false;
  std::string last_raised_;
};

}  // namespace plat::ui

#include "platform/ui/datebox.h"

#include <QWidget>

namespace plat::ui {

bool DateBox::SetDate(std::string_view) { return false; }
std::string DateBox::Date() const { return value_; }
void DateBox::SetLongFormat(bool on) { long_format_ = on; }
QWidget* DateBox::BuildNative(QWidget* parent) { return new QWidget(parent); }
void DateBox::ApplyNative(QWidget*) {}
void DateBox::AfterNativeCreated() {}

}  // namespace plat::ui

#pragma once
// The captions of the program's message boxes, and the boxes a page shows: a page
// is not a window of its own, so its boxes are owned by the main window.

#include <cstdint>
#include <string_view>

#include "shell/confirm_code.h"

namespace brenvo {

// The two captions the windows' boxes show; each box keeps the one its window gives it.
inline constexpr char kTipCaption[] = "友情提示";
inline constexpr char kReminderCaption[] = "友情提醒";

// A message box owned by the main window (no owner before start-up).
int32_t MainWindowBox(std::string_view text, int32_t type, std::string_view caption);

// The confirmation code's input box and message box, owned by the main window.
rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::ConfirmationDialogs MainWindowDialogs();

}  // namespace brenvo

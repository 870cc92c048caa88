#pragma once
// The typed confirmation code that guards destructive operations: the user must
// type back a four-digit code shown in the prompt. The input box and message box
// are reached through ConfirmationDialogs, so the rules here hold for any
// window (and for tests without one).

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/ui/boxes.h"
#include "platform/ui/window.h"

namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong {

// Seeds rand() with the tick count the first time any draw needs it in this
// process, and sets rg_SuiJiZhongZiBiaoZhi; later calls never reseed.
void SeedRandomOnce();

// rand() % 9000 + 1000, seeding first if needed: 1000 to 9999.
int32_t DrawConfirmationCode();

enum class CodeComparison {
  kText,     // the typed text must be exactly the code's decimal text
  kInteger,  // the typed text's leading integer must equal the code
};

bool ConfirmationCodeMatches(std::string_view typed, int32_t code, CodeComparison comparison);

// The input box's typed-character filter and password rule (boxes.h).
using plat::ui::InputBoxAcceptsCharacter;
using plat::ui::InputBoxIsPassword;

// What a window offers the confirmation code: its input box (true with the
// typed text when confirmed) and its message box.
struct ConfirmationDialogs {
  std::function<bool(std::string& typed, const std::string& prompt, const std::string& title,
                     const std::string& initial, int32_t kind)>
      ask;
  std::function<void(const std::string& text, int32_t type, const std::string& caption)> tell;
};

// One guarded operation: the prompt is head + code + tail.
struct ConfirmationRequest {
  std::string head;
  std::string tail;
  std::string title;
  int32_t kind = 2;
  CodeComparison comparison = CodeComparison::kText;
  std::string wrong_code_message;
};

// Draws a code, asks for it and compares. True only when the user confirmed
// and the code matches. Cancel returns false and shows nothing; a wrong code
// shows the wrong-code message (type 0, caption "友情提示"). Each call draws a
// new code.
bool rg_FangWuShanYanZhengMa(const ConfirmationDialogs& window, std::string_view head, std::string_view tail,
                             std::string_view title, int32_t kind, CodeComparison comparison,
                             std::string_view wrong_code_message);
bool rg_FangWuShanYanZhengMa(const ConfirmationDialogs& window, const ConfirmationRequest& request);

// The input box and message box of a window (its rg_ShuRuKuang and rg_XinXiKuang).
ConfirmationDialogs DialogsOf(plat::ui::Form& window);
// The confirmation code asked for with the window's own boxes.
bool rg_FangWuShanYanZhengMa(plat::ui::Form& window, std::string_view head, std::string_view tail,
                             std::string_view title, int32_t kind, CodeComparison comparison,
                             std::string_view wrong_code_message);
bool rg_FangWuShanYanZhengMa(plat::ui::Form& window, const ConfirmationRequest& request);

// The guarded operations of the program.
ConfirmationRequest DeleteOperatorConfirmation();
ConfirmationRequest DeleteStaffConfirmation(std::string_view staff_name);
ConfirmationRequest MoveStaffConfirmation(std::string_view from_group, std::string_view to_group);
ConfirmationRequest DeletePlanConfirmation(std::string_view plan_name);
ConfirmationRequest DeleteNumberConfirmation(std::string_view number);
// mode 0 assigned numbers, 1 unassigned numbers, 2 all numbers of the category.
ConfirmationRequest ClearNumbersConfirmation(std::string_view category, int32_t mode);

}  // namespace rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong

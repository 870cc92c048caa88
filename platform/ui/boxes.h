#pragma once
// Message boxes, the timed message box and the input box.
//
// Every box first takes a queued answer of its kind (modal_answers.h) and then
// returns it without showing anything; shown or not, it records its caption and
// text. A box asked for off the UI thread is shown by the UI thread while the
// caller waits for the answer; on the UI thread it runs its own modal loop.
//
// The window operations rg_XinXiKuang and rg_ShuRuKuang are members of Form
// (window.h); they call the free forms below with the form as owner.

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat::ui {

class Form;

// Message box types: buttons in the low four bits, icon in the next four.
inline constexpr int32_t kMbOk = 0x00;
inline constexpr int32_t kMbOkCancel = 0x01;
inline constexpr int32_t kMbAbortRetryIgnore = 0x02;
inline constexpr int32_t kMbYesNoCancel = 0x03;
inline constexpr int32_t kMbYesNo = 0x04;
inline constexpr int32_t kMbRetryCancel = 0x05;
inline constexpr int32_t kMbIconError = 0x10;
inline constexpr int32_t kMbIconQuestion = 0x20;
inline constexpr int32_t kMbIconWarning = 0x30;
inline constexpr int32_t kMbIconInformation = 0x40;

// Button ids (box results).
inline constexpr int32_t kIdOk = 1;
inline constexpr int32_t kIdCancel = 2;
inline constexpr int32_t kIdAbort = 3;
inline constexpr int32_t kIdRetry = 4;
inline constexpr int32_t kIdIgnore = 5;
inline constexpr int32_t kIdYes = 6;
inline constexpr int32_t kIdNo = 7;
inline constexpr int32_t kIdTimeout = 32000;  // the timed box closed itself

// A modal message box owned by owner's top-level window (unowned when owner is
// null or has no native window). The keyboard focus returns to where it was.
// Esc and the close box give Cancel when the box has a Cancel button, OK for a
// box with OK only, and do nothing otherwise.
int32_t MessageBoxFor(Form* owner, std::string_view text, int32_t type, std::string_view caption);

// A message box that closes itself after TimedBoxTimeout() and then returns
// kIdTimeout. Its owner is the program's active window, else its first visible
// top-level window, else none. The focus is not restored.
int32_t rg_DingShiXinXiKuang(std::string_view text, int32_t type, std::string_view caption);

// Process-wide time after which the timed box closes itself: 5000 ms unless a
// test sets another.
void SetTimedBoxTimeout(std::chrono::milliseconds timeout);
std::chrono::milliseconds TimedBoxTimeout();

// The input box: 1 with the entered text in result when confirmed, 0 with an
// empty result otherwise. Kinds: 2 digits and '-', 3 digits '-' and '.', 4 (and
// above) password, anything else plain text.
int32_t InputBoxFor(Form* owner, std::string& result, std::string_view prompt, std::string_view title,
                    std::string_view initial, int32_t kind);

// Typed-character filter of the input box by kind (a kind above 4 counts as
// 4): kind 2 takes digits and '-', kind 3 digits, '-' and '.', every other
// kind takes everything. Editing characters always pass: those below 32
// (Backspace, Enter, Esc, Tab, the Ctrl shortcuts such as paste) and U+007F,
// the text X11 gives the Delete key. Text an input method commits is filtered
// the same way; pasted text is not.
bool InputBoxAcceptsCharacter(int32_t kind, char32_t ch);
bool InputBoxIsPassword(int32_t kind);

// The sound of a refused character, in the input box and in every edit box that
// filters what is typed: QApplication::beep unless a test replaces it.
// SetRefusalBeep returns the one it replaces; null restores the default.
using BeepFunction = void (*)();
void RefusalBeep();
BeepFunction SetRefusalBeep(BeepFunction beep);

// The input box's layouts are given in dialog units of its 8-point dialog
// font. A dialog unit is a quarter of the font's average character width
// horizontally and an eighth of its height vertically; for that font at 96 dpi
// the base units are 6 x 13 pixels, so x px = x * 6 / 4 and y px = y * 13 / 8
// (rounded to nearest), and the result is scaled by the DPI factor like every
// design value.
struct DialogRect {
  int x = 0, y = 0, width = 0, height = 0;
  friend bool operator==(const DialogRect&, const DialogRect&) = default;
};
struct InputBoxLayout {
  int width = 0, height = 0;  // client size
  bool has_prompt = false;
  DialogRect frame;  // sunken frame around the prompt (with prompt only)
  DialogRect prompt;
  DialogRect edit;  // the plain and the password edit box
  DialogRect ok;
  DialogRect cancel;
};
// The layout in dialog units: with prompt 252 x 92, without 214 x 56.
InputBoxLayout InputBoxLayoutFor(bool with_prompt);
// The same layout in pixels at the current DPI factor.
InputBoxLayout InputBoxLayoutInPixels(bool with_prompt);
int DialogUnitsToPixelsX(int dialog_units);
int DialogUnitsToPixelsY(int dialog_units);

// Caption of the input box when the caller gives no title.
inline constexpr const char kInputBoxCaption[] = "请输入：";

}  // namespace plat::ui

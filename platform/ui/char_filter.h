#pragma once
// Inside the window layer: the pieces shared by the edit boxes that filter
// typed characters (the input box, an edit box in digits-and-"-" mode).

#include <QString>
#include <functional>

class QInputMethodEvent;

namespace plat::ui {

// Characters of editing keys rather than of text: below 32, and U+007F (the
// text X11 gives the Delete key).
bool IsEditingCharacter(char32_t ch);

// The digits 0 to 9 and '-'.
bool AcceptsDigitOrDash(char32_t ch);

// text without the characters accepts refuses; *refused is set when one was
// left out.
QString KeepAccepted(const QString& text, const std::function<bool(char32_t)>& accepts, bool* refused);

// Leaves the refused characters out of the text an input method commits; true
// when one was left out (the caller beeps).
bool FilterInputMethodCommit(QInputMethodEvent* event, const std::function<bool(char32_t)>& accepts);

}  // namespace plat::ui

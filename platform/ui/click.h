#pragma once
// Raising a button's Clicked event from code.

#include "platform/ui/controls.h"

namespace plat::ui {

// Raises the Clicked event of a button (push button, super button, check box,
// link) at once, on the calling thread, with the button as the sender, as a
// real click would. Its enabled and visible states are not consulted; nothing
// happens when no handler is bound or the handler's window object is gone.
template <class Button>
void rg_ChuFaDanJi(Button& button) {
  button.Clicked.Raise(&button);
}

}  // namespace plat::ui

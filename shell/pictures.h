#pragma once
// The program's pictures by resource number, the usual set-up of a page's tool
// buttons, the colours of the dialogs' coloured buttons and the header blue.

#include "platform/ui/controls.h"

namespace brenvo {

// The dark blue of the header bands of the login and main windows.
inline constexpr plat::ui::Color kHeaderBlue = plat::ui::Rgb(0, 60, 119);

// The picture of a resource number; an empty image for an unknown number.
plat::ui::Image ResourcePicture(int number);

// Caption, tip, raised push-button style and the picture for the button's
// normal state, and with all_states also for its hover and disabled states.
void SetUpToolButton(plat::ui::SuperButton& button, const char* caption, const char* tip, int picture,
                     bool all_states = true);

// White text in every state on the normal back colour, hot on hover; focused as
// normal, or its own colour.
plat::ui::SuperButton::Colors ButtonColors(plat::ui::Color normal, plat::ui::Color hot);
plat::ui::SuperButton::Colors ButtonColors(plat::ui::Color normal, plat::ui::Color hot, plat::ui::Color focused);

}  // namespace brenvo

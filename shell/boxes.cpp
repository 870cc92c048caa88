#include "shell/boxes.h"

#include <string>

#include "platform/ui/boxes.h"
#include "shell/main_window_link.h"

namespace brenvo {

int32_t MainWindowBox(std::string_view text, int32_t type, std::string_view caption) {
  return plat::ui::MessageBoxFor(MainWindowForm(), text, type, caption);
}

rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::ConfirmationDialogs MainWindowDialogs() {
  rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::ConfirmationDialogs d;
  // The owner is looked up at each box: the main window may come or go in between.
  d.ask = [](std::string& typed, const std::string& prompt, const std::string& title, const std::string& initial,
             int32_t kind) {
    return plat::ui::InputBoxFor(MainWindowForm(), typed, prompt, title, initial, kind) == 1;
  };
  d.tell = [](const std::string& text, int32_t type, const std::string& caption) {
    plat::ui::MessageBoxFor(MainWindowForm(), text, type, caption);
  };
  return d;
}

}  // namespace brenvo

#include "platform/ui/menus.h"

#include "platform/ui/modal_answers.h"

namespace plat::ui {

bool MenuObject::rg_ShengChengCaiDan() {
  model_ = ParseMenuDefinition(MenuDefinition());
  return model_.has_value();
}

void MenuObject::Install(Form&, QWidget*) {}

int32_t MenuObject::PopUp(int, int, int, Form&) { return -1; }
int32_t MenuObject::PopUpAtCursor(int, Form&) { return -1; }

void ChooseNextPopupCommand(int32_t command_id) { QueueModalAnswer(ModalKind::kPopupMenu, {command_id, {}}); }
bool TriggerMenuCommand(Form&, int32_t) { return false; }
bool PressMenuAccelerator(Form&, int32_t, bool, bool) { return false; }
std::vector<ShownMenuEntry> ShownMenuBar(Form&) { return {}; }
int ShownAcceleratorCount(Form&) { return 0; }

}  // namespace plat::ui

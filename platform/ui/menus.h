#pragma once
// Menu objects: a menu bar with accelerators built from a menu definition text
// (menu_text.h), and pop-up lists of its top entries.
//
//   class rg_CaiChan_X : public plat::Generated<rg_CaiChan_X, plat::ui::MenuObject> {
//    public:
//     static constexpr const char kClassName[] = "...::rg_CaiChan_X";
//     std::string MenuDefinition() const override { return ...; }
//   };
//   rg_CaiChan_X menu;
//   menu.rg_ShengChengCaiDan();
//   window.CreateAsMainWindow(&menu);
//
// Chosen items and accelerators raise the owner form's MenuCommand with the
// item's command id; top entries never send one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/menu_text.h"
#include "platform/ui/window.h"

namespace plat::ui {

class MenuObject : public PlatformClass<MenuObject, Menu> {
 public:
  static constexpr const char kClassName[] = "plat::ui::MenuObject";

  // The menu definition text of the class.
  virtual std::string MenuDefinition() const { return std::string(); }

  // Builds the menu from MenuDefinition(): true when it was built. A text that
  // breaks a rule leaves the object without a menu (and without accelerators).
  bool rg_ShengChengCaiDan();
  bool HasMenu() const { return model_.has_value(); }
  // The built menu (null without one).
  const MenuModel* Model() const { return model_ ? &*model_ : nullptr; }

  // Puts the menu bar and the accelerators on the window's top-level widget
  // (nothing without a built menu).
  void Install(Form& form, QWidget* top_level) override;

  // Shows the list of top entry top_index at the screen point (pixels) with
  // owner as the receiver of the command, and waits until it closes. The chosen
  // command goes to owner's MenuCommand and is returned; 0 when nothing was
  // chosen (then nothing happens); -1 without a built menu or such an entry.
  // Asked for on a worker, the UI thread shows it and the worker waits.
  int32_t PopUp(int top_index, int screen_x, int screen_y, Form& owner);
  // PopUp at the mouse pointer, 3 pixels to the right and down.
  int32_t PopUpAtCursor(int top_index, Form& owner);

 private:
  std::optional<MenuModel> model_;
};

// ---- for tests ---------------------------------------------------------------

// The next pop-up list chooses this command without showing (0: the user
// chooses nothing). Safe from any thread; cleared with ClearModalAnswers.
void ChooseNextPopupCommand(int32_t command_id);

// Chooses the item with this command id in the menu bar installed on the
// form's current native window, as a click on it would. False when the form
// has no menu bar, no enabled item has that id, or the id is a top entry's.
bool TriggerMenuCommand(Form& form, int32_t command_id);

// Presses the accelerator key (Windows virtual-key code) with Ctrl and Shift as
// given on the form's current native window. False when no accelerator of the
// form has that combination or it belongs to a greyed item.
bool PressMenuAccelerator(Form& form, int32_t key, bool ctrl, bool shift);

// The menu bar shown by the form's current native window: its top entries and
// their lists as the user sees them (empty when the window has no menu bar).
struct ShownMenuEntry {
  std::string caption;
  bool separator = false;
  bool checked = false;
  bool enabled = true;
  int32_t command_id = 0;  // 0 for separators and entries that open a list
  std::vector<ShownMenuEntry> children;
};
std::vector<ShownMenuEntry> ShownMenuBar(Form& form);
// Number of accelerators active on the form's current native window.
int ShownAcceleratorCount(Form& form);

}  // namespace plat::ui

#pragma once
// Menu definition texts: a first field "1", then eleven newline-separated fields
// per item (level, caption, name, command id, description, key name, Ctrl,
// Shift, separator, checked, disabled). Parsed here into a menu model; the
// toolkit turns the model into a native menu bar and accelerator table.

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat::ui {

struct MenuItem {
  enum class Kind { kItem, kSeparator, kPopup };
  Kind kind = Kind::kItem;
  std::string caption;             // as shown; an item with an accelerator has "\t" and the key text appended
  std::string name;                // kept, never used
  int32_t command_id = 0;          // sent when an item is chosen; popups send nothing
  std::string description;         // kept with the item; nothing shows it
  bool checked = false;            // items only
  bool disabled = false;           // items and popups
  std::vector<MenuItem> children;  // popups only
};

struct MenuAccelerator {
  int32_t key = 0;  // Windows virtual-key code
  bool ctrl = false;
  bool shift = false;
  int32_t command_id = 0;
};

struct MenuModel {
  std::vector<MenuItem> bar;  // the top entries, each a popup
  std::vector<MenuAccelerator> accelerators;
};

// Virtual-key code of a menu key name (compared without regard to case), or -1
// for a name outside the list.
int32_t MenuKeyCode(std::string_view key_name);

// The text shown after the tab in the caption of an item with an accelerator,
// for example "Ctrl+Shift+F5".
std::string MenuAcceleratorText(std::string_view key_name, bool ctrl, bool shift);

// The parsing half of rg_ShengChengCaiDan: the whole menu, or nothing at all
// when the first field is not 1 or any record breaks a rule.
std::optional<MenuModel> ParseMenuDefinition(std::string_view rg_CaiDanDingYiWenBen);

// A menu definition text: "1", then the records' fields, each after a line feed.
std::string JoinMenuRecords(std::initializer_list<std::array<const char*, 11>> records);

}  // namespace plat::ui

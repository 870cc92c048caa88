/*
 * Reads menu definition text into a MenuModel of menu-bar popups, nested items and keyboard
 * accelerators. ParseMenuDefinition splits the text into fields, requires the leading version
 * field to be 1, and reads each group of kRecordFields fields as a Record. It then nests the
 * records by level using a stack of open popups. CanonicalKeyName normalises key names for both
 * MenuKeyCode and MenuAcceleratorText, so any accepted spelling of a key yields one code and one
 * caption text.
 */
#include "platform/ui/menu_text.h"

#include <array>
#include <set>
#include <tuple>
#include <utility>

#include "platform/text/ascii.h"
#include "platform/ui/definition_texts.h"

namespace plat::ui {

namespace {

struct KeyName {
  const char* name;
  int32_t code;
};

// Names other than the digits, the letters and F1 to F16.
constexpr KeyName kNamedKeys[] = {
    {"Break", 3},     {"Backspace", 8},    {"Tab", 9},    {"PadCenter", 12}, {"Enter", 13},   {"Shift", 16},
    {"Ctrl", 17},     {"Alt", 18},         {"Pause", 19}, {"CapsLock", 20},  {"ESC", 27},     {"Space", 32},
    {"PageUp", 33},   {"PageDown", 34},    {"End", 35},   {"Home", 36},      {"Left", 37},    {"Up", 38},
    {"Right", 39},    {"Down", 40},        {"Ins", 45},   {"Del", 46},       {"PadMul", 106}, {"PadPlus", 107},
    {"NumLock", 144}, {"ScrollLock", 145}, {";", 186},    {"=", 187},        {",", 188},      {"-", 189},
    {".", 190},       {"/", 191},          {"`", 192},    {"[", 219},        {"\\", 220},     {"]", 221},
    {"'", 222},
};

// Uppercases ASCII letters only; other bytes pass through unchanged.
char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

using plat::text::SameAsciiName;

// The key name as the list spells it, or empty for an invalid name.
std::string CanonicalKeyName(std::string_view key) {
  // A single letter or digit, uppercased: "q" gives "Q".
  if (key.size() == 1) {
    const char c = Upper(key[0]);
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) return std::string(1, c);
  }
  // F followed by one or two digits without a leading zero, from 1 to 16: "f12" gives "F12". "F0",
  // "F07", "F17" and "F123" fall through to the named keys and, not found there, give empty.
  if (key.size() >= 2 && Upper(key[0]) == 'F') {
    bool digits = key.size() <= 3;
    for (size_t i = 1; i < key.size() && digits; ++i) digits = key[i] >= '0' && key[i] <= '9';
    if (digits && key[1] != '0') {
      const int n = ReadLeadingInt(key.substr(1));
      if (n >= 1 && n <= 16) return "F" + std::to_string(n);
    }
  }
  // Otherwise, a name from the table matched with SameAsciiName; the table's own spelling is
  // returned.
  for (const KeyName& k : kNamedKeys) {
    if (SameAsciiName(key, k.name)) return k.name;
  }
  return {};
}

// Fields per record: level, caption, name, command id, description and key, then the ctrl, shift,
// separator, checked and disabled flags.
constexpr size_t kRecordFields = 11;

struct Record {
  int32_t level = 0;
  std::string caption;
  std::string name;
  int32_t command_id = 0;
  std::string description;
  std::string key;  // canonical spelling, empty for none
  int32_t key_code = 0;
  bool ctrl = false;
  bool shift = false;
  bool separator = false;
  bool checked = false;
  bool disabled = false;
};

// Accepts only "1" and "0"; any other text fails the record.
bool ReadFlag(const std::string& field, bool& flag) {
  if (field == "1") {
    flag = true;
    return true;
  }
  if (field == "0") {
    flag = false;
    return true;
  }
  return false;
}

// Reads one record from f[0] to f[10]; any rejected field discards the whole record. A
// non-separator needs a caption and a command id from 1 to 65535, and a key, when given, must be a
// valid name.
std::optional<Record> ReadRecord(const std::string* f) {
  Record r;
  r.level = ReadLeadingInt(f[0]);
  if (r.level < 0) return std::nullopt;
  r.caption = f[1];
  r.name = f[2];
  r.command_id = ReadLeadingInt(f[3]);
  r.description = f[4];
  if (!ReadFlag(f[6], r.ctrl) || !ReadFlag(f[7], r.shift) || !ReadFlag(f[8], r.separator) ||
      !ReadFlag(f[9], r.checked) || !ReadFlag(f[10], r.disabled)) {
    return std::nullopt;
  }
  if (!r.separator && (r.caption.empty() || r.command_id < 1 || r.command_id > 65535)) return std::nullopt;
  if (!f[5].empty()) {
    r.key = CanonicalKeyName(f[5]);
    if (r.key.empty()) return std::nullopt;
    r.key_code = MenuKeyCode(r.key);
  }
  return r;
}

// Builds a popup entry from a record; a popup takes no check mark.
MenuItem Popup(const Record& r) {
  MenuItem m;
  m.kind = MenuItem::Kind::kPopup;
  m.caption = r.caption;
  m.name = r.name;
  m.command_id = r.command_id;
  m.description = r.description;
  m.disabled = r.disabled;  // a list's checked field is ignored
  return m;
}

}  // namespace

// Builds definition text from the version field "1" followed by each field of each record, every
// field placed after a newline.
std::string JoinMenuRecords(std::initializer_list<std::array<const char*, kRecordFields>> records) {
  std::string text = "1";
  for (const auto& r : records) {
    for (const char* field : r) {
      text.push_back('\n');
      text.append(field);
    }
  }
  return text;
}

// A letter or digit gives its character code ("A" gives 65). F1 to F16 give 111 plus the number
// (F5 gives 116). Other names give their table code, and an invalid name gives -1.
int32_t MenuKeyCode(std::string_view key_name) {
  const std::string key = CanonicalKeyName(key_name);
  if (key.empty()) return -1;
  if (key.size() == 1 && ((key[0] >= '0' && key[0] <= '9') || (key[0] >= 'A' && key[0] <= 'Z'))) return key[0];
  if (key.size() >= 2 && key[0] == 'F' && key[1] >= '1' && key[1] <= '9') return 111 + ReadLeadingInt(key.substr(1));
  for (const KeyName& k : kNamedKeys) {
    if (key == k.name) return k.code;
  }
  return -1;
}

// ("f3", true, true) gives "Ctrl+Shift+F3"; an invalid key name is kept as written.
std::string MenuAcceleratorText(std::string_view key_name, bool ctrl, bool shift) {
  std::string text;
  if (ctrl) text += "Ctrl+";
  if (shift) text += "Shift+";
  const std::string key = CanonicalKeyName(key_name);
  text += key.empty() ? std::string(key_name) : key;
  return text;
}

// A bad record, or a missing or different version, rejects the whole text.
std::optional<MenuModel> ParseMenuDefinition(std::string_view rg_CaiDanDingYiWenBen) {
  const std::vector<std::string> fields = SplitDefinitionFields(rg_CaiDanDingYiWenBen);
  if (fields.empty() || ReadLeadingInt(fields[0]) != 1) return std::nullopt;

  std::vector<Record> records;
  // Steps by kRecordFields from field 1. With 25 fields, records start at fields 1 and 12, and
  // fields 23 and 24 are ignored as too few for a record.
  for (size_t i = 1; i + kRecordFields <= fields.size(); i += kRecordFields) {
    std::optional<Record> r = ReadRecord(&fields[i]);
    if (!r) return std::nullopt;
    records.push_back(std::move(*r));
  }

  // Lists still being filled, outermost first. A record closes every open list
  // whose level is not below its own; what is left open on top is its parent.
  MenuModel model;
  std::vector<std::pair<int32_t, MenuItem>> open;
  // Accelerator keys already taken, keyed by code, ctrl and shift.
  std::set<std::tuple<int32_t, bool, bool>> claimed;
  auto close_innermost = [&] {
    MenuItem done = std::move(open.back().second);
    open.pop_back();
    if (open.empty()) {
      model.bar.push_back(std::move(done));
    } else {
      open.back().second.children.push_back(std::move(done));
    }
  };

  for (size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    while (!open.empty() && r.level <= open.back().first) close_innermost();
    // A record with nothing open is a menu-bar entry and always becomes a popup, even without
    // children.
    if (open.empty()) {
      if (r.separator) return std::nullopt;  // a menu bar entry cannot be a separator line
      open.emplace_back(r.level, Popup(r));
      continue;
    }
    MenuItem& list = open.back().second;
    if (r.separator) {
      MenuItem line;
      line.kind = MenuItem::Kind::kSeparator;
      line.name = r.name;
      line.description = r.description;
      list.children.push_back(std::move(line));
      continue;
    }
    // A record followed by a deeper one opens a popup. With levels 0, 1, 2, 1, the first level-1
    // record becomes a popup holding the level-2 item, and the next level-1 record closes it.
    if (i + 1 < records.size() && records[i + 1].level > r.level) {
      open.emplace_back(r.level, Popup(r));
      continue;
    }
    MenuItem item;
    item.caption = r.caption;
    item.name = r.name;
    item.command_id = r.command_id;
    item.description = r.description;
    item.checked = r.checked;
    item.disabled = r.disabled;
    if (!r.key.empty()) {
      // Only the first item with a given key and modifiers registers an accelerator. Later items
      // still show the key text in their caption.
      if (claimed.insert({r.key_code, r.ctrl, r.shift}).second) {
        model.accelerators.push_back({r.key_code, r.ctrl, r.shift, r.command_id});
      }
      // The accelerator text follows a tab in the caption.
      item.caption += '\t';
      item.caption += MenuAcceleratorText(r.key, r.ctrl, r.shift);
    }
    list.children.push_back(std::move(item));
  }
  while (!open.empty()) close_innermost();
  return model;
}

}  // namespace plat::ui

#pragma once
// Definition texts of lists, status bars and combo boxes: newline-separated
// fields taken in fixed-size groups. Plain data here; the controls apply it.
//
// Splitting: an empty text has no fields; every line feed ends a field, so two
// in a row give an empty field and one at the very end gives a final empty
// field. Fields left over after the last whole group are ignored. Numeric
// fields read as their leading decimal integer.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::ui {

// Leading blanks skipped, an optional sign, then digits up to the first other
// character; 0 when there are none. Values beyond 32 bits stop at the nearest
// limit.
int32_t ReadLeadingInt(std::string_view text);

std::vector<std::string> SplitDefinitionFields(std::string_view text);

// ---- list column text (rg_LieDingYiWenBen): five fields per column ----------

enum class ColumnAlignment { kLeft, kCentre, kRight };

struct ListColumn {
  bool image_on_right = false;                         // field 1 non-zero
  int32_t image = -1;                                  // field 2: header image index, -1 for none
  ColumnAlignment alignment = ColumnAlignment::kLeft;  // field 3: 2 right, 1 centre, else left
  int32_t width = 0;                                   // field 4: pixels, never scaled
  std::string title;                                   // field 5
};

std::vector<ListColumn> ParseListColumns(std::string_view rg_LieDingYiWenBen);

// ---- status-bar part text (rg_FenQuDingYiWenBen): five fields per part -------

inline constexpr int32_t kStatusPartNoBorder = 256;

struct StatusPart {
  int32_t width = 0;  // field 1
  int32_t style = 0;  // field 2: 0 sunken, 256 no border
  int32_t icon = -1;  // field 3: image-list index; -1 (or out of range) none
  std::string text;   // field 4
  std::string tip;    // field 5
  // Running sum of the widths; -1 (to the end of the bar) for the first part
  // with a negative width, and 0 for every part after it.
  int32_t right_edge = 0;
};

struct StatusBarLayout {
  bool simple_mode = true;  // no whole part: the bar shows no parts
  std::vector<StatusPart> parts;
};

StatusBarLayout ParseStatusBarParts(std::string_view rg_FenQuDingYiWenBen);

// Replaces part `index`'s text field in the stored text, leaving every other
// byte alone. An index outside the whole parts changes nothing (false). A line
// feed inside the new text would shift every later field, so it is stored as a
// blank.
bool ReplaceStatusPartText(std::string& rg_FenQuDingYiWenBen, int32_t index, std::string_view text);

// Replaces the icon field of part 1 (the second part) by the decimal text of
// icon; false, changing nothing, when the text has fewer than two parts.
bool ReplaceStatusPartIcon(std::string& rg_FenQuDingYiWenBen, int32_t icon);

// ---- combo item text (rg_XiangMuDingYiWenBen): two fields per item -----------

struct ComboItem {
  std::string text;   // field 1 without trailing characters of code 32 or below
  int32_t value = 0;  // field 2
};

std::vector<ComboItem> ParseComboItems(std::string_view rg_XiangMuDingYiWenBen);

}  // namespace plat::ui

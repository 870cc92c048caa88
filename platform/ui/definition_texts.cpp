/*
 * Parses and edits newline-separated definition texts. FieldSpans finds each field's offset and
 * length, SplitDefinitionFields copies the fields out, and each parser walks them in whole groups,
 * reading numbers with ReadLeadingInt. The Replace functions recompute the spans over the stored
 * text and splice a single field in place, so every other byte is left as it was.
 */
#include "platform/ui/definition_texts.h"

#include <limits>
#include <utility>

#include "platform/text/ascii.h"

namespace plat::ui {

namespace {

// Offsets and lengths of the fields, in the same splitting as SplitDefinitionFields.
std::vector<std::pair<size_t, size_t>> FieldSpans(std::string_view text) {
  std::vector<std::pair<size_t, size_t>> spans;
  // An empty text has no fields, but "a\n\nb\n" gives the spans (0,1), (2,0), (3,1) and (5,0): a
  // trailing empty field follows the last line feed.
  if (text.empty()) return spans;
  size_t start = 0;
  for (;;) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) {
      spans.emplace_back(start, text.size() - start);
      return spans;
    }
    spans.emplace_back(start, end - start);
    start = end + 1;
  }
}

// Each status part has five fields; within a group, index 2 is the icon and index 3 is the text.
constexpr size_t kStatusGroup = 5;
constexpr size_t kStatusIconField = 2;
constexpr size_t kStatusTextField = 3;

bool ReplaceField(std::string& text, size_t field, std::string_view with) {
  auto spans = FieldSpans(text);
  // A field number past the last field leaves the text unchanged.
  if (field >= spans.size()) return false;
  text.replace(spans[field].first, spans[field].second, with);
  return true;
}

}  // namespace

int32_t ReadLeadingInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && plat::text::AsciiBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Clamping at 2^31 keeps value*10+9 well inside int64 and lets negation reach INT32_MIN. For
    // example, "-99999999999" gives -2147483648 and "3000000000" gives 2147483647.
    if (value > kMax + 1) value = kMax + 1;  // keep going over the digits, but stay bounded
  }
  if (negative) return static_cast<int32_t>(-value);  // -2^31 fits
  return static_cast<int32_t>(value > kMax ? kMax : value);
}

std::vector<std::string> SplitDefinitionFields(std::string_view text) {
  std::vector<std::string> fields;
  for (auto [start, length] : FieldSpans(text)) fields.emplace_back(text.substr(start, length));
  return fields;
}

std::vector<ListColumn> ParseListColumns(std::string_view rg_LieDingYiWenBen) {
  const std::vector<std::string> f = SplitDefinitionFields(rg_LieDingYiWenBen);
  std::vector<ListColumn> columns;
  // Only whole groups count: seven fields give one column, and the last two fields are dropped.
  for (size_t i = 0; i + 5 <= f.size(); i += 5) {
    ListColumn c;
    c.image_on_right = ReadLeadingInt(f[i]) != 0;
    c.image = ReadLeadingInt(f[i + 1]);
    // Any value other than 1 or 2, including negatives, means left alignment.
    switch (ReadLeadingInt(f[i + 2])) {
      case 2:
        c.alignment = ColumnAlignment::kRight;
        break;
      case 1:
        c.alignment = ColumnAlignment::kCentre;
        break;
      default:
        c.alignment = ColumnAlignment::kLeft;
    }
    c.width = ReadLeadingInt(f[i + 3]);
    c.title = f[i + 4];
    columns.push_back(std::move(c));
  }
  return columns;
}

StatusBarLayout ParseStatusBarParts(std::string_view rg_FenQuDingYiWenBen) {
  const std::vector<std::string> f = SplitDefinitionFields(rg_FenQuDingYiWenBen);
  StatusBarLayout bar;
  // The running sum is int64 so that many large widths cannot overflow before being clamped to
  // INT32_MAX.
  int64_t edge = 0;
  bool reached_end = false;
  for (size_t i = 0; i + kStatusGroup <= f.size(); i += kStatusGroup) {
    StatusPart p;
    p.width = ReadLeadingInt(f[i]);
    p.style = ReadLeadingInt(f[i + 1]);
    p.icon = ReadLeadingInt(f[i + 2]);
    p.text = f[i + 3];
    p.tip = f[i + 4];
    // For widths 100, 50, -1 and 30, the right edges are 100, 150, -1 and 0; parts after the first
    // negative width keep the default of 0.
    if (!reached_end) {
      if (p.width < 0) {
        p.right_edge = -1;
        reached_end = true;
      } else {
        edge += p.width;
        constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
        p.right_edge = static_cast<int32_t>(edge > kMax ? kMax : edge);
      }
    }
    bar.parts.push_back(std::move(p));
  }
  // With no whole group, the bar shows no parts.
  bar.simple_mode = bar.parts.empty();
  return bar;
}

bool ReplaceStatusPartText(std::string& rg_FenQuDingYiWenBen, int32_t index, std::string_view text) {
  // Integer division drops a partial trailing group, so only whole parts can be indexed.
  const size_t parts = FieldSpans(rg_FenQuDingYiWenBen).size() / kStatusGroup;
  if (index < 0 || static_cast<size_t>(index) >= parts) return false;
  std::string stored(text);
  // Line feeds become blanks so the number of fields, and the position of every later field, stays
  // the same.
  for (char& c : stored) {
    if (c == '\n') c = ' ';
  }
  return ReplaceField(rg_FenQuDingYiWenBen, static_cast<size_t>(index) * kStatusGroup + kStatusTextField, stored);
}

bool ReplaceStatusPartIcon(std::string& rg_FenQuDingYiWenBen, int32_t icon) {
  const size_t parts = FieldSpans(rg_FenQuDingYiWenBen).size() / kStatusGroup;
  // Part 1 needs at least ten fields; its icon field is field 7 (5 + 2).
  if (parts < 2) return false;
  return ReplaceField(rg_FenQuDingYiWenBen, kStatusGroup + kStatusIconField, std::to_string(icon));
}

std::vector<ComboItem> ParseComboItems(std::string_view rg_XiangMuDingYiWenBen) {
  const std::vector<std::string> f = SplitDefinitionFields(rg_XiangMuDingYiWenBen);
  std::vector<ComboItem> items;
  // Fields are taken in text/value pairs, and an odd last field is ignored.
  for (size_t i = 0; i + 2 <= f.size(); i += 2) {
    ComboItem item;
    item.text = f[i];
    while (!item.text.empty() && static_cast<unsigned char>(item.text.back()) <= 32) item.text.pop_back();
    item.value = ReadLeadingInt(f[i + 1]);
    items.push_back(std::move(item));
  }
  return items;
}

}  // namespace plat::ui

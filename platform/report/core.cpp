/*
 * Turns a JSON report template and a JSON data document into a paged table. ParseTemplate
 * validates the template into a Template. ParseReportData takes one text value per template column
 * from each object in the data member's array. BuildTable copies headings, widths and alignments
 * and formats numeric cells, and Paginate splits the rows over pages of the given metrics. Both
 * parsers run the text through ParseStrict, stop at the first problem, write it to the optional
 * error string and return nullopt.
 */
#include "platform/report/core.h"

#include <json/json.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>
#include <memory>
#include <set>

#include "platform/text/reply_utf8.h"

namespace report {

namespace {

// Every caller may pass a null error pointer; the message is then dropped.
void SetError(std::string* error, std::string text) {
  if (error != nullptr) *error = std::move(text);
}

// Strict JSON: no comments, no trailing text, duplicate keys refused.
bool ParseStrict(std::string_view text, Json::Value* out, std::string* error) {
  Json::CharReaderBuilder b;
  // The three settings are written after strictMode, so they hold whatever strictMode set for
  // them.
  Json::CharReaderBuilder::strictMode(&b.settings_);
  b["rejectDupKeys"] = true;
  b["failIfExtra"] = true;
  b["stackLimit"] = 64;
  std::unique_ptr<Json::CharReader> reader(b.newCharReader());
  std::string errs;
  try {
    if (!reader->parse(text.data(), text.data() + text.size(), out, &errs)) {
      SetError(error, "not valid JSON: " + errs);
      return false;
    }
  } catch (const std::exception& e) {
    // Nesting deeper than the stack limit is thrown, not reported.
    SetError(error, std::string("not valid JSON: ") + e.what());
    return false;
  }
  return true;
}

// Examples: "_a1" and "total" pass, while "1a", "a-b" and the empty string fail; the length is
// capped at kMaxNameBytes.
bool IsIdentifier(const std::string& s) {
  if (s.empty() || s.size() > kMaxNameBytes) return false;
  for (size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
    const bool digit = c >= '0' && c <= '9';
    if (!(letter || (digit && i > 0))) return false;
  }
  return true;
}

bool HasControlCharacter(const std::string& s) {
  // The cast to unsigned char lets UTF-8 bytes of 0x80 and above pass; only C0 controls and DEL
  // fail.
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// Checks that obj holds only the allowed keys and every required one.
bool CheckKeys(const Json::Value& obj, const std::set<std::string>& allowed, const std::set<std::string>& required,
               const std::string& where, std::string* error) {
  // Unknown keys are reported before missing ones, so "titel" in place of "title" reports the
  // unknown key "titel".
  for (const std::string& key : obj.getMemberNames()) {
    if (allowed.count(key) == 0) {
      SetError(error, where + ": unknown key \"" + key + "\"");
      return false;
    }
  }
  for (const std::string& key : required) {
    if (!obj.isMember(key)) {
      SetError(error, where + ": missing key \"" + key + "\"");
      return false;
    }
  }
  return true;
}

bool ReadText(const Json::Value& v, const std::string& what, std::string* out, std::string* error) {
  if (!v.isString()) {
    SetError(error, what + " is not a string");
    return false;
  }
  *out = v.asString();
  // The limit counts bytes of the UTF-8 text, not characters.
  if (out->size() > kMaxTitleBytes || HasControlCharacter(*out)) {
    SetError(error, what + " is too long or holds control characters");
    return false;
  }
  return true;
}

// Null and arrays or objects give an empty cell. Reals use to_chars' shortest round-trip form, for
// example 2.5 gives "2.5" and 1e21 gives "1e+21".
std::string ValueText(const Json::Value& v) {
  switch (v.type()) {
    case Json::nullValue:
      return {};
    case Json::stringValue:
      return v.asString();
    case Json::intValue:
      return std::to_string(v.asLargestInt());
    case Json::uintValue:
      return std::to_string(v.asLargestUInt());
    case Json::booleanValue:
      return v.asBool() ? "true" : "false";
    case Json::realValue: {
      char buf[64];
      auto r = std::to_chars(buf, buf + sizeof buf, v.asDouble());
      return std::string(buf, r.ptr);
    }
    default:
      return {};
  }
}

// "-12.50" and "7" pass. "1.", ".5", "+1", "1e3" and anything longer than 64 characters fail, so
// only these forms reach from_chars in FormatCell.
bool IsPlainDecimal(const std::string& s) {
  size_t i = 0;
  if (i < s.size() && s[i] == '-') ++i;
  size_t digits = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++digits;
  if (digits == 0) return false;
  if (i < s.size() && s[i] == '.') {
    ++i;
    size_t frac = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i, ++frac;
    if (frac == 0) return false;
  }
  return i == s.size() && s.size() <= 64;
}

}  // namespace

std::optional<Template> ParseTemplate(std::string_view text, std::string* error) {
  if (text.size() > kMaxTemplateBytes) {
    SetError(error, "larger than 64 KiB");
    return std::nullopt;
  }
  // The byte-order mark is stripped after the size check, so it counts toward the limit.
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  if (!plat::text::IsUtf8(text)) {
    SetError(error, "not UTF-8");
    return std::nullopt;
  }
  Json::Value root;
  if (!ParseStrict(text, &root, error)) return std::nullopt;
  if (!root.isObject()) {
    SetError(error, "the root is not an object");
    return std::nullopt;
  }
  if (!CheckKeys(root, {"format", "title", "data", "orientation", "columns"}, {"format", "title", "data", "columns"},
                 "template", error)) {
    return std::nullopt;
  }
  if (!root["format"].isString() || root["format"].asString() != kTemplateFormat) {
    SetError(error, std::string("format is not \"") + kTemplateFormat + "\"");
    return std::nullopt;
  }
  Template t;
  if (!ReadText(root["title"], "title", &t.title, error)) return std::nullopt;
  if (!root["data"].isString() || !IsIdentifier(root["data"].asString())) {
    SetError(error, "data is not a member name");
    return std::nullopt;
  }
  t.data_member = root["data"].asString();
  // When orientation is absent, the Template keeps its default.
  if (root.isMember("orientation")) {
    const Json::Value& o = root["orientation"];
    if (o.isString() && o.asString() == "portrait") {
      t.orientation = Orientation::kPortrait;
    } else if (o.isString() && o.asString() == "landscape") {
      t.orientation = Orientation::kLandscape;
    } else {
      SetError(error, "orientation is neither \"portrait\" nor \"landscape\"");
      return std::nullopt;
    }
  }
  const Json::Value& cols = root["columns"];
  if (!cols.isArray() || cols.empty() || cols.size() > static_cast<Json::ArrayIndex>(kMaxColumns)) {
    SetError(error, "columns is not an array of 1 to 32 columns");
    return std::nullopt;
  }
  for (Json::ArrayIndex i = 0; i < cols.size(); ++i) {
    const Json::Value& c = cols[i];
    const std::string where = "column " + std::to_string(i + 1);
    if (!c.isObject()) {
      SetError(error, where + " is not an object");
      return std::nullopt;
    }
    if (!CheckKeys(c, {"field", "title", "width", "align", "decimals"}, {"field", "title", "width"}, where, error)) {
      return std::nullopt;
    }
    Column col;
    if (!c["field"].isString() || !IsIdentifier(c["field"].asString())) {
      SetError(error, where + ": field is not a member name");
      return std::nullopt;
    }
    col.field = c["field"].asString();
    if (!ReadText(c["title"], where + ": title", &col.title, error)) return std::nullopt;
    // Non-integral widths such as 100.5 are refused along with out-of-range ones.
    if (!c["width"].isInt() || c["width"].asInt() < kMinColumnWidth || c["width"].asInt() > kMaxColumnWidth) {
      SetError(error, where + ": width is not an integer from 20 to 600");
      return std::nullopt;
    }
    col.width = c["width"].asInt();
    if (c.isMember("align")) {
      // A non-string align becomes the empty string and so falls through to the error.
      const std::string a = c["align"].isString() ? c["align"].asString() : std::string();
      if (a == "left") {
        col.align = Align::kLeft;
      } else if (a == "center") {
        col.align = Align::kCentre;
      } else if (a == "right") {
        col.align = Align::kRight;
      } else {
        SetError(error, where + ": align is not \"left\", \"center\" or \"right\"");
        return std::nullopt;
      }
    }
    if (c.isMember("decimals")) {
      if (!c["decimals"].isInt() || c["decimals"].asInt() < 0 || c["decimals"].asInt() > kMaxDecimals) {
        SetError(error, where + ": decimals is not an integer from 0 to 6");
        return std::nullopt;
      }
      col.decimals = c["decimals"].asInt();
    }
    t.columns.push_back(std::move(col));
  }
  return t;
}

// Empty text, and a root without the data member, both give zero rows rather than an error.
std::optional<Rows> ParseReportData(std::string_view text, const Template& tmpl, std::string* error) {
  Rows rows;
  if (text.empty()) return rows;
  Json::Value root;
  if (!ParseStrict(text, &root, error)) return std::nullopt;
  if (!root.isObject()) {
    SetError(error, "the root is not an object");
    return std::nullopt;
  }
  const Json::Value& data = root[tmpl.data_member];
  if (data.isNull()) return rows;
  if (!data.isArray()) {
    SetError(error, "the data member is not an array");
    return std::nullopt;
  }
  rows.reserve(data.size());
  for (Json::ArrayIndex i = 0; i < data.size(); ++i) {
    const Json::Value& r = data[i];
    if (!r.isObject()) {
      SetError(error, "row " + std::to_string(i + 1) + " is not an object");
      return std::nullopt;
    }
    std::vector<std::string> row;
    row.reserve(tmpl.columns.size());
    for (const Column& c : tmpl.columns) {
      // Keys in a row that no column names are ignored. A missing field gives an empty cell, while
      // a nested array or object is refused.
      const Json::Value* v = r.find(c.field.data(), c.field.data() + c.field.size());
      if (v != nullptr && (v->isArray() || v->isObject())) {
        SetError(error, "row " + std::to_string(i + 1) + ": " + c.field + " is not a plain value");
        return std::nullopt;
      }
      row.push_back(v == nullptr ? std::string() : ValueText(*v));
    }
    rows.push_back(std::move(row));
  }
  return rows;
}

std::string FormatCell(const Column& column, const std::string& value) {
  // A negative decimals leaves the cell as it is. With decimals 2, "3.14159" becomes "3.14" and
  // "-2" becomes "-2.00", while "1e3" and "abc" stay unchanged.
  if (column.decimals < 0 || !IsPlainDecimal(value)) return value;
  double d = 0;
  auto parsed = std::from_chars(value.data(), value.data() + value.size(), d);
  if (parsed.ec != std::errc() || !std::isfinite(d)) return value;
  // IsPlainDecimal caps the input at 64 characters, so at most 64 integer digits are printed; a
  // result that still does not fit is caught through r.ec.
  char buf[400];
  auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed, column.decimals);
  if (r.ec != std::errc()) return value;
  return std::string(buf, r.ptr);
}

Table BuildTable(const Template& tmpl, const Rows& rows) {
  Table t;
  t.title = tmpl.title;
  for (const Column& c : tmpl.columns) {
    t.headings.push_back(c.title);
    t.widths.push_back(c.width);
    t.aligns.push_back(c.align);
  }
  t.cells.reserve(rows.size());
  for (const auto& row : rows) {
    std::vector<std::string> cells;
    cells.reserve(tmpl.columns.size());
    for (size_t i = 0; i < tmpl.columns.size(); ++i) {
      // Rows shorter than the column list are padded with empty cells.
      cells.push_back(FormatCell(tmpl.columns[i], i < row.size() ? row[i] : std::string()));
    }
    t.cells.push_back(std::move(cells));
  }
  return t;
}

Pagination Paginate(const Table& table, const PageMetrics& m) {
  Pagination p;
  double total = 0;
  for (int w : table.widths) total += w;
  // The scale only ever shrinks columns: widths totalling 600 on a 480-wide page give 0.8, and a
  // total of 400 gives 1.0. A zero total or page width keeps the Pagination default.
  if (total > 0 && m.width > 0) p.column_scale = std::min(1.0, m.width / total);
  const int rows = static_cast<int>(table.cells.size());
  auto fitting = [&](bool first) {
    // Without a positive row height, all rows go on one page.
    if (m.row_height <= 0) return std::max(1, rows);
    // Every page gives up one row height and the footer, and the first page also gives up the
    // title. With height 800, title 60, row 20 and footer 40, the first page holds floor(680/20) =
    // 34 rows and later pages hold 37.
    const double body = m.height - (first ? m.title_height : 0) - m.row_height - m.footer_height;
    // At least one row per page, so next always advances and the loop ends.
    return std::max(1, static_cast<int>(std::floor(body / m.row_height)));
  };
  int next = 0;
  bool first = true;
  // The do-while always emits a first page, so an empty table gives one page {0, 0}.
  do {
    const int n = std::min(rows - next, fitting(first));
    p.pages.push_back({next, n});
    next += n;
    first = false;
  } while (next < rows);
  return p;
}

// Builds the footer text from the 1-based page number and the page count.
std::string PageFooter(int page_number, int page_count) {
  return "第 " + std::to_string(page_number) + " 页，共 " + std::to_string(page_count) + " 页";
}

}  // namespace report

#pragma once
// The report engine's Qt-free core: report templates, report data, the table
// built from both, and its division into printed pages.
//
// A template (docs/report-templates.md) is a small UTF-8 JSON file holding only
// data: a format tag, a title, the name of the data member that holds the rows,
// the page orientation and the ordered columns. Report data is a JSON object
// whose data member holds an array of row objects (or null); each row's members
// are read by the columns' field names.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace report {

// The format tag every template carries in its "format" member.
inline constexpr const char kTemplateFormat[] = "brenvo-report-template/1";
// Largest template file taken, in bytes.
inline constexpr size_t kMaxTemplateBytes = 64 * 1024;
inline constexpr int kMaxColumns = 32;
inline constexpr int kMinColumnWidth = 20;  // pixels at 96 dpi
inline constexpr int kMaxColumnWidth = 600;
inline constexpr int kMaxDecimals = 6;
inline constexpr size_t kMaxTitleBytes = 256;
inline constexpr size_t kMaxNameBytes = 64;

enum class Align { kLeft, kCentre, kRight };
enum class Orientation { kPortrait, kLandscape };

struct Column {
  std::string field;  // member of a data row
  std::string title;  // heading
  int width = 0;      // pixels at 96 dpi
  Align align = Align::kLeft;
  int decimals = -1;  // -1: the value as it is; 0..6: a number with that many decimals
  friend bool operator==(const Column&, const Column&) = default;
};

struct Template {
  std::string title;
  std::string data_member;
  Orientation orientation = Orientation::kPortrait;
  std::vector<Column> columns;
  friend bool operator==(const Template&, const Template&) = default;
};

// Parses a template text; nullopt with a reason in *error when it is not a
// template of our format (too large, not UTF-8, not JSON, duplicate or unknown
// keys, a missing or ill-typed member, values out of range).
std::optional<Template> ParseTemplate(std::string_view text, std::string* error = nullptr);

// Rows of report data, each holding one text per template column (in column order).
using Rows = std::vector<std::vector<std::string>>;

// Parses report data for a template. The empty text and a data member that is
// null or missing give no rows. Members a column does not name are ignored; a
// member a row lacks (or null) reads as empty text; strings as they are, integers
// in decimal, reals in the shortest form that reads back, booleans as
// "true"/"false". nullopt (with a reason) for text that is not such data: not
// JSON, a root that is no object, a data member that is no array, a row that is
// no object, or a member holding an array or object.
std::optional<Rows> ParseReportData(std::string_view text, const Template& tmpl, std::string* error = nullptr);

// The cell text shown for a value in a column: with decimals set and a value
// that is a plain decimal number, the number rounded to that many decimals
// (independent of the process locale); otherwise the value as it is.
std::string FormatCell(const Column& column, const std::string& value);

// What a viewer and a printer show: headings, widths and alignments of the
// columns, and the formatted cells.
struct Table {
  std::string title;
  std::vector<std::string> headings;
  std::vector<int> widths;
  std::vector<Align> aligns;
  std::vector<std::vector<std::string>> cells;
};
Table BuildTable(const Template& tmpl, const Rows& rows);

// Division of a table into pages. All sizes are in the same unit (the page's
// device units). A page holds the title band (first page only), the heading row,
// as many body rows as fit and the footer band.
struct PageMetrics {
  double width = 0, height = 0;  // printable area
  double title_height = 0;
  double row_height = 0;  // heading and body rows
  double footer_height = 0;
};
struct PageSlice {
  int first_row = 0;
  int row_count = 0;
};
struct Pagination {
  double column_scale = 1;       // widths are multiplied by it to fit the width
  std::vector<PageSlice> pages;  // at least one page, also for no rows
};
Pagination Paginate(const Table& table, const PageMetrics& metrics);

// The footer text of a page: "第 n 页，共 m 页".
std::string PageFooter(int page_number, int page_count);

}  // namespace report

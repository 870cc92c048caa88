// The report engine's core: templates, report data, tables and pages.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/report/core.h"

namespace {

using report::Align;
using report::ParseReportData;
using report::ParseTemplate;

// Builds a template around a column list; `extra` is spliced in just before "columns" and must end
// with its own comma, since nothing is added after it.
std::string WithColumns(const std::string& columns, const std::string& extra = "") {
  return R"({"format":"brenvo-report-template/1","title":"T","data":"tb1",)" + extra + R"("columns":[)" + columns +
         "]}";
}
// A minimal column with no align or decimals, which parses to kLeft and -1 as the check on the
// first parsed column shows.
const std::string kColumn = R"({"field":"a","title":"甲","width":100})";

TEST(ReportTemplate, CasesAreTakenOrRefused) {
  // 33 columns, one past the 32 that the "32 columns" case accepts.
  std::string many;
  for (int i = 0; i < 33; ++i) many += (i ? "," : "") + kColumn;
  std::string thirty_two;
  for (int i = 0; i < 32; ++i) thirty_two += (i ? "," : "") + kColumn;
  std::string large = WithColumns(kColumn);
  // Inserting 70000 spaces before the closing brace keeps the text valid JSON, so only its size
  // can refuse it.
  large.insert(large.size() - 1, std::string(70000, ' '));
  struct Case {
    const char* what;
    std::string text;
    bool valid;
  } cases[] = {
      {"valid",
       WithColumns(kColumn + R"(,{"field":"b_2","title":"乙","width":20,"align":"right","decimals":2})",
                   R"("orientation":"landscape",)"),
       true},
      {"32 columns", WithColumns(thirty_two), true},
      {"a byte-order mark", "\xEF\xBB\xBF" + WithColumns(kColumn), true},
      {"wrong tag", R"({"format":"brenvo-report-template/2","title":"T","data":"tb1","columns":[)" + kColumn + "]}",
       false},
      {"no tag", R"({"title":"T","data":"tb1","columns":[)" + kColumn + "]}", false},
      {"unknown key", WithColumns(kColumn, R"("script":"x",)"), false},
      {"unknown column key", WithColumns(R"({"field":"a","title":"甲","width":100,"url":"http://x"})"), false},
      {"duplicate key", WithColumns(kColumn, R"("title":"again",)"), false},
      {"duplicate column key", WithColumns(R"({"field":"a","field":"b","title":"甲","width":100})"), false},
      {"no columns", WithColumns(""), false},
      {"too many columns", WithColumns(many), false},
      {"width too small", WithColumns(R"({"field":"a","title":"甲","width":19})"), false},
      {"width too large", WithColumns(R"({"field":"a","title":"甲","width":601})"), false},
      {"width not an integer", WithColumns(R"({"field":"a","title":"甲","width":100.5})"), false},
      {"decimals out of range", WithColumns(R"({"field":"a","title":"甲","width":100,"decimals":7})"), false},
      {"unknown alignment", WithColumns(R"({"field":"a","title":"甲","width":100,"align":"justify"})"), false},
      {"field that is no member name", WithColumns(R"({"field":"../a","title":"甲","width":100})"), false},
      {"unknown orientation", WithColumns(kColumn, R"("orientation":"sideways",)"), false},
      {"too large", large, false},
      {"not JSON", "<report><column/></report>", false},
      {"trailing text", WithColumns(kColumn) + "x", false},
      {"comment", "// c\n" + WithColumns(kColumn), false},
      {"not UTF-8", WithColumns(R"({"field":"a","title":")" + std::string("\xB1\xED") + R"(","width":100})"), false},
      {"array root", "[" + kColumn + "]", false},
  };
  // Each refused case must also leave a non-empty reason in `error`; the reason is printed when
  // validity does not match.
  for (const Case& c : cases) {
    std::string error;
    auto t = ParseTemplate(c.text, &error);
    EXPECT_EQ(t.has_value(), c.valid) << c.what << ": " << error;
    if (!c.valid) {
      EXPECT_FALSE(error.empty()) << c.what;
    }
  }
  // The first case is parsed again to check its fields: the unset align and decimals of column a
  // take their defaults, and orientation comes from the extra member.
  auto t = ParseTemplate(cases[0].text);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->title, "T");
  EXPECT_EQ(t->data_member, "tb1");
  EXPECT_EQ(t->orientation, report::Orientation::kLandscape);
  ASSERT_EQ(t->columns.size(), 2u);
  EXPECT_EQ(t->columns[0], (report::Column{"a", "甲", 100, Align::kLeft, -1}));
  EXPECT_EQ(t->columns[1], (report::Column{"b_2", "乙", 20, Align::kRight, 2}));
}

// Column a keeps its text as written (decimals -1); column b rounds to 2 decimals. EXPECT_TRUE is
// used because gtest's ASSERT macros only work in functions returning void.
report::Template TwoColumns() {
  auto t = ParseTemplate(WithColumns(kColumn + R"(,{"field":"b","title":"乙","width":50,"decimals":2})"));
  EXPECT_TRUE(t);
  return *t;
}

TEST(ReportData, EmptyFormsGiveNoRowsAndMalformedDataIsRefused) {
  const report::Template t = TwoColumns();
  // Empty text, a null data member and a missing data member all give zero rows rather than an
  // error.
  for (const char* empty : {"", R"({"tb1":null})", R"({"other":[{"a":"1"}]})"}) {
    auto rows = ParseReportData(empty, t);
    ASSERT_TRUE(rows) << empty;
    EXPECT_TRUE(rows->empty()) << empty;
  }
  // Cells follow the template's column order; member c, which no column names, is dropped, and
  // text is kept unrounded here.
  auto one = ParseReportData(R"({"tb1":[{"a":"张伟","b":"33.3333333333333","c":"x"}]})", t);
  ASSERT_TRUE(one);
  ASSERT_EQ(one->size(), 1u);
  EXPECT_EQ((*one)[0], (std::vector<std::string>{"张伟", "33.3333333333333"}));
  // A number becomes its text, a boolean "true", and null or a missing member an empty cell.
  auto mixed = ParseReportData(R"({"tb1":[{"a":12,"b":null},{"b":true}]})", t);
  ASSERT_TRUE(mixed);
  EXPECT_EQ((*mixed)[0], (std::vector<std::string>{"12", ""}));
  EXPECT_EQ((*mixed)[1], (std::vector<std::string>{"", "true"}));
  // Unclosed text, a non-object root, an array root, tb1 not an array, a row that is no object, a
  // cell holding an array, and trailing text.
  for (const char* bad : {"{", "null", R"([{"a":"1"}])", R"({"tb1":{"a":"1"}})", R"({"tb1":["a"]})",
                          R"({"tb1":[{"a":["1"]}]})", R"({"tb1":[{"a":"1"}]} x)"}) {
    std::string error;
    EXPECT_FALSE(ParseReportData(bad, t, &error)) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

// Nesting beyond the parser's stack limit is refused like any other bad text,
// for the template (a file of about 200 bytes does it) and for the report data.
TEST(ReportParsers, NestingBeyondTheLimitIsRefusedNotThrown) {
  // Wraps "1" in `depth` openers and closers; nest(70, "[", "]") is 70 + 1 + 70 = 141 bytes.
  auto nest = [](int depth, const std::string& open, const std::string& close) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += open;
    text += "1";
    for (int i = 0; i < depth; ++i) text += close;
    return text;
  };
  const std::string arrays = nest(70, "[", "]");
  const std::string objects = nest(70, R"({"a":)", "}");
  // 100000 openers with no closer, so the depth limit is reached before the text ends.
  const std::string unclosed(100000, '[');
  const std::vector<std::pair<const char*, std::string>> templates = {
      {"arrays", arrays},
      {"objects", objects},
      {"unclosed", unclosed},
      {"in a member", WithColumns(kColumn, R"("title2":)" + arrays + ",")},
      {"in a column", WithColumns(R"({"field":"a","title":"甲","width":)" + arrays + "}")},
  };
  for (const auto& [what, text] : templates) {
    std::string error;
    EXPECT_FALSE(ParseTemplate(text, &error)) << what;
    EXPECT_FALSE(error.empty()) << what;
  }
  // Shows that a refused template can be tiny: the 70-deep array text is 141 bytes.
  EXPECT_LT(templates[0].second.size(), 200u);

  const report::Template t = TwoColumns();
  const std::vector<std::pair<const char*, std::string>> data = {
      {"arrays", arrays},
      {"objects", objects},
      {"unclosed", unclosed},
      {"in the rows", R"({"tb1":)" + arrays + "}"},
      {"in a cell", R"({"tb1":[{"a":)" + objects + "}]}"},
      {"in another member", R"({"tb1":[],"x":)" + arrays + "}"},
  };
  for (const auto& [what, text] : data) {
    std::string error;
    EXPECT_FALSE(ParseReportData(text, t, &error)) << what;
    EXPECT_FALSE(error.empty()) << what;
  }
}

TEST(ReportTable, CellsAreFormattedByTheirColumns) {
  const report::Template t = TwoColumns();
  // Rows are given as cell texts in column order, as ParseReportData returns them.
  const report::Table table =
      report::BuildTable(t, {{"1.5", "33.3333333333333"}, {"x", "100"}, {"", "abc"}, {"", "1E5"}});
  EXPECT_EQ(table.headings, (std::vector<std::string>{"甲", "乙"}));
  EXPECT_EQ(table.widths, (std::vector<int>{100, 50}));
  ASSERT_EQ(table.cells.size(), 4u);
  // Column b rounds 33.3333333333333 to 33.33 and pads 100 to 100.00, while "abc" and the exponent
  // form "1E5" pass unchanged.
  EXPECT_EQ(table.cells[0], (std::vector<std::string>{"1.5", "33.33"}));  // no decimals: as it is
  EXPECT_EQ(table.cells[1][1], "100.00");
  EXPECT_EQ(table.cells[2][1], "abc");
  EXPECT_EQ(table.cells[3][1], "1E5");  // only plain decimals are rounded
}

// Two columns of 300 make 600 against a page width of 400, so columns are scaled by 400/600.
TEST(ReportPages, RowsAreSplitOverPagesAndWideTablesShrink) {
  report::Table table;
  table.widths = {300, 300};
  table.headings = {"a", "b"};
  table.aligns = {Align::kLeft, Align::kLeft};
  report::PageMetrics m;
  m.width = 400;
  m.height = 100;
  m.title_height = 20;
  m.row_height = 10;
  m.footer_height = 10;
  // No rows: one page. First page holds 6 rows (100-20-10-10), later ones 8.
  auto none = report::Paginate(table, m);
  ASSERT_EQ(none.pages.size(), 1u);
  EXPECT_EQ(none.pages[0].row_count, 0);
  EXPECT_DOUBLE_EQ(none.column_scale, 400.0 / 600.0);
  // 20 rows: 6 on the first page, 8 on the second, and the remaining 20 - 14 = 6 on the third.
  table.cells.assign(20, {"x", "y"});
  auto p = report::Paginate(table, m);
  ASSERT_EQ(p.pages.size(), 3u);
  EXPECT_EQ(p.pages[0].first_row, 0);
  EXPECT_EQ(p.pages[0].row_count, 6);
  EXPECT_EQ(p.pages[1].first_row, 6);
  EXPECT_EQ(p.pages[1].row_count, 8);
  EXPECT_EQ(p.pages[2].row_count, 6);
  // The footer reads "page 2 of 3" in Chinese, from the page number and the page count.
  EXPECT_EQ(report::PageFooter(2, 3), "第 2 页，共 3 页");
}

}  // namespace

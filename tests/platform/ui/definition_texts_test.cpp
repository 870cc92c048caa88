/*
 * Table tests for the parsers of definition texts, which need no window. They cover splitting on
 * line feeds, reading a leading integer with clamping, and list columns in groups of five fields.
 * They also cover status bar parts of five fields with running right edges, replacing a part's
 * text or the second part's icon inside the text, and combo items read as text and value pairs.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/ui/definition_texts.h"

namespace {

using namespace plat::ui;

TEST(DefinitionText, Splitting) {
  struct Case {
    std::string text;
    std::vector<std::string> fields;
  };
  // Splitting is on line feed only: n line feeds give n + 1 fields, and a carriage return stays in
  // its field. The empty text gives no fields rather than one empty field.
  const Case cases[] = {
      {"", {}},
      {"x", {"x"}},
      {"a\nb\n", {"a", "b", ""}},
      {"a\n\nb", {"a", "", "b"}},
      {"\n", {"", ""}},
      {" a \n\tb", {" a ", "\tb"}},
      {"号码\r\n1", {"号码\r", "1"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SplitDefinitionFields(c.text), c.fields) << "text: " << c.text;
  }
}

TEST(DefinitionText, LeadingInteger) {
  struct Case {
    const char* text;
    int32_t value;
  };
  // Leading blanks and one sign are skipped, and digits are read up to the first non-digit. The
  // result saturates, so 2147483648 gives INT_MAX instead of wrapping. A sign followed by a blank,
  // or a sign alone, reads as 0.
  const Case cases[] = {
      {"120", 120},
      {"  -7x", -7},
      {"+5", 5},
      {"\t42", 42},
      {"007", 7},
      {"abc", 0},
      {"", 0},
      {"- 5", 0},
      {"-", 0},
      {"12 34", 12},
      {"2147483647", INT_MAX},
      {"2147483648", INT_MAX},
      {"99999999999999", INT_MAX},
      {"-2147483648", INT_MIN},
      {"-99999999999999", INT_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadLeadingInt(c.text), c.value) << "text: \"" << c.text << '"';
  }
}

TEST(ListColumnText, OperatorsColumns) {
  const auto columns = ParseListColumns(
      "0\n-1\n0\n50\nid\n0\n-1\n0\n120\n姓名\n0\n-1\n0\n100\n手机号\n0\n-1\n0\n80\n密码\n0\n-1\n0\n100\n类型\n0\n-"
      "1\n0\n160\n"
      "创建时间");
  const std::vector<std::pair<int32_t, std::string>> expected = {{50, "id"},   {120, "姓名"}, {100, "手机号"},
                                                                 {80, "密码"}, {100, "类型"}, {160, "创建时间"}};
  ASSERT_EQ(columns.size(), expected.size());
  for (size_t i = 0; i < columns.size(); ++i) {
    EXPECT_EQ(columns[i].width, expected[i].first);
    EXPECT_EQ(columns[i].title, expected[i].second);
    EXPECT_EQ(columns[i].alignment, ColumnAlignment::kLeft);
    EXPECT_EQ(columns[i].image, -1);
    EXPECT_FALSE(columns[i].image_on_right);
  }
}

TEST(ListColumnText, FieldsAndGroups) {
  // 29 fields: five whole columns, the last four fields are dropped.
  std::string text;
  // Field i holds 10 + i where i % 5 == 3, the width slot, so the widths are 13, 18, 23, 28 and
  // 33, and the 28 of the dropped group never forms a column.
  for (int i = 0; i < 29; ++i) text += (i ? "\n" : "") + std::to_string(i % 5 == 3 ? 10 + i : 0);
  EXPECT_EQ(ParseListColumns(text).size(), 5u);
  EXPECT_TRUE(ParseListColumns("").empty());
  EXPECT_TRUE(ParseListColumns("1\n2\n3\n4").empty());

  // Three groups. The first has flag 1, image 3, alignment 2 and width " 80px", read as 80. The
  // second has flag 0, image -1, alignment 1 and an empty width. The third has flag "x", image 0,
  // alignment 7 and width "abc". The trailing line feed adds a 16th field, which makes no column.
  const auto c = ParseListColumns("1\n3\n2\n 80px\n右\n0\n-1\n1\n\n中\nx\n0\n7\nabc\n左\n");
  ASSERT_EQ(c.size(), 3u);
  EXPECT_TRUE(c[0].image_on_right);
  EXPECT_EQ(c[0].image, 3);
  EXPECT_EQ(c[0].alignment, ColumnAlignment::kRight);
  EXPECT_EQ(c[0].width, 80);
  EXPECT_EQ(c[1].alignment, ColumnAlignment::kCentre);
  EXPECT_EQ(c[1].width, 0) << "an empty width reads as 0";
  EXPECT_FALSE(c[2].image_on_right) << "a non-numeric flag reads as 0";
  EXPECT_EQ(c[2].alignment, ColumnAlignment::kLeft) << "alignment 7 is left";
  EXPECT_EQ(c[2].width, 0);
  EXPECT_EQ(c[2].title, "左");
}

TEST(StatusBarText, RightEdges) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<int32_t> edges;
  };
  // A right edge is the running sum of widths. A negative width gives -1, and each part after it
  // gets 0, as 50 after -1 shows. The main bar's sums run 80, 200, 310 and so on up to 930 + 5000
  // = 5930.
  const Case cases[] = {
      {"negative width reaches the end", "120\n0\n-1\na\n\n-1\n0\n-1\nb\n\n50\n0\n-1\nc\n", {120, -1, 0}},
      {"running sum", "80\n0\n-1\n登录名：\n\n120\n0\n-1\n\n\n110\n256\n-1\n\n", {80, 200, 310}},
      {"first part negative", "-5\n0\n-1\n\n\n10\n0\n-1\n\n", {-1, 0}},
      {"main window bar",
       "80\n0\n-1\n登录名：\n\n120\n0\n-1\n\n\n110\n0\n-1\n登陆账号：\n\n120\n0\n-1\n\n\n110\n0\n-1\n账户类型：\n\n"
       "120\n0\n-1\n\n\n110\n0\n-1\n最近登录：\n\n160\n0\n-1\n\n账户最后一次登陆的时间\n5000\n0\n-1\n\n",
       {80, 200, 310, 430, 540, 660, 770, 930, 5930}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StatusBarLayout bar = ParseStatusBarParts(c.text);
    EXPECT_FALSE(bar.simple_mode);
    std::vector<int32_t> edges;
    for (const StatusPart& p : bar.parts) edges.push_back(p.right_edge);
    EXPECT_EQ(edges, c.edges);
  }
}

TEST(StatusBarText, PartsAndSimpleMode) {
  // Exactly five fields make one part: 256 is the style read as kStatusPartNoBorder, and the empty
  // field after the last line feed is the tip.
  StatusBarLayout bar =
      ParseStatusBarParts("5000\n256\n-1\n提示:普通管理员与超级管理员的区别在无法删除人员，库号，任务,管理操作员。\n");
  ASSERT_EQ(bar.parts.size(), 1u);
  EXPECT_EQ(bar.parts[0].width, 5000);
  EXPECT_EQ(bar.parts[0].style, kStatusPartNoBorder);
  EXPECT_EQ(bar.parts[0].icon, -1);
  EXPECT_EQ(bar.parts[0].text, "提示:普通管理员与超级管理员的区别在无法删除人员，库号，任务,管理操作员。");
  EXPECT_EQ(bar.parts[0].tip, "");
  EXPECT_EQ(bar.parts[0].right_edge, 5000);

  // Fewer than five fields, the empty text included, gives no parts and simple mode.
  for (const char* text : {"", "100\n0\n-1\nonly four"}) {
    StatusBarLayout simple = ParseStatusBarParts(text);
    EXPECT_TRUE(simple.simple_mode) << text;
    EXPECT_TRUE(simple.parts.empty());
  }
}

TEST(StatusBarText, ReplacingAPartText) {
  // Three parts plus two extra fields at the end, which every replacement has to leave in place.
  const std::string three = "80\n0\n-1\n登录名：\n\n120\n0\n-1\n\n\n110\n0\n2\n旧\ntip\nleft\nover";
  struct Case {
    int32_t index;
    std::string text;
    bool changed;
    std::string result;
  };
  // A line feed in the new text becomes a blank, so the field count stays the same. Indexes 3 and
  // -1 fall outside the three parts and change nothing.
  const Case cases[] = {
      {1, "张三", true, "80\n0\n-1\n登录名：\n\n120\n0\n-1\n张三\n\n110\n0\n2\n旧\ntip\nleft\nover"},
      {2, "", true, "80\n0\n-1\n登录名：\n\n120\n0\n-1\n\n\n110\n0\n2\n\ntip\nleft\nover"},
      {0, "a\nb", true, "80\n0\n-1\na b\n\n120\n0\n-1\n\n\n110\n0\n2\n旧\ntip\nleft\nover"},
      {3, "x", false, three},
      {-1, "x", false, three},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    std::string text = three;
    EXPECT_EQ(ReplaceStatusPartText(text, c.index, c.text), c.changed);
    EXPECT_EQ(text, c.result);
    EXPECT_EQ(ParseStatusBarParts(text).parts.size(), 3u);
  }
}

TEST(StatusBarText, ReplacingTheSecondPartIcon) {
  // The second part's icon is field 7: five fields for the first part, then width, style, icon.
  // Only that field is replaced.
  std::string two = "100\n0\n-1\na\n\n200\n0\n-1\nb\n";
  EXPECT_TRUE(ReplaceStatusPartIcon(two, 12));
  EXPECT_EQ(two, "100\n0\n-1\na\n\n200\n0\n12\nb\n");
  EXPECT_EQ(ParseStatusBarParts(two).parts[1].icon, 12);

  // Seven fields end before the second part's icon, so nothing is replaced and the text is left as
  // it was.
  std::string one = "100\n0\n-1\na\n\n200\n0";
  EXPECT_FALSE(ReplaceStatusPartIcon(one, 3));
  EXPECT_EQ(one, "100\n0\n-1\na\n\n200\n0");
}

TEST(ComboItemText, Items) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::pair<std::string, int32_t>> items;
  };
  // Item text loses trailing blanks, tabs and carriage returns but keeps leading ones. Values go
  // through the leading-integer reader, so " 12abc" gives 12. A text without a value line is
  // dropped, and so is the empty field after a final line feed.
  const Case cases[] = {
      {"example", "超级管理员\n0\n普通管理员\n1", {{"超级管理员", 0}, {"普通管理员", 1}}},
      {"trailing blanks and controls go, leading ones stay", "  男 \t\r\n0\n女  \n 12abc", {{"  男", 0}, {"女", 12}}},
      {"incomplete last pair", "a\n1\nb", {{"a", 1}}},
      {"trailing line feed", "a\n1\n", {{"a", 1}}},
      {"empty", "", {}},
      {"empty text item", "\n-3", {{"", -3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::pair<std::string, int32_t>> got;
    for (const ComboItem& item : ParseComboItems(c.text)) got.emplace_back(item.text, item.value);
    EXPECT_EQ(got, c.items);
  }
}

}  // namespace

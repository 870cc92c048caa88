/*
 * Tests the two quoting layers. QuoteLiteral backslash-escapes only backslash and double quote.
 * EscapeRaw and rg_URLBianMa percent-escape identically, leaving letters, digits and -._~ as they
 * are. Literal applies the first layer and then the second.
 */
#include "shell/api/quoting.h"

#include <gtest/gtest.h>

#include "shell/api/requests.h"

namespace {

TEST(Quoting, QuoteLiteralEscapesOnlyBackslashAndQuote) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"张三 13800000000", "张三 13800000000"},
      {"a\"b", "a\\\"b"},
      {"a\\b", "a\\\\b"},
      {"\\\"", "\\\\\\\""},
      {"x\" or \"1\"=\"1", "x\\\" or \\\"1\\\"=\\\"1"},
  };
  // Everything except backslash and quote passes through unchanged, including blanks and non-ASCII
  // text.
  for (const auto& c : cases) EXPECT_EQ(api::QuoteLiteral(c.in), c.out) << c.in;
}

TEST(Quoting, PercentEscapeWorksOverGbkBytes) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"号码 &a", "%BA%C5%C2%EB%20%26a"},  // two groups a character, blank, ampersand
      {"AZaz09-._~", "AZaz09-._~"},
      {"+%=&\"\\", "%2B%25%3D%26%22%5C"},
      {"2024-01-31 ", "2024-01-31%20"},
      {"a\xF0\x9F\x98\x80", "a%3F"},  // not in GBK: sent as "?"
      {"\n\r\t", "%0A%0D%09"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(api::EscapeRaw(c.in), c.out) << c.in;
    // Each case is checked through both functions to show they produce the same bytes.
    EXPECT_EQ(rg_URLBianMa(c.in), c.out) << c.in;
  }
}

TEST(Quoting, LiteralQuotesBeforeEscaping) {
  // The server undoes the percent-escape first, then reads \" inside the literal.
  EXPECT_EQ(api::Literal("a\"b\\"), "a%5C%22b%5C%5C");
  EXPECT_EQ(api::Literal("中A1"), "%D6%D0A1");
}

}  // namespace

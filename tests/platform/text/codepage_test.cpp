#include "platform/text/codepage.h"

#include <gtest/gtest.h>

namespace {

TEST(CodePage, ChineseRoundTripsThroughGbk) {
  const std::string utf8 = "号码分配";
  const std::string gbk = plat::text::ToGbk(utf8);
  EXPECT_EQ(gbk.size(), 8u);                // two bytes a character
  EXPECT_EQ(gbk.substr(0, 2), "\xBA\xC5");  // 号
  EXPECT_EQ(plat::text::FromGbk(gbk).value_or(""), utf8);
}

TEST(CodePage, UnrepresentableAndBrokenInputBecomesQuestionMark) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"a\xF0\x9F\x98\x80"
       "b",
       "a?b"},            // emoji: not in GBK
      {"x\xFFy", "x?y"},  // stray byte
      {"\xE5\x8F", "?"},  // sequence cut short at the end
      {"", ""},
      {"plain ascii & = %", "plain ascii & = %"},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::text::ToGbk(c.in), c.out) << c.in;
}

TEST(CodePage, InvalidGbkIsRefusedOrReplaced) {
  EXPECT_FALSE(plat::text::FromGbk("\x81").has_value());  // lead byte without trail
  EXPECT_EQ(plat::text::FromGbkLossy("a\x81"), "a?");
}

}  // namespace

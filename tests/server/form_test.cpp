#include "server/form.h"

#include <gtest/gtest.h>

#include "platform/text/codepage.h"

namespace brenvo::server {
namespace {

TEST(PercentDecode, DecodesTwoHexDigitsOnceAndLeavesEverythingElse) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"abc", "abc"},
      {"a%20b", "a b"},
      {"%26%3D%25%2B", "&=%+"},
      {"%2526", "%26"},    // decoded once only
      {"a+b", "a+b"},      // "+" is not a blank
      {"%zz%4", "%zz%4"},  // bad escapes stay as they are
      {"100%", "100%"},
      {"%e4%B8", "\xE4\xB8"},  // either case of hex digit
      {"%", "%"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(PercentDecode(c.in), c.out) << c.in;
}

TEST(ParseForm, SplitsTrimsKeysAndDecodesGbkValues) {
  std::string gbk = plat::text::ToGbk("张三");
  std::string escaped;
  for (unsigned char c : gbk) {
    char buf[4];
    std::snprintf(buf, sizeof buf, "%%%02X", c);
    escaped += buf;
  }
  FormResult r = ParseForm(" type=1001&names=" + escaped + "%00&address=" + gbk + "&&condition=a=\"b\"&type=9");
  ASSERT_TRUE(r.form) << r.error;
  EXPECT_EQ(*r.form->Find("type"), "1001");          // the first of repeated keys wins
  EXPECT_EQ(*r.form->Find("names"), "张三");         // escaped bytes, trailing zero dropped
  EXPECT_EQ(*r.form->Find("address"), "张三");       // raw bytes
  EXPECT_EQ(*r.form->Find("condition"), "a=\"b\"");  // only the first "=" splits
  EXPECT_EQ(r.form->Find("missing"), nullptr);
}

TEST(ParseForm, RefusesWhatIsNotAForm) {
  const char* bad[] = {
      "type=5001&garbage",      // pair without "="
      "=value",                 // empty key
      "type=5001&names=%81",    // lead byte without its trail byte
      "type=5001&names=\x81",   // the same, raw
      "type=5001&names=a%00b",  // zero inside a value
  };
  for (const char* body : bad) {
    FormResult r = ParseForm(body);
    EXPECT_FALSE(r.form) << body;
    EXPECT_FALSE(r.error.empty()) << body;
  }
}

}  // namespace
}  // namespace brenvo::server

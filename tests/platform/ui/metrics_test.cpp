/*
 * Checks the scaling helpers: DpiFactorFromDpi turns a screen dpi into a factor that ScaleBy
 * applies to design sizes, ParseFontText reads a comma-separated font description into optional
 * fields, and FontPixelHeight turns a point size into pixels.
 */
#include <gtest/gtest.h>

#include "platform/ui/metrics.h"

namespace {

using plat::ui::DpiFactorFromDpi;
using plat::ui::FontPixelHeight;
using plat::ui::ParseFontText;
using plat::ui::ScaleBy;

TEST(DpiFactor, FromDpiAndRounding) {
  struct Case {
    double dpi;
    int design;
    double factor;
    int pixels;
  };
  // The expected factor is dpi / 96, held at no less than 1, so 72 and 0 both give 1.0. At 120 it
  // is 1.25, so a design size of 3 becomes 3.75 and is expected as 4.
  const Case cases[] = {
      {96, 720, 1.0, 720}, {144, 720, 1.5, 1080}, {72, 720, 1.0, 720},  // never below 1
      {0, 50, 1.0, 50},    {120, 3, 1.25, 4},     {120, 2, 1.25, 3},    // 3.75 -> 4, 2.5 -> 3
      {120, 1, 1.25, 1},   {144, -3, 1.5, -4},                          // truncation toward zero
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "dpi " << c.dpi << " design " << c.design);
    double f = DpiFactorFromDpi(c.dpi);
    EXPECT_DOUBLE_EQ(f, c.factor);
    EXPECT_EQ(ScaleBy(f, c.design), c.pixels);
  }
}

TEST(FontText, FieldsAndDefaults) {
  auto f = ParseFontText("微软雅黑, 9, 0, 0, 0, 0, 0");
  EXPECT_EQ(f.face, "微软雅黑");
  EXPECT_EQ(f.points, 9);
  EXPECT_EQ(f.bold, false);
  EXPECT_EQ(f.italic, false);
  EXPECT_EQ(f.rotation, 0);

  // Blanks around the commas are dropped, and fields left out of a short text stay empty optionals
  // instead of becoming 0.
  auto g = ParseFontText("Arial,12, 1, 2,1");  // only "1" turns a flag on
  EXPECT_EQ(g.face, "Arial");
  EXPECT_EQ(g.points, 12);
  EXPECT_EQ(g.bold, true);
  EXPECT_EQ(g.italic, false);
  EXPECT_EQ(g.underline, true);
  EXPECT_FALSE(g.strike_out.has_value());  // missing: the default font's value
  EXPECT_FALSE(g.rotation.has_value());

  auto empty = ParseFontText("");
  EXPECT_FALSE(empty.face.has_value());
  EXPECT_FALSE(empty.points.has_value());

  // Rotation wraps into 0..3599: -10 becomes 3590, and 7250 becomes 7250 - 2 * 3600 = 50.
  EXPECT_EQ(ParseFontText("a, 9, 0, 0, 0, 0, -10").rotation, 3590);
  EXPECT_EQ(ParseFontText("a, 9, 0, 0, 0, 0, 7250").rotation, 50);
  // Thirty-three characters of three UTF-8 bytes each are cut to 31 characters, which is 93 bytes.
  EXPECT_EQ(ParseFontText("一二三四五六七八九十一二三四五六七八九十一二三四五六七八九十一二三").face->size(), 31u * 3);
}

TEST(FontText, PixelHeight) {
  // The expected heights equal points * dpi / 72: 9 * 96 / 72 = 12 and 9 * 120 / 72 = 15; a
  // negative size gives the same height as the positive one.
  EXPECT_EQ(FontPixelHeight(96, 9), 12);
  EXPECT_EQ(FontPixelHeight(96, 18), 24);
  EXPECT_EQ(FontPixelHeight(120, 9), 15);
  EXPECT_EQ(FontPixelHeight(96, -9), 12);
  EXPECT_EQ(FontPixelHeight(96, 0), 0);  // keeps the default height
}

}  // namespace

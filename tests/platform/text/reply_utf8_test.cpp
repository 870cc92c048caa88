/*
 * Pins DecodeReplyUtf8 and IsUtf8 with table cases and a byte sweep. The decoder keeps bytes only
 * up to the first one that cannot continue the text. It rewrites overlong forms to their shortest
 * form. It swaps surrogates and values beyond U+10FFFF for one fixed three-byte sequence. The
 * sweep checks that every output is accepted by IsUtf8 and decodes to itself. IsUtf8 is stricter
 * than the decoder: it refuses overlong and out-of-range forms instead of mending them.
 */
#include "platform/text/reply_utf8.h"

#include <gtest/gtest.h>

namespace {

using plat::text::DecodeReplyUtf8;

// A mended sequence still counts as text. In the last case C1 81 becomes "A", and then the lone 80
// stops the output, giving "A". An overlong zero decodes to a zero byte, so it ends the text just
// as a real zero does.
TEST(ReplyUtf8, StopsAtTheFirstByteThatCannotGoOn) {
  struct Case {
    const char* what;
    std::string bytes, text;
  } cases[] = {
      {"plain", "{\"a\":\"号码\"}", "{\"a\":\"号码\"}"},
      {"empty", "", ""},
      {"zero byte", std::string("ab\0cd", 5), "ab"},
      {"lone continuation byte",
       "ab\x80"
       "cd",
       "ab"},
      {"0xFE",
       "ab\xFE"
       "cd",
       "ab"},
      {"0xFF",
       "ab\xFF"
       "cd",
       "ab"},
      {"sequence cut by the end", "ab\xE5\x8F", "ab"},
      {"sequence cut by a non-continuation",
       "ab\xE5\x8F"
       "Acd",
       "ab"},
      {"sequence cut by a zero byte", std::string("ab\xC3\0", 4), "ab"},
      {"GBK bytes are not UTF-8", "ok\xBA\xC5", "ok"},
      {"four bytes kept",
       "a\xF0\x9F\x98\x80"
       "b",
       "a\xF0\x9F\x98\x80"
       "b"},
      {"overlong form decoded to its shortest",
       "a\xC1\x81"
       "b",
       "aAb"},
      {"overlong three-byte form",
       "\xE0\x81\x81"
       "x",
       "Ax"},
      {"overlong zero ends the text",
       "a\xC0\x80"
       "b",
       "a"},
      {"five bytes beyond Unicode",
       "a\xF8\x88\x80\x80\x80"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"six bytes beyond Unicode",
       "a\xFC\x84\x80\x80\x80\x80"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"surrogate code point",
       "a\xED\xA0\x80"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"four bytes beyond U+10FFFF",
       "a\xF4\x90\x80\x80"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"mended sequence then a stop", "\xC1\x81\x80", "A"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeReplyUtf8(c.bytes), c.text) << c.what;
}

TEST(ReplyUtf8, OutputIsAlwaysValidAndDecodesToItself) {
  // Every two-byte pattern, with text around it: the result must be a fixed point.
  for (int a = 0; a < 256; ++a) {
    // Stepping b by 7 visits 37 of the 256 second bytes (0 to 252), about 9,500 pairs in all.
    for (int b = 0; b < 256; b += 7) {
      // The trailing three-byte sequence gives a cut or bad pair a following lead byte to run
      // into.
      const std::string in = std::string("x") + static_cast<char>(a) + static_cast<char>(b) + "\xE4\xB8\xAD";
      const std::string out = DecodeReplyUtf8(in);
      ASSERT_EQ(DecodeReplyUtf8(out), out) << a << ' ' << b;
      ASSERT_TRUE(plat::text::IsUtf8(out)) << a << ' ' << b;
      // The leading "x" is never dropped, so the output always starts with it.
      ASSERT_EQ(in.compare(0, 1, out, 0, 1), 0);
    }
  }
}

// Unlike the decoder, IsUtf8 accepts a zero byte inside the text.
TEST(IsUtf8, TakesOnlyShortestFormsOfScalarValues) {
  struct Case {
    const char* what;
    std::string bytes;
    bool ok;
  } cases[] = {
      {"empty", "", true},
      {"ASCII and Chinese", "ab号码", true},
      {"zero byte", std::string("a\0b", 3), true},
      {"highest code point", "\xF4\x8F\xBF\xBF", true},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", false},
      {"surrogate", "\xED\xA0\x80", false},
      {"overlong two bytes", "\xC0\x80", false},
      {"overlong three bytes", "\xE0\x80\x80", false},
      {"overlong four bytes", "\xF0\x8F\xBF\xBF", false},
      {"lone continuation byte", "a\x80", false},
      {"cut short at the end", "\xE4\xB8", false},
      {"cut short before ASCII",
       "\xE4\xB8"
       "a",
       false},
      {"five-byte form", "\xF8\x88\x80\x80\x80", false},
      {"0xFF", "\xFF", false},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::text::IsUtf8(c.bytes), c.ok) << c.what;
}

}  // namespace

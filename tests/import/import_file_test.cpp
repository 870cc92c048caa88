/*
 * Checks the import helpers. They join items into the upload bytes, turn a byte count into a size
 * text, split a file key into two parts, frame a phone and a name into one item, and read a
 * leading integer from text. Most checks are tables that run case by case and stream the input
 * into the failure message.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "numbers/import_file.h"
#include "platform/ui/definition_texts.h"

namespace rg_com_HaoMaKuBuJuLei {
namespace {

// Makes n distinct items shaped name_phone; for example, i = 2 gives "n2_13800000002".
std::vector<std::string> Items(int n) {
  std::vector<std::string> items;
  for (int i = 0; i < n; ++i) items.push_back("n" + std::to_string(i) + "_" + std::to_string(13800000000LL + i));
  return items;
}

// Joins items in [begin, end) with "&" and adds no trailing separator; an empty range gives an
// empty string.
std::string Join(const std::vector<std::string>& items, size_t begin, size_t end) {
  std::string out;
  for (size_t i = begin; i < end; ++i) out += (i > begin ? "&" : "") + items[i];
  return out;
}

TEST(UploadFile, SeparatorsAndTheZeroByte) {
  using namespace std::string_literals;
  // Even an empty list ends in one zero byte.
  EXPECT_EQ(UploadFileBytes({}), "\0"s);
  EXPECT_EQ(UploadFileBytes({"a_1", "b_2", "c_3"}), "a_1&b_2&c_3\0"s);
  // Names go in code page 936.
  EXPECT_EQ(UploadFileBytes({"张三_13800138000"}), "\xD5\xC5\xC8\xFD_13800138000\0"s);

  // With 10001 items the expected bytes have "||" after item 5001 and after item 10001, but not
  // after item 5002 when that item is the last one.
  const std::vector<std::string> items = Items(10001);
  // The first group holds 5001 items; "||" follows the 5001st even when it is the last.
  const std::vector<std::string> first(items.begin(), items.begin() + 5001);
  EXPECT_EQ(UploadFileBytes(first), Join(items, 0, 5001) + "||\0"s);
  const std::vector<std::string> two_more(items.begin(), items.begin() + 5002);
  EXPECT_EQ(UploadFileBytes(two_more), Join(items, 0, 5001) + "||" + items[5001] + "\0"s);
  EXPECT_EQ(UploadFileBytes(items), Join(items, 0, 5001) + "||" + Join(items, 5001, 10001) + "||\0"s);
}

TEST(UploadFile, SizeText) {
  const struct {
    uint64_t bytes;
    const char* text;
  } cases[] = {{1234567, "1.177"},
               {2097152, "2"},
               {10, "0"},
               {0, "0"},
               {524288, "0.5"},
               {1572864, "1.5"},
               {1048576 + 524, "1"},
               {1048576 + 525, "1.001"},
               {uint64_t{64} << 20, "64"}};
  for (const auto& c : cases) EXPECT_EQ(UploadSizeText(c.bytes), c.text) << c.bytes;
}

TEST(UploadFile, FileKeyParts) {
  using Parts = std::optional<std::pair<std::string, std::string>>;
  const struct {
    const char* msg;
    Parts parts;
  } cases[] = {{"ab_cd", Parts({"ab", "cd"})},
               {" ab _\tcd ", Parts({"ab", "cd"})},
               {"_ab_cd", Parts({"ab", "cd"})},
               {"ab__cd_", Parts({"ab", "cd"})},
               {"ab", std::nullopt},
               {"a_b_c", std::nullopt},
               {"", std::nullopt},
               {" _ ", std::nullopt}};
  // Each part is trimmed and empty parts between underscores are dropped; anything other than
  // exactly two non-empty parts gives nullopt, as "a_b_c" with three parts and " _ " with none
  // show.
  for (const auto& c : cases) EXPECT_EQ(SplitFileKey(c.msg), c.parts) << c.msg;
}

TEST(UploadFile, ItemsKeepTheirFraming) {
  const struct {
    const char* phone;
    const char* name;
    const char* item;
    bool mended;
  } cases[] = {
      {"13800138000", "张三", "张三_13800138000", false},
      {"13800138000", "", "_13800138000", false},
      {"", "only B", "only B_", false},
      {"138", "a_b", "a_b_138", false},  // the server splits at the last "_"
      {"138_00", "a&b|c", "a b c_138 00", true},
      {"1&3|8", "x", "x_1 3 8", true},
      {"   ", "", "_   ", false},
  };
  // In the cases "&" and "|" become spaces in both fields, and "_" becomes a space only in the
  // phone; mended reports whether anything was replaced.
  for (const auto& c : cases) {
    // Starting mended at the opposite of the expected value proves that ImportItem wrote it.
    bool mended = !c.mended;
    EXPECT_EQ(ImportItem(c.phone, c.name, mended), c.item);
    EXPECT_EQ(mended, c.mended) << c.item;
  }
}

TEST(UploadFile, LeadingInteger) {
  EXPECT_EQ(plat::ui::ReadLeadingInt(" 12ab"), 12);
  EXPECT_EQ(plat::ui::ReadLeadingInt("-3"), -3);
  EXPECT_EQ(plat::ui::ReadLeadingInt("x1"), 0);
  EXPECT_EQ(plat::ui::ReadLeadingInt(""), 0);
  // A value beyond int32 saturates at INT32_MAX instead of wrapping.
  EXPECT_EQ(plat::ui::ReadLeadingInt("99999999999"), INT32_MAX);
}

}  // namespace
}  // namespace rg_com_HaoMaKuBuJuLei

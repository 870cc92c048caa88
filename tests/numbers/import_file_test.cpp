/*
 * Checks the helpers that turn workbook rows into an import upload. ImportItem frames one name and
 * phone as an item, and UploadFileBytes joins items into the code page 936 bytes that are sent.
 * UploadSizeText formats the size, SplitFileKey splits the key the server returns, and
 * ReadSheetItems reads a whole workbook into items with counts and flags. Workbooks are either
 * written by the sheet test helpers into a folder that SheetItemsTest makes and removes, or taken
 * from the fixture folder.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "numbers/import_file.h"
#include "platform/text/codepage.h"
#include "platform/ui/definition_texts.h"
#include "tests/platform/sheet/big_book.h"

namespace rg_com_HaoMaKuBuJuLei {
namespace {

// Item i is "n<i>_<13800000000+i>", so every item differs and a shifted or dropped one shows up in
// a comparison.
std::vector<std::string> Items(int n) {
  std::vector<std::string> items;
  for (int i = 0; i < n; ++i) items.push_back("n" + std::to_string(i) + "_" + std::to_string(13800000000LL + i));
  return items;
}

// Joins items[begin, end) with "&" and no trailing separator.
std::string Join(const std::vector<std::string>& items, size_t begin, size_t end) {
  std::string out;
  for (size_t i = begin; i < end; ++i) out += (i > begin ? "&" : "") + items[i];
  return out;
}

TEST(UploadFile, SeparatorsAndTheZeroByte) {
  using namespace std::string_literals;
  EXPECT_EQ(UploadFileBytes({}), "\0"s);
  EXPECT_EQ(UploadFileBytes({"a_1", "b_2", "c_3"}), "a_1&b_2&c_3\0"s);
  // Names go in code page 936.
  EXPECT_EQ(UploadFileBytes({"张三_13800138000"}), "\xD5\xC5\xC8\xFD_13800138000\0"s);

  // With 5001 items, "||" follows the last one. With 5002, item 5001 comes after the "||" with no
  // closing marks. With all 10001, "||" follows item 5001 and the last item.
  const std::vector<std::string> items = Items(10001);
  // The first group holds 5001 items; "||" follows the 5001st even when it is the last.
  const std::vector<std::string> first(items.begin(), items.begin() + 5001);
  EXPECT_EQ(UploadFileBytes(first), Join(items, 0, 5001) + "||\0"s);
  const std::vector<std::string> two_more(items.begin(), items.begin() + 5002);
  EXPECT_EQ(UploadFileBytes(two_more), Join(items, 0, 5001) + "||" + items[5001] + "\0"s);
  EXPECT_EQ(UploadFileBytes(items), Join(items, 0, 5001) + "||" + Join(items, 5001, 10001) + "||\0"s);
}

// Sizes are shown in units of 1048576 bytes, rounded to three decimals with trailing zeros
// dropped. For example, 1234567 is 1.1773… and shows "1.177"; 1048576+524 is 1.0004997… and shows
// "1"; 1048576+525 is 1.0005006… and shows "1.001".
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

// A key splits at "_" into two parts, with blanks trimmed and empty parts skipped. "_ab_cd" and
// "ab__cd_" still give ab and cd, while one part, three parts or none give nullopt.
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
  for (const auto& c : cases) EXPECT_EQ(SplitFileKey(c.msg), c.parts) << c.msg;
}

// An item is name, "_" and phone. "&" and "|" become spaces in both, and in the phone "_" does
// too, so "138_00" becomes "138 00" while a name's "_" stays.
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
  for (const auto& c : cases) {
    // Starting from the opposite of the expected flag shows that the call sets it both when
    // something changed and when nothing did.
    bool mended = !c.mended;
    EXPECT_EQ(ImportItem(c.phone, c.name, mended), c.item);
    EXPECT_EQ(mended, c.mended) << c.item;
  }
}

// Leading blanks are skipped and reading stops at the first non-digit. Text with no leading number
// gives 0, and a value past the 32-bit range gives INT32_MAX.
TEST(UploadFile, LeadingInteger) {
  EXPECT_EQ(plat::ui::ReadLeadingInt(" 12ab"), 12);
  EXPECT_EQ(plat::ui::ReadLeadingInt("-3"), -3);
  EXPECT_EQ(plat::ui::ReadLeadingInt("x1"), 0);
  EXPECT_EQ(plat::ui::ReadLeadingInt(""), 0);
  EXPECT_EQ(plat::ui::ReadLeadingInt("99999999999"), INT32_MAX);
}

class SheetItemsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // A random folder name keeps concurrent runs apart, and TearDown removes the folder with all
    // that was written in it.
    dir_ = std::filesystem::temp_directory_path() / ("brenvo-items-" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::filesystem::path dir_;
};

TEST_F(SheetItemsTest, LongWorkbooksGiveExactlyTheirItems) {
  using brenvo::sheet_test::Strings;
  for (const Strings strings : {Strings::kInline, Strings::kShared}) {
    const std::string path = Path("long.xlsx");
    const brenvo::sheet_test::RowTexts rows = brenvo::sheet_test::WriteBigBook(path, 30000, strings);
    ASSERT_EQ(rows.size(), 30000u);
    std::vector<std::string> want;
    int64_t mended = 0, unmappable = 0;
    // The expected items are built apart from the reader. "&" and "|" in a name become spaces,
    // each changed name adds one to mended, and a name holding any string of kOutsideGbk adds one
    // to unmappable.
    for (const auto& [phone, name] : rows) {
      std::string b = name;
      bool changed = false;
      for (char& c : b) {
        if (c == '&' || c == '|') {
          c = ' ';
          changed = true;
        }
      }
      want.push_back(b + "_" + phone);  // the phones hold no character to mend
      mended += changed;
      bool outside = false;
      for (const char* c : brenvo::sheet_test::kOutsideGbk) outside = outside || name.find(c) != std::string::npos;
      unmappable += outside;
    }
    // The book must hold at least one unmappable name, or the unmappable count would only be
    // checked at zero.
    ASSERT_GT(unmappable, 0);
    const SheetItems read = ReadSheetItems(path);
    EXPECT_TRUE(read.opened);
    EXPECT_FALSE(read.damaged);
    EXPECT_EQ(read.empty_row, -1);
    EXPECT_EQ(read.mended, mended);
    EXPECT_EQ(read.unmappable, unmappable);
    ASSERT_EQ(read.items.size(), want.size());
    size_t wrong = 0;
    for (size_t i = 0; i < want.size(); ++i) {
      // Only the first three wrong items are reported to keep the output short, while wrong still
      // counts them all.
      if (read.items[i] != want[i] && ++wrong <= 3) ADD_FAILURE() << "item " << i << ": " << read.items[i];
    }
    EXPECT_EQ(wrong, 0u);
  }
}

TEST_F(SheetItemsTest, NamesOutsideCodePage936AreCounted) {
  const std::string path = Path("names.xlsx");
  ASSERT_TRUE(brenvo::sheet_test::WriteTextBook(path, {{"13800000001", "刘䶮"},
                                                       {"13800000002", "张三"},
                                                       {"13800000003", "笑😀"},
                                                       {"13800000004", "A&B"},
                                                       {"13800000005", "王?五"},
                                                       {"13800000006", "𠀀&x"},
                                                       {"13800000007", "é€"}}));
  const SheetItems read = ReadSheetItems(path);
  EXPECT_EQ(read.items.size(), 7u);
  EXPECT_EQ(read.unmappable, 3);  // 䶮, 😀 and 𠀀; a "?" of the file's own is no loss
  EXPECT_EQ(read.mended, 2);
  // What the upload carries for them.
  EXPECT_EQ(plat::text::FromGbkLossy(UploadFileBytes({read.items[0], read.items[2], read.items[5]})),
            std::string("刘?_13800000001&笑?_13800000003&? x_13800000006") + '\0');
  // replaced starts at 9, so the check proves that ToGbk sets it instead of adding to it. Here 䶮
  // and 😀 are the two characters that become "?".
  size_t replaced = 9;
  EXPECT_EQ(plat::text::ToGbk("刘䶮😀", replaced), "\xC1\xF5??");
  EXPECT_EQ(replaced, 2u);
  EXPECT_EQ(plat::text::ToGbk("张三", replaced), "\xD5\xC5\xC8\xFD");
  EXPECT_EQ(replaced, 0u);
}

// Workbooks damaged part way: the rows before the damage come out as written, then the
// reader notices the damage.
TEST_F(SheetItemsTest, DamagedWorkbooksAreNoticedAfterTheirFirstRows) {
  for (const char* name : {"cut.xlsx", "short.xls"}) {
    SCOPED_TRACE(name);
    const SheetItems read = ReadSheetItems(std::string(BRENVO_SHEET_FIXTURES) + "/" + name);
    EXPECT_TRUE(read.opened);
    EXPECT_TRUE(read.damaged);
    ASSERT_GT(read.items.size(), 100u);
    ASSERT_LT(read.items.size(), 4000u);
    // Item i must be "客户<i%97>_<13900000000+i>"; for example, item 100 is "客户3_13900000100".
    for (size_t i = 0; i < read.items.size(); ++i) {
      ASSERT_EQ(read.items[i], "客户" + std::to_string(i % 97) + "_" + std::to_string(13900000000LL + i)) << i;
    }
  }
}

}  // namespace
}  // namespace rg_com_HaoMaKuBuJuLei

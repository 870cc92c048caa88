// The spreadsheet reader against the fixtures of make_fixtures.py.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/sheet/read_all.h"
#include "platform/sheet/readers.h"
#include "platform/sheet/sheet.h"
#include "platform/text/reply_utf8.h"
#include "tests/platform/sheet/big_book.h"

namespace fs = std::filesystem;
using plat::sheet::Cell;
using plat::sheet::CellText;
using plat::sheet::CellType;
using plat::sheet::Row;
using plat::sheet::Workbook;
using plat::text::IsUtf8;

namespace {

std::string Fixture(const std::string& name) { return std::string(BRENVO_SHEET_FIXTURES) + "/" + name; }

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = fs::temp_directory_path() / ("brenvo-sheet-" + std::to_string(rd()));
    fs::create_directories(path_);
  }
  ~TempDir() { fs::remove_all(path_); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    const std::string p = (path_ / name).string();
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

 private:
  fs::path path_;
};

using Texts = std::vector<std::pair<std::string, std::string>>;

// What the import dialog does: the texts of A and B until the first row where both are empty.
Texts ReadLikeTheDialog(Workbook& book) {
  Texts out;
  Row row;
  while (book.NextRow(row)) {
    std::string a = CellText(row.a, book.date1904()), b = CellText(row.b, book.date1904());
    if (a.empty() && b.empty()) break;
    EXPECT_EQ(row.index, static_cast<long>(out.size()));
    out.emplace_back(std::move(a), std::move(b));
  }
  return out;
}

Texts ReadFile(const std::string& path, long* lastUsed = nullptr) {
  std::string error;
  auto book = Workbook::Open(path, &error);
  EXPECT_TRUE(book) << path << ": " << error;
  if (!book) return {};
  Texts t = ReadLikeTheDialog(*book);
  EXPECT_FALSE(book->Failed()) << book->Error();
  if (lastUsed) *lastUsed = book->LastUsedRow();
  return t;
}

const Texts kCells = {
    {"号码", "姓名"},
    {"13800138000", "张三"},
    {"1.23456789012346E+15", "1.5"},
    {"-5", "2E-06"},
    {"1E+20", "0"},
    {"2024年3月5日", "2024年3月5日13时45分30秒"},
    {"2024年3月5日13时45分", "2024年3月5日9时"},
    {"13800138000", "  a b  "},  // a phone number formatted as a date keeps its digits
    {"1", "0"},
    {"#NULL!", "#DIV/0!"},
    {"#VALUE!", "#REF!"},
    {"#NAME?", "#NUM!"},
    {"#N/A", ""},
    {"", "only B"},
    {"   ", ""},                        // blanks are not empty
    {"1900年1月1日", "0.5"},            // a time alone lies before the first day
    {"1900年2月29日", "1900年3月1日"},  // the 1900 system's own leap day
    {"9999年12月31日", "2958466"},      // past the last date: the number
    {"45000", "45000"},                 // "0.00" and a quoted "day" are no dates
};

TEST(SheetRead, CellCasesOfBothKinds) {
  for (const char* name : {"cells.xlsx", "cells.xls"}) {
    SCOPED_TRACE(name);
    long last = 0;
    EXPECT_EQ(ReadFile(Fixture(name), &last), kCells);
    EXPECT_EQ(last, 20);  // the row below the empty one is there but not read
  }
}

TEST(SheetRead, CellTypesAndValues) {
  for (const char* name : {"cells.xlsx", "cells.xls"}) {
    SCOPED_TRACE(name);
    auto book = Workbook::Open(Fixture(name));
    ASSERT_TRUE(book);
    std::vector<Row> rows;
    Row row;
    while (book->NextRow(row) && rows.size() < 20) rows.push_back(row);
    ASSERT_EQ(rows.size(), 20u);
    EXPECT_EQ(rows[1].a.type, CellType::Number);
    EXPECT_EQ(rows[1].a.number, 13800138000.0);
    EXPECT_FALSE(rows[1].a.date);
    EXPECT_EQ(rows[5].a.type, CellType::Number);
    EXPECT_TRUE(rows[5].a.date);
    EXPECT_TRUE(rows[7].a.date);
    EXPECT_EQ(rows[8].a.type, CellType::Boolean);
    EXPECT_TRUE(rows[8].a.boolean);
    EXPECT_FALSE(rows[8].b.boolean);
    EXPECT_EQ(rows[9].a.type, CellType::Error);
    EXPECT_EQ(rows[9].a.error, plat::sheet::kErrorNull);
    EXPECT_EQ(rows[12].a.error, plat::sheet::kErrorNa);
    EXPECT_EQ(rows[12].b.type, CellType::Empty);
    EXPECT_EQ(rows[14].a.type, CellType::String);
    EXPECT_EQ(rows[19].a.type, CellType::Empty);
    EXPECT_FALSE(rows[18].a.date);
  }
}

TEST(SheetRead, HandmadeXlsx) {
  // Chart sheet first, hidden worksheet second: the hidden one is read. Rich text, inline
  // strings, cached formula results, escapes, ISO dates, a row without numbers, and a row
  // of formatted but empty cells that ends the reading.
  long last = 0;
  const Texts expected = {
      {"Rich text", " inline 行内 "},
      {"2", "ab"},
      {"1", "#DIV/0!"},
      {"", "line1\rline2"},  // an error code of its own gives no text
      {"2023年3月15日12时", "45000"},
      {"2024年2月29日8时30分", "1900年1月1日"},
      {"7", "no ref"},
  };
  EXPECT_EQ(ReadFile(Fixture("handmade.xlsx"), &last), expected);
  EXPECT_EQ(last, 9);
}

TEST(SheetRead, HandmadeXls) {
  // RK and MULRK, shared strings split over CONTINUE with a change of character width,
  // rich text, LABEL and RSTRING, booleans and errors, formulas with number, text (in the
  // STRING record), boolean, error and empty results, and MULBLANK ending the rows.
  long last = 0;
  const Texts expected = {
      {"13800138000", "张三"},
      {"42", "1.5"},  // "General" as a format of its own is no date
      {"0.5", "0.0125"},
      {"abcdef中文", "Rich text"},
      {"label 标签", "rstring"},
      {"1", "#DIV/0!"},
      {"2023年3月15日18时", "公式结果"},
      {"1", "#N/A"},
      {"", "-5"},
  };
  EXPECT_EQ(ReadFile(Fixture("handmade.xls"), &last), expected);
  EXPECT_EQ(last, 12);
}

TEST(SheetRead, LongXlsAcrossSectorsAndContinueRecords) {
  // long.xls: 1200 rows whose records cross the file's sectors, which follow one another
  // out of order; the shared strings run through seven CONTINUE records, strings split
  // across them. make_fixtures.py writes the same texts.
  const std::string chars = "张三李四王钱中文aBz09 -.&<>\"'éß€号码;#|_";
  std::vector<std::string> table;  // the characters of `chars`, one UTF-8 sequence each
  for (size_t i = 0; i < chars.size();) {
    const unsigned char c = static_cast<unsigned char>(chars[i]);
    const size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
    table.push_back(chars.substr(i, n));
    i += n;
  }
  Texts written;
  for (long i = 0; i < 1200; ++i) {
    const std::string phone = std::to_string(13800000000LL + i);
    std::string name;
    for (unsigned k : brenvo::sheet_test::NameOf(i, static_cast<unsigned>(table.size()))) {
      name += table[k];
    }
    written.emplace_back(i % 7 == 3 ? "0" + phone : phone, name);
  }
  long last = 0;
  EXPECT_EQ(ReadFile(Fixture("long.xls"), &last), written);
  EXPECT_EQ(last, 1199);
}

TEST(SheetRead, Date1904Workbooks) {
  for (const char* name : {"date1904.xlsx", "date1904.xls"}) {
    SCOPED_TRACE(name);
    auto book = Workbook::Open(Fixture(name));
    ASSERT_TRUE(book);
    EXPECT_TRUE(book->date1904());
    const Texts expected = {{"1904年1月1日", "1904年1月2日12时"}, {"2027年3月16日", "-1"}};
    EXPECT_EQ(ReadLikeTheDialog(*book), expected);
    EXPECT_EQ(book->LastUsedRow(), 1);
  }
}

TEST(SheetRead, KindComesFromTheBytesNotTheName) {
  TempDir dir;
  const std::string xlsx = Slurp(Fixture("cells.xlsx"));
  const std::string xls = Slurp(Fixture("cells.xls"));
  EXPECT_EQ(ReadFile(dir.Write("UPPER.XLSX", xlsx)), kCells);
  EXPECT_EQ(ReadFile(dir.Write("UPPER.XLS", xls)), kCells);
  EXPECT_EQ(ReadFile(dir.Write("swapped.xls", xlsx)), kCells);
  EXPECT_EQ(ReadFile(dir.Write("swapped.xlsx", xls)), kCells);
  EXPECT_EQ(ReadFile(dir.Write("no-extension", xls)), kCells);
  auto book = Workbook::Open(dir.Write("text.xlsx", "号码,姓名\n"));
  EXPECT_FALSE(book);
}

TEST(SheetRead, BadFilesFailToOpen) {
  TempDir dir;
  const std::string xlsx = Slurp(Fixture("cells.xlsx"));
  const std::string xls = Slurp(Fixture("cells.xls"));
  const std::pair<std::string, std::string> cases[] = {
      {"missing", dir.Write("unused", "") + ".none"},
      {"empty", dir.Write("empty.xlsx", "")},
      {"truncated xlsx", dir.Write("t.xlsx", xlsx.substr(0, xlsx.size() / 2))},
      {"truncated xls", dir.Write("t.xls", xls.substr(0, xls.size() / 2))},
      {"header only xls", dir.Write("h.xls", xls.substr(0, 600))},
      {"encrypted xls", Fixture("encrypted.xls")},
      {"encrypted xlsx", Fixture("encrypted.xlsx")},
      {"zip bomb", Fixture("bomb.xlsx")},
      {"part over 1 GiB", Fixture("huge.xlsx")},
      {"sector chain loop", Fixture("cycle.xls")},
      {"document type", Fixture("doctype.xlsx")},
  };
  for (const auto& [what, path] : cases) {
    std::string error;
    EXPECT_FALSE(Workbook::Open(path, &error)) << what;
    EXPECT_FALSE(error.empty()) << what;
    if (what == "part over 1 GiB") {
      EXPECT_NE(error.find("too large"), std::string::npos) << error;
    }
  }
}

TEST(SheetRead, DamagedBytesNeverCrash) {
  // Every way of reading a damaged file ends in an open failure that says why, in rows
  // that end with the failure flag and its reason, or in rows that end cleanly. Rows come
  // in order with well-formed text, and once the rows have ended they stay ended.
  for (const char* name : {"cells.xlsx", "cells.xls", "handmade.xlsx", "handmade.xls"}) {
    SCOPED_TRACE(name);
    const std::string good = Slurp(Fixture(name));
    std::mt19937 rng(7);
    int refused = 0;
    int failed = 0;
    for (int i = 0; i < 150; ++i) {
      SCOPED_TRACE(i);
      std::string bad = good;
      const size_t at = rng() % bad.size();
      bad[at] = static_cast<char>(bad[at] ^ (1 + rng() % 255));
      if (i % 3 == 0) bad.resize(at + 1);
      std::string error;
      auto book = Workbook::OpenBytes(bad, &error);
      if (!book) {
        EXPECT_FALSE(error.empty());
        ++refused;
        continue;
      }
      Row row;
      long n = 0;
      bool in_order = true;
      bool utf8 = true;
      while (n < 100000 && book->NextRow(row)) {
        in_order = in_order && row.index == n;
        utf8 = utf8 && IsUtf8(CellText(row.a, book->date1904())) && IsUtf8(CellText(row.b, book->date1904()));
        ++n;
      }
      EXPECT_LT(n, 100000) << "the rows never end";
      EXPECT_TRUE(in_order);
      EXPECT_TRUE(utf8);
      EXPECT_FALSE(book->NextRow(row)) << "rows after the end";
      EXPECT_GE(book->LastUsedRow(), -1);
      EXPECT_FALSE(book->NextRow(row)) << "rows after the last used row was read";
      if (book->Failed()) ++failed;
    }
    // The damage is noticed, not only read past.
    EXPECT_GT(refused + failed, 0);
  }
}

TEST(SheetRead, MemoryAndFileGiveTheSameRows) {
  for (const char* name : {"cells.xlsx", "cells.xls"}) {
    const std::string bytes = Slurp(Fixture(name));
    auto book = Workbook::OpenBytes(bytes);
    ASSERT_TRUE(book) << name;
    EXPECT_EQ(ReadLikeTheDialog(*book), kCells) << name;
  }
}

TEST(SheetRead, LastUsedRowBeforeAnyRow) {
  auto book = Workbook::Open(Fixture("cells.xlsx"));
  ASSERT_TRUE(book);
  EXPECT_EQ(book->LastUsedRow(), 20);
  Row row;
  EXPECT_FALSE(book->NextRow(row));
}

TEST(SheetText, NumbersAndErrors) {
  const std::pair<double, const char*> numbers[] = {
      {13800138000, "13800138000"},
      {1234567890123456, "1.23456789012346E+15"},
      {1.5, "1.5"},
      {-5, "-5"},
      {2e-06, "2E-06"},
      {1e20, "1E+20"},
      {0.000001, "0"},
      {-0.000001, "0"},
      {0.0000011, "1.1E-06"},
      {123456789012345, "123456789012345"},
      {0.1 + 0.2, "0.3"},
      {-0.0, "0"},
  };
  for (const auto& [v, text] : numbers) {
    Cell c;
    c.type = CellType::Number;
    c.number = v;
    EXPECT_EQ(CellText(c, false), text) << v;
  }
  // Whole numbers take a shorter way than other numbers; both write what printf writes.
  std::mt19937_64 rng(11);
  for (int i = 0; i < 20000; ++i) {
    double v = static_cast<double>(static_cast<int64_t>(rng() >> (rng() % 64)));
    if (i % 2) v /= static_cast<double>(1 + rng() % 1000);
    if (i % 3 == 0) v = -v;
    if (i % 7 == 0) v *= 1e-12;
    if (std::fabs(v) <= 0.000001) continue;
    char want[64];
    std::snprintf(want, sizeof want, "%.15G", v);
    EXPECT_EQ(plat::sheet::NumberText(v), want) << v;
  }
  Cell e;
  e.type = CellType::Error;
  e.error = 0x2B;
  EXPECT_EQ(CellText(e, false), "");
  Cell blank;
  blank.type = CellType::Blank;
  EXPECT_EQ(CellText(blank, false), "");
}

TEST(SheetText, DateFormats) {
  const std::tuple<int, const char*, bool> formats[] = {
      {14, "", true},
      {22, "", true},
      {27, "", true},
      {36, "", true},
      {45, "", true},
      {47, "", true},
      {50, "", true},
      {58, "", true},
      {13, "", false},
      {23, "", false},
      {37, "", false},
      {49, "", false},
      {164, "General", false},
      {164, "yyyy/m/d", true},
      {164, "[h]:mm", true},
      {164, "0.00", false},
      {164, "\"day\" 0", false},
      {164, "[Red]0", false},
      {164, "0\\d", false},
      {164, "#,##0_);[Blue](#,##0)", false},
      {164, "[$-F800]dddd", true},
      {164, "0.00E+00", false},
      {164, "@", false},
  };
  for (const auto& [id, code, date] : formats) {
    EXPECT_EQ(plat::sheet::IsDateFormat(id, code), date) << id << " " << code;
  }
}

TEST(SheetText, NumberTextIgnoresACommaDecimalLocale) {
  const std::string before = std::setlocale(LC_ALL, nullptr);
  if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) GTEST_SKIP() << "de_DE.UTF-8 is not installed";
  EXPECT_EQ(plat::sheet::NumberText(1.5), "1.5");
  EXPECT_EQ(plat::sheet::NumberText(2e-06), "2E-06");
  const Texts texts = ReadFile(Fixture("cells.xlsx"));
  const Texts texts2 = ReadFile(Fixture("cells.xls"));
  std::setlocale(LC_ALL, before.c_str());
  EXPECT_EQ(texts, kCells);
  EXPECT_EQ(texts2, kCells);
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Worksheets are tokenised by the reader's own scanner; expat reads every other part and
// the worksheets in other encodings. Both must read the same rows.

namespace {

using brenvo::sheet_test::kNs;

// A workbook of one worksheet with the given XML bytes, and with a shared strings part
// when `strings` is not empty. The parts take libzip's default compression: the bomb of
// SharedStringsTableIsBounded must be small and yet within the reader's packing limit.
std::string MakeBook(const TempDir& dir, const std::string& name, const std::string& sheet,
                     const std::string& strings = "") {
  const std::string path = dir.Write(name, "");
  brenvo::sheet_test::WritePackage(path, sheet, strings, 0);
  return path;
}

struct Outcome {
  bool ok = false;
  Texts texts;
  long last = -2;
  bool operator==(const Outcome&) const = default;
};

Outcome ReadOutcome(const std::string& path, bool expat) {
  plat::sheet::detail::UseExpatForSheets(expat);
  Outcome o;
  auto book = Workbook::Open(path);
  if (book) {
    o.texts = ReadLikeTheDialog(*book);
    o.last = book->LastUsedRow();
    o.ok = !book->Failed();
  }
  plat::sheet::detail::UseExpatForSheets(false);
  if (!o.ok) o = Outcome();  // how far a damaged sheet got may differ
  return o;
}

std::string Utf16Le(const std::string& ascii) {
  std::string out = "\xFF\xFE";
  for (char c : ascii) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

// Rows 1 to n with a number in A and a text in B.
std::string ManyRows(int n) {
  std::string rows;
  for (int i = 1; i <= n; ++i) {
    const std::string r = std::to_string(i);
    rows += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + r + "</v></c><c r=\"B" + r +
            "\" t=\"inlineStr\"><is><t>第" + r + "行</t></is></c></row>";
  }
  return rows;
}

struct ScannerCase {
  const char* what;
  std::string xml;
  bool ok;
};

// Worksheets of every kind of markup, well-formed or not.
std::vector<ScannerCase> ScannerCases() {
  const std::string open = std::string("<worksheet xmlns=\"") + kNs + "\"><sheetData>";
  const std::string close = "</sheetData></worksheet>";
  return {
      {"markup of every kind",
       "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n<!-- made by hand -->" + open +
           "<?mso-application progid=\"x\"?><row r = '1' ><c r='A1' t='inlineStr'><is><t>"
           "a&lt;b&amp;c&#x4E2D;&#25991;&quot;&apos;&gt;</t></is></c>\n\t"
           "<c r=\"B1\" t=\"inlineStr\"><is><t><![CDATA[<x> & y]]></t></is></c></row>"
           "<row r=\"2\"><c r=\"A2\" t=\"inlineStr\"><is><t>line\r\nend\rx</t></is></c>"
           "<c r=\"B2\"><v >13800138000</v ></c></row>"
           "<row r=\"3\"/><row r=\"4\"><c r=\"C4\"><v>1</v></c></row>" +
           close,
       true},
      {"no declaration, prefixes, empty cells",
       std::string("<x:worksheet xmlns:x=\"") + kNs +
           "\"><x:sheetData><x:row r=\"1\">"
           "<x:c r=\"A1\"/><x:c r=\"B1\" t=\"inlineStr\"><x:is><x:t/></x:is></x:c></x:row>"
           "<x:row r=\"2\"><x:c r=\"A2\" t=\"b\"><x:v>0</x:v></x:c></x:row>"
           "</x:sheetData></x:worksheet>",
       true},
      {"byte order mark",
       "\xEF\xBB\xBF<?xml version=\"1.0\"?>" + open + "<row r=\"1\"><c r=\"A1\"><v>5</v></c></row>" + close, true},
      {"UTF-16 sheet",
       Utf16Le("<?xml version=\"1.0\" encoding=\"UTF-16\"?>" + open + "<row r=\"1\"><c r=\"A1\"><v>42</v></c></row>" +
               close),
       true},
      {"Latin-1 sheet",
       "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + open +
           "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>caf\xE9</t></is></c></row>" + close,
       true},
      {"inline strings with a value as well",
       open +
           "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><v>old</v><is><t>new</t></is></c>"
           "<c r=\"B1\" t=\"inlineStr\"><is><r><t>x</t></r><r><t>y</t></r></is><v>z</v></c></row>" +
           close,
       true},
      {"cut short", open + "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>", false},
      {"damage below many rows",
       open + ManyRows(400) +
           "<row r=\"401\"><c r=\"A401\" t=\"inlineStr\"><is><t>&bogus;</t>"
           "</is></c></row>" +
           close,
       false},
      {"unknown entity",
       open +
           "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&x;</t>"
           "</is></c></row>" +
           close,
       false},
      {"document type", "<!DOCTYPE worksheet>" + open + close, false},
      {"ends inside a tag", open + "<row r=\"1\"><c r=\"A1", false},
      {"ends with a lone <", open + "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row><", false},
      {"two roots", open + close + "<worksheet/>", false},
  };
}

TEST(SheetScanner, ReadsWhatExpatReads) {
  TempDir dir;
  const std::vector<ScannerCase> cases = ScannerCases();
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = MakeBook(dir, "case" + std::to_string(n++) + ".xlsx", c.xml);
    const Outcome viaExpat = ReadOutcome(path, true);
    const Outcome own = ReadOutcome(path, false);
    EXPECT_EQ(viaExpat.ok, c.ok);
    EXPECT_EQ(own, viaExpat);
  }
  // What the first case reads.
  const Outcome first = ReadOutcome(MakeBook(dir, "first.xlsx", cases[0].xml), false);
  const Texts expected = {{"a<b&c中文\"'>", "<x> & y"}, {"line\nend\nx", "13800138000"}};
  EXPECT_EQ(first.texts, expected);
  EXPECT_EQ(first.last, 3);
  EXPECT_EQ(ReadOutcome(MakeBook(dir, "latin.xlsx", cases[4].xml), false).texts, (Texts{{"café", ""}}));
  // An inline string's text is that of <is>, whatever <v> it also carries.
  EXPECT_EQ(ReadOutcome(MakeBook(dir, "both.xlsx", cases[5].xml), false).texts, (Texts{{"new", "xy"}}));
}

TEST(SheetScanner, FixturesReadTheSameThroughExpat) {
  for (const char* name : {"cells.xlsx", "handmade.xlsx", "date1904.xlsx"}) {
    SCOPED_TRACE(name);
    const Outcome own = ReadOutcome(Fixture(name), false);
    EXPECT_TRUE(own.ok);
    EXPECT_EQ(own, ReadOutcome(Fixture(name), true));
  }
}

// ---------------------------------------------------------------------------------------
// The parts of an .xlsx are read a buffer at a time: where the buffer's boundaries fall
// must not change a single row.

using brenvo::sheet_test::Strings;
using brenvo::sheet_test::WriteBigBook;

// All a reading of the workbook at `path` gives, its rows in order.
FullOutcome ReadAt(const std::string& path, size_t buffer, bool expat) {
  return ReadXlsxWith([&] { return Workbook::Open(path); }, buffer, expat, 200000,
                      [](const Row& row, size_t before) { EXPECT_EQ(row.index, static_cast<long>(before)); });
}

// How two lists of rows differ: their sizes, how many rows differ and the first of them.
std::string Differences(const Texts& got, const Texts& want) {
  std::string out;
  if (got.size() != want.size()) {
    out += "read " + std::to_string(got.size()) + " rows, wrote " + std::to_string(want.size()) + "; ";
  }
  size_t wrong = 0;
  for (size_t i = 0; i < std::min(got.size(), want.size()); ++i) {
    if (got[i] == want[i]) continue;
    if (++wrong <= 3) {
      out += "row " + std::to_string(i) + " reads (" + got[i].first + ", " + got[i].second + ") for (" + want[i].first +
             ", " + want[i].second + "); ";
    }
  }
  if (wrong > 0) out += std::to_string(wrong) + " rows differ";
  return out;
}

TEST(SheetBuffer, EveryBufferSizeReadsTheSameRows) {
  TempDir dir;
  std::vector<std::pair<std::string, std::string>> books;  // what, path
  for (const auto& entry : fs::directory_iterator(BRENVO_SHEET_FIXTURES)) {
    if (entry.path().extension() == ".xlsx") books.emplace_back(entry.path().filename(), entry.path());
  }
  ASSERT_GE(books.size(), 7u);
  int n = 0;
  for (const ScannerCase& c : ScannerCases()) {
    books.emplace_back(c.what, MakeBook(dir, "case" + std::to_string(n++) + ".xlsx", c.xml));
  }
  for (const auto& [what, path] : books) {
    for (const bool expat : {false, true}) {
      const FullOutcome whole = ReadAt(path, 0, expat);
      for (const size_t size : {1, 2, 3, 7, 64, 4096}) {
        EXPECT_EQ(ReadAt(path, size, expat), whole)
            << what << ", buffer of " << size << " bytes" << (expat ? ", expat" : "");
      }
    }
  }
}

TEST(SheetBuffer, RowsBeforeDamageComeFirst) {
  // longer.xlsx: the sheet runs on past the size the archive gives it, inside row 3001.
  for (const bool expat : {false, true}) {
    const FullOutcome o = ReadAt(Fixture("longer.xlsx"), 0, expat);
    EXPECT_TRUE(o.opened);
    EXPECT_TRUE(o.failed);
    ASSERT_EQ(o.rows.size(), 3000u);
    EXPECT_EQ(o.rows.back(), (std::pair<std::string, std::string>("3000", "")));
    EXPECT_EQ(o.last, 2999);
  }
}

TEST(SheetBuffer, LongWorkbooksGiveEveryRowAsWritten) {
  // Sheets of several megabytes: a hundred and more boundaries of the default buffer, and
  // thousands of a buffer whose size is prime.
  TempDir dir;
  for (const Strings strings : {Strings::kInline, Strings::kShared}) {
    const std::string what = strings == Strings::kInline ? "inline strings" : "shared strings";
    const std::string path = (fs::path(dir.Write(what + ".xlsx", ""))).string();
    const Texts written = WriteBigBook(path, 30000, strings);
    ASSERT_EQ(written.size(), 30000u) << what;
    for (const bool expat : {false, true}) {
      for (const size_t size : {size_t{0}, size_t{4093}}) {
        SCOPED_TRACE(what + (expat ? ", expat" : "") + ", buffer " + std::to_string(size));
        const FullOutcome o = ReadAt(path, size, expat);
        EXPECT_TRUE(o.opened);
        EXPECT_FALSE(o.failed);
        EXPECT_EQ(o.last, 29999);
        const std::string differences = Differences(o.rows, written);
        EXPECT_TRUE(differences.empty()) << differences;
      }
    }
  }
}

TEST(SheetBuffer, SharedStringsTableIsBounded) {
  TempDir dir;
  const std::string sheet = std::string("<worksheet xmlns=\"") + kNs +
                            "\"><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                            "<c r=\"B1\" t=\"s\"><v>1</v></c></row></sheetData></worksheet>";
  auto table = [](size_t entries, const std::string& entry, const std::string& more = "") {
    std::string xml = std::string("<sst xmlns=\"") + kNs + "\">";
    xml.reserve(xml.size() + entries * entry.size() + more.size() + 6);
    for (size_t i = 0; i < entries; ++i) xml += entry;
    return xml + more + "</sst>";
  };
  auto open = [](const std::string& path, std::string& error) {
    auto book = Workbook::Open(path, &error);
    return book ? ReadLikeTheDialog(*book) : Texts{{"no", "book"}};
  };
  std::string error;

  // 70 KiB of file, 4.5 million empty entries: refused at the bound, not read to its end.
  const std::string bomb =
      MakeBook(dir, "bomb.xlsx", sheet, table(plat::sheet::kMaxSharedStrings + 500000, "<si></si>"));
  ASSERT_LT(fs::file_size(bomb), 200u * 1024);
  EXPECT_FALSE(Workbook::Open(bomb, &error));
  EXPECT_NE(error.find("shared strings table has more than 4000000 entries"), std::string::npos) << error;

  // At the bound a workbook reads; one past it, it fails to open (lowered bounds, the
  // same checks).
  plat::sheet::detail::SetSharedStringBounds(1000, 1 << 20);
  const std::string mib(size_t{1} << 20, 'x');
  const struct {
    const char* what;
    std::string strings;
    const char* error;  // empty when the workbook opens
  } cases[] = {
      {"1000 entries", table(1000, "<si><t>z</t></si>"), ""},
      {"1001 entries", table(1001, "<si><t>z</t></si>"), "more than 1000 entries"},
      {"1 MiB of text", table(1, "<si><t>" + mib.substr(0, 4) + "</t></si>", "<si><t>" + mib.substr(4) + "</t></si>"),
       ""},
      {"a byte more", table(2, "<si><t>" + mib.substr(0, mib.size() / 2) + "</t></si>", "<si><t>y</t></si>"),
       "more than 1 MiB of text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = MakeBook(dir, "case.xlsx", sheet, c.strings);
    error.clear();
    const Texts texts = open(path, error);
    if (c.error[0] == '\0') {
      EXPECT_EQ(texts.size(), 1u) << error;
    } else {
      EXPECT_EQ(texts, (Texts{{"no", "book"}}));
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
  plat::sheet::detail::SetSharedStringBounds(0, 0);
}

}  // namespace

#pragma once
// .xlsx workbooks written in the tests: one writer of the package around a worksheet, and
// long workbooks with the texts every row must read back as.
//
// Row i holds a phone in column A (a number, or now and then a text with a leading zero)
// and a name in column B whose length and make-up change from row to row, so that the
// reader's buffer boundaries fall at ever other places inside rows, cells, tags,
// references and multi-byte characters. Names mix ASCII, Chinese, characters of four
// UTF-8 bytes and the characters XML must escape.

#include <zip.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brenvo::sheet_test {

using RowTexts = std::vector<std::pair<std::string, std::string>>;

enum class Strings {
  kInline,  // inline strings, most characters as numeric character references
  kShared,  // shared strings in raw UTF-8, some as rich text with a phonetic run
};

namespace big_book_detail {

struct Char {
  const char* utf8;
  unsigned code;
};

inline constexpr Char kChars[] = {
    {"张", 0x5F20}, {"三", 0x4E09}, {"李", 0x674E}, {"四", 0x56DB}, {"王", 0x738B},  {"钱", 0x94B1}, {"中", 0x4E2D},
    {"文", 0x6587}, {"a", 'a'},     {"B", 'B'},     {"z", 'z'},     {"0", '0'},      {"9", '9'},     {" ", ' '},
    {"-", '-'},     {".", '.'},     {"&", '&'},     {"<", '<'},     {">", '>'},      {"\"", '"'},    {"'", '\''},
    {"é", 0xE9},    {"ß", 0xDF},    {"€", 0x20AC},  {"😀", 0x1F600}, {"𠀀", 0x20000}, {"|", '|'},     {"_", '_'},
    {"号", 0x53F7}, {"码", 0x7801}, {";", ';'},     {"#", '#'},
};
inline constexpr unsigned kCharCount = sizeof kChars / sizeof kChars[0];

}  // namespace big_book_detail

// The characters of the names that code page 936 lacks.
inline constexpr const char* kOutsideGbk[] = {"ß", "😀", "𠀀"};

// The namespaces and the declaration of the parts written here.
inline constexpr char kNs[] = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
inline constexpr char kRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr char kPkg[] = "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr char kDecl[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";

// Appends `text` with the characters XML must escape in text escaped.
inline void AppendEscaped(std::string& out, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
}

// The characters of the name of row i, as indexes into a table of `count` characters: the
// table of the names written here, or the smaller one of long.xls among the fixtures.
inline std::vector<unsigned> NameOf(long i, unsigned count = big_book_detail::kCharCount) {
  const unsigned length = 1 + static_cast<unsigned>((i * 7919 + i / 3) % 41);
  std::vector<unsigned> name;
  for (unsigned k = 0; k < length; ++k) {
    name.push_back(static_cast<unsigned>((i * 31 + k * 17 + k * k) % count));
  }
  return name;
}

namespace big_book_detail {

inline std::string Hex(unsigned code) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%X", code);
  return hex;
}

inline bool AddPart(zip_t* za, const char* name, const std::string& text, zip_uint32_t level) {
  zip_source_t* src = zip_source_buffer(za, text.data(), text.size(), 0);
  if (src == nullptr) return false;
  const zip_int64_t at = zip_file_add(za, name, src, ZIP_FL_OVERWRITE);
  if (at < 0) {
    zip_source_free(src);
    return false;
  }
  return zip_set_file_compression(za, static_cast<zip_uint64_t>(at), level == 0 ? ZIP_CM_DEFAULT : ZIP_CM_DEFLATE,
                                  level) == 0;
}

}  // namespace big_book_detail

// Writes a package of one worksheet holding `sheet`, with a shared strings part holding
// `sst` unless that is empty. The parts are deflated at `level`: 1 (fast) to 9 (small), or
// 0 for libzip's own choice.
inline bool WritePackage(const std::string& path, const std::string& sheet, const std::string& sst = "",
                         zip_uint32_t level = 1) {
  using big_book_detail::AddPart;
  const std::string types = std::string(kDecl) +
                            "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                            "<Default Extension=\"rels\" "
                            "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                            "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>";
  const std::string rootRels = std::string(kDecl) + "<Relationships xmlns=\"" + kPkg +
                               "\"><Relationship Id=\"rId1\" Type=\"" + kRel +
                               "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
  const std::string workbook = std::string(kDecl) + "<workbook xmlns=\"" + kNs + "\" xmlns:r=\"" + kRel +
                               "\"><sheets><sheet name=\"号码\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  const std::string bookRels = std::string(kDecl) + "<Relationships xmlns=\"" + kPkg +
                               "\"><Relationship Id=\"rId1\" Type=\"" + kRel +
                               "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" +
                               kRel + "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
  int err = 0;
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (za == nullptr) return false;
  const bool ok = AddPart(za, "[Content_Types].xml", types, level) && AddPart(za, "_rels/.rels", rootRels, level) &&
                  AddPart(za, "xl/workbook.xml", workbook, level) &&
                  AddPart(za, "xl/_rels/workbook.xml.rels", bookRels, level) &&
                  (sst.empty() || AddPart(za, "xl/sharedStrings.xml", sst, level)) &&
                  AddPart(za, "xl/worksheets/sheet1.xml", sheet, level);
  if (!ok || zip_close(za) != 0) {
    zip_discard(za);
    return false;
  }
  return true;
}

// Writes a workbook of `rows` rows to `path`; returns the texts of columns A and B of
// every row, or nothing when the file could not be written.
inline RowTexts WriteBigBook(const std::string& path, long rows, Strings strings) {
  using namespace big_book_detail;
  RowTexts texts;
  texts.reserve(static_cast<size_t>(rows));
  std::string sheet = std::string(kDecl) + "<worksheet xmlns=\"" + kNs + "\" xmlns:r=\"" + kRel +
                      "\"><dimension ref=\"A1:C" + std::to_string(rows) + "\"/><sheetData>";
  std::string sst;
  long shared = 0;

  // A string cell of the workbook's kind holding `chars`; `rich` splits a shared string
  // into runs and adds a phonetic run that is not part of its text.
  auto stringCell = [&](const std::string& ref, const std::vector<unsigned>& chars, long row, bool rich) {
    if (strings == Strings::kInline) {
      sheet += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">";
      for (size_t k = 0; k < chars.size(); ++k) {
        const Char& c = kChars[chars[k]];
        switch ((row + static_cast<long>(k)) % 3) {
          case 0:
            AppendEscaped(sheet, c.utf8);
            break;
          case 1:
            sheet += "&#x" + Hex(c.code) + ";";
            break;
          default:
            sheet += "&#" + std::to_string(c.code) + ";";
        }
      }
      sheet += "</t></is></c>";
      return;
    }
    sheet += "<c r=\"" + ref + "\" t=\"s\"><v>" + std::to_string(shared++) + "</v></c>";
    if (rich && chars.size() > 1) {
      const size_t half = chars.size() / 2;
      sst += "<si><r><t xml:space=\"preserve\">";
      for (size_t k = 0; k < half; ++k) AppendEscaped(sst, kChars[chars[k]].utf8);
      sst += "</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">";
      for (size_t k = half; k < chars.size(); ++k) AppendEscaped(sst, kChars[chars[k]].utf8);
      sst += "</t></r><rPh sb=\"0\" eb=\"1\"><t>ふりがな</t></rPh></si>";
    } else {
      sst += "<si><t xml:space=\"preserve\">";
      for (unsigned k : chars) AppendEscaped(sst, kChars[k].utf8);
      sst += "</t></si>";
    }
  };

  for (long i = 0; i < rows; ++i) {
    const std::string r = std::to_string(i + 1);
    sheet += "<row r=\"" + r + "\"";
    if (i % 4 == 1) sheet += " spans=\"1:3\"";
    if (i % 9 == 2) sheet += " ht=\"" + std::to_string(12 + i % 7) + ".75\" customHeight=\"1\"";
    sheet += ">";
    std::string a = std::to_string(13800000000LL + i);
    if (i % 7 == 3) {
      a = "0" + a;  // a phone kept as text for its leading zero
      if (strings == Strings::kInline) {
        sheet += "<c r=\"A" + r + "\" t=\"inlineStr\"><is><t>" + a + "</t></is></c>";
      } else {
        sheet += "<c r=\"A" + r + "\" t=\"s\"><v>" + std::to_string(shared++) + "</v></c>";
        sst += "<si><t>" + a + "</t></si>";
      }
    } else {
      sheet += "<c r=\"A" + r + "\"" + (i % 5 == 0 ? " s=\"0\"" : "") + "><v>" + a + "</v></c>";
    }
    const std::vector<unsigned> name = NameOf(i);
    std::string b;
    for (unsigned k : name) b += kChars[k].utf8;
    stringCell("B" + r, name, i, i % 3 == 0);
    if (i % 11 == 5) sheet += "<c r=\"C" + r + "\"><v>" + std::to_string(i) + "</v></c>";
    sheet += "</row>";
    if (i % 997 == 0) sheet += "\n";
    texts.emplace_back(std::move(a), std::move(b));
  }
  sheet += "</sheetData></worksheet>";
  sst = std::string(kDecl) + "<sst xmlns=\"" + kNs + "\" count=\"" + std::to_string(shared) + "\" uniqueCount=\"" +
        std::to_string(shared) + "\">" + sst + "</sst>";

  if (!WritePackage(path, sheet, sst)) return {};
  return texts;
}

// Writes a workbook whose rows hold the given texts in columns A and B, as inline strings.
inline bool WriteTextBook(const std::string& path, const RowTexts& rows) {
  std::string sheet = std::string("<worksheet xmlns=\"") + kNs + "\"><sheetData>";
  for (size_t i = 0; i < rows.size(); ++i) {
    const std::string r = std::to_string(i + 1);
    sheet += "<row r=\"" + r + "\"><c r=\"A" + r + "\" t=\"inlineStr\"><is><t>";
    AppendEscaped(sheet, rows[i].first);
    sheet += "</t></is></c><c r=\"B" + r + "\" t=\"inlineStr\"><is><t>";
    AppendEscaped(sheet, rows[i].second);
    sheet += "</t></is></c></row>";
  }
  sheet += "</sheetData></worksheet>";
  return WritePackage(path, sheet);
}

}  // namespace brenvo::sheet_test

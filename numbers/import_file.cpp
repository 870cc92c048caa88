/*
 * Turns spreadsheet rows into import items, and the items into the upload file. ReadSheetItems
 * opens the workbook and builds one ImportItem per row from columns A and B. It counts items that
 * were mended or that code page 936 cannot hold, and stops at the first row where both columns are
 * empty. After that it only scans on to report any data below. UploadFileBytes joins the items and
 * converts them to code page 936, UploadSizeText formats the file size, and SplitFileKey splits
 * the upload reply.
 */
#include "numbers/import_file.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <memory>

#include "platform/sheet/sheet.h"
#include "platform/text/codepage.h"

namespace rg_com_HaoMaKuBuJuLei {

namespace {

// Whether the upload file can hold the text as it is: characters code page 936 lacks
// become "?" there.
bool FitsGbk(const std::string& text) {
  // Pure ASCII always fits, so the conversion runs only once a byte of 0x80 or above is seen; it
  // then converts the whole text and counts the replaced characters.
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      size_t replaced = 0;
      plat::text::ToGbk(text, replaced);
      return replaced == 0;
    }
  }
  return true;
}

void Blank(std::string& text, std::string_view characters, bool& mended) {
  for (char& c : text) {
    if (characters.find(c) != std::string_view::npos) {
      c = ' ';
      mended = true;
    }
  }
}
}  // namespace

// Example: phone "138_0" and name "A&B" give "A B_138 0", with mended true. A "_" in the name
// stays, and since the phone can hold none, the item's last "_" is the separator.
std::string ImportItem(std::string_view phone, std::string_view name, bool& mended) {
  mended = false;
  std::string b(name);
  std::string a(phone);
  Blank(b, "&|", mended);
  Blank(a, "&|_", mended);
  return b + "_" + a;
}

SheetItems ReadSheetItems(const std::string& path, const std::function<bool(long, size_t)>& progress) {
  SheetItems out;
  std::unique_ptr<plat::sheet::Workbook> book = plat::sheet::Workbook::Open(path);
  if (!book) return out;
  out.opened = true;
  const bool date1904 = book->date1904();
  plat::sheet::Row row;
  while (book->NextRow(row)) {
    std::string a = plat::sheet::CellText(row.a, date1904);
    std::string b = plat::sheet::CellText(row.b, date1904);
    if (a.empty() && b.empty()) {
      out.empty_row = row.index;
      break;
    }
    bool mended = false;
    out.items.push_back(ImportItem(a, b, mended));
    if (mended) ++out.mended;
    if (!FitsGbk(out.items.back())) ++out.unmappable;
    // (size & 1023) == 0 calls progress after every 1024th item. A false reply returns what was
    // read so far, with damaged left false.
    if (progress && (out.items.size() & 1023) == 0 && !progress(row.index, out.items.size())) return out;
  }
  if (out.empty_row >= 0) {
    // Rows below the end of the data are looked at only to tell the user about them.
    while (book->NextRow(row)) {
      if (!plat::sheet::CellText(row.a, date1904).empty() || !plat::sheet::CellText(row.b, date1904).empty()) {
        out.data_below = row.index;
        break;
      }
      // Past the data, progress comes every 4096th row index and reports empty_row as the row, so
      // the shown position stays at the end of the data.
      if (progress && (row.index & 4095) == 0 && !progress(out.empty_row, out.items.size())) return out;
    }
  }
  out.damaged = book->Failed();
  return out;
}

std::string UploadFileBytes(const std::vector<std::string>& items) {
  size_t size = 0;
  for (const std::string& item : items) size += item.size() + 2;
  std::string text;
  text.reserve(size);
  for (size_t i = 0; i < items.size(); ++i) {
    text += items[i];
    // With 5002 items, index 5000 is followed by "||" and index 5001, the last, by nothing. With
    // 5001 items the last one still gets "||", because this test comes first.
    if (i > 0 && i % 5000 == 0) {
      text += "||";
    } else if (i + 1 < items.size()) {
      text += '&';
    }
  }
  std::string bytes = plat::text::ToGbk(text);
  bytes.push_back('\0');
  return bytes;
}

std::string UploadSizeText(uint64_t bytes) {
  const double megabytes = static_cast<double>(bytes) / 1024.0 / 1024.0;
  // Rounds half up at three decimals. 1,000,000 bytes are 0.953674 MB, scaled 953.67, which gives
  // 0.954.
  double scaled = std::fabs(megabytes) * 1000.0 + 0.000001;
  double whole = std::floor(scaled);
  if (scaled - whole >= 0.5) whole += 1;
  const double rounded = std::copysign(whole / 1000.0, megabytes);
  if (std::fabs(rounded) <= 0.000001) return "0";
  return plat::sheet::NumberText(rounded);
}

std::optional<std::pair<std::string, std::string>> SplitFileKey(std::string_view msg) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // The <= lets a trailing "_" yield one last empty part, which is then dropped. "a__b" gives two
  // parts; "a_b_c" and "" give nothing.
  while (start <= msg.size()) {
    size_t end = msg.find('_', start);
    if (end == std::string_view::npos) end = msg.size();
    std::string_view p = msg.substr(start, end - start);
    while (!p.empty() && static_cast<unsigned char>(p.front()) <= 0x20) p.remove_prefix(1);
    while (!p.empty() && static_cast<unsigned char>(p.back()) <= 0x20) p.remove_suffix(1);
    if (!p.empty()) parts.push_back(p);
    start = end + 1;
  }
  if (parts.size() != 2) return std::nullopt;
  return std::make_pair(std::string(parts[0]), std::string(parts[1]));
}

}  // namespace rg_com_HaoMaKuBuJuLei

#pragma once
// The number import's texts without windows: the items read from a spreadsheet,
// the upload file's bytes, its size text and the file key of the upload reply.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rg_com_HaoMaKuBuJuLei {

// What reading a spreadsheet gave.
struct SheetItems {
  bool opened = false;             // false: the file is no workbook the reader can open
  std::vector<std::string> items;  // one per row read, ImportItem(A, B)
  int64_t mended = 0;              // items whose framing characters became blanks
  int64_t unmappable = 0;          // items with characters code page 936 lacks: they go as "?"
  long empty_row = -1;             // 0-based row where reading stopped on empty A and B, -1 at the end
  long data_below = -1;            // the first row below empty_row with A or B filled, -1 when none
  bool damaged = false;            // the file turned out damaged after the rows read
};

// Reads columns A and B of the first sheet from row 0 until a row whose A and B
// are both empty. progress(row index, items so far) is called now and then; when
// it returns false reading stops and nothing is returned but what was read.
SheetItems ReadSheetItems(const std::string& path, const std::function<bool(long, size_t)>& progress = {});

// One item of the import list: name (column B), "_", phone (column A). Characters
// that would split the upload ("&" and "|" in either text, "_" in the phone) become
// a blank; mended tells whether any did.
std::string ImportItem(std::string_view phone, std::string_view name, bool& mended);

// The upload file's bytes: the items in code page 936, "||" after every item whose
// 0-based index is a positive multiple of 5000 (the last one included), "&" after
// every other item but the last, then one zero byte.
std::string UploadFileBytes(const std::vector<std::string>& items);

// Megabytes of a file size, rounded to three decimals, in "%.15G" ("0" when zero).
std::string UploadSizeText(uint64_t bytes);

// The two parts of the upload reply's msg split at "_" (blanks and control
// characters around each part trimmed, empty parts dropped); nothing unless
// exactly two remain.
std::optional<std::pair<std::string, std::string>> SplitFileKey(std::string_view msg);

}  // namespace rg_com_HaoMaKuBuJuLei

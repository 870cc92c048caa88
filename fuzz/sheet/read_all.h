#pragma once
// Reads every row of a workbook and the texts of its cells, then the last used row.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sheet/readers.h"
#include "platform/sheet/sheet.h"

inline void ReadAll(plat::sheet::Workbook& book) {
  plat::sheet::Row row;
  size_t size = 0;
  while (book.NextRow(row)) {
    size += plat::sheet::CellText(row.a, book.date1904()).size();
    size += plat::sheet::CellText(row.b, book.date1904()).size();
    if (row.index > 5000) break;  // gaps of empty rows are handed out one by one
  }
  if (book.LastUsedRow() < -1 || size == static_cast<size_t>(-1)) __builtin_trap();
}

// What reading a workbook in memory gives: whether it opens, its rows (the first 5000),
// the last used row, and whether the reading met damage. (Why it fails may differ: two
// faults of one file can be found in either order.)
struct ReadOutcome {
  bool opened = false;
  std::vector<std::pair<std::string, std::string>> rows;
  long last = -2;
  bool failed = false;
  bool operator==(const ReadOutcome&) const = default;
};

// Reads an .xlsx workbook held in `bytes` with parts read `buffer` bytes at a time (0:
// the default size), its worksheet through expat or through the reader's own scanner.
inline ReadOutcome ReadXlsx(std::string_view bytes, size_t buffer, bool expat) {
  plat::sheet::detail::SetXlsxBufferSize(buffer);
  plat::sheet::detail::UseExpatForSheets(expat);
  ReadOutcome o;
  auto book = plat::sheet::Workbook::OpenBytes(bytes);
  if (book) {
    o.opened = true;
    plat::sheet::Row row;
    while (book->NextRow(row) && row.index < 5000) {
      o.rows.emplace_back(plat::sheet::CellText(row.a, book->date1904()),
                          plat::sheet::CellText(row.b, book->date1904()));
    }
    o.last = book->LastUsedRow();
    o.failed = book->Failed();
  }
  plat::sheet::detail::SetXlsxBufferSize(0);
  plat::sheet::detail::UseExpatForSheets(false);
  return o;
}

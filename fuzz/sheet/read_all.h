#pragma once
// Reading a workbook to its end, for the fuzz targets and the sheet tests: every row and
// the texts of its cells, then the last used row.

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

// All a reading of an .xlsx workbook gives: whether it opens, its rows up to a cap (those
// before any damage included), the last used row, and whether the reading met damage. (Why
// it fails may differ: two faults of one file can be found in either order.)
struct FullOutcome {
  bool opened = false;
  std::vector<std::pair<std::string, std::string>> rows;
  long last = -2;
  bool failed = false;
  bool operator==(const FullOutcome&) const = default;
};

// Reads the .xlsx workbook that `open()` opens, with its parts read `buffer` bytes at a time
// (0: the default size) and its worksheet through expat or through the reader's own
// scanner, the rows before row `cap`; `seen(row, n)` is called for every row kept, with n
// rows kept before it.
template <class Open, class Seen>
FullOutcome ReadXlsxWith(const Open& open, size_t buffer, bool expat, long cap, const Seen& seen) {
  plat::sheet::detail::SetXlsxBufferSize(buffer);
  plat::sheet::detail::UseExpatForSheets(expat);
  FullOutcome o;
  if (auto book = open()) {
    o.opened = true;
    plat::sheet::Row row;
    while (book->NextRow(row) && row.index < cap) {
      seen(row, o.rows.size());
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

// An .xlsx workbook held in `bytes`, its first 5000 rows.
inline FullOutcome ReadXlsx(std::string_view bytes, size_t buffer, bool expat) {
  return ReadXlsxWith([&] { return plat::sheet::Workbook::OpenBytes(bytes); }, buffer, expat, 5000,
                      [](const plat::sheet::Row&, size_t) {});
}

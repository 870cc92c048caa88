#pragma once
// Reads every row of a workbook and the texts of its cells, then the last used row.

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

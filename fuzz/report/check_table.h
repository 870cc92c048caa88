#pragma once
// What every parsed template and every table built from it must hold.

#include <cstddef>

#include "platform/report/core.h"

inline void CheckTemplate(const report::Template& t) {
  if (t.columns.empty() || t.columns.size() > static_cast<size_t>(report::kMaxColumns)) __builtin_trap();
  if (t.title.size() > report::kMaxTitleBytes || t.data_member.empty()) __builtin_trap();
  for (const report::Column& c : t.columns) {
    if (c.width < report::kMinColumnWidth || c.width > report::kMaxColumnWidth) __builtin_trap();
    if (c.decimals < -1 || c.decimals > report::kMaxDecimals || c.field.empty()) __builtin_trap();
  }
}

// Builds the table of the rows and divides it into pages: every row on exactly one page, in order.
inline void CheckTable(const report::Template& t, const report::Rows& rows) {
  const report::Table table = report::BuildTable(t, rows);
  if (table.cells.size() != rows.size() || table.headings.size() != t.columns.size()) __builtin_trap();
  for (const auto& row : table.cells) {
    if (row.size() != t.columns.size()) __builtin_trap();
  }
  report::PageMetrics m;
  m.width = 700;
  m.height = 1000;
  m.title_height = 40;
  m.row_height = 20;
  m.footer_height = 20;
  const report::Pagination p = report::Paginate(table, m);
  if (p.pages.empty() || p.column_scale <= 0 || p.column_scale > 1) __builtin_trap();
  int next = 0;
  for (const report::PageSlice& s : p.pages) {
    if (s.first_row != next || s.row_count < 0) __builtin_trap();
    next += s.row_count;
  }
  if (next != static_cast<int>(rows.size())) __builtin_trap();
}

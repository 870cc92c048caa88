#pragma once
// Reads columns A and B of the first worksheet of an .xlsx or .xls workbook, row by row,
// streaming: memory does not grow with the number of rows.
//
//   std::string error;
//   auto book = plat::sheet::Workbook::Open(path, &error);
//   if (!book) { ... open failure ... }
//   plat::sheet::Row row;
//   while (book->NextRow(row)) {
//     std::string a = plat::sheet::CellText(row.a, book->date1904());
//     std::string b = plat::sheet::CellText(row.b, book->date1904());
//     if (a.empty() && b.empty()) break;
//     ...
//   }
//   if (book->Failed()) { ... the file is damaged past the rows read ... }
//   long last = book->LastUsedRow();   // reads the rest of the sheet
//
// The kind of workbook comes from the file's first bytes, never from its name. Nothing here
// throws on a malformed file: a damaged, encrypted or oversized workbook fails to open, and
// damage found later while streaming ends the rows with Failed() set (the rows before the
// damage are handed out first).
//
// Bounds: an .xlsx part may inflate to at most 1 GiB and 1000 times its packed size; the
// shared strings table of an .xlsx (kept whole in memory, as every sheet's cells point into
// it) holds at most kMaxSharedStrings entries and kMaxSharedText bytes of text. A workbook
// past a bound fails to open and says which bound. An .xls file is read whole and may be
// 1 GiB at most.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace plat::sheet {

inline constexpr size_t kMaxSharedStrings = 4'000'000;
inline constexpr size_t kMaxSharedText = size_t{128} << 20;  // 128 MiB of UTF-8

enum class CellType {
  Empty,    // no cell
  Blank,    // a cell with formatting but no value
  Number,   // number; `date` tells whether its format shows a date or time
  String,   // text, UTF-8
  Boolean,  // true or false
  Error,    // error value, `error` holds its code
};

// Error codes as the workbooks store them.
inline constexpr int kErrorNull = 0x00;   // #NULL!
inline constexpr int kErrorDiv0 = 0x07;   // #DIV/0!
inline constexpr int kErrorValue = 0x0F;  // #VALUE!
inline constexpr int kErrorRef = 0x17;    // #REF!
inline constexpr int kErrorName = 0x1D;   // #NAME?
inline constexpr int kErrorNum = 0x24;    // #NUM!
inline constexpr int kErrorNa = 0x2A;     // #N/A
inline constexpr int kErrorOther = 0xFF;  // any error the reader does not know

struct Cell {
  CellType type = CellType::Empty;
  double number = 0;      // Number
  bool date = false;      // Number: its format is a date or time format
  bool boolean = false;   // Boolean
  int error = 0;          // Error
  std::string_view text;  // String; valid until the next call on the workbook
};

struct Row {
  long index = 0;  // 0 for the first row of the sheet
  Cell a;          // column A
  Cell b;          // column B
};

enum class Kind { Unknown, Xlsx, Xls };

// The workbook kind from the first bytes of a file: a ZIP archive is .xlsx, a compound file
// is .xls.
Kind DetectKind(std::string_view head);

class Workbook {
 public:
  virtual ~Workbook() = default;

  // Opens the workbook at `path` and its first worksheet in workbook order (hidden sheets
  // count, chart sheets do not). Null on failure, with a reason in `error` when given.
  static std::unique_ptr<Workbook> Open(const std::string& path, std::string* error = nullptr);
  // The same for a workbook held in memory; `bytes` must outlive the workbook.
  static std::unique_ptr<Workbook> OpenBytes(std::string_view bytes, std::string* error = nullptr);

  Kind kind() const { return kind_; }
  // True when the workbook counts dates from 1904-01-01 rather than from 1900.
  bool date1904() const { return date1904_; }

  // The next row, starting at row 0; rows the file leaves out come as rows of empty cells.
  // False after the last row the file lists, or when the file turns out to be damaged.
  virtual bool NextRow(Row& row) = 0;

  // The index of the last row that holds a value (any cell that is neither empty nor
  // blank, in any column); -1 when there is none. Reads the remainder of the sheet, so
  // NextRow returns false afterwards.
  virtual long LastUsedRow() = 0;

  // True when reading stopped on damage in the file; Error() tells what.
  bool Failed() const { return !error_.empty(); }
  const std::string& Error() const { return error_; }

 protected:
  Kind kind_ = Kind::Unknown;
  bool date1904_ = false;
  std::string error_;
};

// The text of a cell for the import:
//  - number: "%.15G" in the C locale, "0" when |v| <= 0.000001; a number whose format is
//    a date, within 1900-01-01 to 9999-12-31, gives "Y年M月D日" followed, unless midnight,
//    by "H时M分S秒", "H时M分" or "H时"; a date-formatted number outside that range gives its
//    number text;
//  - string: the text as stored; boolean: "1" or "0";
//  - error: "#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!" or "#N/A", empty
//    for any other code;
//  - empty and blank: empty.
// `date1904` is the workbook's date system.
std::string CellText(const Cell& cell, bool date1904);

// The text of a number with "%.15G" in the C locale, whatever the process locale.
std::string NumberText(double value);

// Whether a number format is a date or time format: the built-in ids 14-22, 27-36, 45-47
// and 50-58, or a format code with y, m, d, h or s outside quotes, brackets and escapes.
// `code` is empty for a built-in format the file does not spell out.
bool IsDateFormat(int id, std::string_view code);

}  // namespace plat::sheet

#pragma once
// The two workbook readers behind Workbook::Open.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/sheet/sheet.h"
#include "platform/text/reply_utf8.h"

typedef struct zip zip_t;

namespace plat::sheet::detail {

// Worksheets of .xlsx are tokenised by the reader's own scanner unless told to use expat
// for them too (as the tests do, to compare the two).
void UseExpatForSheets(bool on);

// The size of the buffer the parts of an .xlsx are read in (tests read with tiny ones to
// move the buffer's boundaries); 0 restores the default of 64 KiB.
void SetXlsxBufferSize(size_t bytes);

// Lower bounds of the shared strings table than those of sheet.h, for tests; 0 restores
// the bound of sheet.h.
void SetSharedStringBounds(size_t entries, size_t text_bytes);

// Takes the archive over (closes it in every case).
std::unique_ptr<Workbook> OpenXlsx(zip_t* archive, std::string& error);

// `bytes` views either `owned` (the file read into memory, kept by the workbook) or memory
// that outlives the workbook.
std::unique_ptr<Workbook> OpenXls(std::unique_ptr<char[]> owned, std::string_view bytes, std::string& error);

// UTF-8 of one code point appended to `out` (U+FFFD for a surrogate or beyond U+10FFFF).
inline void AppendUtf8(std::string& out, unsigned long cp) {
  plat::text::AppendUtf8(out, cp > 0x10FFFF ? 0xFFFDu : static_cast<uint32_t>(cp));
}

// Date serial of an ISO 8601 date or date-time ("2024-03-05", "2024-03-05T10:20:30.5").
bool IsoToSerial(std::string_view text, bool date1904, double& serial);

}  // namespace plat::sheet::detail

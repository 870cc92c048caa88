#pragma once
// The two workbook readers behind Workbook::Open.

#include <memory>
#include <string>
#include <string_view>

#include "platform/sheet/sheet.h"

typedef struct zip zip_t;

namespace plat::sheet::detail {

// Takes the archive over (closes it in every case).
std::unique_ptr<Workbook> OpenXlsx(zip_t* archive, std::string& error);

// `owned` holds the file when the workbook keeps it; `bytes` views either it or memory
// that outlives the workbook.
std::unique_ptr<Workbook> OpenXls(std::string owned, std::string_view bytes, std::string& error);

// UTF-8 of one code point appended to `out`.
void AppendUtf8(std::string& out, unsigned long cp);

// Date serial of an ISO 8601 date or date-time ("2024-03-05", "2024-03-05T10:20:30.5").
bool IsoToSerial(std::string_view text, bool date1904, double& serial);

}  // namespace plat::sheet::detail

// Arbitrary bytes as a report template (.grf): refused with a reason, or a
// template within every limit whose table of some data builds and pages.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "fuzz/report/check_table.h"
#include "platform/report/core.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::string error;
  const std::optional<report::Template> t = report::ParseTemplate(text, &error);
  if (!t) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  CheckTemplate(*t);
  // One row holding every column's field, as the report data builder writes rows.
  std::set<std::string> fields;
  for (const report::Column& c : t->columns) fields.insert(c.field);
  std::string row;
  for (const std::string& f : fields) row += (row.empty() ? "" : ",") + ("\"" + f + "\":\"33.3333\"");
  const std::string rows = "{\"" + t->data_member + "\":[{" + row + "},{}]}";
  const std::optional<report::Rows> parsed = report::ParseReportData(rows, *t, &error);
  if (!parsed || parsed->size() != 2) __builtin_trap();
  CheckTable(*t, *parsed);
  return 0;
}

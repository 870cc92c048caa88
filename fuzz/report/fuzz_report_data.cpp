// Arbitrary bytes as the report data handed to the report object: refused with
// a reason, or rows that fit the template's columns and build a paged table.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/report/check_table.h"
#include "platform/report/core.h"

namespace {

// The members of both statistics reports, rates with two decimals.
const char kTemplate[] = R"({"format":"brenvo-report-template/1","title":"T","data":"tb1","columns":[
  {"field":"callpnames","title":"a","width":100},{"field":"sxtime","title":"b","width":100},
  {"field":"renming","title":"c","width":100},{"field":"znum","title":"d","width":100,"align":"right"},
  {"field":"ywanc","title":"e","width":100},{"field":"wwcnum","title":"f","width":100},
  {"field":"wanchengl","title":"g","width":100,"decimals":2},
  {"field":"rentype_names","title":"h","width":100},{"field":"ren_names","title":"i","width":100},
  {"field":"jihua_names","title":"j","width":100},{"field":"jihua_time","title":"k","width":100},
  {"field":"hao_zongshu","title":"l","width":100},{"field":"hao_wancheng","title":"m","width":100},
  {"field":"hao_weiwancheng","title":"n","width":100},
  {"field":"hao_wanchenglv","title":"o","width":100,"decimals":6}]})";

const report::Template& Template() {
  static const report::Template t = [] {
    std::optional<report::Template> parsed = report::ParseTemplate(kTemplate);
    if (!parsed) std::abort();
    return *parsed;
  }();
  return t;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const report::Template& t = Template();
  std::string error;
  const std::optional<report::Rows> rows = report::ParseReportData(text, t, &error);
  if (!rows) {
    if (error.empty()) __builtin_trap();
    return 0;
  }
  for (const auto& row : *rows) {
    if (row.size() != t.columns.size()) __builtin_trap();
  }
  CheckTable(t, *rows);
  return 0;
}

// Arbitrary bytes as an .xlsx workbook (a ZIP archive of XML parts).

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/sheet/read_all.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto book = plat::sheet::Workbook::OpenBytes(bytes)) ReadAll(*book);
  return 0;
}

// Arbitrary bytes as an .xlsx workbook (a ZIP archive of XML parts). The parts are read a
// buffer at a time: a buffer of one byte must read exactly what the default buffer reads.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/sheet/read_all.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (auto book = plat::sheet::Workbook::OpenBytes(bytes)) ReadAll(*book);
  if (plat::sheet::DetectKind(bytes) != plat::sheet::Kind::Xlsx) return 0;
  if (ReadXlsx(bytes, 1, false) != ReadXlsx(bytes, 0, false)) __builtin_trap();
  return 0;
}

// Arbitrary bytes as an .xls workbook (a compound file holding BIFF8 records); the file
// signature is taken as given so every input reaches the reader.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/sheet/read_all.h"
#include "platform/sheet/readers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string error;
  if (auto book = plat::sheet::detail::OpenXls(nullptr, bytes, error)) ReadAll(*book);
  return 0;
}

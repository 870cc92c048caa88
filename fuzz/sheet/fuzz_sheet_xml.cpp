// Arbitrary bytes as the XML of a worksheet, read by the reader's own scanner and by expat,
// each with the default buffer and with a buffer of one byte. Where expat reads the sheet
// without fault, the scanner must read the same rows; and each of them must read exactly
// the same with either buffer, damaged sheets included.

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzz/sheet/read_all.h"
#include "platform/sheet/readers.h"

namespace {

const char kRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char kPkg[] = "http://schemas.openxmlformats.org/package/2006/relationships";

// A workbook in memory whose only worksheet holds `sheet`, its parts stored uncompressed.
std::string Book(std::string_view sheet) {
  const std::string parts[][2] = {
      {"_rels/.rels", std::string("<Relationships xmlns=\"") + kPkg + "\"><Relationship Id=\"rId1\" Type=\"" + kRel +
                          "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml", std::string("<workbook xmlns:r=\"") + kRel +
                              "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>"
                              "</sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels", std::string("<Relationships xmlns=\"") + kPkg +
                                         "\"><Relationship Id=\"rId1\" Type=\"" + kRel +
                                         "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
  };
  zip_error_t err;
  zip_error_init(&err);
  zip_source_t* src = zip_source_buffer_create(nullptr, 0, 0, &err);
  if (!src) return std::string();
  zip_source_keep(src);
  zip_t* za = zip_open_from_source(src, ZIP_TRUNCATE, &err);
  std::string out;
  if (za) {
    for (const auto& p : parts) {
      zip_int64_t i = zip_file_add(za, p[0].c_str(), zip_source_buffer(za, p[1].data(), p[1].size(), 0), 0);
      zip_set_file_compression(za, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
    }
    zip_int64_t i =
        zip_file_add(za, "xl/worksheets/sheet1.xml", zip_source_buffer(za, sheet.data(), sheet.size(), 0), 0);
    zip_set_file_compression(za, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
    if (zip_close(za) != 0) zip_discard(za);
    zip_stat_t st;
    if (zip_source_stat(src, &st) == 0 && (st.valid & ZIP_STAT_SIZE) && zip_source_open(src) == 0) {
      out.resize(st.size);
      if (zip_source_read(src, out.data(), st.size) != static_cast<zip_int64_t>(st.size)) {
        out.clear();
      }
      zip_source_close(src);
    }
  }
  zip_source_free(src);
  zip_error_fini(&err);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes = Book(std::string_view(reinterpret_cast<const char*>(data), size));
  if (bytes.empty()) return 0;
  const FullOutcome viaExpat = ReadXlsx(bytes, 0, true);
  const FullOutcome own = ReadXlsx(bytes, 0, false);
  const bool expatOk = viaExpat.opened && !viaExpat.failed;
  if (expatOk && (!own.opened || own.failed || own.rows != viaExpat.rows || own.last != viaExpat.last)) {
    __builtin_trap();
  }
  if (ReadXlsx(bytes, 1, true) != viaExpat || ReadXlsx(bytes, 1, false) != own) __builtin_trap();
  return 0;
}

// Arbitrary bytes as the XML of a worksheet, read by the reader's own scanner and by expat.
// Where expat reads the sheet without fault, the scanner must read the same rows.

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sheet/readers.h"

namespace {

const char kRel[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
const char kPkg[] = "http://schemas.openxmlformats.org/package/2006/relationships";

// A workbook in memory whose only worksheet holds `sheet`, its parts stored uncompressed.
std::string Book(std::string_view sheet) {
  const std::string parts[][2] = {
      {"_rels/.rels", std::string("<Relationships xmlns=\"") + kPkg +
                          "\"><Relationship Id=\"rId1\" Type=\"" + kRel +
                          "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
      {"xl/workbook.xml", std::string("<workbook xmlns:r=\"") + kRel +
                              "\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/>"
                              "</sheets></workbook>"},
      {"xl/_rels/workbook.xml.rels",
       std::string("<Relationships xmlns=\"") + kPkg + "\"><Relationship Id=\"rId1\" Type=\"" +
           kRel + "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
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
      zip_int64_t i =
          zip_file_add(za, p[0].c_str(), zip_source_buffer(za, p[1].data(), p[1].size(), 0), 0);
      zip_set_file_compression(za, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
    }
    zip_int64_t i = zip_file_add(za, "xl/worksheets/sheet1.xml",
                                 zip_source_buffer(za, sheet.data(), sheet.size(), 0), 0);
    zip_set_file_compression(za, static_cast<zip_uint64_t>(i), ZIP_CM_STORE, 0);
    if (zip_close(za) != 0) zip_discard(za);
    zip_stat_t st;
    if (zip_source_stat(src, &st) == 0 && (st.valid & ZIP_STAT_SIZE) &&
        zip_source_open(src) == 0) {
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

struct Outcome {
  bool ok = false;
  std::vector<std::pair<std::string, std::string>> rows;
  long last = -2;
};

Outcome Read(const std::string& bytes, bool expat) {
  plat::sheet::detail::UseExpatForSheets(expat);
  Outcome o;
  auto book = plat::sheet::Workbook::OpenBytes(bytes);
  if (book) {
    plat::sheet::Row row;
    while (book->NextRow(row) && row.index < 5000) {
      o.rows.emplace_back(plat::sheet::CellText(row.a, false), plat::sheet::CellText(row.b, false));
    }
    o.last = book->LastUsedRow();
    o.ok = !book->Failed();
  }
  return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes = Book(std::string_view(reinterpret_cast<const char*>(data), size));
  if (bytes.empty()) return 0;
  const Outcome viaExpat = Read(bytes, true);
  const Outcome own = Read(bytes, false);
  if (viaExpat.ok && (!own.ok || own.rows != viaExpat.rows || own.last != viaExpat.last)) {
    __builtin_trap();
  }
  return 0;
}

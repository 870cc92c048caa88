// The number import end to end against the in-process stand-in server: a workbook of
// 100 000 numbers is read, turned into the upload file, uploaded, imported by the server
// and followed with progress requests until the last one reports it done.
//
//   bench_import [ROWS [POLL_MS]]   defaults 100000 rows and the program's 1000 ms between polls
//
// The workbook is made when the benchmark runs. Build it without sanitizers to measure.

#include <zip.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "numbers/import_file.h"
#include "platform/ui/definition_texts.h"
#include "server/server.h"
#include "shell/api/api.h"
#include "shell/api/globals.h"
#include "shell/api/transport.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Returns the span from `from` to `to` in seconds as a double.
double Seconds(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double>(to - from).count();
}

// With freep 0, libzip neither copies nor frees `text`; it reads it at zip_close. Every string
// passed here lives in MakeXlsx until after that call.
bool AddPart(zip_t* za, const char* name, const std::string& text) {
  zip_source_t* src = zip_source_buffer(za, text.data(), text.size(), 0);
  return src && zip_file_add(za, name, src, ZIP_FL_OVERWRITE) >= 0;
}

// Column A a phone number, column B a name as an inline string, for `rows` rows.
bool MakeXlsx(const std::string& path, int rows) {
  // The namespace URIs below are shared by the workbook, the sheet and the relationship parts.
  const std::string ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const std::string pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
  const std::string ct =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/worksheets/sheet1.xml\" "
      "ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>";
  // The package relationship names xl/workbook.xml as the main document, and wb_rels links the
  // workbook's rId1 to the single sheet.
  const std::string rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"" + pkg +
                           "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                           "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
  const std::string wb = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"" + ns + "\" xmlns:r=\"" + rel +
                         "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>";
  const std::string wb_rels = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"" + pkg +
                              "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                              "/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
  std::string sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"" + ns + "\"><sheetData>";
  // About 110 bytes are reserved per row, so the sheet text is not reallocated again and again
  // while rows are appended.
  sheet.reserve(sheet.size() + static_cast<size_t>(rows) * 110);
  for (int i = 0; i < rows; ++i) {
    const std::string r = std::to_string(i + 1);
    // Row i becomes sheet row i + 1. Its A cell holds the number 13800000000 + i and its B cell
    // the name 客户i; e.g. i = 0 gives A1 = 13800000000 and B1 = 客户0.
    sheet += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + std::to_string(13800000000LL + i) + "</v></c><c r=\"B" +
             r + "\" t=\"inlineStr\"><is><t>客户" + std::to_string(i) + "</t></is></c></row>";
  }
  sheet += "</sheetData></worksheet>";
  int err = 0;
  // ZIP_TRUNCATE replaces any archive already at `path`.
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!za) return false;
  // The && chain stops at the first part that cannot be added.
  const bool ok = AddPart(za, "[Content_Types].xml", ct) && AddPart(za, "_rels/.rels", rels) &&
                  AddPart(za, "xl/workbook.xml", wb) && AddPart(za, "xl/_rels/workbook.xml.rels", wb_rels) &&
                  AddPart(za, "xl/worksheets/sheet1.xml", sheet);
  if (!ok) {
    // Discarding leaves no archive written.
    zip_discard(za);
    return false;
  }
  // zip_close writes the archive, so a failed write shows up only here.
  return zip_close(za) == 0;
}

// Prints to stderr and returns 1, which main passes on as its exit status.
int Fail(const char* what, const std::string& detail = {}) {
  std::fprintf(stderr, "bench_import: %s %s\n", what, detail.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const int rows = argc > 1 ? std::atoi(argv[1]) : 100000;
  const int poll_ms = argc > 2 ? std::atoi(argv[2]) : 1000;
  std::random_device rd;
  // A random number in the folder name keeps the files of separate runs apart.
  const fs::path dir = fs::temp_directory_path() / ("brenvo-bench-import-" + std::to_string(rd()));
  fs::create_directories(dir);
  const std::string book = (dir / "numbers.xlsx").string();
  if (!MakeXlsx(book, rows)) return Fail("cannot make", book);

  brenvo::server::Server server;
  brenvo::server::Options o;
  o.port = 0;
  o.demo = true;
  o.db_path = (dir / "server.db").string();
  const int port = server.Start(o);
  rg_FuWuQiDiZhi = "http://127.0.0.1:" + std::to_string(port);
  api::Result login;
  // Tries to log in up to 100 times, 20 ms apart (about 2 s in all), while the server comes up.
  for (int i = 0; i < 100 && !login.Ok(); ++i) {
    login = api::Login(o.demo_phone, o.demo_password);
    if (!login.Ok()) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (!login.Ok()) return Fail("login failed", login.msg);
  rg_DengLuXinXi.agentid = login.reply.Member("agentid").Text();
  rg_DengLuXinXi.userkey = login.reply.Member("tempkey").Text();
  const api::Result categories = api::Query("t_numberType", "*", api::MerchantCondition());
  // The tid of the first category in the merchant's list is the category the numbers are imported
  // into.
  const std::string tid = categories.Rows().Element(0).Member("tid").Text();

  // t0 to t4 bound the four phases printed at the end.
  const auto t0 = Clock::now();
  rg_com_HaoMaKuBuJuLei::SheetItems read = rg_com_HaoMaKuBuJuLei::ReadSheetItems(book);
  // The read must both open the workbook and yield exactly `rows` items.
  if (!read.opened || static_cast<int>(read.items.size()) != rows)
    return Fail("read", std::to_string(read.items.size()));
  const auto t1 = Clock::now();
  const std::string bytes = rg_com_HaoMaKuBuJuLei::UploadFileBytes(read.items);
  const std::string file = (dir / "upload.txt").string();
  // The upload bytes are written to a file and read back, so this phase includes the file round
  // trip. The bytes sent are the ones read from disk.
  std::ofstream(file, std::ios::binary) << bytes;
  std::ifstream in(file, std::ios::binary);
  const std::string sent((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto t2 = Clock::now();
  // Posts the file with two headers, its type and size text and the user's key, and reads the
  // reply under type "up".
  const api::Result up = api::ReadResult(
      "up", api::PostToServer(sent, {"fy-type:txt;" + rg_com_HaoMaKuBuJuLei::UploadSizeText(sent.size()),
                                     "fy_key:" + rg_DengLuXinXi.userkey.Get()}));
  if (!up.Ok()) return Fail("upload", up.msg);
  // The upload reply's message is split into the two values that ImportStart needs; a message that
  // does not split ends the run.
  const auto key = rg_com_HaoMaKuBuJuLei::SplitFileKey(up.msg);
  if (!key) return Fail("file key", up.msg);
  const api::Result start = api::ImportStart(key->first, key->second, tid);
  if (!start.Ok()) return Fail("6001", start.msg);
  const auto t3 = Clock::now();
  int polls = 0;
  std::string msg;
  for (;;) {
    // Progress is asked for with the whole upload message. The loop ends once the current count
    // reaches the total.
    const api::Result r = api::ImportProgress(up.msg);
    ++polls;
    if (!r.Ok()) return Fail("6002", r.Message());
    // data_zjd is read as the total and data_dqjd as the count done so far, each from the leading
    // integer of its text.
    const int32_t total = plat::ui::ReadLeadingInt(r.Object().Member("data_zjd").Text());
    const int32_t done = plat::ui::ReadLeadingInt(r.Object().Member("data_dqjd").Text());
    if (done >= total) {
      msg = r.msg;
      break;
    }
    // The end is seen only at the next poll, so the import phase can include up to one poll_ms of
    // waiting after the import is done.
    std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
  }
  const auto t4 = Clock::now();

  std::printf("import of %d numbers (upload file %.2f MiB), polls every %d ms\n", rows,
              static_cast<double>(sent.size()) / 1048576.0, poll_ms);
  std::printf("  read the workbook         %8.3f s\n", Seconds(t0, t1));
  std::printf("  build and write the file  %8.3f s\n", Seconds(t1, t2));
  std::printf("  upload and import start   %8.3f s\n", Seconds(t2, t3));
  std::printf("  server import, %3d polls  %8.3f s\n", polls, Seconds(t3, t4));
  std::printf("  total                     %8.3f s   (%s)\n", Seconds(t0, t4), msg.c_str());
  server.Stop();
  std::error_code ec;
  // The error_code overload keeps a failure to remove the folder from throwing.
  fs::remove_all(dir, ec);
  return 0;
}

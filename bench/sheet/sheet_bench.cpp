// The spreadsheet reader against Debian's Python readers, and its memory on long sheets.
//
//   bench_sheet            makes the workbooks in a temporary folder and prints the figures
//   bench_sheet read FILE  reads FILE once and prints its peak memory in KiB
//   bench_sheet make-xlsx FILE ROWS   makes one .xlsx workbook for a closer look
//
// Budgets: 100 000 rows of .xlsx at least 20x faster than openpyxl in read-only mode,
// 65 000 rows of .xls at least 20x faster than xlrd, and the peak memory for 1 000 000 rows of
// .xlsx within 1.5x of that for 100 000 rows. Every row of each workbook must also read back
// as written. Build it without sanitizers to measure.

#include <zip.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/sheet/sheet.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kPython = "/usr/bin/python3";

std::string Name(int i) { return "客户" + std::to_string(i % 1000) + " 名字"; }

// Moves the text into keep before handing its buffer to zip_source_buffer with freep 0, because
// libzip reads the bytes only when zip_close writes the archive. The caller reserves keep, so
// later push_backs never reallocate and move strings whose buffers were already handed over.
// ZIP_FL_OVERWRITE replaces any entry of the same name.
bool AddPart(zip_t* za, const char* name, std::string text, std::vector<std::string>& keep) {
  keep.push_back(std::move(text));
  zip_source_t* src = zip_source_buffer(za, keep.back().data(), keep.back().size(), 0);
  return src && zip_file_add(za, name, src, ZIP_FL_OVERWRITE) >= 0;
}

// Columns A (numbers) and B (names from 1000 shared strings) for `rows` rows.
bool MakeXlsx(const std::string& path, int rows) {
  // These URIs are pasted into several parts below: ns is the SpreadsheetML namespace, rel gives
  // the relationship types and the r: prefix, and pkg is the namespace of both .rels files.
  const char* ns = "http://schemas.openxmlformats.org/spreadsheetml/2006/main";
  const char* rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
  const char* pkg = "http://schemas.openxmlformats.org/package/2006/relationships";
  std::string ct =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
      "<Default Extension=\"rels\" "
      "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
      "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
      "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
      "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
      "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
      "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>"
      "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
      "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
      "<Override PartName=\"/xl/sharedStrings.xml\" ContentType=\"application/"
      "vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml\"/>"
      "</Types>";
  // The package-level relationship that points readers from the archive root to xl/workbook.xml.
  std::string rels = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"") + pkg +
                     "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                     "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>";
  std::string wb = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"") + ns + "\" xmlns:r=\"" +
                   rel +
                   "\"><sheets><sheet name=\"Sheet1\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
                   "</workbook>";
  std::string wbRels = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"") + pkg +
                       "\"><Relationship Id=\"rId1\" Type=\"" + rel +
                       "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel +
                       "/styles\" Target=\"styles.xml\"/><Relationship Id=\"rId3\" Type=\"" + rel +
                       "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>";
  std::string styles = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><styleSheet xmlns=\"") + ns +
                       "\"><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
                       "</fonts><fills count=\"1\"><fill><patternFill patternType=\"none\"/></fill>"
                       "</fills><borders count=\"1\"><border/></borders><cellStyleXfs count=\"1\">"
                       "<xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>"
                       "<cellXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" "
                       "borderId=\"0\" xfId=\"0\"/></cellXfs></styleSheet>";
  // count is the number of string references, one per row, and uniqueCount is the 1000 entries
  // from Name(0..999). A cell value k selects the k-th <si> element.
  std::string sst = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><sst xmlns=\"") + ns + "\" count=\"" +
                    std::to_string(rows) + "\" uniqueCount=\"1000\">";
  for (int i = 0; i < 1000; ++i) sst += "<si><t>" + Name(i) + "</t></si>";
  sst += "</sst>";
  std::string sheet = std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"") + ns +
                      "\"><dimension ref=\"A1:B" + std::to_string(rows) + "\"/><sheetData>";
  // Reserves about 80 bytes per row, so the string does not keep regrowing as it reaches tens of
  // megabytes for 1 000 000 rows.
  sheet.reserve(sheet.size() + static_cast<size_t>(rows) * 80);
  for (int i = 0; i < rows; ++i) {
    const std::string r = std::to_string(i + 1);
    // For i = 0 this writes row r="1", A1 = 13800000000 and B1 = shared index 0. Row numbers are
    // 1-based while the phone and name use the 0-based i, so WrongRows matches only if row.index
    // counts from 0.
    sheet += "<row r=\"" + r + "\"><c r=\"A" + r + "\"><v>" + std::to_string(13800000000LL + i) + "</v></c><c r=\"B" +
             r + "\" t=\"s\"><v>" + std::to_string(i % 1000) + "</v></c></row>";
  }
  sheet += "</sheetData></worksheet>";

  int err = 0;
  // ZIP_TRUNCATE empties any existing file at path, so a rerun with the same name replaces it.
  zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!za) return false;
  std::vector<std::string> keep;
  keep.reserve(8);
  // The && chain stops at the first part that fails to add. The sheet text is moved rather than
  // copied because it is by far the largest.
  const bool ok = AddPart(za, "[Content_Types].xml", ct, keep) && AddPart(za, "_rels/.rels", rels, keep) &&
                  AddPart(za, "xl/workbook.xml", wb, keep) && AddPart(za, "xl/_rels/workbook.xml.rels", wbRels, keep) &&
                  AddPart(za, "xl/styles.xml", styles, keep) && AddPart(za, "xl/sharedStrings.xml", sst, keep) &&
                  AddPart(za, "xl/worksheets/sheet1.xml", std::move(sheet), keep);
  if (!ok) {
    // Closes the archive without writing any of the added parts.
    zip_discard(za);
    return false;
  }
  // libzip reads the buffers in keep and compresses them here, which is why keep must live until
  // this call.
  return zip_close(za) == 0;
}

// Builds a shell command with the script and each argument in single quotes and returns
// std::system's status. The scripts passed in use only double quotes inside, which this quoting
// needs.
int RunPython(const std::string& script, const std::vector<std::string>& args) {
  std::string cmd = std::string(kPython) + " -c '" + script + "'";
  for (const auto& a : args) cmd += " '" + a + "'";
  return std::system(cmd.c_str());
}

// Runs a Python snippet that prints its own elapsed seconds; returns the best of three
// runs (-1 on failure).
double PythonSeconds(const std::string& script, const std::string& file) {
  const std::string cmd = std::string(kPython) + " -W ignore -c '" + script + "' '" + file + "'";
  double best = -1;
  // Takes the minimum of three runs, so runs of 2.1, 1.9 and 2.0 s give 1.9. Any failing run
  // returns -1 at once instead of a partial best.
  for (int i = 0; i < 3; ++i) {
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    double secs = -1;
    // The script prints one float. A missing number or a nonzero exit status makes the whole
    // measurement -1.
    if (std::fscanf(p, "%lf", &secs) != 1) secs = -1;
    if (pclose(p) != 0 || secs < 0) return -1;
    best = best < 0 ? secs : std::min(best, secs);
  }
  return best;
}

// Writes the same data as MakeXlsx through xlwt: 13800000000 + i in column 0 and name i % 1000 in
// column 1, with 0-based rows. Its name format must produce the same text as Name for WrongRows to
// pass.
bool MakeXls(const std::string& path, int rows) {
  const std::string script =
      "import sys, xlwt\n"
      "wb = xlwt.Workbook(encoding=\"utf-8\")\n"
      "ws = wb.add_sheet(\"Sheet1\")\n"
      "names = [\"客户%d 名字\" % i for i in range(1000)]\n"
      "for i in range(int(sys.argv[2])):\n"
      "    ws.write(i, 0, 13800000000 + i)\n"
      "    ws.write(i, 1, names[i % 1000])\n"
      "wb.save(sys.argv[1])\n";
  return RunPython(script, {path, std::to_string(rows)}) == 0;
}

// Reads every row and the texts of both cells; returns the rows read.
long ReadAll(const std::string& path) {
  auto book = plat::sheet::Workbook::Open(path);
  if (!book) return -1;
  plat::sheet::Row row;
  long rows = 0;
  size_t bytes = 0;
  // Every cell goes through CellText, so the timing covers converting cells to text and not just
  // walking the rows.
  while (book->NextRow(row)) {
    bytes += plat::sheet::CellText(row.a, book->date1904()).size();
    bytes += plat::sheet::CellText(row.b, book->date1904()).size();
    ++rows;
  }
  // A file that yields no text counts as a failure (-1), even if rows were iterated.
  return bytes > 0 ? rows : -1;
}

// Rows whose texts differ from what the writers put there (phone 13800000000 + i in A,
// Name(i % 1000) in B); -1 when the file does not open.
long WrongRows(const std::string& path, long rows) {
  auto book = plat::sheet::Workbook::Open(path);
  if (!book) return -1;
  plat::sheet::Row row;
  long wrong = 0, read = 0;
  while (book->NextRow(row)) {
    const long i = row.index;
    // A row counts once, however many of its two cells differ.
    if (plat::sheet::CellText(row.a, book->date1904()) != std::to_string(13800000000LL + i) ||
        plat::sheet::CellText(row.b, book->date1904()) != Name(static_cast<int>(i % 1000))) {
      ++wrong;
    }
    ++read;
  }
  // Adds the gap between expected and read rows and one more if the reader reports failure. A read
  // that stops after 999 000 correct rows of 1 000 000 still scores 1000.
  return wrong + std::abs(rows - read) + (book->Failed() ? 1 : 0);
}

double OurSeconds(const std::string& path, long expected) {
  // 1e9 is a starting value larger than any real run, so the first run always replaces it.
  double best = 1e9;
  for (int i = 0; i < 7; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    const long rows = ReadAll(path);
    const auto t1 = std::chrono::steady_clock::now();
    // A wrong row count prints to stderr and returns -1, which main's ratio checks reject because
    // they require a positive time.
    if (rows != expected) {
      std::fprintf(stderr, "read %ld rows of %s, expected %ld\n", rows, path.c_str(), expected);
      return -1;
    }
    best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
  }
  return best;
}

// The peak resident memory of this process in KiB (VmHWM belongs to the memory of the
// running program only, unlike the rusage figure, which keeps the peak of the parent's
// memory a spawned child started from).
long OwnPeakKiB() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line)) {
    // The line reads like "VmHWM:   12345 kB". atol skips the spaces after the 6-character label
    // and stops at " kB". If the line is absent, the result is -1.
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// Peak resident memory in KiB of a child that reads the file once.
long PeakKiB(const char* self, const std::string& path) {
  // Runs this binary in read mode, so the figure covers one read in a fresh process. It excludes
  // the memory main already used to build the workbook strings.
  const std::string cmd = std::string(self) + " read '" + path + "'";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  long kib = -1;
  if (std::fscanf(p, "%ld", &kib) != 1) kib = -1;
  // The child prints the figure; a nonzero exit from the child gives -1.
  return pclose(p) == 0 ? kib : -1;
}

// Times everything from open through close in read-only mode, only counting rows and not
// converting values.
const char* kOpenpyxl =
    "import sys, time, openpyxl\n"
    "t0 = time.perf_counter()\n"
    "wb = openpyxl.load_workbook(sys.argv[1], read_only=True)\n"
    "n = 0\n"
    "for row in wb.worksheets[0].iter_rows(values_only=True):\n"
    "    n += 1\n"
    "wb.close()\n"
    "print(time.perf_counter() - t0)\n";

// The loop fetches both cells of each row, matching the two cells ReadAll converts.
const char* kXlrd =
    "import sys, time, xlrd\n"
    "t0 = time.perf_counter()\n"
    "book = xlrd.open_workbook(sys.argv[1])\n"
    "sheet = book.sheet_by_index(0)\n"
    "for r in range(sheet.nrows):\n"
    "    a = sheet.cell_value(r, 0); b = sheet.cell_value(r, 1)\n"
    "print(time.perf_counter() - t0)\n";

}  // namespace

int main(int argc, char** argv) {
  // Child mode for PeakKiB. If the read fails or finds no text, the program exits 1 and prints
  // nothing, which PeakKiB turns into -1.
  if (argc == 3 && std::string(argv[1]) == "read") {
    if (ReadAll(argv[2]) <= 0) return 1;
    std::printf("%ld\n", OwnPeakKiB());
    return 0;
  }
  if (argc == 4 && std::string(argv[1]) == "make-xlsx") {
    return MakeXlsx(argv[2], std::atoi(argv[3])) ? 0 : 1;
  }

  std::random_device rd;
  // A random number in the folder name keeps concurrent runs from sharing a folder.
  const fs::path dir = fs::temp_directory_path() / ("brenvo-sheet-bench-" + std::to_string(rd()));
  fs::create_directories(dir);
  const std::string xlsx100k = (dir / "100k.xlsx").string();
  const std::string xlsx1m = (dir / "1m.xlsx").string();
  const std::string xls65k = (dir / "65k.xls").string();
  // Each workbook is built fully in memory before zipping; the 1 000 000-row sheet is the largest.
  bool ok = MakeXlsx(xlsx100k, 100000) && MakeXlsx(xlsx1m, 1000000) && MakeXls(xls65k, 65000);
  if (!ok) {
    std::fprintf(stderr, "could not make the workbooks\n");
    fs::remove_all(dir);
    return 2;
  }

  // Timings run first, then the memory figures in child processes, then the row checks. The files
  // are removed before any report is printed.
  const double ours = OurSeconds(xlsx100k, 100000);
  const double openpyxl = PythonSeconds(kOpenpyxl, xlsx100k);
  const double oursXls = OurSeconds(xls65k, 65000);
  const double xlrd = PythonSeconds(kXlrd, xls65k);
  const long mem100k = PeakKiB(argv[0], xlsx100k);
  const long mem1m = PeakKiB(argv[0], xlsx1m);
  const long wrong100k = WrongRows(xlsx100k, 100000);
  const long wrong1m = WrongRows(xlsx1m, 1000000);
  const long wrongXls = WrongRows(xls65k, 65000);
  fs::remove_all(dir);

  bool pass = true;
  std::printf(
      ".xlsx 100 000 rows: brenvo_sheet %.4f s, openpyxl read-only %.3f s, ratio %.1fx "
      "(need >= 20x)\n",
      ours, openpyxl, openpyxl / ours);
  // Every term must be positive, so any -1 from a timing fails the budget. At 20x, openpyxl taking
  // 4.0 s allows at most 0.2 s here.
  pass = pass && ours > 0 && openpyxl > 0 && openpyxl / ours >= 20;
  std::printf(".xls 65 000 rows: brenvo_sheet %.4f s, xlrd %.3f s, ratio %.1fx (need >= 20x)\n", oursXls, xlrd,
              xlrd / oursXls);
  pass = pass && oursXls > 0 && xlrd > 0 && xlrd / oursXls >= 20;
  std::printf(
      "peak memory .xlsx: 100 000 rows %ld KiB, 1 000 000 rows %ld KiB, ratio %.2f "
      "(need <= 1.5)\n",
      mem100k, mem1m, static_cast<double>(mem1m) / mem100k);
  // For example, a peak of 20 000 KiB at 100 000 rows allows at most 30 000 KiB at 1 000 000 rows.
  // Memory may grow only by half while the rows grow tenfold.
  pass = pass && mem100k > 0 && mem1m > 0 && mem1m <= 1.5 * mem100k;
  std::printf(
      "rows read wrong: .xlsx 100 000 rows %ld, 1 000 000 rows %ld, .xls 65 000 rows %ld "
      "(need 0)\n",
      wrong100k, wrong1m, wrongXls);
  pass = pass && wrong100k == 0 && wrong1m == 0 && wrongXls == 0;
  std::printf("%s\n", pass ? "all budgets met" : "BUDGET MISSED");
  // Exits 0 only when all four budgets hold. Exit 2 is kept for failing to make the workbooks.
  return pass ? 0 : 1;
}

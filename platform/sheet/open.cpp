// Opening a workbook: the kind from the first bytes, then the reader of that kind.

#include <zip.h>

#include <charconv>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/sheet/readers.h"

namespace plat::sheet {
namespace {

// The first signature begins a ZIP local file header; the second begins an end record, which is
// how an archive with no entries starts, so an empty archive is still handed to the .xlsx reader.
constexpr char kZipHead[] = "PK\x03\x04";
constexpr char kZipEmpty[] = "PK\x05\x06";
// The eight bytes that a file must start with to be read as .xls.
constexpr unsigned char kCfbHead[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

// Largest .xls file read into memory.
constexpr long long kMaxXlsBytes = 1LL << 30;

// Stores the reason only when error is non-null, and always returns null so that callers can
// return the call directly.
std::unique_ptr<Workbook> Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return nullptr;
}

// A null archive gets a message built from libzip's error code. Otherwise OpenXlsx takes the
// archive over and closes it whether or not it succeeds.
std::unique_ptr<Workbook> OpenZip(zip_t* za, int code, std::string* error) {
  if (!za) {
    zip_error_t ze;
    zip_error_init_with_code(&ze, code);
    std::string why = std::string("not a readable ZIP archive: ") + zip_error_strerror(&ze);
    zip_error_fini(&ze);
    return Fail(error, why);
  }
  std::string why;
  auto book = detail::OpenXlsx(za, why);
  if (!book) return Fail(error, why);
  return book;
}

}  // namespace

Kind DetectKind(std::string_view head) {
  // Fewer than 4 bytes is always Unknown.
  if (head.size() >= 4 &&
      (head.substr(0, 4) == std::string_view(kZipHead, 4) || head.substr(0, 4) == std::string_view(kZipEmpty, 4))) {
    return Kind::Xlsx;
  }
  if (head.size() >= 8 && std::memcmp(head.data(), kCfbHead, 8) == 0) return Kind::Xls;
  return Kind::Unknown;
}

std::unique_ptr<Workbook> Workbook::Open(const std::string& path, std::string* error) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return Fail(error, "cannot open the file");
  char head[8] = {};
  // A file shorter than 8 bytes gives a shorter view, which DetectKind may still take as ZIP.
  const size_t n = std::fread(head, 1, sizeof head, f);
  const Kind kind = DetectKind(std::string_view(head, n));
  if (kind == Kind::Xlsx) {
    std::fclose(f);
    int code = 0;
    // The file is closed and reopened by path, because libzip reads the archive itself.
    zip_t* za = zip_open(path.c_str(), ZIP_RDONLY, &code);
    return OpenZip(za, code, error);
  }
  if (kind != Kind::Xls) {
    std::fclose(f);
    return Fail(error, "not an .xlsx or .xls workbook");
  }
  std::unique_ptr<char[]> bytes;
  size_t got = 0;
  // When seeking fails, bytes stays null and got stays 0, so the .xls reader receives an empty
  // view.
  if (std::fseek(f, 0, SEEK_END) == 0) {
    const long size = std::ftell(f);
    if (size > kMaxXlsBytes) {
      std::fclose(f);
      return Fail(error, "the workbook is too large");
    }
    if (size > 0) {
      bytes.reset(new (std::nothrow) char[static_cast<size_t>(size)]);
      if (!bytes) {
        std::fclose(f);
        return Fail(error, "out of memory");
      }
      std::rewind(f);
      // A short read is kept: the view covers only the bytes actually read.
      got = std::fread(bytes.get(), 1, static_cast<size_t>(size), f);
    }
  }
  const bool bad = std::ferror(f) != 0;
  std::fclose(f);
  if (bad) return Fail(error, "cannot read the file");
  std::string why;
  const std::string_view view(bytes.get(), got);
  // The view is taken before the buffer is moved; moving the unique_ptr leaves the heap buffer
  // where it is, so the view stays valid, and the workbook keeps the buffer.
  auto book = detail::OpenXls(std::move(bytes), view, why);
  if (!book) return Fail(error, why);
  return book;
}

std::unique_ptr<Workbook> Workbook::OpenBytes(std::string_view bytes, std::string* error) {
  const Kind kind = DetectKind(bytes);
  if (kind == Kind::Xlsx) {
    zip_error_t ze;
    zip_error_init(&ze);
    // A freep of 0 leaves the caller's memory unfreed, so it must outlive the workbook.
    zip_source_t* src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &ze);
    if (!src) {
      zip_error_fini(&ze);
      return Fail(error, "out of memory");
    }
    zip_t* za = zip_open_from_source(src, ZIP_RDONLY, &ze);
    const int code = zip_error_code_zip(&ze);
    zip_error_fini(&ze);
    // The source is freed here only when opening fails; on success the archive owns it.
    if (!za) zip_source_free(src);
    return OpenZip(za, code, error);
  }
  if (kind != Kind::Xls) return Fail(error, "not an .xlsx or .xls workbook");
  std::string why;
  // No owned buffer: the reader views the caller's memory.
  auto book = detail::OpenXls(nullptr, bytes, why);
  if (!book) return Fail(error, why);
  return book;
}

namespace detail {

namespace {

// Reads exactly count ASCII digits starting at position at; false when they run past the end or a
// character is not a digit.
bool Digits(std::string_view s, size_t at, size_t count, int& value) {
  if (at + count > s.size()) return false;
  value = 0;
  for (size_t i = at; i < at + count; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
  }
  return true;
}

// Days since 1970-01-01 for a proleptic Gregorian date, the inverse of CivilFromDays; for example,
// 1970-01-01 gives 0.
long long DaysFromCivil(long long y, unsigned m, unsigned d) {
  y -= m <= 2;
  const long long era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<long long>(doe) - 719468;
}

}  // namespace

// Month and day are range-checked only as 1..12 and 1..31. An optional time follows after 'T' or a
// space, as hh:mm, then optionally :ss, a decimal fraction and a trailing 'Z'.
bool IsoToSerial(std::string_view s, bool date1904, double& serial) {
  int y, mo, d;
  if (!Digits(s, 0, 4, y) || s.size() < 10 || s[4] != '-' || !Digits(s, 5, 2, mo) || s[7] != '-' ||
      !Digits(s, 8, 2, d) || mo < 1 || mo > 12 || d < 1 || d > 31) {
    return false;
  }
  double seconds = 0;
  if (s.size() > 10) {
    int h, mi, sec = 0;
    if ((s[10] != 'T' && s[10] != ' ') || !Digits(s, 11, 2, h) || s.size() < 16 || s[13] != ':' ||
        !Digits(s, 14, 2, mi)) {
      return false;
    }
    size_t at = 16;
    if (s.size() > 16 && s[16] == ':') {
      if (!Digits(s, 17, 2, sec)) return false;
      at = 19;
    }
    double frac = 0;
    if (at < s.size() && s[at] == '.') {
      const char* b = s.data() + at;
      const char* e = s.data() + s.size();
      const char* stop = b + 1;
      while (stop < e && *stop >= '0' && *stop <= '9') ++stop;
      std::from_chars(b, stop, frac);
      at = static_cast<size_t>(stop - s.data());
    }
    if (at < s.size() && s[at] == 'Z') ++at;
    // Anything left over, including any offset other than 'Z', refuses the text.
    if (at != s.size() || h > 23 || mi > 59 || sec > 59) return false;
    seconds = h * 3600.0 + mi * 60.0 + sec + frac;
  }
  const long long days = DaysFromCivil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d));
  long long n;
  if (date1904) {
    n = days - DaysFromCivil(1904, 1, 1);
  } else {
    n = days - DaysFromCivil(1899, 12, 30);
    // For example, 1900-01-01 is 2 days after 1899-12-30 and becomes 1, and 1900-02-28 becomes 59;
    // from 1900-03-01 (61) on there is no shift, which leaves 60 for the 1900 system's 29
    // February.
    if (n < 61) n -= 1;  // before March 1900 the 1900 system counts from 1900-01-01 as 1
  }
  // For example, "2024-03-05T12:00" adds 0.5 to the day number.
  serial = static_cast<double>(n) + seconds / 86400.0;
  return true;
}

}  // namespace detail
}  // namespace plat::sheet

// Cell texts, number formats and serial dates.

#include <charconv>
#include <cmath>
#include <cstdio>

#include "platform/sheet/sheet.h"

namespace plat::sheet {
namespace {

// Days since 1970-01-01 to a civil date (proleptic Gregorian).
void CivilFromDays(long long z, long long& y, unsigned& m, unsigned& d) {
  z += 719468;
  const long long era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<long long>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  if (m <= 2) ++y;
}

constexpr long long kDays1899_12_30 = -25569;  // days from 1970-01-01
constexpr long long kDays1904_01_01 = -24107;

// The date text of a serial, or false when the serial lies outside 1900-01-01 to 9999-12-31.
bool DateText(double serial, bool date1904, std::string& out) {
  if (!std::isfinite(serial) || serial < 0 || serial >= 3.0e6) return false;
  const long long total = std::llround(serial * 86400.0);
  long long day = total / 86400;
  const long long tod = total % 86400;
  long long y;
  unsigned m, d;
  if (date1904) {
    CivilFromDays(kDays1904_01_01 + day, y, m, d);
  } else if (day < 1) {
    return false;  // the day before 1900-01-01 (time-only values)
  } else if (day == 60) {
    y = 1900, m = 2, d = 29;  // the 1900 system's own 29 February 1900
  } else {
    // Serials 1 to 59 count from 1900-01-01; from 61 on, one day is added for the
    // 29 February 1900 the system counts.
    CivilFromDays(kDays1899_12_30 + day + (day < 60 ? 1 : 0), y, m, d);
  }
  if (y < 1900 || y > 9999) return false;
  char buf[96];
  int n = std::snprintf(buf, sizeof buf, "%d年%u月%u日", static_cast<int>(y), m, d);
  const int h = static_cast<int>(tod / 3600), mi = static_cast<int>(tod / 60 % 60), s = static_cast<int>(tod % 60);
  if (s != 0) {
    n += std::snprintf(buf + n, sizeof buf - n, "%d时%d分%d秒", h, mi, s);
  } else if (mi != 0) {
    n += std::snprintf(buf + n, sizeof buf - n, "%d时%d分", h, mi);
  } else if (h != 0) {
    n += std::snprintf(buf + n, sizeof buf - n, "%d时", h);
  }
  out.assign(buf, n);
  return true;
}

const char* ErrorText(int code) {
  switch (code) {
    case kErrorNull:
      return "#NULL!";
    case kErrorDiv0:
      return "#DIV/0!";
    case kErrorValue:
      return "#VALUE!";
    case kErrorRef:
      return "#REF!";
    case kErrorName:
      return "#NAME?";
    case kErrorNum:
      return "#NUM!";
    case kErrorNa:
      return "#N/A";
    default:
      return "";
  }
}

}  // namespace

std::string NumberText(double value) {
  if (!std::isfinite(value)) return std::string();
  if (std::fabs(value) <= 0.000001) return "0";
  char buf[64];
  if (value > -1e15 && value < 1e15) {
    const long long whole = static_cast<long long>(value);
    if (static_cast<double>(whole) == value) {
      // A whole number of at most 15 digits, as phone numbers are: %.15g writes its digits.
      auto r = std::to_chars(buf, buf + sizeof buf, whole);
      return std::string(buf, r.ptr);
    }
  }
  // to_chars with a precision is printf's %.15g in the C locale.
  auto r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
  for (char* p = buf; p != r.ptr; ++p) {
    if (*p == 'e') *p = 'E';
  }
  return std::string(buf, r.ptr);
}

std::string CellText(const Cell& cell, bool date1904) {
  switch (cell.type) {
    case CellType::Number: {
      std::string out;
      if (cell.date && DateText(cell.number, date1904, out)) return out;
      return NumberText(cell.number);
    }
    case CellType::String:
      return std::string(cell.text);
    case CellType::Boolean:
      return cell.boolean ? "1" : "0";
    case CellType::Error:
      return ErrorText(cell.error);
    case CellType::Empty:
    case CellType::Blank:
      break;
  }
  return std::string();
}

bool IsDateFormat(int id, std::string_view code) {
  if ((id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58)) {
    return true;
  }
  for (size_t i = 0; i < code.size(); ++i) {
    const char c = code[i];
    switch (c) {
      case '"': {
        const size_t end = code.find('"', i + 1);
        if (end == std::string_view::npos) return false;
        i = end;
        break;
      }
      case '[': {
        const size_t end = code.find(']', i + 1);
        if (end == std::string_view::npos) return false;
        i = end;
        break;
      }
      case '\\':
      case '_':
      case '*':
        ++i;  // the next character is shown as it is, or sets a width or fill
        break;
      case 'y':
      case 'Y':
      case 'm':
      case 'M':
      case 'd':
      case 'D':
      case 'h':
      case 'H':
      case 's':
      case 'S':
        return true;
      default:
        break;
    }
  }
  return false;
}

}  // namespace plat::sheet

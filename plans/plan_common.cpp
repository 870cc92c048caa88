/*
 * Holds the queries and date helpers that the plan page and its dialogs use. Three functions count
 * or list a plan's staff and a staff member's dispatched numbers through api::Query, each narrowed
 * by the merchant condition. The date helpers turn a date into request text, read an effective
 * time leniently into LocalTime and read the local clock. WholeDaysLeft compares two LocalTimes
 * through DayNumber: days since 1970, with the time of day as a fraction.
 */
#include "plans/plan_common.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>

#include "shell/api/conditions.h"

namespace rg_com_RenWuJiHua {

namespace {

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Counting January and February as months of the year before makes the year start in March, so a
  // leap day falls at its end. Traced for 1970-01-01: y is 1969, era 4, yoe 369, doy 306 and doe
  // 135080, and 4·146097 + 135080 − 719468 gives 0.
  y -= m <= 2;
  // Subtracting 399 first makes the division round down for negative years.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must already be 1 to 12; ParsePlanTime clamps the month before it asks.
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Reads up to max digits at pos; -1 when there is none.
int Digits(std::string_view text, size_t& pos, int max) {
  int value = -1;
  for (int n = 0; n < max && pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++n, ++pos) {
    // The first digit replaces the -1. With max 4, "20240305" gives 2024 and leaves pos on "0305",
    // which is why every separator may be absent.
    value = (value < 0 ? 0 : value * 10) + (text[pos] - '0');
  }
  return value;
}

// Skips one separator at pos: one of the ASCII characters, or the word.
void Skip(std::string_view text, size_t& pos, std::string_view ascii, std::string_view word) {
  if (pos >= text.size()) return;
  if (ascii.find(text[pos]) != std::string_view::npos) {
    ++pos;
  } else if (text.substr(pos, word.size()) == word) {
    pos += word.size();
  }
}

double DayNumber(const LocalTime& t) {
  return static_cast<double>(DaysFromCivil(t.year, t.month, t.day)) +
         (t.hour * 3600.0 + t.minute * 60.0 + t.second + t.millisecond / 1000.0) / 86400.0;
}

}  // namespace

std::string rg_HuoQuJiHuaRenShu(std::string_view kid) {
  return api::CountText(
      api::Query("callplanlist_vi", "COUNT(*)", api::MerchantCondition() + "  and " + api::Equals("kid", kid)));
}

api::Result rg_ChaXunJiHuaRenYuan(std::string_view kid) {
  return api::Query("callplanlist_vi", "*", api::MerchantCondition() + " and " + api::Equals("kid", kid));
}

std::string rg_HuoQuYiPaiFaShu(std::string_view uid, std::string_view kid) {
  return api::CountText(api::Query("t_call_umberlist", "COUNT(*)",
                                   api::MerchantCondition() + "  and (" + api::Equals("user_uid", uid) + "  and " +
                                       api::Equals("plan_hid", kid) + ")"));
}

std::string RequestDateText(std::string_view yyyy_mm_dd) { return std::string(yyyy_mm_dd) + " "; }

std::string TodayRequestDate() { return RequestDateText(DateText(LocalNow())); }

LocalTime ParsePlanTime(std::string_view text) {
  const LocalTime earliest{};
  if (text.empty()) return earliest;
  size_t pos = 0;
  const int year = Digits(text, pos, 4);
  Skip(text, pos, "-./:", "年");
  const int month = Digits(text, pos, 2);
  Skip(text, pos, "-./:", "月");
  const int day = Digits(text, pos, 2);
  // Only the step after the day also accepts a blank, which parts the date from the time. A blank
  // anywhere else stays unread and makes the result the earliest time.
  Skip(text, pos, " -./:", "日");
  const int hour = Digits(text, pos, 2);
  Skip(text, pos, "-./:", "时");
  const int minute = Digits(text, pos, 2);
  Skip(text, pos, "-./:", "分");
  const int second = Digits(text, pos, 2);
  if (pos < text.size() && text.substr(pos, 3) != "秒") return earliest;

  LocalTime t;
  // A missing part reads as -1, which max turns into 0 before clamping. "2024-02-30 08:15" gives
  // 29 February 2024, 08:15:00, and a missing year becomes 100.
  t.year = std::clamp(std::max(year, 0), 100, 9999);
  t.month = std::clamp(std::max(month, 0), 1, 12);
  t.day = std::clamp(std::max(day, 0), 1, DaysInMonth(t.year, t.month));
  t.hour = std::clamp(std::max(hour, 0), 0, 23);
  t.minute = std::clamp(std::max(minute, 0), 0, 59);
  t.second = std::clamp(std::max(second, 0), 0, 59);
  return t;
}

LocalTime LocalNow() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&seconds, &local);
  // The modulo keeps the milliseconds within the current second; a clock before 1970 gives a
  // negative remainder, which is moved up by 1000.
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  return LocalTime{local.tm_year + 1900,
                   local.tm_mon + 1,
                   local.tm_mday,
                   local.tm_hour,
                   local.tm_min,
                   local.tm_sec,
                   static_cast<int>(ms < 0 ? ms + 1000 : ms)};
}

int32_t WholeDaysLeft(const LocalTime& effective, const LocalTime& now) {
  const double lowest = DayNumber(LocalTime{});
  const double highest = DayNumber(LocalTime{9999, 12, 31, 0, 0, 0, 0});
  // Both times are clamped to the range LocalTime can hold, from its default up to 31 December
  // 9999.
  const double e = std::clamp(DayNumber(effective), lowest, highest);
  const double n = std::clamp(DayNumber(now), lowest, highest);
  if (e == n) return 0;
  double diff = std::clamp(e - n, -3615897.0, 3615897.0);
  // Moving the difference half a second away from zero before truncating means a gap a fraction of
  // a second short of a whole day keeps that day. Two days less 0.3 s becomes two days plus 0.2 s,
  // which gives 2.
  diff += (diff > 0 ? 0.5 : -0.5) / 86400.0;
  return static_cast<int32_t>(diff);
}

std::string DateText(const LocalTime& t) {
  char text[16];
  // Each part is zero-padded: 5 March 2024 gives "2024-03-05".
  std::snprintf(text, sizeof text, "%04d-%02d-%02d", t.year, t.month, t.day);
  return text;
}

size_t Utf16Length(std::string_view utf8) {
  size_t units = 0;
  // Only lead bytes count: "计划" is six bytes with two lead bytes, so it gives two units.
  for (unsigned char c : utf8) {
    if ((c & 0xC0) == 0x80) continue;  // continuation byte
    units += c >= 0xF0 ? 2 : 1;        // four-byte sequences need a surrogate pair
  }
  return units;
}

}  // namespace rg_com_RenWuJiHua

#pragma once
// What the task-plan page and its dialogs share: the counts and lists of a
// plan's staff, the clock-based serial of a new plan, the request date text and
// the reading of a plan's effective time.

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/api/calls.h"

namespace rg_com_RenWuJiHua {

// The number of staff members of a plan: the count text, empty when the query failed.
std::string rg_HuoQuJiHuaRenShu(std::string_view kid);
// The staff rows of a plan (view callplanlist_vi).
api::Result rg_ChaXunJiHuaRenYuan(std::string_view kid);
// The number of numbers dispatched to a staff member in a plan: the count text,
// empty when the query failed.
std::string rg_HuoQuYiPaiFaShu(std::string_view uid, std::string_view kid);

// "yyyy-MM-dd " of a "yyyy-MM-dd" date: the request date text, one blank at the end.
std::string RequestDateText(std::string_view yyyy_mm_dd);
// The request date text of today (local calendar).
std::string TodayRequestDate();

// A local date and time.
struct LocalTime {
  int year = 100, month = 1, day = 1, hour = 0, minute = 0, second = 0, millisecond = 0;
  friend bool operator==(const LocalTime&, const LocalTime&) = default;
};

// Reads an effective time the year-first way: year, month, day, hour, minute,
// second, each separator optional; missing numbers count as 0, values are
// clamped. Empty text, or text left over at the end, gives 1 January of the year 100.
LocalTime ParsePlanTime(std::string_view text);
// The current local date and time, with milliseconds.
LocalTime LocalNow();
// Whole days from now to the effective time: the difference half a second
// further from zero, truncated toward zero (3 days 5 hours gives 3, 20 hours 0).
int32_t WholeDaysLeft(const LocalTime& effective, const LocalTime& now);
// "yyyy-MM-dd" of a local time.
std::string DateText(const LocalTime& t);

// The length of a UTF-8 text in UTF-16 units.
size_t Utf16Length(std::string_view utf8);

}  // namespace rg_com_RenWuJiHua

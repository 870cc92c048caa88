#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <string>

#include "plans/plan_common.h"
#include "platform/ui/definition_texts.h"
#include "shell/random_id.h"

namespace rg_com_RenWuJiHua {
namespace {

TEST(PlanTime, ReadsYearFirstTextsWithEverySeparatorAndClamps) {
  struct Case {
    std::string text;
    LocalTime want;
  };
  const Case cases[] = {
      {"2026-12-14 ", {2026, 12, 14, 0, 0, 0, 0}},
      {"2026-12-14 08:30:15", {2026, 12, 14, 8, 30, 15, 0}},
      {"2026/3/5", {2026, 3, 5, 0, 0, 0, 0}},
      {"2026.03.05 7.8.9", {2026, 3, 5, 7, 8, 9, 0}},
      {"2026年3月5日8时9分10秒", {2026, 3, 5, 8, 9, 10, 0}},
      {"2026年3月5日8时9分10秒以后", {2026, 3, 5, 8, 9, 10, 0}},
      {"2024-02-31", {2024, 2, 29, 0, 0, 0, 0}},  // day clamped to the month, leap year
      {"2023-02-31", {2023, 2, 28, 0, 0, 0, 0}},
      {"2026-13-00 25:61:99", {2026, 12, 1, 23, 59, 59, 0}},
      {"0050-01-01", {100, 1, 1, 0, 0, 0, 0}},    // year clamped
      {"2026", {2026, 1, 1, 0, 0, 0, 0}},         // missing numbers count as 0, then clamped
      {"", {100, 1, 1, 0, 0, 0, 0}},              // empty: the earliest date
      {"2026-12-14 x", {100, 1, 1, 0, 0, 0, 0}},  // text left over
      {"明天", {100, 1, 1, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParsePlanTime(c.text), c.want) << c.text;
}

TEST(PlanTime, WholeDaysLeftMovesHalfASecondAwayAndTruncates) {
  const LocalTime now{2026, 12, 14, 10, 0, 0, 0};
  struct Case {
    LocalTime effective;
    int32_t want;
  };
  const Case cases[] = {
      {{2026, 12, 17, 15, 0, 0, 0}, 3},     // 3 days 5 hours ahead
      {{2026, 12, 15, 6, 0, 0, 0}, 0},      // 20 hours ahead: in force
      {{2026, 12, 14, 10, 0, 0, 0}, 0},     // now
      {{2026, 12, 13, 10, 0, 0, 0}, -1},    // a day past
      {{2026, 12, 15, 9, 59, 59, 600}, 1},  // under half a second short of a day counts as one
      {{2026, 12, 15, 9, 59, 59, 0}, 0},   {{100, 1, 1, 0, 0, 0, 0}, -703804},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(WholeDaysLeft(c.effective, now), c.want) << DateText(c.effective);
  }
}

TEST(PlanTime, LeadingIntegerReadsLikeTheCLibrary) {
  EXPECT_EQ(plat::ui::ReadLeadingInt("  42abc"), 42);
  EXPECT_EQ(plat::ui::ReadLeadingInt("-3"), -3);
  EXPECT_EQ(plat::ui::ReadLeadingInt("+7"), 7);
  EXPECT_EQ(plat::ui::ReadLeadingInt("abc"), 0);
  EXPECT_EQ(plat::ui::ReadLeadingInt(""), 0);
  EXPECT_EQ(plat::ui::ReadLeadingInt("99999999999"), INT32_MAX);
  EXPECT_EQ(plat::ui::ReadLeadingInt("-99999999999"), INT32_MIN);
}

TEST(PlanTime, SerialIsTheClockPlusTwoRandomDigits) {
  const int64_t before = static_cast<int64_t>(std::time(nullptr));
  const std::string serial = rg_Velkan_QuorinHuJiaoHaoMaFenPeiJiTong::SuiJiIDWenBen();
  const int64_t value = std::stoll(serial);
  // mktime of the local broken-down time with daylight saving off: at most an
  // hour from the clock, plus 10 to 99.
  EXPECT_GE(value, before - 3600 + 10);
  EXPECT_LE(value, before + 3600 + 99 + 1);
  EXPECT_EQ(RequestDateText("2026-12-14"), "2026-12-14 ");
  EXPECT_EQ(TodayRequestDate().size(), 11u);
}

}  // namespace
}  // namespace rg_com_RenWuJiHua

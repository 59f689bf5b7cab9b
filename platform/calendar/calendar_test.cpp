#include "platform/calendar/calendar.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono;
using Date = Calendar::Date;
using Component = Calendar::Component;

// Tokyo keeps +09:00 all year, so its wall clock is one fixed shift from UTC.
const Calendar kTokyo = *Calendar::gregorian("Asia/Tokyo");

Date tokyo(int y, unsigned m, unsigned d, int h = 0, int mi = 0, int s = 0) {
    return sys_days{year{y} / month{m} / day{d}} + hours(h) + minutes(mi) + seconds(s) - hours(9);
}

TEST(Calendar, KnowsOnlyZonesICUKnows) {
    EXPECT_TRUE(Calendar::gregorian("Europe/Berlin"));
    EXPECT_TRUE(Calendar::gregorian("UTC"));
    EXPECT_FALSE(Calendar::gregorian("Mars/Olympus_Mons"));
    EXPECT_FALSE(Calendar::gregorian(""));
}

TEST(Calendar, ReadsAndBuildsWallClockTimesInItsZone) {
    const Date moment = tokyo(2027, 1, 1, 8, 30, 15);  // 2026-12-31 23:30:15 UTC
    EXPECT_EQ(kTokyo.components(moment), (Calendar::Components{2027, 1, 1, 8, 30, 15}));
    EXPECT_EQ(kTokyo.component(Component::weekday, moment), 6);  // a Friday
    EXPECT_EQ(kTokyo.startOfDay(moment), tokyo(2027, 1, 1));
    EXPECT_TRUE(kTokyo.isSameDay(moment, tokyo(2027, 1, 1, 23, 59)));
    EXPECT_FALSE(kTokyo.isSameDay(moment, tokyo(2026, 12, 31, 23, 59)));
    EXPECT_EQ(kTokyo.dateBySettingTime(18, 0, 0, moment), tokyo(2027, 1, 1, 18, 0));
}

TEST(Calendar, CarriesComponentsOutOfTheirRange) {
    const struct {
        const char* name;
        Calendar::Components components;
        Date expected;
    } cases[] = {
        {"30 February", {.year = 2027, .month = 2, .day = 30}, tokyo(2027, 3, 2)},
        {"hour 26", {.year = 2027, .month = 1, .day = 13, .hour = 26, .minute = 30}, tokyo(2027, 1, 14, 2, 30)},
        {"minute 60", {.year = 2027, .month = 12, .day = 31, .hour = 23, .minute = 60}, tokyo(2028, 1, 1)},
        {"month 13", {.year = 2027, .month = 13, .day = 1}, tokyo(2028, 1, 1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(kTokyo.dateFrom(c.components), c.expected);
    }
    // Beyond what a system_clock time point holds (about 2262).
    EXPECT_EQ(kTokyo.dateFrom({.year = 2300, .month = 1, .day = 1}), std::nullopt);
    EXPECT_EQ(kTokyo.dateFrom({.year = 200'000, .month = 1, .day = 1}), std::nullopt);
}

TEST(Calendar, AddsCalendarUnitsAndElapsedTime) {
    const Date moment = tokyo(2027, 1, 31, 14, 10) + microseconds(1'500);
    EXPECT_EQ(kTokyo.dateByAdding(Component::day, 2, moment), tokyo(2027, 2, 2, 14, 10) + microseconds(1'500));
    EXPECT_EQ(kTokyo.dateByAdding(Component::month, 1, moment), tokyo(2027, 2, 28, 14, 10) + microseconds(1'500));
    EXPECT_EQ(kTokyo.dateByAdding(Component::weekOfYear, 1, moment), tokyo(2027, 2, 7, 14, 10) + microseconds(1'500));
    EXPECT_EQ(kTokyo.dateByAdding(Component::hour, 10, moment), tokyo(2027, 2, 1, 0, 10) + microseconds(1'500));
    EXPECT_EQ(kTokyo.dateByAdding(Component::year, 300, moment), std::nullopt);
    // The earliest date's millisecond lies outside what a date holds; the part below it still
    // rides along without an overflow (the sanitizer pass reports one).
    const auto earliest = kTokyo.dateByAdding(Component::day, 1, Date::min());
    ASSERT_TRUE(earliest.has_value());
    EXPECT_EQ(earliest->time_since_epoch() % std::chrono::milliseconds(1),
              Date::min().time_since_epoch() % std::chrono::milliseconds(1));
}

TEST(Calendar, KeepsWallClockDaysAcrossClockChanges) {
    // Berlin springs forward at 02:00 on 28 March 2027 (01:00 UTC) and falls back at 03:00 on
    // 31 October 2027 (01:00 UTC).
    const Calendar berlin = *Calendar::gregorian("Europe/Berlin");
    const Date saturdayNine = sys_days{2027y / 3 / 27} + hours(8);
    EXPECT_EQ(berlin.dateByAdding(Component::day, 1, saturdayNine), sys_days{2027y / 3 / 28} + hours(7));
    EXPECT_EQ(berlin.dateByAdding(Component::hour, 24, saturdayNine), sys_days{2027y / 3 / 28} + hours(8));
    // 02:30 does not exist that night: the first instant after the gap; in October it occurs
    // twice: the first time.
    EXPECT_EQ(berlin.dateBySettingTime(2, 30, 0, saturdayNine + days(1)), sys_days{2027y / 3 / 28} + hours(1));
    EXPECT_EQ(berlin.dateFrom({.year = 2027, .month = 10, .day = 31, .hour = 2, .minute = 30}),
              sys_days{2027y / 10 / 31} + minutes(30));
    const auto fallDay = berlin.dateInterval(Component::day, sys_days{2027y / 10 / 31} + hours(12));
    ASSERT_TRUE(fallDay);
    EXPECT_EQ(fallDay->end - fallDay->start, hours(25));
}

TEST(Calendar, CountsDaysOfTheEraByLocalMidnights) {
    // Day 1 is 1 January 1 of the Julian calendar, two days before that date of the proleptic
    // Gregorian one, from which 1970-01-01 is day 719,163.
    EXPECT_EQ(kTokyo.dayOfEra(tokyo(1970, 1, 1, 12)), 719'165);
    EXPECT_EQ(kTokyo.dayOfEra(tokyo(2027, 1, 1)), *kTokyo.dayOfEra(tokyo(2026, 12, 31, 23, 59, 59)) + 1);
    EXPECT_EQ(kTokyo.dayOfEra(tokyo(2027, 1, 1)), kTokyo.dayOfEra(tokyo(2027, 1, 1, 23, 59, 59)));
}

TEST(Calendar, GivesIntervalsAndWholeDifferences) {
    EXPECT_EQ(kTokyo.dateInterval(Component::month, tokyo(2027, 12, 15, 10, 0)),
              (Calendar::Interval{tokyo(2027, 12, 1), tokyo(2028, 1, 1)}));
    EXPECT_EQ(kTokyo.dateInterval(Component::year, tokyo(2028, 2, 29, 10, 0)),
              (Calendar::Interval{tokyo(2028, 1, 1), tokyo(2029, 1, 1)}));
    EXPECT_EQ(kTokyo.dateInterval(Component::hour, tokyo(2028, 2, 29, 10, 0)), std::nullopt);
    EXPECT_EQ(kTokyo.difference(Component::day, tokyo(2027, 1, 13), tokyo(2027, 1, 16)), 3);
    EXPECT_EQ(kTokyo.difference(Component::day, tokyo(2027, 1, 13), tokyo(2027, 1, 15, 23, 59)), 2);
    EXPECT_EQ(kTokyo.difference(Component::day, tokyo(2027, 1, 16), tokyo(2027, 1, 13)), -3);
}

TEST(Calendar, StartsTheWeekOnTheLocalesFirstWeekday) {
    // Wednesday 13 January 2027: the week begins on Sunday the 10th in the United States and on
    // Monday the 11th in Germany.
    const Date wednesday = tokyo(2027, 1, 13, 15, 30);
    const Calendar german = *Calendar::gregorian("Asia/Tokyo", "de_DE");
    EXPECT_EQ(kTokyo.firstWeekday(), 1);
    EXPECT_EQ(german.firstWeekday(), 2);
    EXPECT_EQ(kTokyo.dateInterval(Component::weekOfYear, wednesday),
              (Calendar::Interval{tokyo(2027, 1, 10), tokyo(2027, 1, 17)}));
    EXPECT_EQ(german.dateInterval(Component::weekOfYear, wednesday),
              (Calendar::Interval{tokyo(2027, 1, 11), tokyo(2027, 1, 18)}));
    // The first instant of the week belongs to it; the last one of the week before does not.
    EXPECT_EQ(german.dateInterval(Component::weekOfYear, tokyo(2027, 1, 11))->start, tokyo(2027, 1, 11));
    EXPECT_EQ(german.dateInterval(Component::weekOfYear, tokyo(2027, 1, 10, 23, 59, 59))->start, tokyo(2027, 1, 4));
    // Across the year's end and, in Berlin, across the spring clock change (one hour short).
    EXPECT_EQ(german.dateInterval(Component::weekOfYear, tokyo(2027, 1, 1, 12))->start, tokyo(2026, 12, 28));
    const Calendar berlin = *Calendar::gregorian("Europe/Berlin", "de_DE");
    const auto springWeek = berlin.dateInterval(Component::weekOfYear, sys_days{2027y / 3 / 28} + hours(12));
    ASSERT_TRUE(springWeek);
    EXPECT_EQ(springWeek->start, sys_days{2027y / 3 / 21} + hours(23));  // Monday 22 March, 00:00 CET
    EXPECT_EQ(springWeek->end - springWeek->start, hours(7 * 24 - 1));
}

TEST(Calendar, NamesItsZone) {
    EXPECT_EQ(kTokyo.timeZoneID(), "Asia/Tokyo");
    EXPECT_EQ(Calendar::gregorian("UTC")->timeZoneID(), "UTC");
}

TEST(Calendar, TakesTheWeekendFromTheRegion) {
    const Date friday = tokyo(2027, 1, 15, 12, 0), saturday = tokyo(2027, 1, 16, 12, 0), sunday = tokyo(2027, 1, 17, 12);
    const Calendar israel = *Calendar::gregorian("Asia/Tokyo", "he_IL");
    EXPECT_FALSE(kTokyo.isDateInWeekend(friday));
    EXPECT_TRUE(kTokyo.isDateInWeekend(saturday));
    EXPECT_TRUE(kTokyo.isDateInWeekend(sunday));
    EXPECT_TRUE(israel.isDateInWeekend(friday));
    EXPECT_TRUE(israel.isDateInWeekend(saturday));
    EXPECT_FALSE(israel.isDateInWeekend(sunday));
}

}  // namespace
}  // namespace velmo

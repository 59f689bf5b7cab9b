/*
 * Checks the snooze and send-later choices that SnoozeTime works out from an instant and a
 * calendar, with exact dates, titles and order. Inputs and expected dates come from one helper
 * that takes Indian wall-clock numbers, and the tests pass a calendar in that same zone, so both
 * sides are read on one clock. The order of a returned list is part of what is tested, since
 * several tests pick an entry by its position. The tests share only the constant calendar and can
 * run in any order.
 */
#include "core/sending/snooze_time.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <unordered_set>

namespace velmo {
namespace {

using namespace std::chrono;
using ID = SnoozePreset::ID;

// India keeps +05:30 all year, so a wall-clock time there is one fixed shift from UTC, and a
// calendar that slipped to UTC days would show.
const Calendar kSnoozeTimeIndia = *Calendar::gregorian("Asia/Kolkata");

// Builds the instant at which a clock in India shows the given time, by taking it as UTC and then
// moving it back by the zone's fixed shift. The zone tables are not consulted, so the expected
// values stay independent of the calendar under test.
SnoozeTime::Date snoozeTimeAt(int y, unsigned m, unsigned d, int h, int mi, int s = 0) {
    // 14:10 on the 13th becomes 08:40 UTC, while 01:30 on the 14th becomes 20:00 UTC on the 13th,
    // a different UTC day.
    return sys_days{year{y} / month{m} / day{d}} + hours(h) + minutes(mi) + seconds(s) - (hours(5) + minutes(30));
}

// 13 January 2027 is a Wednesday; the 15th a Friday, the 17th a Sunday.
TEST(SnoozeTime, PresetsOnAWednesdayAfternoon) {
    // 14:10 plus three hours is 17:10, which rounds up to 17:30. The other three are at nine in
    // the morning: the next day, Saturday the 16th and Monday the 18th.
    const std::vector<SnoozePreset> expected = {
        {ID::laterToday, "Later today", snoozeTimeAt(2027, 1, 13, 17, 30)},
        {ID::tomorrow, "Tomorrow", snoozeTimeAt(2027, 1, 14, 9, 0)},
        {ID::weekend, "This weekend", snoozeTimeAt(2027, 1, 16, 9, 0)},
        {ID::nextWeek, "Next week", snoozeTimeAt(2027, 1, 18, 9, 0)},
    };
    EXPECT_EQ(SnoozeTime::presets(snoozeTimeAt(2027, 1, 13, 14, 10), kSnoozeTimeIndia), expected);
}

// The seconds go before the rounding: 14:00:45 gives 17:00, where rounding 17:00:45 up would give
// 17:30. The title depends on the day of the result, so 20:45, which becomes 23:45 and then
// midnight, already reads "In three hours".
TEST(SnoozeTime, LaterTodayRoundsUpToTheHalfHourThreeHoursAhead) {
    const struct {
        const char* name;
        SnoozeTime::Date now, expected;
        const char* title;
    } cases[] = {
        {"seconds dropped, minute 0 kept", snoozeTimeAt(2027, 1, 13, 14, 0, 45), snoozeTimeAt(2027, 1, 13, 17, 0), "Later today"},
        {"minute 1 to the half hour", snoozeTimeAt(2027, 1, 13, 14, 1), snoozeTimeAt(2027, 1, 13, 17, 30), "Later today"},
        {"minute 31 to the next hour", snoozeTimeAt(2027, 1, 13, 14, 31), snoozeTimeAt(2027, 1, 13, 18, 0), "Later today"},
        {"past midnight", snoozeTimeAt(2027, 1, 13, 22, 10), snoozeTimeAt(2027, 1, 14, 1, 30), "In three hours"},
        {"minute 60 carries into midnight", snoozeTimeAt(2027, 1, 13, 20, 45), snoozeTimeAt(2027, 1, 14, 0, 0), "In three hours"},
        {"last day of the year", snoozeTimeAt(2027, 12, 31, 23, 50), snoozeTimeAt(2028, 1, 1, 3, 0), "In three hours"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Relies on laterToday being the first preset at every hour, even when its time falls on
        // the next day.
        const SnoozePreset later = SnoozeTime::presets(c.now, kSnoozeTimeIndia).front();
        EXPECT_EQ(later, (SnoozePreset{ID::laterToday, c.title, c.expected}));
    }
}

// Both dates lie strictly after today. On Saturday the 16th the weekend choice moves on to the
// 23rd, and on Monday the 18th next week means the 25th. The title turns to "Next weekend" only
// while a weekend is under way; Monday's choice is the same 23rd but reads "This weekend".
TEST(SnoozeTime, WeekendAndNextWeekFollowTheWeekday) {
    const struct {
        const char* name;
        SnoozeTime::Date now, weekend;
        const char* weekendTitle;
        SnoozeTime::Date nextWeek;
    } cases[] = {
        {"friday", snoozeTimeAt(2027, 1, 15, 10, 0), snoozeTimeAt(2027, 1, 16, 9, 0), "This weekend", snoozeTimeAt(2027, 1, 18, 9, 0)},
        {"saturday", snoozeTimeAt(2027, 1, 16, 10, 0), snoozeTimeAt(2027, 1, 23, 9, 0), "Next weekend", snoozeTimeAt(2027, 1, 18, 9, 0)},
        {"sunday", snoozeTimeAt(2027, 1, 17, 10, 0), snoozeTimeAt(2027, 1, 23, 9, 0), "Next weekend", snoozeTimeAt(2027, 1, 18, 9, 0)},
        {"monday", snoozeTimeAt(2027, 1, 18, 10, 0), snoozeTimeAt(2027, 1, 23, 9, 0), "This weekend", snoozeTimeAt(2027, 1, 25, 9, 0)},
        {"sunday just before midnight", snoozeTimeAt(2027, 1, 17, 23, 59), snoozeTimeAt(2027, 1, 23, 9, 0), "Next weekend",
         snoozeTimeAt(2027, 1, 18, 9, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto presets = SnoozeTime::presets(c.now, kSnoozeTimeIndia);
        // An assertion that ends the test, because the lines below index up to 3 and would read
        // past a shorter list.
        ASSERT_EQ(presets.size(), 4u);
        EXPECT_EQ(presets[2], (SnoozePreset{ID::weekend, c.weekendTitle, c.weekend}));
        EXPECT_EQ(presets[3], (SnoozePreset{ID::nextWeek, "Next week", c.nextWeek}));
    }
}

TEST(SnoozeTime, AnotherWeekendRuleChangesOnlyTheWeekendTitle) {
    // Israel's weekend is Friday and Saturday: on a Friday it is already the weekend.
    const Calendar israel = *Calendar::gregorian("Asia/Kolkata", "he_IL");
    const auto friday = snoozeTimeAt(2027, 1, 15, 10, 0);
    const auto presets = SnoozeTime::presets(friday, israel);
    // The date stays Saturday the 16th, although that day belongs to the weekend already begun;
    // the locale does not move it.
    EXPECT_EQ(presets[2], (SnoozePreset{ID::weekend, "Next weekend", snoozeTimeAt(2027, 1, 16, 9, 0)}));
    EXPECT_EQ(SnoozeTime::presets(friday, kSnoozeTimeIndia)[2].title, "This weekend");
    // Thursday the 14th is outside the weekend under this rule too, so the title is the usual one
    // again.
    EXPECT_EQ(SnoozeTime::presets(snoozeTimeAt(2027, 1, 14, 10, 0), israel)[2].title, "This weekend");
}

// The evening choice needs a time strictly before 18:00: it is there at 17:59 and gone at 18:00
// sharp. On a Sunday, Monday morning would repeat tomorrow's date and is left out; on a Monday it
// means the one a week later. Two hours are added without rounding, so 17:59 gives 19:59.
TEST(SnoozeTime, SendLaterOffersTheEveningOnlyBeforeSixAndMondayOnlyWhenNotTomorrow) {
    const struct {
        const char* name;
        SnoozeTime::Date now;
        std::vector<TimePreset> expected;
    } cases[] = {
        {"wednesday 17:59",
         snoozeTimeAt(2027, 1, 13, 17, 59),
         {{"evening", "This evening", snoozeTimeAt(2027, 1, 13, 18, 0)},
          {"tomorrow", "Tomorrow morning", snoozeTimeAt(2027, 1, 14, 9, 0)},
          {"monday", "Monday morning", snoozeTimeAt(2027, 1, 18, 9, 0)},
          {"twoHours", "In two hours", snoozeTimeAt(2027, 1, 13, 19, 59)}}},
        {"wednesday 18:00 sharp",
         snoozeTimeAt(2027, 1, 13, 18, 0),
         {{"tomorrow", "Tomorrow morning", snoozeTimeAt(2027, 1, 14, 9, 0)},
          {"monday", "Monday morning", snoozeTimeAt(2027, 1, 18, 9, 0)},
          {"twoHours", "In two hours", snoozeTimeAt(2027, 1, 13, 20, 0)}}},
        {"sunday 10:00",
         snoozeTimeAt(2027, 1, 17, 10, 0),
         {{"evening", "This evening", snoozeTimeAt(2027, 1, 17, 18, 0)},
          {"tomorrow", "Tomorrow morning", snoozeTimeAt(2027, 1, 18, 9, 0)},
          {"twoHours", "In two hours", snoozeTimeAt(2027, 1, 17, 12, 0)}}},
        {"monday 09:00",
         snoozeTimeAt(2027, 1, 18, 9, 0),
         {{"evening", "This evening", snoozeTimeAt(2027, 1, 18, 18, 0)},
          {"tomorrow", "Tomorrow morning", snoozeTimeAt(2027, 1, 19, 9, 0)},
          {"monday", "Monday morning", snoozeTimeAt(2027, 1, 25, 9, 0)},
          {"twoHours", "In two hours", snoozeTimeAt(2027, 1, 18, 11, 0)}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SnoozeTime::sendLaterPresets(c.now, kSnoozeTimeIndia), c.expected);
    }
}

TEST(SnoozeTime, MorningOfIsNineOnTheSameDay) {
    // Midnight in India is 18:30 UTC on the 12th, so a day taken from UTC would give the wrong
    // morning here.
    EXPECT_EQ(SnoozeTime::morningOf(snoozeTimeAt(2027, 1, 13, 0, 0), kSnoozeTimeIndia), snoozeTimeAt(2027, 1, 13, 9, 0));
    EXPECT_EQ(SnoozeTime::morningOf(snoozeTimeAt(2027, 1, 13, 23, 59, 59), kSnoozeTimeIndia), snoozeTimeAt(2027, 1, 13, 9, 0));
}

TEST(SnoozeTime, TimesAheadNearTheClocksEndStopAtItsLastInstant) {
    // One hour is left before the largest value the date type holds, so adding two or three hours
    // would overflow it; the result must stop at the maximum instead.
    const SnoozeTime::Date now = SnoozeTime::Date::max() - hours(1);
    const auto snoozes = SnoozeTime::presets(now, kSnoozeTimeIndia);
    ASSERT_EQ(snoozes.front().id, ID::laterToday);
    EXPECT_EQ(snoozes.front().date, SnoozeTime::Date::max());
    const auto sendLater = SnoozeTime::sendLaterPresets(now, kSnoozeTimeIndia);
    ASSERT_EQ(sendLater.back().id, "twoHours");
    EXPECT_EQ(sendLater.back().date, SnoozeTime::Date::max());
}

TEST(SnoozePreset, IDsReadExactlyTheirRawValues) {
    EXPECT_EQ(allCases<ID>(), (std::array{ID::laterToday, ID::tomorrow, ID::weekend, ID::nextWeek}));
    EXPECT_EQ(fromRaw<ID>("nextWeek"), ID::nextWeek);
    // The match is case-sensitive, and an id that only the send-later list uses, such as
    // "evening", is none of this enum's.
    EXPECT_EQ(fromRaw<ID>("NextWeek"), std::nullopt);
    EXPECT_EQ(fromRaw<ID>("evening"), std::nullopt);
    const auto presets = SnoozeTime::presets(snoozeTimeAt(2027, 1, 13, 14, 10), kSnoozeTimeIndia);
    // The set needs a hash that agrees with equality: four different presets must stay four
    // entries, and an equal one must be found again.
    const std::unordered_set<SnoozePreset> distinct(presets.begin(), presets.end());
    EXPECT_EQ(distinct.size(), 4u);
    EXPECT_TRUE(distinct.contains(presets[1]));
}

}  // namespace
}  // namespace velmo

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "core/sending/snooze_time.hpp"

namespace velmo {
namespace {

using namespace std::chrono;
using Date = SnoozeTime::Date;

// India keeps +05:30 all year, so a wall-clock time there is one fixed shift from UTC.
const Calendar kIndia = *Calendar::gregorian("Asia/Kolkata");

Date at(int y, unsigned m, unsigned d, int h, int mi, int s = 0) {
    return sys_days{year{y} / month{m} / day{d}} + hours(h) + minutes(mi) + seconds(s) - (hours(5) + minutes(30));
}

// 13 January 2027 is a Wednesday.
const Date kWednesday = at(2027, 1, 13, 14, 10);

TEST(SnoozeTimePhrases, ResolvesEachPhraseToAFutureInstant) {
    const std::optional<Date> rejected;
    const struct {
        const char* phrase;
        Date now;
        std::optional<Date> expected;
    } cases[] = {
        // Clock times: the next time the clock shows them.
        {"3pm", kWednesday, at(2027, 1, 13, 15, 0)},
        {"3pm", at(2027, 1, 13, 16, 0), at(2027, 1, 14, 15, 0)},
        {"12am", kWednesday, at(2027, 1, 14, 0, 0)},
        {"12pm", kWednesday, at(2027, 1, 14, 12, 0)},
        {"12pm", at(2027, 1, 13, 11, 0), at(2027, 1, 13, 12, 0)},
        {"9am", kWednesday, at(2027, 1, 14, 9, 0)},
        {"9 am", kWednesday, at(2027, 1, 14, 9, 0)},
        {"9a", kWednesday, at(2027, 1, 14, 9, 0)},
        {"9:30", kWednesday, at(2027, 1, 14, 9, 30)},
        {"9.30pm", kWednesday, at(2027, 1, 13, 21, 30)},
        {"21:00", kWednesday, at(2027, 1, 13, 21, 0)},
        {"21.3", kWednesday, at(2027, 1, 13, 21, 3)},
        {"3pm 5pm", kWednesday, at(2027, 1, 13, 17, 0)},
        {"9", kWednesday, rejected},
        {"21", kWednesday, rejected},
        {"9:30:15", kWednesday, rejected},
        {"13pm", kWednesday, rejected},
        {"0am", kWednesday, rejected},
        {"9 a", kWednesday, rejected},
        // Weekdays, weeks and months.
        {"fri 9am", kWednesday, at(2027, 1, 15, 9, 0)},
        {"fri", kWednesday, at(2027, 1, 15, 9, 0)},
        {"wed", kWednesday, at(2027, 1, 20, 9, 0)},
        {"monday friday", kWednesday, at(2027, 1, 15, 9, 0)},
        {"next fri", at(2027, 1, 12, 10, 0), at(2027, 1, 22, 9, 0)},
        {"next fri", at(2027, 1, 11, 10, 0), at(2027, 1, 15, 9, 0)},
        {"next week", kWednesday, at(2027, 1, 18, 9, 0)},
        {"next week", at(2027, 1, 17, 10, 0), at(2027, 1, 18, 9, 0)},
        {"week", kWednesday, rejected},
        {"this week", kWednesday, rejected},
        {"next month", kWednesday, at(2027, 2, 1, 9, 0)},
        {"next month", at(2027, 12, 31, 23, 0), at(2028, 1, 1, 9, 0)},
        {"month", kWednesday, rejected},
        {"weekend", kWednesday, at(2027, 1, 16, 9, 0)},
        {"this weekend", kWednesday, at(2027, 1, 16, 9, 0)},
        {"next weekend", kWednesday, at(2027, 1, 16, 9, 0)},
        {"weekend", at(2027, 1, 16, 10, 0), at(2027, 1, 23, 9, 0)},
        // Days and parts of the day.
        {"tomorrow evening", kWednesday, at(2027, 1, 14, 18, 0)},
        {"tomorrow night", kWednesday, at(2027, 1, 14, 20, 0)},
        {"tom", kWednesday, at(2027, 1, 14, 9, 0)},
        {"tmrw", kWednesday, at(2027, 1, 14, 9, 0)},
        {"tonight", kWednesday, at(2027, 1, 13, 20, 0)},
        {"tonight", at(2027, 1, 13, 20, 0), rejected},
        {"tonight 9pm", kWednesday, at(2027, 1, 13, 21, 0)},
        {"9pm tonight", kWednesday, at(2027, 1, 13, 21, 0)},
        {"evening", at(2027, 1, 13, 19, 0), at(2027, 1, 14, 18, 0)},
        {"today 9am", at(2027, 1, 13, 10, 0), rejected},
        // Durations: minutes and hours from now, longer ones from the start of today.
        {"in 2 hours", at(2027, 1, 13, 14, 10, 37), at(2027, 1, 13, 16, 10, 37)},
        {"in an hour", kWednesday, at(2027, 1, 13, 15, 10)},
        {"in 2h", kWednesday, at(2027, 1, 13, 16, 10)},
        {"in 90 min", kWednesday, at(2027, 1, 13, 15, 40)},
        {"in 2 days", kWednesday, at(2027, 1, 15, 9, 0)},
        {"in 2 days 5pm", kWednesday, at(2027, 1, 15, 17, 0)},
        {"in a week", kWednesday, at(2027, 1, 20, 9, 0)},
        {"in 6mo", kWednesday, at(2027, 7, 13, 9, 0)},
        {"in 1000 minutes", kWednesday, rejected},
        {"in 1.5h", kWednesday, rejected},
        {"in the morning", kWednesday, rejected},
        {"in 2 hours 3pm", kWednesday, at(2027, 1, 13, 15, 0)},
        {"tomorrow in 2 hours", kWednesday, at(2027, 1, 14, 9, 0)},
        // Dates with month names and in digits.
        {"march 21", kWednesday, at(2027, 3, 21, 9, 0)},
        {"21st march", kWednesday, at(2027, 3, 21, 9, 0)},
        {"mar 21st", kWednesday, at(2027, 3, 21, 9, 0)},
        {"sept. 3", kWednesday, at(2027, 9, 3, 9, 0)},
        {"jan 5", kWednesday, at(2028, 1, 5, 9, 0)},
        // Today's own date stays this year, and its 09:00 has passed.
        {"jan 13", kWednesday, rejected},
        {"jan 13 5pm", kWednesday, at(2027, 1, 13, 17, 0)},
        {"feb 29", kWednesday, at(2028, 2, 29, 9, 0)},
        {"feb 29", at(2028, 3, 1, 10, 0), rejected},
        {"21st", kWednesday, rejected},
        {"the 21st", kWednesday, rejected},
        {"21st of march", kWednesday, rejected},
        {"21.3.", kWednesday, at(2027, 3, 21, 9, 0)},
        {"5.1.", kWednesday, at(2028, 1, 5, 9, 0)},
        {"21.3.2027", kWednesday, at(2027, 3, 21, 9, 0)},
        {"21.3.27", kWednesday, at(2027, 3, 21, 9, 0)},
        {"2027-03-21", kWednesday, at(2027, 3, 21, 9, 0)},
        {"2027-02-30", kWednesday, at(2027, 3, 2, 9, 0)},
        {"2027-03-21 5pm", kWednesday, at(2027, 3, 21, 17, 0)},
        {"31.4.", kWednesday, rejected},
        {"april 31 5pm", kWednesday, at(2027, 1, 13, 17, 0)},
        {"2026-12-01", kWednesday, rejected},
        {"2300-01-01", kWednesday, rejected},
        // The words themselves.
        {"Tomorrow, 9AM", kWednesday, at(2027, 1, 14, 9, 0)},
        {"TOMORROW\u00A0at\u20039am", kWednesday, at(2027, 1, 14, 9, 0)},
        {"tomorrow please", kWednesday, rejected},
        {"", kWednesday, rejected},
        {" \t ", kWednesday, rejected},
        {"next", kWednesday, rejected},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.phrase);
        EXPECT_EQ(SnoozeTime::parse(c.phrase, c.now, kIndia), c.expected);
    }
}

TEST(SnoozeTimePhrases, InterpretKeepsDayTimeAndOffsetApart) {
    using Typed = SnoozeTime::Typed;
    using Time = SnoozeTime::ClockTime;
    EXPECT_EQ(SnoozeTime::interpret("tomorrow", kWednesday, kIndia), (Typed{.day = at(2027, 1, 14, 0, 0)}));
    EXPECT_EQ(SnoozeTime::interpret("3pm", kWednesday, kIndia), (Typed{.time = Time{15, 0}}));
    EXPECT_EQ(SnoozeTime::interpret("in 2 hours", kWednesday, kIndia), (Typed{.offset = at(2027, 1, 13, 16, 10)}));
    EXPECT_EQ(SnoozeTime::interpret("in 2 hours 3pm", kWednesday, kIndia),
              (Typed{.time = Time{15, 0}, .offset = at(2027, 1, 13, 16, 10)}));
    // A month-day that exists in neither year unsets an earlier day.
    EXPECT_EQ(SnoozeTime::interpret("tomorrow april 31 5pm", kWednesday, kIndia), (Typed{.time = Time{17, 0}}));
    EXPECT_EQ(SnoozeTime::interpret("tomorrow april 31", kWednesday, kIndia), std::nullopt);
}

TEST(SnoozeTimePhrases, ReadsSingleWords) {
    using Component = Calendar::Component;
    EXPECT_EQ(SnoozeTime::clockTime("9", "am"), (SnoozeTime::ClockReading{{9, 0}, true}));
    EXPECT_EQ(SnoozeTime::clockTime("9am", "pm"), (SnoozeTime::ClockReading{{9, 0}, false}));
    EXPECT_EQ(SnoozeTime::clockTime("12:05a", std::nullopt), (SnoozeTime::ClockReading{{0, 5}, false}));
    EXPECT_EQ(SnoozeTime::clockTime("9:", std::nullopt), std::nullopt);
    EXPECT_EQ(SnoozeTime::compactDuration("30min"), (SnoozeTime::Duration{30, Component::minute}));
    EXPECT_EQ(SnoozeTime::compactDuration("1wk"), (SnoozeTime::Duration{1, Component::weekOfYear}));
    EXPECT_EQ(SnoozeTime::compactDuration("twoh"), std::nullopt);
    EXPECT_EQ(SnoozeTime::amountValue("999"), 999);
    EXPECT_EQ(SnoozeTime::amountValue("0"), std::nullopt);
    EXPECT_EQ(SnoozeTime::monthNumber("sept."), 9);
    EXPECT_EQ(SnoozeTime::dayOfMonth("3."), 3);
    EXPECT_EQ(SnoozeTime::dayOfMonth("32nd"), std::nullopt);
    EXPECT_EQ(SnoozeTime::weekdayNumber("thurs"), 5);
    EXPECT_EQ(SnoozeTime::partOfDayHour("lunch"), 12);
    const Date today = at(2027, 1, 13, 0, 0);
    EXPECT_EQ(SnoozeTime::numericDate("2027-02-30", today, kIndia), at(2027, 3, 2, 0, 0));
    EXPECT_EQ(SnoozeTime::numericDate("21.3", today, kIndia), std::nullopt);
    EXPECT_EQ(SnoozeTime::numericDate("32.1.", today, kIndia), std::nullopt);
    EXPECT_EQ(SnoozeTime::nextOccurrence(14, 10, today, kWednesday, kIndia), at(2027, 1, 14, 14, 10));
}

}  // namespace
}  // namespace velmo

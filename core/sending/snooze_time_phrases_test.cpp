/*
 * Checks the phrase reader from whole phrases down to single words. A table runs `parse` against
 * fixed instants in one time zone, and further tests look at the separate fields of `interpret`,
 * at the word readers and at the earliest day a Date can hold. The expected instants are computed
 * with chrono arithmetic instead of the calendar under test, so a calendar mistake cannot cancel
 * itself out. No test reads the clock, so results do not depend on the day of the run.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "core/sending/snooze_time.hpp"

namespace velmo {
namespace {

using namespace std::chrono;
using SnoozeTimePhrasesDate = SnoozeTime::Date;

// India keeps +05:30 all year, so a wall-clock time there is one fixed shift from UTC.
const Calendar kSnoozeTimePhrasesIndia = *Calendar::gregorian("Asia/Kolkata");

// Takes wall-clock time in India and subtracts the shift to get UTC: 14:10 becomes 08:40 UTC on
// the same day. The fixed shift fits this zone and would be wrong for one that changes its clocks.
SnoozeTimePhrasesDate snoozeTimePhrasesAt(int y, unsigned m, unsigned d, int h, int mi, int s = 0) {
    return sys_days{year{y} / month{m} / day{d}} + hours(h) + minutes(mi) + seconds(s) - (hours(5) + minutes(30));
}

// 13 January 2027 is a Wednesday.
const SnoozeTimePhrasesDate kWednesday = snoozeTimePhrasesAt(2027, 1, 13, 14, 10);

// Rows that share a phrase but differ in `now` pin down a boundary. "next fri" is the 22nd when
// said on Tuesday the 12th, three days before Friday, but the 15th when said on Monday the 11th.
// Rejected rows matter as much: they show that a doubtful phrase gives no time instead of a
// guessed one.
TEST(SnoozeTimePhrases, ResolvesEachPhraseToAFutureInstant) {
    // An empty optional, which compares unequal to any instant, so a phrase that wrongly resolves
    // fails its row.
    const std::optional<SnoozeTimePhrasesDate> rejected;
    // `now` belongs to the row because the same words resolve differently through the day: "12pm"
    // is today at 11:00 but tomorrow at 14:10.
    const struct {
        const char* phrase;
        SnoozeTimePhrasesDate now;
        std::optional<SnoozeTimePhrasesDate> expected;
    } cases[] = {
        // Clock times: the next time the clock shows them.
        {"3pm", kWednesday, snoozeTimePhrasesAt(2027, 1, 13, 15, 0)},
        {"3pm", snoozeTimePhrasesAt(2027, 1, 13, 16, 0), snoozeTimePhrasesAt(2027, 1, 14, 15, 0)},
        {"12am", kWednesday, snoozeTimePhrasesAt(2027, 1, 14, 0, 0)},
        {"12pm", kWednesday, snoozeTimePhrasesAt(2027, 1, 14, 12, 0)},
        {"12pm", snoozeTimePhrasesAt(2027, 1, 13, 11, 0), snoozeTimePhrasesAt(2027, 1, 13, 12, 0)},
        {"9am", kWednesday, snoozeTimePhrasesAt(2027, 1, 14, 9, 0)},
        {"9 am", kWednesday, snoozeTimePhrasesAt(2027, 1, 14, 9, 0)},
        {"9a", kWednesday, snoozeTimePhrasesAt(2027, 1, 14, 9, 0)},
        {"9:30", kWednesday, snoozeTimePhrasesAt(2027, 1, 14, 9, 30)},
        {"9.30pm", kWednesday, snoozeTimePhrasesAt(2027, 1, 13, 21, 30)},
        {"21:00", kWednesday, snoozeTimePhrasesAt(2027, 1, 13, 21, 0)},
        {"21.3", kWednesday, snoozeTimePhrasesAt(2027, 1, 13, 21, 3)},
        {"3pm 5pm", kWednesday, snoozeTimePhrasesAt(2027, 1, 13, 17, 0)},
        {"9", kWednesday, rejected},
        {"21", kWednesday, rejected},
        {"9:30:15", kWednesday, rejected},
        {"13pm", kWednesday, rejected},
        {"0am", kWednesday, rejected},
        {"9 a", kWednesday, rejected},
        // Weekdays, weeks and months.
        {"fri 9am", kWednesday, snoozeTimePhrasesAt(2027, 1, 15, 9, 0)},
        {"fri", kWednesday, snoozeTimePhrasesAt(2027, 1, 15, 9, 0)},
        {"wed", kWednesday, snoozeTimePhrasesAt(2027, 1, 20, 9, 0)},
        {"monday friday", kWednesday, snoozeTimePhrasesAt(2027, 1, 15, 9, 0)},
        {"next fri", snoozeTimePhrasesAt(2027, 1, 12, 10, 0), snoozeTimePhrasesAt(2027, 1, 22, 9, 0)},
        {"next fri", snoozeTimePhrasesAt(2027, 1, 11, 10, 0), snoozeTimePhrasesAt(2027, 1, 15, 9, 0)},
        {"next week", kWednesday, snoozeTimePhrasesAt(2027, 1, 18, 9, 0)},
        {"next week", snoozeTimePhrasesAt(2027, 1, 17, 10, 0), snoozeTimePhrasesAt(2027, 1, 18, 9, 0)},
        {"week", kWednesday, rejected},
        {"this week", kWednesday, rejected},
        {"next month", kWednesday, snoozeTimePhrasesAt(2027, 2, 1, 9, 0)},
        {"next month", snoozeTimePhrasesAt(2027, 12, 31, 23, 0), snoozeTimePhrasesAt(2028, 1, 1, 9, 0)},
        {"month", kWednesday, rejected},
        {"weekend", kWednesday, snoozeTimePhrasesAt(2027, 1, 16, 9, 0)},
        {"this weekend", kWednesday, snoozeTimePhrasesAt(2027, 1, 16, 9, 0)},
        {"next weekend", kWednesday, snoozeTimePhrasesAt(2027, 1, 16, 9, 0)},
        {"weekend", snoozeTimePhrasesAt(2027, 1, 16, 10, 0), snoozeTimePhrasesAt(2027, 1, 23, 9, 0)},
        // Days and parts of the day.
        {"tomorrow evening", kWednesday, snoozeTimePhrasesAt(2027, 1, 14, 18, 0)},
        {"tomorrow night", kWednesday, snoozeTimePhrasesAt(2027, 1, 14, 20, 0)},
        {"tom", kWednesday, snoozeTimePhrasesAt(2027, 1, 14, 9, 0)},
        {"tmrw", kWednesday, snoozeTimePhrasesAt(2027, 1, 14, 9, 0)},
        {"tonight", kWednesday, snoozeTimePhrasesAt(2027, 1, 13, 20, 0)},
        {"tonight", snoozeTimePhrasesAt(2027, 1, 13, 20, 0), rejected},
        {"tonight 9pm", kWednesday, snoozeTimePhrasesAt(2027, 1, 13, 21, 0)},
        {"9pm tonight", kWednesday, snoozeTimePhrasesAt(2027, 1, 13, 21, 0)},
        {"evening", snoozeTimePhrasesAt(2027, 1, 13, 19, 0), snoozeTimePhrasesAt(2027, 1, 14, 18, 0)},
        {"today 9am", snoozeTimePhrasesAt(2027, 1, 13, 10, 0), rejected},
        // Durations: minutes and hours from now, longer ones from the start of today.
        {"in 2 hours", snoozeTimePhrasesAt(2027, 1, 13, 14, 10, 37), snoozeTimePhrasesAt(2027, 1, 13, 16, 10, 37)},
        {"in an hour", kWednesday, snoozeTimePhrasesAt(2027, 1, 13, 15, 10)},
        {"in 2h", kWednesday, snoozeTimePhrasesAt(2027, 1, 13, 16, 10)},
        {"in 90 min", kWednesday, snoozeTimePhrasesAt(2027, 1, 13, 15, 40)},
        {"in 2 days", kWednesday, snoozeTimePhrasesAt(2027, 1, 15, 9, 0)},
        {"in 2 days 5pm", kWednesday, snoozeTimePhrasesAt(2027, 1, 15, 17, 0)},
        {"in a week", kWednesday, snoozeTimePhrasesAt(2027, 1, 20, 9, 0)},
        {"in 6mo", kWednesday, snoozeTimePhrasesAt(2027, 7, 13, 9, 0)},
        {"in 1000 minutes", kWednesday, rejected},
        {"in 1.5h", kWednesday, rejected},
        {"in the morning", kWednesday, rejected},
        {"in 2 hours 3pm", kWednesday, snoozeTimePhrasesAt(2027, 1, 13, 15, 0)},
        {"tomorrow in 2 hours", kWednesday, snoozeTimePhrasesAt(2027, 1, 14, 9, 0)},
        // Dates with month names and in digits.
        {"march 21", kWednesday, snoozeTimePhrasesAt(2027, 3, 21, 9, 0)},
        {"21st march", kWednesday, snoozeTimePhrasesAt(2027, 3, 21, 9, 0)},
        {"mar 21st", kWednesday, snoozeTimePhrasesAt(2027, 3, 21, 9, 0)},
        {"sept. 3", kWednesday, snoozeTimePhrasesAt(2027, 9, 3, 9, 0)},
        {"jan 5", kWednesday, snoozeTimePhrasesAt(2028, 1, 5, 9, 0)},
        // Today's own date stays this year, and its 09:00 has passed.
        {"jan 13", kWednesday, rejected},
        {"jan 13 5pm", kWednesday, snoozeTimePhrasesAt(2027, 1, 13, 17, 0)},
        {"feb 29", kWednesday, snoozeTimePhrasesAt(2028, 2, 29, 9, 0)},
        {"feb 29", snoozeTimePhrasesAt(2028, 3, 1, 10, 0), rejected},
        {"21st", kWednesday, rejected},
        {"the 21st", kWednesday, rejected},
        {"21st of march", kWednesday, rejected},
        {"21.3.", kWednesday, snoozeTimePhrasesAt(2027, 3, 21, 9, 0)},
        {"5.1.", kWednesday, snoozeTimePhrasesAt(2028, 1, 5, 9, 0)},
        {"21.3.2027", kWednesday, snoozeTimePhrasesAt(2027, 3, 21, 9, 0)},
        {"21.3.27", kWednesday, snoozeTimePhrasesAt(2027, 3, 21, 9, 0)},
        {"2027-03-21", kWednesday, snoozeTimePhrasesAt(2027, 3, 21, 9, 0)},
        {"2027-02-30", kWednesday, snoozeTimePhrasesAt(2027, 3, 2, 9, 0)},
        {"2027-03-21 5pm", kWednesday, snoozeTimePhrasesAt(2027, 3, 21, 17, 0)},
        {"31.4.", kWednesday, rejected},
        {"april 31 5pm", kWednesday, snoozeTimePhrasesAt(2027, 1, 13, 17, 0)},
        {"2026-12-01", kWednesday, rejected},
        {"2300-01-01", kWednesday, rejected},
        // The words themselves.
        {"Tomorrow, 9AM", kWednesday, snoozeTimePhrasesAt(2027, 1, 14, 9, 0)},
        {"TOMORROW\u00A0at\u20039am", kWednesday, snoozeTimePhrasesAt(2027, 1, 14, 9, 0)},
        {"tomorrow please", kWednesday, rejected},
        {"", kWednesday, rejected},
        {" \t ", kWednesday, rejected},
        {"next", kWednesday, rejected},
    };
    // EXPECT_EQ does not stop the test, so one run reports every failing row.
    for (const auto& c : cases) {
        // The rows share one assertion, so its line number cannot tell them apart; the trace adds
        // the phrase to a failure message.
        SCOPED_TRACE(c.phrase);
        EXPECT_EQ(SnoozeTime::parse(c.phrase, c.now, kSnoozeTimePhrasesIndia), c.expected);
    }
}

// Looks at the fields before `parse` combines them, where a wrong field could be hidden by one
// that outranks it.
TEST(SnoozeTimePhrases, InterpretKeepsDayTimeAndOffsetApart) {
    using Typed = SnoozeTime::Typed;
    using Time = SnoozeTime::ClockTime;
    // The day is midnight, not 09:00, because the morning hour is added later by `parse`. The
    // extra parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(SnoozeTime::interpret("tomorrow", kWednesday, kSnoozeTimePhrasesIndia), (Typed{.day = snoozeTimePhrasesAt(2027, 1, 14, 0, 0)}));
    // No day is set, although 15:00 is still ahead today; choosing between today and tomorrow is
    // left to `parse`.
    EXPECT_EQ(SnoozeTime::interpret("3pm", kWednesday, kSnoozeTimePhrasesIndia), (Typed{.time = Time{15, 0}}));
    // Two hours after 14:10, kept as an exact instant with neither day nor time set.
    EXPECT_EQ(SnoozeTime::interpret("in 2 hours", kWednesday, kSnoozeTimePhrasesIndia), (Typed{.offset = snoozeTimePhrasesAt(2027, 1, 13, 16, 10)}));
    // Both fields survive here, and `parse` then picks the time, which gives 15:00 and not 16:10.
    EXPECT_EQ(SnoozeTime::interpret("in 2 hours 3pm", kWednesday, kSnoozeTimePhrasesIndia),
              (Typed{.time = Time{15, 0}, .offset = snoozeTimePhrasesAt(2027, 1, 13, 16, 10)}));
    // A month-day that exists in neither year unsets an earlier day.
    EXPECT_EQ(SnoozeTime::interpret("tomorrow april 31 5pm", kWednesday, kSnoozeTimePhrasesIndia), (Typed{.time = Time{17, 0}}));
    // With the day unset and no time given, no field is left, so the whole phrase is refused.
    EXPECT_EQ(SnoozeTime::interpret("tomorrow april 31", kWednesday, kSnoozeTimePhrasesIndia), std::nullopt);
}

// Calls the word readers directly, which shows refusals that `interpret` could cover up by trying
// its next rule.
TEST(SnoozeTimePhrases, ReadsSingleWords) {
    using Component = Calendar::Component;
    // The flag tells the caller to skip "am".
    EXPECT_EQ(SnoozeTime::clockTime("9", "am"), (SnoozeTime::ClockReading{{9, 0}, true}));
    // The attached ending wins, so "pm" stays unread and `interpret` would then reject it.
    EXPECT_EQ(SnoozeTime::clockTime("9am", "pm"), (SnoozeTime::ClockReading{{9, 0}, false}));
    // Twelve with an "a" is the hour after midnight, and the minute is kept.
    EXPECT_EQ(SnoozeTime::clockTime("12:05a", std::nullopt), (SnoozeTime::ClockReading{{0, 5}, false}));
    // The empty minute is an error, not zero.
    EXPECT_EQ(SnoozeTime::clockTime("9:", std::nullopt), std::nullopt);
    EXPECT_EQ(SnoozeTime::compactDuration("30min"), (SnoozeTime::Duration{30, Component::minute}));
    EXPECT_EQ(SnoozeTime::compactDuration("1wk"), (SnoozeTime::Duration{1, Component::weekOfYear}));
    // The compact form needs digits; number words count just when they stand apart, as in "in two
    // h".
    EXPECT_EQ(SnoozeTime::compactDuration("twoh"), std::nullopt);
    // The largest amount accepted; the phrase "in 1000 minutes" in the table covers the first one
    // beyond it.
    EXPECT_EQ(SnoozeTime::amountValue("999"), 999);
    EXPECT_EQ(SnoozeTime::amountValue("0"), std::nullopt);
    EXPECT_EQ(SnoozeTime::monthNumber("sept."), 9);
    EXPECT_EQ(SnoozeTime::dayOfMonth("3."), 3);
    // The ending is removed first, so it is the 32 that fails the range.
    EXPECT_EQ(SnoozeTime::dayOfMonth("32nd"), std::nullopt);
    EXPECT_EQ(SnoozeTime::weekdayNumber("thurs"), 5);
    EXPECT_EQ(SnoozeTime::partOfDayHour("lunch"), 12);
    const SnoozeTimePhrasesDate today = snoozeTimePhrasesAt(2027, 1, 13, 0, 0);
    // February 2027 has 28 days, so the 30th runs two days over and lands on 2 March.
    EXPECT_EQ(SnoozeTime::numericDate("2027-02-30", today, kSnoozeTimePhrasesIndia), snoozeTimePhrasesAt(2027, 3, 2, 0, 0));
    // Without the closing dot this is left to `clockTime`, which reads it as 21:03.
    EXPECT_EQ(SnoozeTime::numericDate("21.3", today, kSnoozeTimePhrasesIndia), std::nullopt);
    // Dotted dates have their day checked against 31, unlike the year-first form, which carries.
    EXPECT_EQ(SnoozeTime::numericDate("32.1.", today, kSnoozeTimePhrasesIndia), std::nullopt);
    // `now` is exactly 14:10, and an equal time does not count as ahead, so the answer is a day
    // later.
    EXPECT_EQ(SnoozeTime::nextOccurrence(14, 10, today, kWednesday, kSnoozeTimePhrasesIndia), snoozeTimePhrasesAt(2027, 1, 14, 14, 10));
}

// A Date begins at 00:12:43 UTC on 21 September 1677, so 00:05 of that day cannot be formed; a
// time alone then means the same time tomorrow, as it does once today's has passed.
TEST(SnoozeTimePhrases, ATimeThatTodayCannotHoldIsTomorrows) {
    const Calendar utc = *Calendar::gregorian("UTC");
    // One hour past the earliest Date is 01:12:43 on 21 September 1677, so midnight of that day
    // lies before the range.
    const SnoozeTimePhrasesDate now = SnoozeTimePhrasesDate::min() + hours(1);
    const SnoozeTimePhrasesDate tomorrowAtFive = sys_days{year{1677} / September / 22} + minutes(5);
    // Setting 00:05 on the first day gives no date, and the search has to go on to the 22nd
    // instead of giving up.
    EXPECT_EQ(SnoozeTime::nextOccurrence(0, 5, utc.startOfDay(now), now, utc), tomorrowAtFive);
    // The same through the whole path: "0:05" has a minute, so it is a time without am or pm, and
    // no day is named.
    EXPECT_EQ(SnoozeTime::parse("0:05", now, utc), tomorrowAtFive);
}

}  // namespace
}  // namespace velmo

/*
 * Checks the texts that RowTimeFormatter writes for past and future dates, in English and German.
 * The reference time is passed in and all dates are built in New York time by rowTimeAt, so
 * results do not depend on the machine's clock or zone. Most tests run a table of dates placed on
 * either side of a boundary: an hour, a day, a week or a year. The last one compares a retimed
 * formatter with a freshly made one instead of with fixed texts.
 */
#include "ui/listlayout/row_time_formatter.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

using namespace std::chrono_literals;

// New York keeps its clocks changing, so the tests see that texts follow the calendar's zone.
const Calendar kRowTimeYork = *Calendar::gregorian("America/New_York", "en_US");
const Locale kRowTimeEnglish = *Locale::named("en_US");
const Locale kRowTimeGerman = *Locale::named("de_DE");

// Reads the fields as New York wall-clock time; those left out are 0, so a bare date means
// midnight.
Calendar::Date rowTimeAt(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return *kRowTimeYork.dateFrom({year, month, day, hour, minute, second});
}

// ICU 72 writes a narrow no-break space between the time and the day period in English.
constexpr const char* kNarrowSpace = "\u202f";

// The first operand becomes a std::string because two plain character pointers cannot be added.
std::string timeOfDay(const char* time, const char* period) { return std::string(time) + kNarrowSpace + period; }

// One date's text in both locales.
struct LocaleTextCase {
    // Goes to SCOPED_TRACE, so a failure names its case.
    const char* name;
    Calendar::Date date;
    std::string inEnglish;
    std::string inGerman;
};

// The hour is open at its far end: 9:00:01 is 59 full minutes ago, while 9:00 itself already shows
// the time of day. Minutes are rounded down, so two and a half read as 2, and 30 seconds give 0,
// which is raised to 1. A date ahead of now skips the minutes altogether.
TEST(RowTimeFormatter, CountsMinutesWithinTheLastHourOnly) {
    const RowTimeFormatter formatter(rowTimeAt(2024, 3, 20, 10), kRowTimeYork, kRowTimeEnglish);
    const struct {
        const char* name;
        Calendar::Date date;
        std::string expected;
    } cases[] = {
        {"now itself reads one minute", rowTimeAt(2024, 3, 20, 10), "1 min"},
        {"30 seconds ago", rowTimeAt(2024, 3, 20, 9, 59, 30), "1 min"},
        {"two and a half minutes ago", rowTimeAt(2024, 3, 20, 9, 57, 30), "2 min"},
        {"just under an hour ago", rowTimeAt(2024, 3, 20, 9, 0, 1), "59 min"},
        {"exactly an hour ago", rowTimeAt(2024, 3, 20, 9), timeOfDay("9:00", "AM")},
        {"just over an hour ago", rowTimeAt(2024, 3, 20, 8, 59, 59), timeOfDay("8:59", "AM")},
        {"five minutes ahead", rowTimeAt(2024, 3, 20, 10, 5), timeOfDay("10:05", "AM")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(formatter.string(c.date), c.expected);
    }
    const RowTimeFormatter german(rowTimeAt(2024, 3, 20, 10), kRowTimeYork, kRowTimeGerman);
    EXPECT_EQ(german.string(rowTimeAt(2024, 3, 20, 9, 15)), "45 Min.");
}

// The dates of today and yesterday lie over an hour from now, so the minute text cannot take over.
// 23:00 yesterday is just twelve hours back and still shows a weekday: the calendar day decides,
// not the age.
TEST(RowTimeFormatter, WritesEachDateGroupsFields) {
    // Wednesday 20 March 2024 at 11:00; the week began on Sunday the 17th.
    const RowTimeFormatter english(rowTimeAt(2024, 3, 20, 11), kRowTimeYork, kRowTimeEnglish);
    const RowTimeFormatter german(rowTimeAt(2024, 3, 20, 11), kRowTimeYork, kRowTimeGerman);
    const LocaleTextCase cases[] = {
        {"today", rowTimeAt(2024, 3, 20, 9, 41), timeOfDay("9:41", "AM"), "09:41"},
        {"today, afternoon of a later day", rowTimeAt(2024, 3, 21, 14, 5), timeOfDay("2:05", "PM"), "14:05"},
        {"yesterday", rowTimeAt(2024, 3, 19, 23), "Tue", "Di"},
        {"this week", rowTimeAt(2024, 3, 17, 8), "Sun", "So"},
        {"earlier this year", rowTimeAt(2024, 3, 5, 12), "Mar 5", "5. M\u00e4rz"},
        {"last year", rowTimeAt(2023, 12, 31, 23, 59), "Dec 31, 2023", "31. Dez. 2023"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(english.string(c.date), c.inEnglish);
        EXPECT_EQ(german.string(c.date), c.inGerman);
    }
}

// The first pair lies 364 days apart and still needs the year; the second lies eleven months apart
// within 2024 and does not. The test is whether the date falls in now's calendar year, not how old
// it is.
TEST(RowTimeFormatter, ShowsTheYearOnlyWhenItIsNotNows) {
    // Tuesday 4 March 2025 and Tuesday 5 March 2024 share their week number.
    EXPECT_EQ(RowTimeFormatter(rowTimeAt(2025, 3, 4, 12), kRowTimeYork, kRowTimeEnglish).string(rowTimeAt(2024, 3, 5, 9)),
              "Mar 5, 2024");
    EXPECT_EQ(RowTimeFormatter(rowTimeAt(2024, 12, 18, 12), kRowTimeYork, kRowTimeEnglish).string(rowTimeAt(2024, 1, 9, 9)),
              "Jan 9");
    // The year is the calendar's: New Year in New York is still 31 December in UTC.
    EXPECT_EQ(RowTimeFormatter(rowTimeAt(2025, 1, 20, 12), kRowTimeYork, kRowTimeEnglish).string(rowTimeAt(2025, 1, 1, 0, 30)),
              "Jan 1");
}

// Days are counted between starts of day, so 0:05 tomorrow is one day ahead although only fourteen
// hours away. Seven days ahead would repeat today's weekday, and the text changes to day and
// month. Unlike string, wakeString leaves the year out for next year too.
TEST(RowTimeFormatter, WritesWakeTimesByCalendarDaysAhead) {
    const RowTimeFormatter english(rowTimeAt(2024, 3, 20, 10), kRowTimeYork, kRowTimeEnglish);
    const RowTimeFormatter german(rowTimeAt(2024, 3, 20, 10), kRowTimeYork, kRowTimeGerman);
    const LocaleTextCase cases[] = {
        {"later today", rowTimeAt(2024, 3, 20, 18), timeOfDay("6:00", "PM"), "18:00"},
        {"a past time", rowTimeAt(2024, 3, 19, 8), timeOfDay("8:00", "AM"), "08:00"},
        {"tomorrow", rowTimeAt(2024, 3, 21, 9), "Thu " + timeOfDay("9:00", "AM"), "Do., 09:00"},
        {"tomorrow just after midnight", rowTimeAt(2024, 3, 21, 0, 5), "Thu " + timeOfDay("12:05", "AM"), "Do., 00:05"},
        {"six days ahead", rowTimeAt(2024, 3, 26, 9), "Tue " + timeOfDay("9:00", "AM"), "Di., 09:00"},
        {"seven days ahead", rowTimeAt(2024, 3, 27, 9), "Mar 27", "27. M\u00e4rz"},
        {"next year", rowTimeAt(2025, 1, 2, 9), "Jan 2", "2. Jan."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(english.wakeString(c.date), c.inEnglish);
        EXPECT_EQ(german.wakeString(c.date), c.inGerman);
    }
    // Across the spring clock change the short day still counts as one.
    const RowTimeFormatter saturday(rowTimeAt(2024, 3, 9, 22), kRowTimeYork, kRowTimeEnglish);
    // 22:00 to 23:30 on the next date is more than 24 hours, yet one day ahead.
    EXPECT_EQ(saturday.wakeString(rowTimeAt(2024, 3, 10, 23, 30)), "Sun " + timeOfDay("11:30", "PM"));
}

TEST(RowTimeFormatter, RetimedReadsAsOneMadeAtThatTime) {
    // Made on New Year's Eve and retimed past midnight, an hour on and into the week after.
    const RowTimeFormatter made(rowTimeAt(2024, 12, 31, 23, 30), kRowTimeYork, kRowTimeGerman);
    // Chosen to change their text as now moves: 23:10 on 31 December reads as 40 minutes at 23:50,
    // as a weekday at 0:40, and with day, month and year a week later. Retiming must therefore
    // renew both the date groups and the year's bounds.
    const Calendar::Date dates[] = {rowTimeAt(2024, 12, 31, 23, 10), rowTimeAt(2024, 12, 31, 9),
                                    rowTimeAt(2024, 12, 30, 9),      rowTimeAt(2024, 12, 2, 9),
                                    rowTimeAt(2025, 1, 1, 0, 20),   rowTimeAt(2025, 1, 3, 9)};
    const struct {
        const char* name;
        Calendar::Date now;
    } cases[] = {
        {"twenty minutes on", rowTimeAt(2024, 12, 31, 23, 50)},
        {"past midnight into the new year", rowTimeAt(2025, 1, 1, 0, 40)},
        {"a week on", rowTimeAt(2025, 1, 7, 12)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const RowTimeFormatter retimed = made.at(c.now);
        const RowTimeFormatter fresh(c.now, kRowTimeYork, kRowTimeGerman);
        EXPECT_EQ(retimed.now(), c.now);
        // Retiming must reuse the formatters, not build equal ones.
        EXPECT_TRUE(retimed.sharesFormatsWith(made));
        for (const auto date : dates) {
            EXPECT_EQ(retimed.string(date), fresh.string(date));
            EXPECT_EQ(retimed.wakeString(date), fresh.wakeString(date));
        }
    }
}

}  // namespace
}  // namespace velmo

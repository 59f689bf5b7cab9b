/*
 * Checks how dates fall into groups on either side of each boundary, with real calendars so that
 * locale and clock changes take part. Expected dates are built with the same calendar as the
 * bucketer, which keeps the time zone out of the comparison.
 */
#include "ui/listlayout/date_bucketer.hpp"

#include <gtest/gtest.h>

#include "platform/calendar/calendar.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// Left-out time parts mean midnight. The result is dereferenced unchecked, so pass only dates the
// calendar can make.
Calendar::Date at(const Calendar& calendar, int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
    return *calendar.dateFrom({year, month, day, hour, minute, second});
}

TEST(DateBucket, IsMadeFromItsPositionAndTitled) {
    EXPECT_EQ(dateBucket(2), DateBucket::thisWeek);
    EXPECT_EQ(title(*dateBucket(2)), "This week");
    EXPECT_EQ(dateBucket(4), std::nullopt);
    EXPECT_EQ(dateBucket(-1), std::nullopt);
    // Each group must survive the way to its number and back.
    for (const DateBucket bucket : kDateBuckets) EXPECT_EQ(dateBucket(rawValue(bucket)), bucket);
    EXPECT_EQ(title(DateBucket::today), "Today");
    EXPECT_EQ(title(DateBucket::yesterday), "Yesterday");
    EXPECT_EQ(title(DateBucket::earlier), "Earlier");
}

TEST(DateBucketer, PutsEachDayBoundaryInTheDayItBegins) {
    const Calendar york = *Calendar::gregorian("America/New_York", "en_US");
    const DateBucketer bucketer(at(york, 2024, 3, 20, 10), york);  // a Wednesday
    EXPECT_EQ(bucketer.startOfToday, at(york, 2024, 3, 20));
    EXPECT_EQ(bucketer.startOfYesterday, at(york, 2024, 3, 19));
    EXPECT_EQ(bucketer.startOfWeek, at(york, 2024, 3, 17));
    EXPECT_EQ(bucketer.bucket(bucketer.startOfToday), DateBucket::today);
    // One second before a boundary belongs to the group before it, the boundary itself to the
    // group it opens.
    EXPECT_EQ(bucketer.bucket(bucketer.startOfToday - 1s), DateBucket::yesterday);
    EXPECT_EQ(bucketer.bucket(at(york, 2024, 3, 25)), DateBucket::today);  // the future
    EXPECT_EQ(bucketer.bucket(bucketer.startOfWeek), DateBucket::thisWeek);
    EXPECT_EQ(bucketer.bucket(bucketer.startOfWeek - 1s), DateBucket::earlier);
}

// The rows differ in where the week starts. For 18 March in Germany the week starts that same
// Monday and yesterday is the 17th, so the 16th is before both and counts as earlier.
TEST(DateBucketer, StartsTheWeekOnTheLocalesFirstWeekday) {
    // Sunday 17 March 2024 begins the week in the United States and ends it in Germany.
    const struct {
        const char* name;
        const char* locale;
        int nowDay;
        int dateDay;
        DateBucket expected;
    } cases[] = {
        {"first day: the day before is yesterday", "en_US", 17, 16, DateBucket::yesterday},
        {"first day: two days before is earlier", "en_US", 17, 15, DateBucket::earlier},
        {"second day: two days before is earlier", "en_US", 18, 16, DateBucket::earlier},
        {"third day: two days before is this week", "en_US", 19, 17, DateBucket::thisWeek},
        {"last day: two days before is this week", "de_DE", 17, 15, DateBucket::thisWeek},
        {"first day in Germany", "de_DE", 18, 16, DateBucket::earlier},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Calendar calendar = *Calendar::gregorian("America/New_York", c.locale);
        const DateBucketer bucketer(at(calendar, 2024, 3, c.nowDay, 10), calendar);
        EXPECT_EQ(bucketer.bucket(at(calendar, 2024, 3, c.dateDay, 12)), c.expected);
    }
}

// Taking 24 hours from midnight on 11 March would give 23:00 on 9 March; stepping back one
// calendar day gives midnight on the 10th.
TEST(DateBucketer, CountsYesterdayInCalendarDaysAcrossAClockChange) {
    // New York springs forward on 10 March 2024: that day has 23 hours.
    const Calendar york = *Calendar::gregorian("America/New_York", "en_US");
    const DateBucketer bucketer(at(york, 2024, 3, 11, 0, 30), york);
    EXPECT_EQ(bucketer.startOfYesterday, at(york, 2024, 3, 10));
    EXPECT_EQ(bucketer.startOfToday - bucketer.startOfYesterday, 23h);
}

}  // namespace
}  // namespace velmo

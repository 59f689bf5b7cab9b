/*
 * Checks the day's text, JSON and column forms, its ordering, and its conversions through real
 * time zones. Expected instants are computed with std::chrono from UTC wall times, apart from the
 * calendar under test. Berlin in 2026 supplies the hard cases: the clock skips an hour on 29 March
 * and repeats one on 25 October.
 */
#include "core/todos/todo_day.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace velmo {
namespace {

using namespace std::chrono;

// The result is dereferenced unchecked, so pass only zone names the calendar can load.
Calendar todoDayCalendar(const char* zone) { return *Calendar::gregorian(zone); }

// Milliseconds since 1970 of a wall time given as UTC, to state instants readably.
long long todoDayUTC(int year, unsigned month, unsigned day, int hour = 0, int minute = 0) {
    const sys_days date = std::chrono::year(year) / std::chrono::month(month) / std::chrono::day(day);
    return duration_cast<milliseconds>((date + hours(hour) + minutes(minute)).time_since_epoch()).count();
}

long long todoDayMilliseconds(Calendar::Date date) {
    // Floor rounds towards the past on both sides of 1970, where a plain cast would round towards
    // zero.
    return floor<milliseconds>(date).time_since_epoch().count();
}

TEST(TodoDay, PrintsAndParsesItsTextForm) {
    const TodoDay day{.year = 2026, .month = 3, .day = 5};
    EXPECT_EQ(day.description(), "2026-03-05");
    EXPECT_EQ(TodoDay::parse(day.description()), day);
    // A short year is padded to four digits, which keeps the text sortable.
    EXPECT_EQ((TodoDay{.year = 12, .month = 1, .day = 9}).description(), "0012-01-09");

    // The accepted cases show how lenient parsing is, the refused ones where it stops: exactly
    // three numbers must remain, with month and day in range.
    const struct {
        const char* name;
        const char* text;
        std::optional<TodoDay> expected;
    } cases[] = {
        {"empty pieces are dropped", "2026--03-05", TodoDay{2026, 3, 5}},
        {"a day past its month's end", "2026-02-31", TodoDay{2026, 2, 31}},
        {"a year of any size", "123456-12-31", TodoDay{123456, 12, 31}},
        {"pieces that are no numbers are dropped", "x-2026-03-05", TodoDay{2026, 3, 5}},
        {"two numbers", "2026-03", std::nullopt},
        {"month 0", "2026-00-10", std::nullopt},
        {"month 13", "2026-13-01", std::nullopt},
        {"day 0", "2026-03-00", std::nullopt},
        {"day 32", "2026-03-32", std::nullopt},
        {"four numbers", "2026-03-05-01", std::nullopt},
        {"a word", "tomorrow", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TodoDay::parse(c.text), c.expected);
    }
}

TEST(TodoDay, OrdersByYearMonthAndDayAsNumbers) {
    EXPECT_LT((TodoDay{2026, 2, 28}), (TodoDay{2026, 3, 1}));
    EXPECT_LT((TodoDay{2025, 12, 31}), (TodoDay{2026, 1, 1}));
    // Compared as text without padding, "9" would come after "10"; the fields compare as numbers.
    EXPECT_LT((TodoDay{2026, 3, 9}), (TodoDay{2026, 3, 10}));
}

TEST(TodoDay, CodesAsOneStringAndRefusesTextThatIsNoDay) {
    EXPECT_EQ(nlohmann::json(TodoDay{2026, 3, 5}), nlohmann::json("2026-03-05"));
    EXPECT_EQ(nlohmann::json("2026-03-05").get<TodoDay>(), (TodoDay{2026, 3, 5}));
    // Caught by hand rather than with EXPECT_THROW, because the message is checked too.
    try {
        (void)nlohmann::json("tomorrow").get<TodoDay>();
        ADD_FAILURE() << "tomorrow decoded as a day";
    } catch (const TodoDayDecodingError& error) {
        EXPECT_STREQ(error.what(), "Not a day: tomorrow");
    }
    // A number fails in the JSON library before the day's own parsing, hence the other error type.
    EXPECT_THROW((void)nlohmann::json(20260305).get<TodoDay>(), nlohmann::json::type_error);
}

TEST(TodoDay, ReadsItsColumnFromTextOrBlobAndNothingElse) {
    const std::string text = "2026-03-05";
    // The integer 20260305 has the digits of a day but is still refused: only text and blobs are
    // parsed, and other kinds give none without an error.
    const struct {
        const char* name;
        SqlValue stored;
        std::optional<TodoDay> expected;
    } cases[] = {
        {"text", text, TodoDay{2026, 3, 5}},
        {"UTF-8 in a blob", Blob{{text.begin(), text.end()}}, TodoDay{2026, 3, 5}},
        {"an integer", std::int64_t{20260305}, std::nullopt},
        {"a real", 2026.0, std::nullopt},
        {"NULL", nullptr, std::nullopt},
        {"text that is no day", std::string("soon"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TodoDay::fromColumn(c.stored), c.expected);
    }
    EXPECT_EQ((TodoDay{2026, 3, 5}).columnValue(), SqlValue(text));
}

TEST(TodoDay, TurnsIntoDatesOnlyThroughTheGivenCalendar) {
    const Calendar berlin = todoDayCalendar("Europe/Berlin");
    const Calendar utc = todoDayCalendar("UTC");
    const TodoDay day{2026, 3, 29};
    // Midnight comes before the clock change, when Berlin is still one hour ahead of UTC, so the
    // day starts at 23:00 UTC on the 28th.
    EXPECT_EQ(todoDayMilliseconds(day.date(berlin)), todoDayUTC(2026, 3, 28, 23));
    EXPECT_EQ(todoDayMilliseconds(day.date(utc)), todoDayUTC(2026, 3, 29));
    // Berlin skips 02:00 to 03:00 that night: 02:30 is the first instant after the gap.
    EXPECT_EQ(todoDayMilliseconds(day.date(150, berlin)), todoDayUTC(2026, 3, 29, 1));
    // Minute 870 is 14:30, after the change. Berlin is then two hours ahead, which gives 12:30
    // UTC.
    EXPECT_EQ(todoDayMilliseconds(day.date(870, berlin)), todoDayUTC(2026, 3, 29, 12, 30));
    // 02:30 happens twice on 25 October; the first is still summer time.
    EXPECT_EQ(todoDayMilliseconds((TodoDay{2026, 10, 25}).date(150, berlin)), todoDayUTC(2026, 10, 25, 0, 30));
    // -1 and 1440 lie just outside the minutes of a day; both give its start instead of moving
    // into a neighbouring day.
    EXPECT_EQ(day.date(-1, berlin), day.date(berlin));
    EXPECT_EQ(day.date(1440, berlin), day.date(berlin));

    // February 2026 has 28 days, so the 31st runs three days over, to 3 March.
    EXPECT_EQ(TodoDay::of((TodoDay{2026, 2, 31}).date(berlin), berlin), (TodoDay{2026, 3, 3}));
    EXPECT_EQ(TodoDay::of(day.date(berlin), berlin), day);
    // The same instant read in another zone falls on the day before. A day survives the round trip
    // only when both directions use the same calendar.
    EXPECT_EQ(TodoDay::of(day.date(berlin), utc), (TodoDay{2026, 3, 28}));
    // This year does not fit an int, so it is turned away before the calendar is asked.
    EXPECT_EQ((TodoDay{9'000'000'000, 1, 1}).date(utc), kTodoDayDistantPast);
}

// Covers year and month ends, a clock change and two ways adding can fail: a count too large for
// an int, and a year that fits an int but that the calendar cannot place.
TEST(TodoDay, CountsAndAddsWholeDays) {
    const Calendar berlin = todoDayCalendar("Europe/Berlin");
    EXPECT_EQ((TodoDay{2026, 12, 31}).days(TodoDay{2027, 1, 1}, berlin), 1);
    // Counting backwards gives a negative number, not a distance.
    EXPECT_EQ((TodoDay{2027, 1, 1}).days(TodoDay{2026, 12, 31}, berlin), -1);
    // The night the clock springs forward is a day of 23 hours, still one day.
    EXPECT_EQ((TodoDay{2026, 3, 28}).days(TodoDay{2026, 3, 30}, berlin), 2);
    // 2027 is no leap year, so 28 February is followed directly by 1 March.
    EXPECT_EQ((TodoDay{2027, 2, 28}).adding(1, berlin), (TodoDay{2027, 3, 1}));
    EXPECT_EQ((TodoDay{2026, 3, 1}).adding(-1, berlin), (TodoDay{2026, 2, 28}));
    EXPECT_EQ((TodoDay{2026, 3, 28}).adding(1, berlin), (TodoDay{2026, 3, 29}));
    // Too many days for the calendar: the day's own start, where 31 February is 3 March.
    EXPECT_EQ((TodoDay{2026, 2, 31}).adding(std::int64_t{1} << 40, berlin), (TodoDay{2026, 3, 3}));
    // A day beyond the calendar's years (another device's record) stays as it is.
    EXPECT_EQ((TodoDay{123456, 12, 31}).adding(1, berlin), (TodoDay{123456, 12, 31}));
}

}  // namespace
}  // namespace velmo

/*
 * Checks the ready-made choices and the reading of typed due days. The current instant is passed
 * in as a Berlin wall time, so every expected day is fixed whenever the tests run. Expected values
 * are built from plain dates and minutes, apart from the code under test.
 */
#include "ui/todos/todo_when_input.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <unordered_set>

#include "platform/calendar/calendar.hpp"

namespace velmo {
namespace {

const Calendar& todoWhenBerlin() {
    static const Calendar calendar = *Calendar::gregorian("Europe/Berlin", "de_DE");
    return calendar;
}

// A wall time in Berlin in March 2026 (the 11th is a Wednesday).
TodoWhenInput::Date todoWhenMarch(int day, int hour = 12, int minute = 0) {
    return *todoWhenBerlin().dateFrom({.year = 2026, .month = 3, .day = day, .hour = hour, .minute = minute, .second = 0});
}

// The minute counts from midnight, so 14:00 is 840; left out, the result is a day without a time.
TodoWhen todoWhenDue(int year, int month, int day, std::optional<std::int64_t> minute = std::nullopt) {
    return TodoWhen::make(TodoDay{.year = year, .month = month, .day = day}, minute);
}

TEST(TodoWhenInput, OffersTodayTomorrowTheNextMondayAndNoDate) {
    using ID = TodoWhenInput::Preset::ID;
    const std::vector<TodoWhenInput::Preset> wednesday{
        {ID::today, "Today", todoWhenDue(2026, 3, 11)},
        {ID::tomorrow, "Tomorrow", todoWhenDue(2026, 3, 12)},
        {ID::nextWeek, "Next week", todoWhenDue(2026, 3, 16)},
        {ID::noDate, "No date", TodoWhen::none()},
    };
    EXPECT_EQ(TodoWhenInput::presets(todoWhenMarch(11), todoWhenBerlin()), wednesday);

    const struct {
        const char* name;
        int day;
        int nextWeek;
    } cases[] = {{"a Monday: the one a week later", 16, 23},
                 {"a Sunday: the next day", 15, 16},
                 {"a Saturday: two days later", 14, 16},
                 {"a Monday night", 16, 23}};
    // Asked at 23:59, so the last minute of a day must still count as that day. The third preset
    // is the next week one, since the order is fixed: from Monday the 16th it is the 23rd, never
    // the same day.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TodoWhenInput::presets(todoWhenMarch(c.day, 23, 59), todoWhenBerlin())[2].when,
                  todoWhenDue(2026, 3, c.nextWeek));
    }
    // Monday whatever day the calendar's week starts on.
    const Calendar newYork = *Calendar::gregorian("America/New_York", "en_US");
    const auto sunday = *newYork.dateFrom({.year = 2026, .month = 3, .day = 15, .hour = 9});
    EXPECT_EQ(TodoWhenInput::presets(sunday, newYork)[2].when, todoWhenDue(2026, 3, 16));
}

TEST(TodoWhenInput, NamesItsPresetsByRawValueAndHashesThemByTheirFields) {
    using ID = TodoWhenInput::Preset::ID;
    EXPECT_EQ(allCases<ID>(), (std::array{ID::today, ID::tomorrow, ID::nextWeek, ID::noDate}));
    EXPECT_EQ(rawValue(ID::nextWeek), "nextWeek");
    EXPECT_EQ(fromRaw<ID>("noDate"), ID::noDate);
    EXPECT_EQ(fromRaw<ID>("later"), std::nullopt);

    const auto presets = TodoWhenInput::presets(todoWhenMarch(11), todoWhenBerlin());
    // Four distinct presets must stay four entries, which needs the hash and equality to work
    // together.
    const std::unordered_set<TodoWhenInput::Preset> set(presets.begin(), presets.end());
    EXPECT_EQ(set.size(), 4u);
    TodoWhenInput::Preset moved = presets[0];
    // Only the due day changes while id and title stay, so the lookup fails only if `when` takes
    // part in the comparison.
    moved.when = todoWhenDue(2026, 3, 12);
    EXPECT_NE(moved, presets[0]);
    EXPECT_EQ(set.count(moved), 0u);
}

// Several cases sit on an edge. At 13:59 "14:00" is still today, but at 14:00 sharp it is
// tomorrow, as the next occurrence must lie after the current instant. "in 30 min" at 23:50 ends
// at 00:20, so the due day moves on and the minute is 20; "in 3 hours" at 22:30 ends at 01:30,
// minute 90. An amount in days or weeks gives a day only.
TEST(TodoWhenInput, ReadsTypedDueDays) {
    const struct {
        const char* name;
        const char* text;
        TodoWhenInput::Date now;
        std::optional<TodoWhen> expected;
    } cases[] = {
        {"someday with spaces around it", " Someday ", todoWhenMarch(11), TodoWhen::none()},
        {"none in capitals", "NONE", todoWhenMarch(11), TodoWhen::none()},
        {"anytime", "anytime", todoWhenMarch(11), TodoWhen::none()},
        {"no date", "No Date\n", todoWhenMarch(11), TodoWhen::none()},
        {"empty", "", todoWhenMarch(11), std::nullopt},
        {"blank", "   ", todoWhenMarch(11), std::nullopt},
        {"a word no rule knows", "soonish", todoWhenMarch(11), std::nullopt},
        {"a bare number is no time", "14", todoWhenMarch(11), std::nullopt},
        {"a past day", "2026-01-05", todoWhenMarch(11), std::nullopt},
        {"today", "today", todoWhenMarch(11), todoWhenDue(2026, 3, 11)},
        {"a day and month already gone this year", "12.3.", todoWhenMarch(13), todoWhenDue(2027, 3, 12)},
        {"a time still ahead today", "14:00", todoWhenMarch(11, 13, 59), todoWhenDue(2026, 3, 11, 840)},
        {"a time reached just now", "14:00", todoWhenMarch(11, 14, 0), todoWhenDue(2026, 3, 12, 840)},
        {"a time already gone", "9am", todoWhenMarch(11, 10, 0), todoWhenDue(2026, 3, 12, 540)},
        {"minutes past midnight", "in 30 min", todoWhenMarch(11, 23, 50), todoWhenDue(2026, 3, 12, 20)},
        {"hours into the next day", "in 3 hours", todoWhenMarch(16, 22, 30), todoWhenDue(2026, 3, 17, 90)},
        {"a day later has no minute", "in 1 day", todoWhenMarch(11, 18, 45), todoWhenDue(2026, 3, 12)},
        {"weeks later", "in 2 weeks", todoWhenMarch(11), todoWhenDue(2026, 3, 25)},
        {"a weekday and a time", "thu 14:00", todoWhenMarch(11), todoWhenDue(2026, 3, 12, 840)},
        {"the same weekday is a week later", "fri", todoWhenMarch(13), todoWhenDue(2026, 3, 20)},
        {"a day outranks an amount", "in 3 hours tomorrow", todoWhenMarch(11), todoWhenDue(2026, 3, 12)},
        {"tomorrow morning", "Tomorrow morning", todoWhenMarch(11), todoWhenDue(2026, 3, 12, 540)},
        // 02:30 does not exist on 29 March in Berlin; the due minute is still the one typed.
        {"a time the clock change skips", "2:30", todoWhenMarch(29, 1, 0), todoWhenDue(2026, 3, 29, 150)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The text goes in untrimmed and in its original letter case, so `parse` has to deal with
        // both itself.
        EXPECT_EQ(TodoWhenInput::parse(c.text, c.now, todoWhenBerlin()), c.expected);
    }
}

}  // namespace
}  // namespace velmo

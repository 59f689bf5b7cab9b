#include "core/todos/todo_wording.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "platform/calendar/calendar.hpp"
#include "platform/format/locale.hpp"

namespace velmo {
namespace {

constexpr TodoDay kTodoWordingToday{.year = 2026, .month = 3, .day = 11};  // a Wednesday

TodoWhen todoWordingWhen(int year, int month, int day, std::optional<std::int64_t> minute = std::nullopt) {
    return TodoWhen::make(TodoDay{.year = year, .month = month, .day = day}, minute);
}

const Calendar& todoWordingBerlin() {
    static const Calendar calendar = *Calendar::gregorian("Europe/Berlin");
    return calendar;
}

// ICU writes a narrow no-break space (U+202F) between the time and its day period.
constexpr const char* kTodoWordingPM = "2:30\u202FPM";

TEST(TodoWording, NamesTheDueDay) {
    const struct {
        const char* name;
        TodoWhen when;
        const char* locale;
        const char* expected;
    } cases[] = {
        {"no day", TodoWhen::none(), "en_US", "No date"},
        {"today, whatever the minute", todoWordingWhen(2026, 3, 11, 870), "en_US", "Today"},
        {"tomorrow", todoWordingWhen(2026, 3, 12), "en_GB", "Tomorrow"},
        {"two days ahead", todoWordingWhen(2026, 3, 13), "en_US", "Friday"},
        {"six days ahead", todoWordingWhen(2026, 3, 17), "en_GB", "Tuesday"},
        {"a week ahead", todoWordingWhen(2026, 3, 18), "en_US", "March 18"},
        {"a week ahead, day first", todoWordingWhen(2026, 3, 18), "en_GB", "18 March"},
        {"a week ahead, in English for Germany", todoWordingWhen(2026, 3, 18), "en_DE", "18 March"},
        {"yesterday", todoWordingWhen(2026, 3, 10), "en_US", "March 10"},
        {"yesterday, day first", todoWordingWhen(2026, 3, 10), "en_GB", "10 March"},
        {"another year, without it", todoWordingWhen(2027, 1, 5), "en_US", "January 5"},
        {"German weekday", todoWordingWhen(2026, 3, 13), "de_DE", "Freitag"},
        {"German day and month", todoWordingWhen(2026, 3, 18), "de_DE", "18. M\u00e4rz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TodoWording::dayText(c.when, kTodoWordingToday, todoWordingBerlin(), *Locale::named(c.locale)),
                  c.expected);
    }
}

TEST(TodoWording, WritesARowsDueText) {
    const struct {
        const char* name;
        TodoWhen when;
        const char* locale;
        bool omitsToday;
        std::optional<std::string> expected;
    } cases[] = {
        {"no day", TodoWhen::none(), "en_US", false, std::nullopt},
        {"no day, today omitted", TodoWhen::none(), "en_US", true, std::nullopt},
        {"yesterday untimed", todoWordingWhen(2026, 3, 10), "en_US", false, "Tue"},
        {"six days overdue", todoWordingWhen(2026, 3, 5), "en_GB", false, "Thu"},
        {"a week overdue", todoWordingWhen(2026, 3, 4), "en_US", false, "Mar 4"},
        {"today at 14:30", todoWordingWhen(2026, 3, 11, 870), "en_US", false, std::string("Today ") + kTodoWordingPM},
        {"today at 14:30, day first", todoWordingWhen(2026, 3, 11, 870), "en_GB", false, "Today 14:30"},
        {"today at 14:30 in English for Germany", todoWordingWhen(2026, 3, 11, 870), "en_DE", false, "Today 14:30"},
        {"today at 14:30, today omitted", todoWordingWhen(2026, 3, 11, 870), "en_US", true, kTodoWordingPM},
        {"today untimed", todoWordingWhen(2026, 3, 11), "en_US", false, "Today"},
        {"today untimed, today omitted", todoWordingWhen(2026, 3, 11), "en_US", true, std::nullopt},
        {"tomorrow, today omitted", todoWordingWhen(2026, 3, 12, 540), "en_GB", true, "Tomorrow 09:00"},
        {"six days ahead", todoWordingWhen(2026, 3, 17), "en_US", false, "Tue"},
        {"a week ahead", todoWordingWhen(2026, 3, 18), "en_GB", false, "18 Mar"},
        {"next year", todoWordingWhen(2027, 1, 5), "en_US", false, "Jan 5, 2027"},
        {"next year, day first", todoWordingWhen(2027, 1, 5), "en_GB", false, "5 Jan 2027"},
        {"German weekday", todoWordingWhen(2026, 3, 10, 870), "de_DE", false, "Di 14:30"},
        {"German next year", todoWordingWhen(2027, 1, 5), "de_DE", false, "5. Jan. 2027"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TodoWording::whenText(c.when, kTodoWordingToday, todoWordingBerlin(), *Locale::named(c.locale),
                                        c.omitsToday),
                  c.expected);
    }
}

TEST(TodoWording, WritesTheLocalesTimesOfDay) {
    const struct {
        const char* locale;
        std::int64_t minute;
        const char* expected;
    } cases[] = {
        {"en_US", 0, "12:00\u202FAM"}, {"en_US", 1439, "11:59\u202FPM"}, {"en_US", 870, kTodoWordingPM},
        {"en_GB", 0, "00:00"},         {"en_GB", 1439, "23:59"},         {"en_DE", 870, "14:30"},
        {"de_DE", 0, "00:00"},         {"de_DE", 545, "09:05"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + std::to_string(c.minute));
        EXPECT_EQ(TodoWording::timeText(c.minute, todoWordingBerlin(), *Locale::named(c.locale)), c.expected);
    }
}

TEST(TodoWording, WritesAnOptionsDayWithItsWeekdayInTheLocalesOrder) {
    const struct {
        const char* locale;
        const char* expected;
    } cases[] = {{"en_US", "Fri, Mar 13"}, {"en_GB", "Fri, 13 Mar"}, {"de_DE", "Fr., 13. März"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        EXPECT_EQ(TodoWording::optionDayText({.year = 2026, .month = 3, .day = 13}, todoWordingBerlin(),
                                             *Locale::named(c.locale)),
                  c.expected);
    }
}

TEST(TodoWording, WritesDaysInTheCalendarsZone) {
    // At the start of 13 March on Kiritimati (UTC+14) it is still the 12th in UTC, so a day
    // written in any zone but the calendar's would be named a day early.
    const Calendar kiritimati = *Calendar::gregorian("Pacific/Kiritimati");
    const Calendar honolulu = *Calendar::gregorian("Pacific/Honolulu");
    const Locale english = *Locale::named("en_US");
    for (const Calendar* calendar : {&todoWordingBerlin(), &kiritimati, &honolulu}) {
        SCOPED_TRACE(calendar->timeZoneID());
        EXPECT_EQ(TodoWording::dayText(todoWordingWhen(2026, 3, 13), kTodoWordingToday, *calendar, english), "Friday");
        EXPECT_EQ(TodoWording::whenText(todoWordingWhen(2026, 3, 20, 60), kTodoWordingToday, *calendar, english, false),
                  "Mar 20 1:00\u202FAM");
        EXPECT_EQ(TodoWording::timeText(1439, *calendar, english), "11:59\u202FPM");
        EXPECT_EQ(TodoWording::optionDayText({.year = 2026, .month = 3, .day = 13}, *calendar, english), "Fri, Mar 13");
    }
}

}  // namespace
}  // namespace velmo

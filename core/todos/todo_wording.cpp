#include "core/todos/todo_wording.hpp"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/calendar/calendar.hpp"
#include "platform/format/date_formatter.hpp"
#include "platform/format/locale.hpp"

namespace velmo::TodoWording {
namespace {

// The skeletons name the fields; the locale orders them. "j" is the hour with the locale's
// abbreviated day period where it uses a 12-hour clock.
struct TodoWordingFormats {
    DateFormatter weekday;
    DateFormatter dayMonth;
    DateFormatter shortWeekday;
    DateFormatter shortDayMonth;
    DateFormatter shortDayMonthYear;
    DateFormatter time;
    DateFormatter optionDay;

    TodoWordingFormats(const Locale& locale, const Calendar& calendar)
        : weekday("EEEE", locale, calendar),
          dayMonth("dMMMM", locale, calendar),
          shortWeekday("EEE", locale, calendar),
          shortDayMonth("dMMM", locale, calendar),
          shortDayMonthYear("dMMMy", locale, calendar),
          time("jm", locale, calendar),
          optionDay("EEEdMMM", locale, calendar) {}
};

// Rows, notices and reminders ask in a handful of locales and zones, so the formats of each pair
// are made at its first use and kept for the process.
std::shared_ptr<const TodoWordingFormats> todoWordingFormats(const Calendar& calendar, const Locale& locale) {
    static std::mutex lock;
    static std::map<std::string, std::shared_ptr<const TodoWordingFormats>, std::less<>> made;
    std::string key = locale.identifier() + ' ' + calendar.timeZoneID();
    std::lock_guard guard(lock);
    auto& formats = made[std::move(key)];
    if (!formats) formats = std::make_shared<const TodoWordingFormats>(locale, calendar);
    return formats;
}

}  // namespace

std::string dayText(const TodoWhen& when, const TodoDay& today, const Calendar& calendar, const Locale& locale) {
    if (!when.day()) return std::string(kNoDate);
    const std::int64_t days = today.days(*when.day(), calendar);
    if (days == 0) return std::string(kToday);
    if (days == 1) return std::string(kTomorrow);
    const auto formats = todoWordingFormats(calendar, locale);
    const Calendar::Date date = when.day()->date(calendar);
    return days >= 2 && days <= 6 ? formats->weekday.string(date) : formats->dayMonth.string(date);
}

std::string timeText(std::int64_t minute, const Calendar& calendar, const Locale& locale) {
    // Any day serves to write a time of day; one without a clock change in the common zones. Only
    // a calendar that cannot place it falls back to the current moment.
    const Calendar::Date date =
        calendar
            .dateFrom({.year = 2026, .month = 1, .day = 1, .hour = static_cast<int>(minute / 60),
                       .minute = static_cast<int>(minute % 60), .second = 0})
            .value_or(std::chrono::system_clock::now());
    return todoWordingFormats(calendar, locale)->time.string(date);
}

std::string optionDayText(const TodoDay& day, const Calendar& calendar, const Locale& locale) {
    return todoWordingFormats(calendar, locale)->optionDay.string(day.date(calendar));
}

std::optional<std::string> whenText(const TodoWhen& when, const TodoDay& today, const Calendar& calendar,
                                    const Locale& locale, bool omitsToday) {
    if (!when.day()) return std::nullopt;
    const std::optional<std::string> time =
        when.minute() ? std::optional(timeText(*when.minute(), calendar, locale)) : std::nullopt;
    const std::int64_t days = today.days(*when.day(), calendar);
    std::string day;
    if (days == 0) {
        if (omitsToday) return time;
        day = kToday;
    } else if (days == 1) {
        day = kTomorrow;
    } else {
        const auto formats = todoWordingFormats(calendar, locale);
        const Calendar::Date date = when.day()->date(calendar);
        if ((days >= -6 && days <= -1) || (days >= 2 && days <= 6)) {
            day = formats->shortWeekday.string(date);
        } else if (when.day()->year == today.year) {
            day = formats->shortDayMonth.string(date);
        } else {
            day = formats->shortDayMonthYear.string(date);
        }
    }
    return time ? day + " " + *time : day;
}

}  // namespace velmo::TodoWording

#include "core/sending/snooze_time.hpp"

namespace velmo::SnoozeTime {
namespace {

constexpr int kSnoozeTimeMonday = 2, kSnoozeTimeSaturday = 7;

// Near the end of what a Date holds, a time ahead is the last one it can hold: adding past it
// overflowed and wrapped to a time long gone.
Date snoozeTimeAhead(Date now, std::chrono::seconds span) {
    if (now > Date::max() - span) return Date::max();
    return now + span;
}

// About three hours ahead on the wall clock, the minute rounded up to the half hour; the calendar
// carries an hour past 23 into the next day and minute 60 into the next hour.
Date laterToday(Date now, const Calendar& calendar) {
    Calendar::Components reading = calendar.components(now);
    reading.second.reset();
    reading.hour = reading.hour.value_or(0) + 3;
    const int minute = reading.minute.value_or(0);
    reading.minute = minute == 0 ? 0 : minute <= 30 ? 30 : 60;
    return calendar.dateFrom(reading).value_or(snoozeTimeAhead(now, std::chrono::seconds(10'800)));
}

}  // namespace

Date morningOf(Date date, const Calendar& calendar) {
    return calendar.dateBySettingTime(morningHour, 0, 0, date).value_or(date);
}

Date addingDays(int days, Date date, const Calendar& calendar) {
    return calendar.dateByAdding(Calendar::Component::day, days, date).value_or(date);
}

int daysUntil(int weekday, Date today, const Calendar& calendar) {
    const int todayWeekday = calendar.component(Calendar::Component::weekday, today);
    const int days = ((weekday - todayWeekday) % 7 + 7) % 7;
    return days == 0 ? 7 : days;
}

std::vector<SnoozePreset> presets(Date now, const Calendar& calendar) {
    const Date today = calendar.startOfDay(now);
    const Date later = laterToday(now, calendar);
    return {
        {SnoozePreset::ID::laterToday, calendar.isSameDay(later, now) ? "Later today" : "In three hours", later},
        {SnoozePreset::ID::tomorrow, "Tomorrow", morningOf(addingDays(1, today, calendar), calendar)},
        {SnoozePreset::ID::weekend, calendar.isDateInWeekend(now) ? "Next weekend" : "This weekend",
         morningOf(addingDays(daysUntil(kSnoozeTimeSaturday, today, calendar), today, calendar), calendar)},
        {SnoozePreset::ID::nextWeek, "Next week",
         morningOf(addingDays(daysUntil(kSnoozeTimeMonday, today, calendar), today, calendar), calendar)},
    };
}

std::vector<TimePreset> sendLaterPresets(Date now, const Calendar& calendar) {
    const Date today = calendar.startOfDay(now);
    const Date evening = calendar.dateBySettingTime(18, 0, 0, today).value_or(now);
    const Date tomorrowMorning = morningOf(addingDays(1, today, calendar), calendar);
    const Date mondayMorning = morningOf(addingDays(daysUntil(kSnoozeTimeMonday, today, calendar), today, calendar), calendar);
    std::vector<TimePreset> choices;
    if (evening > now) choices.push_back({"evening", "This evening", evening});
    choices.push_back({"tomorrow", "Tomorrow morning", tomorrowMorning});
    if (mondayMorning != tomorrowMorning) choices.push_back({"monday", "Monday morning", mondayMorning});
    choices.push_back({"twoHours", "In two hours", snoozeTimeAhead(now, std::chrono::seconds(7'200))});
    return choices;
}

std::optional<Date> nextOccurrence(int hour, int minute, Date today, Date now, const Calendar& calendar) {
    // A time today cannot hold is as good as one already past: the next one is tomorrow's.
    const auto sameDay = calendar.dateBySettingTime(hour, minute, 0, today);
    if (sameDay && *sameDay > now) return sameDay;
    return calendar.dateBySettingTime(hour, minute, 0, addingDays(1, today, calendar));
}

}  // namespace velmo::SnoozeTime

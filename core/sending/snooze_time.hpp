#pragma once
#include <chrono>
#include <optional>
#include <string_view>
#include <vector>

#include "core/sending/snooze_preset.hpp"
#include "platform/calendar/calendar.hpp"

namespace velmo {

// The times offered wherever the user picks one: the ready-made presets and typed phrases such
// as "fri 9am", "in 2 weeks" or "21.3.". Everything is a pure function of the current instant and
// the caller's calendar, in that calendar's zone; nothing reads a clock, and nothing throws.
namespace SnoozeTime {

using Date = std::chrono::system_clock::time_point;

inline constexpr int morningHour = 9;

// Always four, in the order laterToday, tomorrow, weekend, nextWeek (not sorted by date).
std::vector<SnoozePreset> presets(Date now, const Calendar& calendar);
// "evening" (while 18:00 today is still ahead), "tomorrow", "monday" (unless that is tomorrow)
// and "twoHours", in that order.
std::vector<TimePreset> sendLaterPresets(Date now, const Calendar& calendar);

// The calendar rules the presets and the phrases share.
// 09:00 on the day that contains `date` (a skipped 09:00 is the next existing time, a repeated
// one the first); `date` itself where the calendar cannot say.
Date morningOf(Date date, const Calendar& calendar);
// `days` days later by the calendar (wall-clock time kept); `date` itself where it cannot say.
Date addingDays(int days, Date date, const Calendar& calendar);
// 1 to 7: days from `today` to the next `weekday` (1 Sunday ... 7 Saturday); today's own
// weekday is a week away.
int daysUntil(int weekday, Date today, const Calendar& calendar);

struct ClockTime {
    int hour = 0;    // 0 to 23
    int minute = 0;  // 0 to 59
    bool operator==(const ClockTime&) const = default;
};

// What a phrase names; at least one field is set.
struct Typed {
    std::optional<Date> day{};         // the start of a calendar day
    std::optional<ClockTime> time{};   // a wall-clock time
    std::optional<Date> offset{};      // an exact instant, from "in" and minutes or hours
    bool operator==(const Typed&) const = default;
};

// Absent when the text is blank, holds a word no rule understands, or names nothing.
std::optional<Typed> interpret(std::string_view text, Date now, const Calendar& calendar);
// The phrase resolved to one instant strictly after `now`; a day without a time is at 09:00.
std::optional<Date> parse(std::string_view text, Date now, const Calendar& calendar);
// hour:minute on `today` when that is after `now`, else (past, or not a time today has) on the
// day after.
std::optional<Date> nextOccurrence(int hour, int minute, Date today, Date now, const Calendar& calendar);

// The readers of single (already lower-cased) words.
struct Duration {
    int amount = 0;  // 1 to 999
    Calendar::Component unit{};
    bool operator==(const Duration&) const = default;
};

struct ClockReading {
    ClockTime time{};
    bool usesNextWord = false;
    bool operator==(const ClockReading&) const = default;
};

std::optional<int> amountValue(std::string_view word);                    // "3", "three", "an"
std::optional<Calendar::Component> durationUnit(std::string_view word);  // "h", "days", "wks"
std::optional<int> weekdayNumber(std::string_view word);                  // "fri" is 6
std::optional<int> partOfDayHour(std::string_view word);                  // "evening" is 18
std::optional<int> monthNumber(std::string_view word);                    // "sept." is 9
std::optional<int> dayOfMonth(std::string_view word);                     // "21st", "3."
std::optional<Duration> compactDuration(std::string_view word);           // "2h", "30min"
// "2027-03-21" (the calendar's own carry: "2027-02-30" is 2 March), "21.3." (the next 21 March
// not before today), "21.3.2027" and "21.3.27"; the start of that day.
std::optional<Date> numericDate(std::string_view word, Date today, const Calendar& calendar);
// "3pm", "9:30", "9.30pm", or "9" followed by "am"; a bare number is no time.
std::optional<ClockReading> clockTime(std::string_view word, std::optional<std::string_view> nextWord);

}  // namespace SnoozeTime

}  // namespace velmo

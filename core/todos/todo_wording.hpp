#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/todos/todo_day.hpp"
#include "core/todos/todo_when.hpp"

namespace velmo {

class Calendar;
class Locale;

// The to-do texts: the names of the due-day presets and groups, and the due days and times of
// rows, undo notices, the to-do tray and reminders. Dates are written in the calendar's zone with
// the locale's words and order; the formatters are made once per locale and zone and kept, since
// making one costs far more than writing a date. Any thread may call these.
namespace TodoWording {

inline constexpr std::string_view kToday = "Today";
inline constexpr std::string_view kTomorrow = "Tomorrow";
inline constexpr std::string_view kNextWeek = "Next week";
inline constexpr std::string_view kNoDate = "No date";

// The name of the due day, without its minute: "No date" without one, "Today", "Tomorrow", the
// full weekday two to six days ahead, else the day with the full month name, never the year.
[[nodiscard]] std::string dayText(const TodoWhen& when, const TodoDay& today, const Calendar& calendar,
                                  const Locale& locale);
// A minute of the day as the locale writes a time ("2:30 PM", "14:30").
[[nodiscard]] std::string timeText(std::int64_t minute, const Calendar& calendar, const Locale& locale);
// The day as the to-do tray's options detail it: the abbreviated weekday, the day and the
// abbreviated month, in the locale's order ("Fri, Jan 9").
[[nodiscard]] std::string optionDayText(const TodoDay& day, const Calendar& calendar, const Locale& locale);
// A row's short due text, none without a day: the abbreviated weekday within six days either
// way, "Tomorrow", "Today", else the day and abbreviated month (with the year when it is not
// today's), then a space and the time when there is a minute. With `omitsToday` a due time today
// is its time alone, or none without a minute, as reminders speak of today.
[[nodiscard]] std::optional<std::string> whenText(const TodoWhen& when, const TodoDay& today,
                                                  const Calendar& calendar, const Locale& locale,
                                                  bool omitsToday);

}  // namespace TodoWording

}  // namespace velmo

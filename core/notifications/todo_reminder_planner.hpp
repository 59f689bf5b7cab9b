#pragma once
#include <chrono>
#include <cstddef>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/notifications/notification_settings.hpp"
#include "core/notifications/todo_reminder.hpp"
#include "core/todos/todo_book.hpp"

namespace velmo {

class Calendar;
class Locale;

// The reminders of due to-dos, worked out from the to-dos, the settings and the time alone: which
// reminders should wait for their minute, and what that asks of the reminders already waiting or
// shown. Pure; it touches no clock, storage or desktop.
namespace TodoReminderPlanner {

using Date = std::chrono::system_clock::time_point;

// At most this many reminders wait at once: the earliest.
inline constexpr std::size_t kLimit = 32;

struct Plan {
    // To deliver at their fire dates, replacing a waiting one of the same id.
    std::vector<TodoReminder> schedule{};
    // Waiting reminders to drop, ascending.
    std::vector<std::string> cancel{};
    // Shown reminders to take off the desktop, ascending.
    std::vector<std::string> withdraw{};

    bool operator==(const Plan&) const = default;
};

// When an open to-do with a due day and a due minute reminds: that minute of its day in the
// calendar (a skipped wall time the first instant after the gap, a repeated one its first
// occurrence; the day's start where the calendar has no such time). None for any other to-do.
[[nodiscard]] std::optional<Date> fireDate(const Todo& todo, const Calendar& calendar) noexcept;

// The reminders wanted now, at most kLimit, by fire date and then to-do id: those of entries whose
// fire date lies after `now`. None while the settings turn notifications or to-do notices off.
// With content hidden every title is "To-do"; the body is always the due text, with ", from " and
// the linked thread's sender when content shows.
[[nodiscard]] std::vector<TodoReminder> planTodoReminders(const std::vector<TodoEntry>& entries,
                                                          const NotificationSettings& settings, Date now,
                                                          const Calendar& calendar, const Locale& locale);

// What to schedule, cancel and withdraw: the wanted reminders as they are; every waiting "todo/"
// id not wanted; every shown "todo/" id whose to-do is not among the entries with a fire date at
// or before `now`. Ids of other notifications are never touched.
[[nodiscard]] Plan plan(const std::vector<TodoReminder>& reminders, const std::set<std::string>& pending,
                        const std::set<std::string>& delivered, const std::vector<TodoEntry>& entries, Date now,
                        const Calendar& calendar);

}  // namespace TodoReminderPlanner

}  // namespace velmo

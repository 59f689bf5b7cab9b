/*
 * Turns to-dos into the reminders that should wait, then into the changes that bring the desktop
 * there. planTodoReminders picks, sorts, cuts and words them; plan takes that list and compares
 * its ids with those waiting and shown. Both get due times from fireDate and split them at `now`,
 * one keeping what is later, the other what is due, so a caller should give both the same entries,
 * time and calendar.
 */
#include "core/notifications/todo_reminder_planner.hpp"

#include <algorithm>
#include <tuple>
#include <utility>

#include "core/notifications/notification_identifier.hpp"
#include "core/todos/todo_wording.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/format/locale.hpp"

namespace velmo {

TodoReminder TodoReminder::make(std::string todoID, Date fireDate, std::string title, std::string body) {
    std::string id = NotificationIdentifier::todo(todoID);
    return TodoReminder{.id = std::move(id),
                        .todoID = std::move(todoID),
                        .fireDate = fireDate,
                        .title = std::move(title),
                        .body = std::move(body)};
}

NotificationTarget TodoReminder::target() const { return NotificationTarget{NotificationTarget::Todo{todoID}}; }

std::span<const NotificationAction> TodoReminder::actions() noexcept {
    // Static storage keeps the returned span valid after the call ends.
    static constexpr NotificationAction kActions[] = {NotificationAction::markTodoDone};
    return kActions;
}

namespace TodoReminderPlanner {
namespace {

bool isTodoIdentifier(const std::string& identifier) {
    return identifier.starts_with(NotificationIdentifier::todoPrefix);
}

bool reminderHasText(const std::optional<std::string>& text) { return text && !text->empty(); }

std::string reminderTitle(const TodoEntry& entry, const NotificationSettings& settings) {
    return settings.showsContent ? entry.title() : std::string("To-do");
}

std::string reminderBody(const TodoEntry& entry, const NotificationSettings& settings, const TodoDay& today,
                         const Calendar& calendar, const Locale& locale) {
    // Dereferencing dueMinute relies on fireDate having let the entry through, since it demands a
    // minute. The clamp keeps the wording inside the day: -5 would read as minute 0.
    const std::int64_t minute = std::clamp<std::int64_t>(*entry.todo.dueMinute, 0, TodoWhen::kLastMinute);
    const TodoWhen when = TodoWhen::make(entry.todo.dueDay, minute);
    // Where whenText has nothing to give, the time alone is the text.
    std::string due = TodoWording::whenText(when, today, calendar, locale, true)
                          .value_or(TodoWording::timeText(minute, calendar, locale));
    if (settings.showsContent && entry.thread && reminderHasText(entry.thread->sender)) {
        due += ", from " + *entry.thread->sender;
    }
    return due;
}

}  // namespace

std::optional<Date> fireDate(const Todo& todo, const Calendar& calendar) noexcept {
    // These tests come first because the next line dereferences both the day and the minute.
    if (!todo.isOpen() || !todo.dueDay || !todo.dueMinute) return std::nullopt;
    return todo.dueDay->date(*todo.dueMinute, calendar);
}

std::vector<TodoReminder> planTodoReminders(const std::vector<TodoEntry>& entries, const NotificationSettings& settings,
                                            Date now, const Calendar& calendar, const Locale& locale) {
    // An empty result also makes plan cancel every waiting to-do reminder, as none is wanted.
    if (!settings.isEnabled || !settings.notifiesTodos) return {};
    std::vector<std::pair<Date, const TodoEntry*>> kept;
    for (const TodoEntry& entry : entries) {
        const std::optional<Date> fires = fireDate(entry.todo, calendar);
        // Strictly later: a to-do due exactly at `now` gets no new reminder, and plan counts it as
        // due. The pointer refers into the caller's list, which stays unchanged here.
        if (fires && *fires > now) kept.emplace_back(*fires, &entry);
    }
    // Sorting must precede the cut below, so that the latest are the ones dropped. Ids settle
    // equal dates, which makes the choice repeatable.
    std::sort(kept.begin(), kept.end(), [](const auto& one, const auto& other) {
        return std::tie(one.first, one.second->todo.id) < std::tie(other.first, other.second->todo.id);
    });
    // With 40 candidates the last eight go. Their ids are then not wanted, so plan cancels any
    // still waiting.
    if (kept.size() > kLimit) kept.resize(kLimit);
    const TodoDay today = TodoDay::of(now, calendar);
    std::vector<TodoReminder> reminders;
    reminders.reserve(kept.size());
    for (const auto& [fires, entry] : kept) {
        reminders.push_back(TodoReminder::make(entry->todo.id, fires, reminderTitle(*entry, settings),
                                               reminderBody(*entry, settings, today, calendar, locale)));
    }
    return reminders;
}

Plan plan(const std::vector<TodoReminder>& reminders, const std::set<std::string>& pending,
          const std::set<std::string>& delivered, const std::vector<TodoEntry>& entries, Date now,
          const Calendar& calendar) {
    Plan made{.schedule = reminders};
    std::set<std::string> wanted;
    for (const TodoReminder& reminder : reminders) wanted.insert(reminder.id);
    // Taken from the entries, because the reminders hold future dates only. A completed to-do has
    // no fire date, so it never enters this set and its shown notification is withdrawn.
    std::set<std::string> due;
    for (const TodoEntry& entry : entries) {
        const std::optional<Date> fires = fireDate(entry.todo, calendar);
        if (fires && *fires <= now) due.insert(NotificationIdentifier::todo(entry.todo.id));
    }
    // The sets are ordered, so both lists come out ascending.
    for (const std::string& identifier : pending) {
        if (isTodoIdentifier(identifier) && !wanted.contains(identifier)) made.cancel.push_back(identifier);
    }
    for (const std::string& identifier : delivered) {
        if (isTodoIdentifier(identifier) && !due.contains(identifier)) made.withdraw.push_back(identifier);
    }
    return made;
}

}  // namespace TodoReminderPlanner

}  // namespace velmo

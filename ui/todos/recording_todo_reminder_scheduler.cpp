/*
 * Turns each plan into lines of text and a map of waiting reminders, so a run's reminders can be
 * read back without being shown. apply changes that state under mutex_, renders and numbers the
 * whole record there, then hands the disk write to a blocking worker, which takes writeMutex_. The
 * two locks are never held together, so the queries do not wait for the disk. A cancelled reminder
 * leaves the map, but its history stays in the lines.
 */
#include "ui/todos/recording_todo_reminder_scheduler.hpp"

#include <cstdio>
#include <utility>

#include "platform/async/async_runtime.hpp"
#include "platform/files/diagnostics_file.hpp"

namespace velmo {

RecordingTodoReminderScheduler::RecordingTodoReminderScheduler(std::optional<std::filesystem::path> folder,
                                                               Calendar calendar)
    : folder_(std::move(folder)), calendar_(std::move(calendar)) {}

asio::awaitable<bool> RecordingTodoReminderScheduler::isAuthorized() { co_return true; }

asio::awaitable<std::set<std::string>> RecordingTodoReminderScheduler::pendingIdentifiers() {
    std::set<std::string> identifiers;
    {
        const std::lock_guard lock(mutex_);
        for (const auto& [identifier, reminder] : state_.scheduled) identifiers.insert(identifier);
    }
    co_return identifiers;
}

asio::awaitable<std::set<std::string>> RecordingTodoReminderScheduler::deliveredIdentifiers() {
    co_return std::set<std::string>{};
}

// A component the calendar leaves out is written as 0. A four-digit year gives 19 characters, well
// within the 32, and snprintf would cut a longer text rather than overrun the buffer.
std::string RecordingTodoReminderScheduler::wallTime(TodoReminder::Date date) const {
    const Calendar::Components parts = calendar_.components(date);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", parts.year.value_or(0), parts.month.value_or(0),
                  parts.day.value_or(0), parts.hour.value_or(0), parts.minute.value_or(0), parts.second.value_or(0));
    return text;
}

asio::awaitable<void> RecordingTodoReminderScheduler::apply(std::vector<TodoReminder> schedule,
                                                            std::vector<std::string> cancel,
                                                            std::vector<std::string> withdraw, bool playsSound) {
    std::string text;
    std::uint64_t sequence = 0;
    {
        const std::lock_guard lock(mutex_);
        // Cancels come before schedules, so an id in both lists is removed first and then logged
        // as scheduled again, even when its reminder is unchanged.
        for (const std::string& identifier : cancel) {
            state_.scheduled.erase(identifier);
            state_.lines.push_back("cancel " + identifier);
        }
        for (const std::string& identifier : withdraw) state_.lines.push_back("withdraw " + identifier);
        for (TodoReminder& reminder : schedule) {
            const auto found = state_.scheduled.find(reminder.id);
            // The comparison covers the reminder alone: a plan that changes only playsSound adds
            // no line.
            if (found != state_.scheduled.end() && found->second == reminder) continue;
            std::string actions;
            for (const NotificationAction action : TodoReminder::actions()) {
                if (!actions.empty()) actions += ", ";
                actions += "\"" + std::string(title(action)) + "\"";
            }
            state_.lines.push_back("schedule " + reminder.id + " at " + wallTime(reminder.fireDate) +
                                   " sound=" + (playsSound ? "true" : "false") + " actions=[" + actions +
                                   "] text=" + reminder.title + " | " + reminder.body);
            state_.scheduled.insert_or_assign(reminder.id, std::move(reminder));
        }
        text = recordLocked();
        // Numbered under the same lock that rendered the text, so a higher number always means a
        // later state.
        sequence = ++recorded_;
    }
    // Off the caller's thread, which is the main one: the write is flushed to disk. A record that
    // cannot be written is logged there and otherwise ignored, the state staying; a write that
    // comes after a newer one's is dropped, so the file always ends with the newest record.
    auto write = [this, text = std::move(text), sequence] {
        const std::lock_guard lock(writeMutex_);
        if (sequence <= written_) return;
        // Plans 1 and 2 may get here in either order: if 2 comes first, written_ is 2 and 1
        // returns above. It is set before the write, so a failed newer record is not followed by
        // an older one.
        written_ = sequence;
        if (folder_) (void)writeDiagnosticsFile(text, kFileName, *folder_);
        else (void)writeDiagnosticsFile(text, kFileName);
    };
    co_await AsyncRuntime::shared().runBlocking(std::move(write));
}

// The caller holds mutex_; locking it here again would lock a non-recursive mutex twice.
std::string RecordingTodoReminderScheduler::recordLocked() const {
    std::string text;
    for (const std::string& line : state_.lines) text += line + "\n";
    text += "scheduled: ";
    bool first = true;
    for (const auto& [identifier, reminder] : state_.scheduled) {
        if (!first) text += ", ";
        text += identifier;
        first = false;
    }
    return text;
}

RecordingTodoReminderScheduler::State RecordingTodoReminderScheduler::state() const {
    const std::lock_guard lock(mutex_);
    return state_;
}

std::string RecordingTodoReminderScheduler::record() const {
    const std::lock_guard lock(mutex_);
    return recordLocked();
}

}  // namespace velmo

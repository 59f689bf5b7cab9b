#pragma once
// The reminder scheduler of scripted runs, fake accounts and runs that record their notifications:
// it shows nothing, keeps what is scheduled in memory and, after every plan it is handed, writes
// the whole history of its changes with what waits now into "velmo-todo-reminders.txt" in the
// private diagnostics folder, where the debug driver reads it. Any thread may call it.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/calendar/calendar.hpp"
#include "ui/todos/todo_reminder_scheduling.hpp"

namespace velmo {

class RecordingTodoReminderScheduler final : public TodoReminderScheduling {
public:
    static constexpr std::string_view kFileName = "velmo-todo-reminders.txt";

    struct State {
        std::map<std::string, TodoReminder> scheduled{};
        // Every line since the scheduler was made, oldest first.
        std::vector<std::string> lines{};
    };

    // `folder`: where the record goes; the private diagnostics folder when absent. The fire dates
    // are written as wall times of `calendar`.
    explicit RecordingTodoReminderScheduler(std::optional<std::filesystem::path> folder = std::nullopt,
                                            Calendar calendar = Calendar::current());

    asio::awaitable<bool> isAuthorized() override;
    asio::awaitable<std::set<std::string>> pendingIdentifiers() override;
    // Nothing is ever shown.
    asio::awaitable<std::set<std::string>> deliveredIdentifiers() override;
    // "cancel ID" for every cancel, known or not, "withdraw ID" for every withdrawal, and
    // "schedule ID at 2026-03-05T09:30:00 sound=false actions=["Done"] text=TITLE | BODY" for every
    // reminder that differs from the one waiting under its id; then the file, ending in the line
    // "scheduled: " and the waiting ids in order, joined by ", ".
    asio::awaitable<void> apply(std::vector<TodoReminder> schedule, std::vector<std::string> cancel,
                                std::vector<std::string> withdraw, bool playsSound) override;

    [[nodiscard]] State state() const;
    // What the file holds after the last apply, without its final line feed.
    [[nodiscard]] std::string record() const;

private:
    [[nodiscard]] std::string recordLocked() const;
    [[nodiscard]] std::string wallTime(TodoReminder::Date date) const;

    std::optional<std::filesystem::path> folder_;
    Calendar calendar_;
    mutable std::mutex mutex_;
    State state_;
    std::uint64_t recorded_ = 0;  // records made, under mutex_
    std::mutex writeMutex_;
    std::uint64_t written_ = 0;  // the newest record written, under writeMutex_
};

}  // namespace velmo

#pragma once
// The desktop's to-do reminders. This desktop has no notification service that holds a
// notification until a given time, so this scheduler keeps the waiting reminders and those it has
// shown in "todo-reminders.json" (0600, replaced whole) and waits on the wall clock for the start
// of each reminder's minute, then posts it through the session's presenter under its id, with the
// Done button and the to-do as its target. A shown reminder counts as delivered until a plan
// withdraws it. One whose minute passed while the application was closed is reported as shown,
// so the first plan withdraws it unless its to-do is still due; then it is posted, once.
// Any thread may call its queries; plans come from one caller at a time, and its wait runs on
// the executor it is given.
#include <asio/any_io_executor.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"
#include "platform/files/private_file.hpp"
#include "ui/todos/todo_reminder_scheduling.hpp"

namespace velmo {

class NotificationPresenting;

class DesktopTodoReminderScheduler final : public TodoReminderScheduling,
                                           public std::enable_shared_from_this<DesktopTodoReminderScheduler> {
public:
    static constexpr std::string_view kFileName = "todo-reminders.json";
    // The group the reminders are shown in.
    static constexpr std::string_view kGroup = "todos";
    // The longest single wait: the wall clock is read again at least this often, so a clock that
    // was set or a computer that slept never holds a reminder back for longer.
    static constexpr std::chrono::seconds kLongestWait{60};

    struct Options {
        // The record of waiting and shown reminders; none keeps them in memory.
        std::filesystem::path file;
        // The presenter of the moment; none while the session has none, when a due reminder is
        // dropped with a log line.
        std::function<std::shared_ptr<NotificationPresenting>()> presenter;
        asio::any_io_executor executor;
        Clock clock{};  // the system clock when empty
        Sleep sleep{};  // a timer when empty
    };

    // Reads the record: one that is missing or does not read whole is empty (logged).
    [[nodiscard]] static std::shared_ptr<DesktopTodoReminderScheduler> make(Options options);
    ~DesktopTodoReminderScheduler() override;

    // Always: this desktop asks no permission of an application.
    asio::awaitable<bool> isAuthorized() override;
    asio::awaitable<std::set<std::string>> pendingIdentifiers() override;
    asio::awaitable<std::set<std::string>> deliveredIdentifiers() override;
    asio::awaitable<void> apply(std::vector<TodoReminder> schedule, std::vector<std::string> cancel,
                                std::vector<std::string> withdraw, bool playsSound) override;

    // The start of the minute a reminder is posted at.
    [[nodiscard]] static TodoReminder::Date postingMinute(TodoReminder::Date fireDate) noexcept;

    struct Waiting {
        TodoReminder reminder{};
        bool playsSound = false;
        bool operator==(const Waiting&) const = default;
    };

private:
    struct Private {};

public:
    DesktopTodoReminderScheduler(Private, Options options);

private:
    // Restarts the wait for the earliest waiting minute.
    void rearm();
    static asio::awaitable<void> waitAndPost(std::weak_ptr<DesktopTodoReminderScheduler> weak);
    // Posts the waiting reminders whose minute has come; whether any still waits.
    asio::awaitable<std::optional<TodoReminder::Date>> postDue();
    asio::awaitable<void> post(std::vector<Waiting> due, std::vector<std::string> withdrawn);
    void load();
    // Writes the record as it is now; a failure is logged, the reminders stay in memory.
    void save();

    Options options_;
    // The record's folder, cleared of what a killed run was writing; none without a record.
    std::optional<ReplacedFiles> files_;
    mutable std::mutex mutex_;
    std::map<std::string, Waiting> pending_;
    std::set<std::string> delivered_;
    // Waiting reminders whose minute passed while the application was closed.
    std::map<std::string, Waiting> missed_;
    // Replaced by each plan, from the caller's thread.
    std::optional<Task> wait_;
};

}  // namespace velmo

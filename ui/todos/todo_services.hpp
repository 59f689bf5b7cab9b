#pragma once
// What runs behind the to-do list: keeping the reminders of due to-dos in line with it and
// syncing the to-dos: in scripted runs with an in-memory cloud, otherwise through the cloud
// database of the sync folder when the user chose one (its engine keeps its own schedule). A round syncs first (when that cloud
// is in use), then plans the reminders of the open to-dos and hands the plan to the scheduler. At
// most one round runs and at most one more is owed, however often a round is asked for. Main
// thread only; its tasks hold the service weakly. Made once per session and kept for its life.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "core/notifications/notification_settings.hpp"
#include "core/store/store.hpp"
#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"
#include "platform/calendar/calendar.hpp"
#include "platform/format/locale.hpp"
#include "ui/todos/todo_reminder_scheduling.hpp"

namespace velmo {

class CloudTodoSync;
class InMemoryTodoCloud;
class TodoListModel;

class TodoServices final : public std::enable_shared_from_this<TodoServices> {
public:
    // The notification settings in force; never fails.
    using Settings = std::function<asio::awaitable<NotificationSettings>()>;

    struct Options {
        std::shared_ptr<TodoReminderScheduling> scheduler;
        Settings settings;
        asio::any_io_executor main;
        // Where the in-memory sync's actor runs: the shared workers when empty.
        asio::any_io_executor workers{};
        Clock clock{};  // the system clock when empty
        // The calendar reminders are planned in, until a change of the zone brings another.
        Calendar calendar = Calendar::current();
        // The reminders' words: English with the user's region.
        Locale locale;
        // A scripted run: the to-dos sync with a cloud of this process. Otherwise no cloud is
        // reached and rounds only look after the reminders.
        bool syncsInMemory = false;
        // Outside scripted runs: the cloud-database sync over this store, telling of remote
        // changes through the callback (from any thread); none, or an empty function, keeps the
        // to-dos on this computer.
        std::function<std::shared_ptr<CloudTodoSync>(Store, std::function<void()>)> makeCloudSync{};
    };

    [[nodiscard]] static std::shared_ptr<TodoServices> make(Options options);
    ~TodoServices();
    TodoServices(const TodoServices&) = delete;
    TodoServices& operator=(const TodoServices&) = delete;

    // Follows this list over this store from now on, replacing the list, its change hook and the
    // sync of an earlier call, and asks for the first round.
    void startTodoSync(const std::shared_ptr<TodoListModel>& list, Store store);
    // The sync folder named in the defaults now takes over, without a restart: the cloud sync of
    // the last folder stops and one over the new folder (none without one) starts on the store of
    // startTodoSync.
    void followSyncFolder();
    // Starts a round at once, or, while one runs, owes one more.
    void requestSyncRound();
    // The list's change hook: hands the change on and asks for a round.
    void syncAfterLocalChange();
    // The calendar of a changed time zone, for the rounds from now on.
    void setCalendar(Calendar calendar);

    [[nodiscard]] const std::shared_ptr<TodoReminderScheduling>& scheduler() const noexcept { return scheduler_; }
    // The cloud of a scripted run's sync; none otherwise.
    [[nodiscard]] std::shared_ptr<InMemoryTodoCloud> memoryCloud() const;
    // The cloud-database sync; none in scripted runs or without a sync folder.
    [[nodiscard]] const std::shared_ptr<CloudTodoSync>& cloudSync() const noexcept { return cloudSync_; }
    // The cloud's note that the local to-dos may have changed: a round on the main thread.
    void handleRemoteChange();
    // Rounds begun since the service was made.
    [[nodiscard]] std::size_t roundsBegun() const noexcept { return roundsBegun_; }
    [[nodiscard]] bool isRoundRunning() const noexcept { return isRoundRunning_; }

private:
    struct Private {};
    struct MemorySync;

public:
    TodoServices(Private, Options options);

private:
    static asio::awaitable<void> runRound(std::weak_ptr<TodoServices> weak);
    asio::awaitable<void> runSyncRound();

    std::shared_ptr<TodoReminderScheduling> scheduler_;
    Settings settings_;
    asio::any_io_executor main_;
    asio::any_io_executor workers_;
    Clock clock_;
    Calendar calendar_;
    Locale locale_;
    bool syncsInMemory_;
    std::function<std::shared_ptr<CloudTodoSync>(Store, std::function<void()>)> makeCloudSync_;
    void startCloudSync();

    std::weak_ptr<TodoListModel> todos_;
    std::optional<Store> store_;
    std::shared_ptr<CloudTodoSync> cloudSync_;
    std::shared_ptr<MemorySync> memorySync_;
    // The last round's task, cancelled when the service goes.
    std::optional<Task> round_;
    bool isRoundRunning_ = false;
    bool isRoundPending_ = false;
    std::size_t roundsBegun_ = 0;
};

}  // namespace velmo

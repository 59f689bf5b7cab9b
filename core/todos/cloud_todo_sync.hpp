#pragma once
// Carries the to-dos to and from a cloud database through the cloud sync engine, one record of type
// "Todo" per to-do and step in the zone "Todos", named by the to-do's id. The local database stays
// the source of truth: it tells the engine which records are pending, builds each record when the
// engine asks for a batch, hands what arrives to the merge rule, and keeps the engine's state under
// "todos.cloudKitState" in the defaults. It never asks the engine to fetch or send. To-dos belong
// to the cloud they were sent to or came from, so after a change of cloud the old cloud's to-dos
// stay here and are never sent to the new one. Any thread may call it.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/store/store.hpp"
#include "core/todos/todo_sync_record.hpp"
#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"
#include "platform/cloud/cloud_sync_engine.hpp"

namespace velmo {

class FolderWatcher;
class UserDefaults;

class CloudTodoSync final : public CloudSyncDelegate, public std::enable_shared_from_this<CloudTodoSync> {
public:
    static constexpr std::string_view kStateKey = "todos.cloudKitState";
    static constexpr std::string_view kZone = "Todos";
    static constexpr std::string_view kRecordType = "Todo";

    struct Options {
        Store store;
        // Where the engine's state is kept.
        std::shared_ptr<UserDefaults> defaults;
        std::shared_ptr<CloudDatabase> database;
        // The present moment, for the tombstones' cut-off.
        Clock clock;
        // The local to-dos may have changed because of the cloud; called off the main thread.
        std::function<void()> onRemoteChange;
        // Where the engine runs (database calls block: the blocking pool) and where the
        // registrations run.
        asio::any_io_executor engine;
        asio::any_io_executor tasks;
        Sleep sleep;
        std::shared_ptr<FolderWatcher> watcher{};
        std::filesystem::path watched{};
        Duration sendDelay = CloudSyncEngine::kSendDelay;
        Duration rescanInterval = CloudSyncEngine::kRescanInterval;
    };

    [[nodiscard]] static std::shared_ptr<CloudTodoSync> make(Options options);
    ~CloudTodoSync() override;
    CloudTodoSync(const CloudTodoSync&) = delete;
    CloudTodoSync& operator=(const CloudTodoSync&) = delete;

    // Makes and starts the engine from the kept state (a missing or unreadable one is none, and
    // queues the zone's save), then registers the pending changes in a task of its own.
    void start();
    // The list model's change: registers the pending changes in a task of its own.
    void noteLocalChanges();
    // The purge of old tombstones and the 400 oldest outbox rows, told to the engine as deletions
    // and saves; nothing before start().
    asio::awaitable<void> registerPendingChanges();
    // Waits until the registrations asked for so far (start's, noteLocalChanges') have run, for a
    // caller that must find their changes in the engine before it sends.
    asio::awaitable<void> registrationsDone();

    [[nodiscard]] std::shared_ptr<CloudSyncEngine> engine() const;
    // Why parts of the cloud could not be read, for the sync status.
    [[nodiscard]] std::vector<std::string> problems() const;

    // The to-do merge rule over records, which the folder cloud folds concurrent saves by: a record
    // that reads as a to-do beats one that does not.
    [[nodiscard]] static bool recordOrder(const CloudRecord& candidate, const CloudRecord& held);
    // Sets all twelve fields; an absent value is set to none, so clearing it here clears it there.
    static void fill(CloudRecord& record, const TodoSyncRecord& from);
    // None unless the type is "Todo" and "createdAt" and "updatedAt" hold integers; any other field
    // that is missing or of another type reads as absent.
    [[nodiscard]] static std::optional<TodoSyncRecord> syncRecord(const CloudRecord& record);

    [[nodiscard]] asio::awaitable<std::optional<CloudRecordBatch>> nextRecordZoneChangeBatch(CloudSyncEngine& engine) override;
    asio::awaitable<void> handleEvent(CloudSyncEvent event, CloudSyncEngine& engine) override;

private:
    struct Private {};

public:
    CloudTodoSync(Private, Options options);

private:
    asio::awaitable<void> fetched(CloudSyncEvent::FetchedRecordZoneChanges changes);
    asio::awaitable<void> sent(CloudSyncEvent::SentRecordZoneChanges changes, CloudSyncEngine& engine);
    void registerInTask();
    void remember(const CloudRecord& record);
    [[nodiscard]] std::optional<std::string> cloud() const;

    Options options_;
    // Each guards only its own value, never held across a wait nor together.
    mutable std::mutex engineMutex_;
    std::shared_ptr<CloudSyncEngine> engine_;
    mutable std::mutex recordsMutex_;
    std::map<std::string, CloudRecord> serverRecords_;
    std::mutex tasksMutex_;
    std::vector<Task> tasks_;
};

}  // namespace velmo

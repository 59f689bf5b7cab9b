#pragma once
// Drives a cloud database the way a sync engine does: it keeps the changes to send and the fetch
// token in its state (handed to its delegate as a state update to keep), fetches at start, after
// each notice of the folder watcher and at a fixed interval, and sends 2 s after the last change
// was added, asking the delegate for a batch whose records it builds only then. The delegate
// decides nothing of timing; the engine decides nothing of contents. A delegate that fails a
// fetched event keeps the token where it was, so the changes come again.
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <vector>

#include "platform/async/actor.hpp"
#include "platform/async/clock.hpp"
#include "platform/async/task.hpp"
#include "platform/cloud/cloud_database.hpp"
#include "platform/cloud/cloud_sync_state.hpp"

namespace velmo {

class CloudSyncEngine;
class FolderWatcher;

struct CloudRecordBatch {
    // The changes sent, each once.
    std::vector<PendingRecordChange> changes;
    // The record to save under a name; none drops that save.
    std::function<std::optional<CloudRecord>(const std::string& name)> recordProvider;
};

struct CloudSyncEvent {
    struct StateUpdate {
        CloudSyncState state;
    };
    // The cloud's identity changed; the engine's state was dropped with it.
    struct AccountChange {};
    struct FetchedRecordZoneChanges {
        std::vector<CloudRecord> modifications;
        std::vector<std::string> deletions;
    };
    struct SentRecordZoneChanges {
        std::vector<CloudRecord> saved;
        std::vector<std::string> deleted;
        std::vector<CloudSaveFailure> failed;
    };
    std::variant<StateUpdate, AccountChange, FetchedRecordZoneChanges, SentRecordZoneChanges> value;
};

class CloudSyncDelegate {
public:
    virtual ~CloudSyncDelegate() = default;
    // The next batch to send out of the engine's pending record changes; none sends nothing.
    [[nodiscard]] virtual asio::awaitable<std::optional<CloudRecordBatch>> nextRecordZoneChangeBatch(CloudSyncEngine& engine) = 0;
    // Handles one event to its end. Throwing fails it: a fetched event's token does not move.
    virtual asio::awaitable<void> handleEvent(CloudSyncEvent event, CloudSyncEngine& engine) = 0;
};

class CloudSyncEngine final : public Actor, public std::enable_shared_from_this<CloudSyncEngine> {
public:
    static constexpr std::chrono::seconds kSendDelay{2};
    static constexpr std::chrono::seconds kRescanInterval{30};

    struct Options {
        std::shared_ptr<CloudDatabase> database;
        // The state kept from the last run; none starts afresh.
        std::optional<CloudSyncState> state;
        std::weak_ptr<CloudSyncDelegate> delegate;
        // Where the engine's passes run: database calls block, so the blocking pool's.
        asio::any_io_executor executor;
        Sleep sleep;
        std::shared_ptr<FolderWatcher> watcher{};
        // The folder whose subfolders the watcher follows.
        std::filesystem::path watched{};
        Duration sendDelay = kSendDelay;
        Duration rescanInterval = kRescanInterval;
    };

    [[nodiscard]] static std::shared_ptr<CloudSyncEngine> make(Options options);
    ~CloudSyncEngine();
    CloudSyncEngine(const CloudSyncEngine&) = delete;
    CloudSyncEngine& operator=(const CloudSyncEngine&) = delete;

    // Fetches now, then after every watcher notice and every rescan interval.
    void start();
    // Ends the engine's tasks; also done when it goes.
    void stop();

    // Pending changes: each added once (an equal one already pending is not added again), sent
    // in order, a send due kSendDelay after the last addition.
    void addPendingZoneSave(const std::string& zone);
    void addPendingRecordZoneChanges(const std::vector<PendingRecordChange>& changes);
    [[nodiscard]] std::vector<PendingRecordChange> pendingRecordZoneChanges() const;
    [[nodiscard]] std::vector<std::string> pendingZoneSaves() const;
    [[nodiscard]] CloudSyncState state() const;
    [[nodiscard]] const std::shared_ptr<CloudDatabase>& database() const noexcept { return options_.database; }

    // One fetch, one send, now (the engine's own schedule calls them; so may tests).
    asio::awaitable<void> fetchChanges();
    asio::awaitable<void> sendChanges();

private:
    struct Private {};

public:
    CloudSyncEngine(Private, Options options);

private:
    asio::awaitable<void> fetchPass();
    asio::awaitable<void> sendPass();
    // Compares the database's identity with the state's; a change drops the state.
    asio::awaitable<void> checkAccount(CloudSyncDelegate& delegate);
    // Hands the event to the delegate; false (logged) when the delegate failed it.
    asio::awaitable<bool> tell(CloudSyncDelegate& delegate, CloudSyncEvent event);
    asio::awaitable<void> tellState(CloudSyncDelegate& delegate);
    void scheduleSend();
    void watchJournals();

    Options options_;
    mutable std::mutex mutex_;
    CloudSyncState state_;
    std::vector<Task> tasks_;
    std::optional<Task> sendTimer_;
    bool stopped_ = false;
};

}  // namespace velmo

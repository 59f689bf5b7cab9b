#pragma once
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "core/settingssync/cloud_key_value_change.hpp"
#include "platform/async/async_stream.hpp"
#include "platform/async/task.hpp"

namespace velmo {

class CloudKeyValueStore;
class SettingsSyncTarget;

// The targets whose local round waits in the queue, shared by the loop and the listening tasks
// so that at most one local round per target waits at a time.
class QueuedRounds {
public:
    // Whether the index was not waiting yet, in which case the caller queues its round.
    bool insert(std::size_t target);
    void remove(std::size_t target);

private:
    std::mutex mutex_;
    std::set<std::size_t> targets_;
};

// The driver of settings sync: one loop that works off a first-in, first-out queue of jobs one
// at a time (cloud notices, targets' nudges, full rounds), reads the synced documents each job
// needs, hands every target its documents and writes back what the targets return, trimmed to
// their policies and only where the bytes differ. It never interprets an entry.
class SettingsSync : public std::enable_shared_from_this<SettingsSync> {
public:
    struct Core {
        std::shared_ptr<CloudKeyValueStore> cloud;
        // Served in this order in every round.
        std::vector<std::shared_ptr<SettingsSyncTarget>> targets;
        std::string device;
        // Milliseconds since 1970, from any thread; read once per target round.
        std::function<std::int64_t()> now;
    };

    struct Local {
        std::size_t target = 0;
        bool operator==(const Local&) const = default;
    };
    struct Full {
        bool operator==(const Full&) const = default;
    };
    struct Barrier {
        bool operator==(const Barrier&) const = default;
    };
    using Job = std::variant<CloudKeyValueChange, Local, Full, Barrier>;

    struct Work {
        Job job;
        // Ended once the job has been handled.
        std::optional<AsyncStream<std::monostate>::Continuation> done;
    };

    // What the settings window shows of sync: the sync folder refused a write as over its
    // limit; cleared by the next write the store takes.
    enum class Problem { overLimit };

    // The engine with its loop running on a strand of `executor`; nothing is read or called
    // until a job arrives.
    [[nodiscard]] static std::shared_ptr<SettingsSync> make(const asio::any_io_executor& executor, Core core);
    // Ends the job queue and the listening tasks; jobs already queued are still handled.
    ~SettingsSync();
    SettingsSync(const SettingsSync&) = delete;
    SettingsSync& operator=(const SettingsSync&) = delete;

    // Listens to the cloud's notices and the targets' nudges, and queues a full round.
    void start();
    // Stops listening; queued jobs still run.
    void stop();

    // Each returns once its job has been handled.
    [[nodiscard]] asio::awaitable<void> perform(Job job);
    [[nodiscard]] asio::awaitable<void> syncNow();
    [[nodiscard]] asio::awaitable<void> deliver(CloudKeyValueChange change);
    // Returns once every job queued before it has finished.
    [[nodiscard]] asio::awaitable<void> waitForQueue();

    [[nodiscard]] std::optional<Problem> problem() const;
    // A new stream per call: the problem now, then each change of it; waiting values fold into
    // the newest.
    [[nodiscard]] AsyncStream<std::optional<Problem>> problems();

    // The shared state of the loop, the listening tasks and the problem's observers: the loop
    // holds it, never the engine.
    struct Shared;

private:
    SettingsSync(const asio::any_io_executor& executor, Core core);
    void queue(Work work) const;

    asio::any_io_executor executor_;
    std::shared_ptr<Shared> shared_;
    std::optional<AsyncStream<Work>::Continuation> jobs_;
    std::optional<Task> loop_;
    std::mutex subscriptionsMutex_;
    std::vector<Task> subscriptions_;
};

}  // namespace velmo

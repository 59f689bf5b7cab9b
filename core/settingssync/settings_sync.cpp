/*
 * Keeps settings in step between a cloud key-value store and a list of targets, by running jobs
 * one at a time from a single queue. start() turns cloud notices and the targets' nudges into
 * jobs, and callers add their own through perform(). A round hands a target the documents read
 * from the cloud and writes back what the target returns. Since one loop runs the rounds, they
 * never overlap. A failing round is logged and the loop goes on; going over the limit is kept as a
 * problem that observers can follow.
 */
#include "core/settingssync/settings_sync.hpp"

#include <algorithm>
#include <exception>
#include <map>
#include <utility>

#include "core/settingssync/cloud_key_value_store.hpp"
#include "core/settingssync/detail/settings_sync_logger.hpp"
#include "core/settingssync/settings_sync_key.hpp"
#include "core/settingssync/settings_sync_target.hpp"
#include "core/settingssync/sync_string_order.hpp"
#include "platform/log/logger.hpp"

namespace velmo {

// Owned by both the engine and the loop's coroutine, so a round in progress still has its state if
// the engine is destroyed. The helpers below take it by reference and rely on the loop holding it.
struct SettingsSync::Shared {
    Core core;
    QueuedRounds queued;
    mutable std::mutex problemMutex;
    std::optional<Problem> problem;
    std::vector<AsyncStream<std::optional<Problem>>::Continuation> problemObservers;

    void setProblem(std::optional<Problem> value) {
        std::vector<AsyncStream<std::optional<Problem>>::Continuation> observers;
        {
            std::lock_guard lock(problemMutex);
            // Observers hear changes only: clearing a problem that is not set tells nobody.
            if (problem == value) return;
            problem = value;
            observers = problemObservers;
        }
        // Yielding from a copy, after the lock is released, lets whatever a yield sets off call
        // problem() or problems() without blocking on problemMutex.
        for (const auto& observer : observers) observer.yield(value);
    }
};

namespace {

using Documents = std::map<std::string, SyncDocument>;

std::string settingsSyncErrorText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& thrown) {
        return thrown.what();
    } catch (...) {
        // The caller keeps the error itself; this only words it for its log line.
        return "an error of no known type";
    }
}

std::vector<std::string> settingsSyncPrefixedKeys(const std::vector<std::string>& keys) {
    std::vector<std::string> prefixed;
    for (const auto& key : keys) {
        if (key.starts_with(SettingsSyncKey::kPrefix)) prefixed.push_back(key);
    }
    return prefixed;
}

// The devices' own copies of every synced document the store knows apart, so that a round that
// reads nothing else still keeps a deletion marker some device has not yet seen.
SyncDeviceCopies settingsSyncCopies(const CloudKeyValueStore& cloud) {
    SyncDeviceCopies copies;
    for (const auto& key : settingsSyncPrefixedKeys(cloud.keys())) {
        const auto name = SettingsSyncKey::document(key);
        for (const auto& value : cloud.deviceValues(key)) {
            SyncDocument document;
            // A device's removal or undecodable copy holds no entry: it has seen no marker.
            if (value.data) {
                if (auto decoded = SyncDocument::fromCloudData(*value.data)) document = std::move(*decoded);
            }
            copies[*name].push_back(SyncDeviceCopy{.device = value.device, .writtenAt = value.writtenAt, .document = std::move(document)});
        }
    }
    return copies;
}

// Writes a target's documents in settingsSyncOrder rather than the map's own order, which decides
// what goes first if the store runs out of room midway.
void settingsSyncPush(SettingsSync::Shared& shared, const SettingsSyncTarget& target, const Documents& documents) {
    std::vector<const Documents::value_type*> ordered;
    for (const auto& named : documents) ordered.push_back(&named);
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const auto* a, const auto* b) { return settingsSyncOrder(a->first, b->first) < 0; });
    CloudKeyValueStore& cloud = *shared.core.cloud;
    for (const auto* named : ordered) {
        const std::string key = SettingsSyncKey::key(named->first);
        // The cloud takes no longer key; the document stays on this computer only.
        if (key.size() > SettingsSyncKey::kMaxKeyBytes) continue;
        std::string bytes = named->second.cloudData(target.policy(named->first));
        // An unchanged document is not written again, so it causes no needless upload. Skipping it
        // also leaves a standing problem as it is.
        if (cloud.data(key) == bytes) continue;
        cloud.set(bytes, key);
        // A store that refuses a write keeps its old value and tells a quota violation.
        if (cloud.data(key) == bytes) shared.setProblem(std::nullopt);
    }
}

// Runs one target's round and stops any exception here, so the remaining targets and later jobs
// still run. The push is inside the try as well: if it throws, documents already written stay
// written.
asio::awaitable<void> settingsSyncTargetRound(SettingsSync::Shared& shared, std::size_t index, Documents documents,
                                              bool full) {
    const auto& target = shared.core.targets.at(index);
    const std::int64_t now = shared.core.now();
    std::exception_ptr failure;
    try {
        const auto pushed = co_await target->round(std::move(documents), full, now, shared.core.device,
                                                   settingsSyncCopies(*shared.core.cloud));
        settingsSyncPush(shared, *target, pushed);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) detail::settingsSyncLogger().error("A settings sync round failed: %{private}s", settingsSyncErrorText(failure));
}

// Reads the documents once, before any target runs, so all targets of this round work from the
// same state even when an earlier one pushes changes. The keys come by value because the coroutine
// may suspend while its caller's list is gone.
asio::awaitable<void> settingsSyncCloudRound(SettingsSync::Shared& shared, std::vector<std::string> keys, bool full) {
    Documents documents;
    for (const auto& key : keys) {
        const auto name = SettingsSyncKey::document(key);
        if (!name) continue;
        const auto data = shared.core.cloud->data(key);
        if (!data) continue;
        // Missing, undecodable or of another format: no document this round, never an error.
        if (auto document = SyncDocument::fromCloudData(*data)) documents.insert_or_assign(*name, std::move(*document));
    }
    for (std::size_t index = 0; index < shared.core.targets.size(); ++index) {
        Documents handled;
        for (const auto& [name, document] : documents) {
            // Copied, not moved, as more than one target may handle the same name.
            if (shared.core.targets[index]->handles(name)) handled.emplace(name, document);
        }
        // Runs even when nothing was handled, so a target still gets its round with no documents.
        co_await settingsSyncTargetRound(shared, index, std::move(handled), full);
    }
}

// Chooses the round for a job. A Barrier matches no branch and does nothing here; what counts is
// its place in the queue.
asio::awaitable<void> settingsSyncHandle(SettingsSync::Shared& shared, const SettingsSync::Job& job) {
    if (const auto* change = std::get_if<CloudKeyValueChange>(&job)) {
        switch (change->reason) {
        case CloudKeyValueChange::Reason::serverChange:
        case CloudKeyValueChange::Reason::initialSync:
            // Only the keys named in the notice are read, and the round is not a full one.
            co_await settingsSyncCloudRound(shared, settingsSyncPrefixedKeys(change->keys), false);
            break;
        case CloudKeyValueChange::Reason::quotaViolation:
            detail::settingsSyncLogger().error("Settings went over the sync folder's limit. They stay on this computer.");
            shared.setProblem(SettingsSync::Problem::overLimit);
            break;
        case CloudKeyValueChange::Reason::accountChange:
            // Every target is reset before the first round starts, so what they remember of the
            // old account is dropped before the new documents are merged.
            for (const auto& target : shared.core.targets) {
                std::exception_ptr failure;
                try {
                    co_await target->reset();
                } catch (...) {
                    failure = std::current_exception();
                }
                // The full round below runs anyway; a mirror that could not be forgotten merges
                // with the new cloud's documents like any other.
                if (failure) detail::settingsSyncLogger().debug("A settings sync reset failed: %{private}s", settingsSyncErrorText(failure));
            }
            // Takes all keys of the store instead of those in the notice, because the whole
            // account is new.
            co_await settingsSyncCloudRound(shared, settingsSyncPrefixedKeys(shared.core.cloud->keys()), true);
            break;
        }
    } else if (const auto* local = std::get_if<SettingsSync::Local>(&job)) {
        // A local change needs nothing from the cloud's notices: the target gets no documents, and
        // what it returns is pushed.
        Documents none;
        co_await settingsSyncTargetRound(shared, local->target, std::move(none), false);
    } else if (std::holds_alternative<SettingsSync::Full>(job)) {
        co_await settingsSyncCloudRound(shared, settingsSyncPrefixedKeys(shared.core.cloud->keys()), true);
        // Whether the store took the request changes nothing here.
        static_cast<void>(shared.core.cloud->synchronize());
    }
}

asio::awaitable<void> settingsSyncLoop(std::shared_ptr<SettingsSync::Shared> shared,
                                       std::shared_ptr<AsyncStream<SettingsSync::Work>> jobs) {
    for (;;) {
        auto work = co_await jobs->next();
        if (!work) co_return;
        // Cleared before the round, not after. A nudge that arrives during the round then queues
        // another one; cleared afterwards, that nudge would be dropped and its change would wait
        // for some later round.
        if (const auto* local = std::get_if<SettingsSync::Local>(&work->job)) shared->queued.remove(local->target);
        co_await settingsSyncHandle(*shared, work->job);
        // Ends the stream that perform() is waiting on.
        if (work->done) work->done->finish();
    }
}

}  // namespace

// True only if the target was not waiting already, which tells the caller to queue a job for it.
bool QueuedRounds::insert(std::size_t target) {
    std::lock_guard lock(mutex_);
    return targets_.insert(target).second;
}

void QueuedRounds::remove(std::size_t target) {
    std::lock_guard lock(mutex_);
    targets_.erase(target);
}

// The engine has to be owned by a shared_ptr, as start() takes a weak pointer to itself.
std::shared_ptr<SettingsSync> SettingsSync::make(const asio::any_io_executor& executor, Core core) {
    return std::shared_ptr<SettingsSync>(new SettingsSync(executor, std::move(core)));
}

SettingsSync::SettingsSync(const asio::any_io_executor& executor, Core core)
    : executor_(executor), shared_(std::make_shared<Shared>()) {
    shared_->core = std::move(core);
    auto [stream, continuation] = AsyncStream<Work>::make();
    jobs_.emplace(continuation);
    auto jobs = std::make_shared<AsyncStream<Work>>(std::move(stream));
    // The loop captures the shared state and the job stream but not `this`, so it does not depend
    // on the engine's lifetime.
    loop_ = Task::spawn(executor_, [shared = shared_, jobs] { return settingsSyncLoop(shared, jobs); });
}

SettingsSync::~SettingsSync() {
    // With the stream finished, next() gives the loop nothing more and it returns.
    jobs_->finish();
    stop();
}

void SettingsSync::queue(Work work) const { jobs_->yield(std::move(work)); }

// Subscribes first and queues the full round last, so a change made in between is heard and not
// lost. The tasks hold the engine weakly; a strong pointer would keep it alive for as long as its
// subscriptions run.
void SettingsSync::start() {
    std::vector<Task> tasks;
    const std::weak_ptr<SettingsSync> weak = weak_from_this();
    auto changes = std::make_shared<AsyncStream<CloudKeyValueChange>>(shared_->core.cloud->changes());
    tasks.push_back(Task::spawn(executor_, [weak, changes]() -> asio::awaitable<void> {
        while (auto change = co_await changes->next()) {
            // Notices after the engine is gone have no one to run them.
            if (const auto engine = weak.lock()) engine->queue(Work{.job = std::move(*change), .done = std::nullopt});
        }
    }));
    for (std::size_t index = 0; index < shared_->core.targets.size(); ++index) {
        auto nudges = std::make_shared<AsyncStream<std::monostate>>(shared_->core.targets[index]->nudges());
        tasks.push_back(Task::spawn(executor_, [weak, nudges, index]() -> asio::awaitable<void> {
            while (co_await nudges->next()) {
                const auto engine = weak.lock();
                // Joins nudges that come in a burst: three before the loop reaches the target
                // queue one Local job, and the other two find the index already present.
                if (engine && engine->shared_->queued.insert(index)) {
                    engine->queue(Work{.job = Local{.target = index}, .done = std::nullopt});
                }
            }
        }));
    }
    {
        std::lock_guard lock(subscriptionsMutex_);
        subscriptions_.insert(subscriptions_.end(), tasks.begin(), tasks.end());
    }
    queue(Work{.job = Full{}, .done = std::nullopt});
}

// Ends the subscriptions only. The loop keeps running, so syncNow() and deliver() still work
// afterwards, and a second call finds an empty list.
void SettingsSync::stop() {
    std::vector<Task> tasks;
    {
        std::lock_guard lock(subscriptionsMutex_);
        tasks = std::exchange(subscriptions_, {});
    }
    for (const auto& task : tasks) task.cancel();
}

// Returns once the loop has dealt with the job and everything queued before it. It returns
// normally after a failed round too, since the failure is only logged. As asio awaitables start
// lazily, the job is queued when the result is awaited, not when this is called. A job must not
// await it from within a round: the loop would be waiting for itself.
asio::awaitable<void> SettingsSync::perform(Job job) {
    auto [done, continuation] = AsyncStream<std::monostate>::make();
    queue(Work{.job = std::move(job), .done = continuation});
    // Nothing is ever yielded on this stream, so next() returns only when it ends.
    static_cast<void>(co_await done.next());
}

asio::awaitable<void> SettingsSync::syncNow() { return perform(Full{}); }

asio::awaitable<void> SettingsSync::deliver(CloudKeyValueChange change) { return perform(std::move(change)); }

asio::awaitable<void> SettingsSync::waitForQueue() { return perform(Barrier{}); }

std::optional<SettingsSync::Problem> SettingsSync::problem() const {
    std::lock_guard lock(shared_->problemMutex);
    return shared_->problem;
}

// Gives the current problem first and then each change; a slow reader finds just the newest value.
AsyncStream<std::optional<SettingsSync::Problem>> SettingsSync::problems() {
    auto [stream, continuation] = AsyncStream<std::optional<Problem>>::makeKeepingNewest();
    std::lock_guard lock(shared_->problemMutex);
    std::erase_if(shared_->problemObservers, [](const auto& observer) { return observer.isTerminated(); });
    // Yielded and registered under the lock that setProblem() takes to change the value, so no
    // change can fall between the first value and the registration.
    continuation.yield(shared_->problem);
    shared_->problemObservers.push_back(continuation);
    // A structured binding is not moved implicitly on return, hence the std::move.
    return std::move(stream);
}

}  // namespace velmo

/*
 * Runs a fetch pass that brings cloud changes to a delegate and a send pass that writes pending
 * changes out zone by zone. Spawned tasks start the passes: one loops on the rescan interval, one
 * follows the watcher's notices, and a one-shot timer sends once additions pause. Both passes
 * first compare the database's identity with the one in the state, because a token means nothing
 * in another cloud. The mutex guards the state, the task handles and the stop flag. It is never
 * held across a co_await, so the delegate can call back into the engine while it handles an event.
 */
#include "platform/cloud/cloud_sync_engine.hpp"

#include <algorithm>
#include <utility>

#include "platform/async/async_stream.hpp"
#include "platform/files/folder_watcher.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"

namespace velmo {
namespace {

const Logger& engineLogger() {
    static const Logger logger("velmo", "cloud");
    return logger;
}

}  // namespace

// The engine has to live in a shared_ptr: start and scheduleSend take weak_from_this(), which is
// expired for an object that no shared_ptr owns.
std::shared_ptr<CloudSyncEngine> CloudSyncEngine::make(Options options) {
    return std::make_shared<CloudSyncEngine>(Private{}, std::move(options));
}

// The order counts: the Actor base reads the executor before options is moved from, and state_
// reads options_, which is declared ahead of it.
CloudSyncEngine::CloudSyncEngine(Private, Options options)
    : Actor(options.executor), options_(std::move(options)), state_(options_.state.value_or(CloudSyncState{})) {}

// Tasks hold the engine weakly, so it can go while they sleep; stop then cancels them.
CloudSyncEngine::~CloudSyncEngine() { stop(); }

void CloudSyncEngine::stop() {
    std::vector<Task> tasks;
    std::optional<Task> timer;
    {
        std::lock_guard lock(mutex_);
        // Nothing sets this back, so a stopped engine stays stopped: start and scheduleSend return
        // early from now on.
        stopped_ = true;
        // The handles are swapped out under the lock and cancelled after it is released. A second
        // stop finds both empty and does nothing.
        tasks.swap(tasks_);
        timer.swap(sendTimer_);
    }
    for (const auto& task : tasks) task.cancel();
    if (timer) timer->cancel();
}

void CloudSyncEngine::start() {
    std::weak_ptr<CloudSyncEngine> weak = weak_from_this();
    // The loops get copies of the sleep function and the interval, so they need no engine while
    // they wait.
    const Sleep sleep = options_.sleep;
    const auto interval = options_.rescanInterval;
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    tasks_.push_back(Task::spawn(strand(), [weak, sleep, interval]() -> asio::awaitable<void> {
        for (;;) {
            // The locked pointer lives only as long as this if statement. During the sleep the
            // engine is held by its owners alone, and once it has gone the next lock ends the
            // loop.
            if (const auto engine = weak.lock()) co_await engine->fetchChanges();
            else co_return;
            co_await sleep(interval);
        }
    }));
    if (!options_.watcher) return;
    // The stream is taken here, not inside the task, so it exists before the task first runs.
    auto changes = std::make_shared<AsyncStream<std::filesystem::path>>(options_.watcher->changes());
    tasks_.push_back(Task::spawn(strand(), [weak, changes]() -> asio::awaitable<void> {
        // The path in a notice is not looked at: each one leads to a whole fetch. The loop ends
        // with the stream or with the engine.
        while (co_await changes->next()) {
            const auto engine = weak.lock();
            if (!engine) co_return;
            co_await engine->fetchChanges();
        }
    }));
}

void CloudSyncEngine::addPendingZoneSave(const std::string& zone) {
    {
        std::lock_guard lock(mutex_);
        // A zone already waiting returns before scheduleSend, so it does not move the send timer.
        if (std::find(state_.zoneSaves.begin(), state_.zoneSaves.end(), zone) != state_.zoneSaves.end()) return;
        state_.zoneSaves.push_back(zone);
    }
    scheduleSend();
}

void CloudSyncEngine::addPendingRecordZoneChanges(const std::vector<PendingRecordChange>& changes) {
    {
        std::lock_guard lock(mutex_);
        for (const auto& change : changes) {
            // Equality covers kind, zone and name, so a save and a remove of the same record can
            // both be pending, in the order they were added.
            if (std::find(state_.recordChanges.begin(), state_.recordChanges.end(), change) == state_.recordChanges.end()) {
                state_.recordChanges.push_back(change);
            }
        }
    }
    // Runs even when each change was already pending, so repeating a change also puts the send
    // off.
    scheduleSend();
}

std::vector<PendingRecordChange> CloudSyncEngine::pendingRecordZoneChanges() const {
    std::lock_guard lock(mutex_);
    return state_.recordChanges;
}

std::vector<std::string> CloudSyncEngine::pendingZoneSaves() const {
    std::lock_guard lock(mutex_);
    return state_.zoneSaves;
}

CloudSyncState CloudSyncEngine::state() const {
    std::lock_guard lock(mutex_);
    return state_;
}

// Takes the mutex itself, so callers must have released theirs first. With a delay of 2 s, changes
// at 0 s and 1 s give one send at 3 s, because the second call cancels the first timer.
void CloudSyncEngine::scheduleSend() {
    std::weak_ptr<CloudSyncEngine> weak = weak_from_this();
    if (weak.expired()) return;
    const Sleep sleep = options_.sleep;
    const auto delay = options_.sendDelay;
    std::lock_guard lock(mutex_);
    if (stopped_) return;
    // The send waits for a pause in the changes: each one moves it on.
    if (sendTimer_) sendTimer_->cancel();
    sendTimer_ = Task::spawn(strand(), [weak, sleep, delay]() -> asio::awaitable<void> {
        co_await sleep(delay);
        if (const auto engine = weak.lock()) co_await engine->sendChanges();
    });
}

// Turns a delegate's std::exception into false. Only fetchPass acts on that result; for the other
// events a failure is logged and the pass goes on.
asio::awaitable<bool> CloudSyncEngine::tell(CloudSyncDelegate& delegate, CloudSyncEvent event) {
    try {
        co_await delegate.handleEvent(std::move(event), *this);
        co_return true;
    } catch (const std::exception&) {
        engineLogger().error("To-do sync's delegate failed an event: %{public}s.", thrownTypeName(std::current_exception()));
    }
    co_return false;
}

asio::awaitable<void> CloudSyncEngine::tellState(CloudSyncDelegate& delegate) {
    // The state is copied at this moment, so the delegate gets a snapshot that later additions do
    // not touch.
    CloudSyncEvent event{CloudSyncEvent::StateUpdate{.state = state()}};
    co_await tell(delegate, std::move(event));
}

asio::awaitable<void> CloudSyncEngine::checkAccount(CloudSyncDelegate& delegate) {
    const std::string identity = options_.database->identity().value_or(std::string());
    bool changed = false;
    bool account = false;
    {
        std::lock_guard lock(mutex_);
        // A state without an identity takes on the cloud's and keeps what is pending, so changes
        // queued before the first fetch survive it.
        if (state_.identity.empty()) {
            changed = !identity.empty();
        } else if (identity != state_.identity) {
            account = true;
            // Token positions and queued changes belong to the cloud left behind, so the whole
            // state goes. Going from "memory" to "another" leaves an empty state that holds only
            // the new identity.
            state_ = CloudSyncState{};
        }
        state_.identity = identity;
    }
    if (account) {
        engineLogger().notice("The cloud's identity changed: to-do sync starts over with the new cloud.");
        CloudSyncEvent event{CloudSyncEvent::AccountChange{}};
        co_await tell(delegate, std::move(event));
    }
    if (changed || account) co_await tellState(delegate);
}

asio::awaitable<void> CloudSyncEngine::fetchChanges() {
    // The pass uses a plain this, so the caller must keep the engine alive until the await ends,
    // as the spawned tasks do with their locked pointer.
    co_await isolated([this]() { return fetchPass(); });
}

asio::awaitable<void> CloudSyncEngine::sendChanges() {
    co_await isolated([this]() { return sendPass(); });
}

// Runs in every fetch pass, so a device folder that appeared since the last one gets its watch.
// Links are left out. If the folder cannot be opened, the iterator starts at its end and the loop
// does nothing.
void CloudSyncEngine::watchJournals() {
    if (!options_.watcher || options_.watched.empty()) return;
    options_.watcher->watch(options_.watched);
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(options_.watched, error)) {
        if (entry.is_directory(error) && !entry.is_symlink(error)) options_.watcher->watch(entry.path());
    }
}

asio::awaitable<void> CloudSyncEngine::fetchPass() {
    const auto delegate = options_.delegate.lock();
    if (!delegate) co_return;
    co_await checkAccount(*delegate);
    watchJournals();
    // Read after checkAccount, which may just have dropped the token.
    const CloudChangeToken token = state().token;
    CloudFetchResult result;
    try {
        result = options_.database->fetchChanges(token);
    } catch (const std::exception&) {
        engineLogger().error("To-do sync could not fetch changes: %{public}s.", thrownTypeName(std::current_exception()));
        co_return;
    }
    if (!result.modifications.empty() || !result.deletions.empty()) {
        CloudSyncEvent event{CloudSyncEvent::FetchedRecordZoneChanges{.modifications = std::move(result.modifications),
                                                                      .deletions = std::move(result.deletions)}};
        // A failed event keeps the token, so the same changes come at the next fetch.
        const bool applied = co_await tell(*delegate, std::move(event));
        if (!applied) co_return;
    }
    // A fetch can move the token with nothing to hand over, as when another device has journalled
    // only a zone. The new token is still kept and told.
    bool moved = false;
    {
        std::lock_guard lock(mutex_);
        if (state_.token != result.token) {
            state_.token = std::move(result.token);
            moved = true;
        }
    }
    if (moved) co_await tellState(*delegate);
}

asio::awaitable<void> CloudSyncEngine::sendPass() {
    const auto delegate = options_.delegate.lock();
    if (!delegate) co_return;
    co_await checkAccount(*delegate);
    // Zones go first, because a database may refuse a save into a zone it does not have. If one
    // fails, the pass ends with all changes still pending.
    const auto zones = pendingZoneSaves();
    try {
        for (const auto& zone : zones) options_.database->saveZone(zone);
    } catch (const std::exception&) {
        engineLogger().error("To-do sync could not make its zone: %{public}s.", thrownTypeName(std::current_exception()));
        co_return;
    }
    if (!zones.empty()) {
        {
            std::lock_guard lock(mutex_);
            // Only the zones of the snapshot are removed: one added while saveZone ran stays for
            // the next send.
            std::erase_if(state_.zoneSaves, [&](const std::string& zone) {
                return std::find(zones.begin(), zones.end(), zone) != zones.end();
            });
        }
        co_await tellState(*delegate);
    }
    if (pendingRecordZoneChanges().empty()) co_return;
    auto batch = co_await delegate->nextRecordZoneChangeBatch(*this);
    if (!batch || batch->changes.empty()) co_return;
    // One modify call per zone, in the order the zones first appear.
    std::vector<std::string> zoneOrder;
    for (const auto& change : batch->changes) {
        if (std::find(zoneOrder.begin(), zoneOrder.end(), change.zone) == zoneOrder.end()) zoneOrder.push_back(change.zone);
    }
    CloudSyncEvent::SentRecordZoneChanges sent;
    for (const auto& zone : zoneOrder) {
        std::vector<CloudRecord> saves;
        std::vector<std::string> deletes;
        for (const auto& change : batch->changes) {
            if (change.zone != zone) continue;
            if (change.kind == PendingRecordChange::Kind::remove) {
                deletes.push_back(change.name);
            } else if (auto record = batch->recordProvider(change.name)) {
                record->name = change.name;
                record->zone = zone;
                saves.push_back(std::move(*record));
            }
        }
        try {
            auto result = options_.database->modify(zone, saves, deletes);
            std::move(result.saved.begin(), result.saved.end(), std::back_inserter(sent.saved));
            std::move(result.deleted.begin(), result.deleted.end(), std::back_inserter(sent.deleted));
            std::move(result.failed.begin(), result.failed.end(), std::back_inserter(sent.failed));
        } catch (const std::exception&) {
            // What this zone held stays pending and goes with the next send.
            engineLogger().error("To-do sync could not write to the cloud: %{public}s.", thrownTypeName(std::current_exception()));
            // The pending list is cleared by what is left in the batch, so taking this zone's
            // changes out here is what keeps them pending.
            std::erase_if(batch->changes, [&](const PendingRecordChange& change) { return change.zone == zone; });
        }
    }
    {
        // Sent, failed or dropped, each change of the batch leaves the pending list before the
        // delegate hears of it, so what it queues again is pending anew.
        std::lock_guard lock(mutex_);
        for (const auto& change : batch->changes) {
            const auto found = std::find(state_.recordChanges.begin(), state_.recordChanges.end(), change);
            if (found != state_.recordChanges.end()) state_.recordChanges.erase(found);
        }
    }
    CloudSyncEvent event{std::move(sent)};
    // Told even when every zone failed; its lists are then empty.
    co_await tell(*delegate, std::move(event));
    // Comes after the sent event, so the state told includes whatever the delegate queued while
    // handling it.
    co_await tellState(*delegate);
}

}  // namespace velmo

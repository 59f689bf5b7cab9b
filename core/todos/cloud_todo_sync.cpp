/*
 * Moves to-dos between the local store and a cloud engine, mostly by answering the engine's
 * callbacks. Outward, a registration task reads the outbox and queues only record names; when the
 * engine asks for a batch, the names are paired with outbox rows read at that moment and with
 * cached server copies. Inward, fetched records pass through the merge, and those that changed
 * something are claimed for the present cloud. Send results refresh the cache, acknowledge outbox
 * rows and requeue conflicts. Registrations return early until start() has set the engine.
 */
#include "core/todos/cloud_todo_sync.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <utility>

#include "core/store/timestamp.hpp"
#include "core/todos/todo_merge.hpp"
#include "core/todos/todo_sync_store.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/thrown_type_name.hpp"

namespace velmo {
namespace {

const Logger& cloudTodoLogger() {
    static const Logger logger("velmo", "todos");
    return logger;
}

// An absent value gives a none that fill() still stores under its key, which is how an older value
// in a copied server record gets overwritten.
std::optional<CloudValue> textValue(const std::optional<std::string>& value) {
    return value ? std::optional<CloudValue>(CloudValue{*value}) : std::nullopt;
}

std::optional<CloudValue> integerValue(const std::optional<std::int64_t>& value) {
    return value ? std::optional<CloudValue>(CloudValue{*value}) : std::nullopt;
}

// Never converts: a missing field, one set to none and one holding another alternative of the
// variant all give nullopt. The text "600" read as an integer is absent, and so is an integer read
// as a double.
template <class T>
std::optional<T> typed(const CloudRecord& record, const char* key) {
    const CloudValue* value = record.field(key);
    if (value == nullptr) return std::nullopt;
    if (const auto* held = std::get_if<T>(value)) return *held;
    return std::nullopt;
}

}  // namespace

// Shared ownership is needed because start() and the tasks use weak_from_this(), which gives an
// empty pointer for an object no shared_ptr owns. The Private tag leaves the constructor public
// for make_shared while its type stays unnameable outside the class.
std::shared_ptr<CloudTodoSync> CloudTodoSync::make(Options options) {
    return std::make_shared<CloudTodoSync>(Private{}, std::move(options));
}

CloudTodoSync::CloudTodoSync(Private, Options options) : options_(std::move(options)) {}

// A running registration task holds a strong reference, so none is in the middle of its work here;
// those not yet begun will find their weak pointer expired. The last reference may be dropped by
// such a task, so this can run on a worker thread.
CloudTodoSync::~CloudTodoSync() {
    for (const auto& task : tasks_) task.cancel();
    if (engine_) engine_->stop();
}

// Touches the type and the fields but not the name, zone or tag, so a copy of a server record
// keeps the tag the server gave it.
void CloudTodoSync::fill(CloudRecord& record, const TodoSyncRecord& from) {
    record.type = std::string(kRecordType);
    record.fields["title"] = textValue(from.title);
    record.fields["accountEmail"] = textValue(from.accountEmail);
    record.fields["threadID"] = textValue(from.threadID);
    record.fields["dueDay"] = textValue(from.dueDay);
    record.fields["dueMinute"] = integerValue(from.dueMinute);
    record.fields["createdAt"] = CloudValue{from.createdAt};
    record.fields["completedAt"] = integerValue(from.completedAt);
    record.fields["updatedAt"] = CloudValue{from.updatedAt};
    record.fields["deletedAt"] = integerValue(from.deletedAt);
    record.fields["note"] = textValue(from.note);
    record.fields["parentID"] = textValue(from.parentID);
    record.fields["sortKey"] = from.sortKey ? std::optional<CloudValue>(CloudValue{*from.sortKey}) : std::nullopt;
}

std::optional<TodoSyncRecord> CloudTodoSync::syncRecord(const CloudRecord& record) {
    if (record.type != kRecordType) return std::nullopt;
    const auto createdAt = typed<std::int64_t>(record, "createdAt");
    const auto updatedAt = typed<std::int64_t>(record, "updatedAt");
    if (!createdAt || !updatedAt) return std::nullopt;
    return TodoSyncRecord{.id = record.name,
                          .title = typed<std::string>(record, "title"),
                          .accountEmail = typed<std::string>(record, "accountEmail"),
                          .threadID = typed<std::string>(record, "threadID"),
                          .dueDay = typed<std::string>(record, "dueDay"),
                          .dueMinute = typed<std::int64_t>(record, "dueMinute"),
                          .createdAt = *createdAt,
                          .completedAt = typed<std::int64_t>(record, "completedAt"),
                          .updatedAt = *updatedAt,
                          .deletedAt = typed<std::int64_t>(record, "deletedAt"),
                          .note = typed<std::string>(record, "note"),
                          .parentID = typed<std::string>(record, "parentID"),
                          .sortKey = typed<double>(record, "sortKey")};
}

// True means the candidate should replace the held record. Of two records that do not read as
// to-dos, the held one stays, because the candidate is checked first.
bool CloudTodoSync::recordOrder(const CloudRecord& candidate, const CloudRecord& held) {
    const auto incoming = syncRecord(candidate);
    if (!incoming) return false;
    const auto local = syncRecord(held);
    return !local || TodoMerge::incomingWins(*incoming, local);
}

// Returns a copy of the pointer, so a caller's engine stays alive even if start() replaces it
// meanwhile.
std::shared_ptr<CloudSyncEngine> CloudTodoSync::engine() const {
    std::lock_guard lock(engineMutex_);
    return engine_;
}

std::vector<std::string> CloudTodoSync::problems() const { return options_.database->problems(); }

// Asked of the database on each call, so the answer may differ before and after a co_await in the
// same coroutine.
std::optional<std::string> CloudTodoSync::cloud() const { return options_.database->identity(); }

void CloudTodoSync::start() {
    std::optional<CloudSyncState> state;
    if (const auto kept = options_.defaults->value(std::string(kStateKey)); kept && kept->is_string()) {
        state = CloudSyncState::decoded(kept->get_ref<const std::string&>());
    }
    // Taken before state is moved into the engine's options; the zone decision further down
    // depends on it.
    const bool hadState = state.has_value();
    auto engine = CloudSyncEngine::make({.database = options_.database,
                                         .state = std::move(state),
                                         .delegate = weak_from_this(),
                                         .executor = options_.engine,
                                         .sleep = options_.sleep,
                                         .watcher = options_.watcher,
                                         .watched = options_.watched,
                                         .sendDelay = options_.sendDelay,
                                         .rescanInterval = options_.rescanInterval});
    // Receives the earlier engine when start() runs a second time. It is stopped after the lock is
    // released, so stop() never runs while engineMutex_ is held.
    std::shared_ptr<CloudSyncEngine> replaced;
    {
        std::lock_guard lock(engineMutex_);
        replaced = std::exchange(engine_, engine);
    }
    if (replaced) replaced->stop();
    // A kept state means the zone was made on an earlier run.
    if (!hadState) engine->addPendingZoneSave(std::string(kZone));
    // The zone save is queued before the engine starts, and engine_ is already set, so the
    // registration spawned next finds this engine.
    engine->start();
    registerInTask();
}

void CloudTodoSync::noteLocalChanges() { registerInTask(); }

void CloudTodoSync::registerInTask() {
    std::weak_ptr<CloudTodoSync> weak = weak_from_this();
    std::lock_guard lock(tasksMutex_);
    // Drops finished tasks, otherwise the list would grow with every local change.
    std::erase_if(tasks_, [](const Task& task) { return task.isFinished(); });
    // The weak capture matters: tasks_ belongs to this object, so a strong one would let a waiting
    // task keep its own owner alive.
    tasks_.push_back(Task::spawn(options_.tasks, [weak]() -> asio::awaitable<void> {
        if (const auto sync = weak.lock()) co_await sync->registerPendingChanges();
    }));
}

// Copies the handles and joins them outside the lock, since registerInTask() takes the same mutex.
// Registrations added after the copy are not waited for.
asio::awaitable<void> CloudTodoSync::registrationsDone() {
    std::vector<Task> running;
    {
        std::lock_guard lock(tasksMutex_);
        running = tasks_;
    }
    // A registration's failure is its own log line; the waiter only needs it over.
    for (const Task& task : running) co_await task.join(WaitErrors::dropped);
}

asio::awaitable<void> CloudTodoSync::registerPendingChanges() {
    const auto engine = this->engine();
    if (!engine) co_return;
    const auto now = Timestamp::fromDate(options_.clock());
    // Without a known cloud nothing is sent: it could be another account's.
    const auto cloud = this->cloud();
    if (!cloud) co_return;
    TodoCloudChanges changes;
    try {
        changes = co_await prepareTodoSync(options_.store, now, cloud);
    } catch (const std::exception&) {
        cloudTodoLogger().error("The to-do changes could not be read for the cloud: %{public}s.",
                                thrownTypeName(std::current_exception()));
        co_return;
    }
    // Only names are queued; a save's content is read when the batch is built, so an edit made in
    // between goes out in its newer form. Saves come before deletions: with "marked" to save and
    // "old" purged, the queue gets save "marked", then remove "old".
    std::vector<PendingRecordChange> pending;
    for (auto& id : changes.saves) {
        pending.push_back(PendingRecordChange{.kind = PendingRecordChange::Kind::save, .zone = std::string(kZone), .name = std::move(id)});
    }
    for (auto& id : changes.deletes) {
        pending.push_back(PendingRecordChange{.kind = PendingRecordChange::Kind::remove, .zone = std::string(kZone), .name = std::move(id)});
    }
    engine->addPendingRecordZoneChanges(pending);
}

asio::awaitable<std::optional<CloudRecordBatch>> CloudTodoSync::nextRecordZoneChangeBatch(CloudSyncEngine& engine) {
    std::vector<PendingRecordChange> kept = engine.pendingRecordZoneChanges();
    // Changes for other zones are left out of the batch, and with none left for this zone there is
    // no batch at all.
    std::erase_if(kept, [](const PendingRecordChange& change) { return change.zone != kZone; });
    if (kept.empty()) co_return std::nullopt;
    // If the read fails this stays empty and the batch is still returned: its saves then find no
    // record, while its deletions need none.
    std::vector<TodoSyncRecord> records;
    try {
        records = co_await pendingTodoRecords(options_.store, kTodoPushBatch, cloud());
    } catch (const std::exception&) {
        cloudTodoLogger().error("The to-do outbox could not be read for a batch: %{public}s.",
                                thrownTypeName(std::current_exception()));
    }
    auto index = std::make_shared<std::map<std::string, TodoSyncRecord>>();
    // The key is copied from record.id before the record is moved from, because a pair builds its
    // first member before its second.
    for (auto& record : records) index->emplace(record.id, std::move(record));  // the first of an id stays
    std::weak_ptr<CloudTodoSync> weak = weak_from_this();
    co_return CloudRecordBatch{
        .changes = std::move(kept),
        .recordProvider = [index, weak](const std::string& name) -> std::optional<CloudRecord> {
            const auto found = index->find(name);
            const auto sync = weak.lock();
            if (found == index->end() || !sync) return std::nullopt;
            // A copy of the server's, so the cache keeps what the server holds until it answers.
            std::optional<CloudRecord> cached;
            {
                std::lock_guard lock(sync->recordsMutex_);
                if (const auto held = sync->serverRecords_.find(name); held != sync->serverRecords_.end()) cached = held->second;
            }
            // With a cached copy the result has the server's tag and the local fields: a copy
            // tagged "7" and titled "Theirs" becomes tag "7" with the local title. Without one the
            // tag is empty.
            CloudRecord record = cached ? std::move(*cached)
                                        : CloudRecord{.type = std::string(kRecordType), .name = name, .zone = std::string(kZone),
                                                      .tag = {}, .fields = {}};
            fill(record, found->second);
            return record;
        }};
}

// Replaces any earlier copy without comparing stamps: the cache follows what the server last
// reported, not which version wins the merge. Takes recordsMutex_ itself, so it must not be called
// with that lock held.
void CloudTodoSync::remember(const CloudRecord& record) {
    std::lock_guard lock(recordsMutex_);
    serverRecords_.insert_or_assign(record.name, record);
}

// The fetched and sent branches are awaited, so an exception from fetched() reaches the engine.
// Event kinds not named here are ignored.
asio::awaitable<void> CloudTodoSync::handleEvent(CloudSyncEvent event, CloudSyncEngine& engine) {
    if (auto* update = std::get_if<CloudSyncEvent::StateUpdate>(&event.value)) {
        options_.defaults->setValue(std::string(kStateKey), update->state.encoded());
    } else if (std::holds_alternative<CloudSyncEvent::AccountChange>(event.value)) {
        {
            // The cached tags belong to the old cloud; left in place, they would be put on records
            // built for the new one.
            std::lock_guard lock(recordsMutex_);
            serverRecords_.clear();
        }
        // The engine started over: the new cloud needs the zone, and this computer's unsynced
        // to-dos go to it; the old cloud's stay here.
        engine.addPendingZoneSave(std::string(kZone));
        registerInTask();
    } else if (auto* changes = std::get_if<CloudSyncEvent::FetchedRecordZoneChanges>(&event.value)) {
        co_await fetched(std::move(*changes));
    } else if (auto* sentChanges = std::get_if<CloudSyncEvent::SentRecordZoneChanges>(&event.value)) {
        co_await sent(std::move(*sentChanges), engine);
    }
}

asio::awaitable<void> CloudTodoSync::fetched(CloudSyncEvent::FetchedRecordZoneChanges changes) {
    std::vector<TodoSyncRecord> records;
    for (const auto& record : changes.modifications) {
        // Cached before the merge and even when the record does not read as a to-do. If the merge
        // then fails, the repeated event simply caches it again.
        remember(record);
        if (auto converted = syncRecord(record)) records.push_back(std::move(*converted));
    }
    // A failed merge or deletion fails the event, so the engine keeps its token and the same
    // changes come again; the engine logs it by the error's type, never a to-do's text.
    const auto changed = co_await mergeTodoRecords(options_.store, records);
    // Only to-dos the merge really changed are claimed; a record that loses or equals the local
    // version is not.
    if (const auto cloud = this->cloud(); cloud && !changed.empty()) {
        co_await claimTodosForCloud(options_.store, changed, *cloud, true);
    }
    for (const auto& name : changes.deletions) co_await todoDeletedInCloud(options_.store, name);
    // A deletion counts even if no such to-do was here. An exception above skips this call, and
    // the owner is told once the repeated event succeeds.
    if ((!changed.empty() || !changes.deletions.empty()) && options_.onRemoteChange) options_.onRemoteChange();
}

asio::awaitable<void> CloudTodoSync::sent(CloudSyncEvent::SentRecordZoneChanges changes, CloudSyncEngine& engine) {
    for (const auto& record : changes.saved) remember(record);
    {
        std::lock_guard lock(recordsMutex_);
        for (const auto& name : changes.deleted) serverRecords_.erase(name);
    }
    // Kept apart from ids because the records are moved into the acknowledgement, while the claim
    // after it still needs the names.
    std::vector<TodoSyncRecord> saved;
    std::vector<std::string> ids;
    for (const auto& record : changes.saved) {
        if (auto converted = syncRecord(record)) {
            ids.push_back(converted->id);
            saved.push_back(std::move(*converted));
        }
    }
    // A failure here is logged rather than thrown, so the failed records below are still handled.
    try {
        co_await acknowledgeTodoRecords(options_.store, std::move(saved));
        if (const auto cloud = this->cloud()) co_await claimTodosForCloud(options_.store, std::move(ids), *cloud, false);
    } catch (const std::exception&) {
        // The outbox rows stay and are registered again at the next change or start.
        cloudTodoLogger().error("Sent to-dos could not be acknowledged: %{public}s.", thrownTypeName(std::current_exception()));
    }
    // Gathers names to queue again. A missing zone requeues the zone and the record, a changed
    // server record is merged and then requeued, and any other code requeues nothing.
    std::vector<PendingRecordChange> again;
    for (const auto& failure : changes.failed) {
        if (failure.code == CloudErrorCode::zoneNotFound) {
            engine.addPendingZoneSave(std::string(kZone));
        } else if (failure.code == CloudErrorCode::serverRecordChanged) {
            if (failure.serverRecord) {
                // Gives the next attempt the server's current tag; without it the resend would be
                // built on the old copy again.
                remember(*failure.serverRecord);
                if (auto converted = syncRecord(*failure.serverRecord)) {
                    try {
                        std::vector<TodoSyncRecord> one{std::move(*converted)};
                        // Decides who wins. With a local stamp of 60, a server copy at 70 replaces
                        // the local to-do and its outbox row goes; one at 55 changes nothing and
                        // the row stays.
                        const auto changed = co_await mergeTodoRecords(options_.store, std::move(one));
                        if (const auto cloud = this->cloud(); cloud && !changed.empty()) {
                            co_await claimTodosForCloud(options_.store, changed, *cloud, true);
                        }
                    } catch (const std::exception&) {
                        cloudTodoLogger().error("A conflicting to-do could not be merged: %{public}s.",
                                                thrownTypeName(std::current_exception()));
                    }
                }
            }
        } else {
            continue;  // left to the next registration: its outbox row stays
        }
        // Queued whichever side won. If the server did, the outbox row is gone and the batch finds
        // no record for the name, so nothing is sent for it.
        again.push_back(PendingRecordChange{.kind = PendingRecordChange::Kind::save, .zone = std::string(kZone), .name = failure.name});
    }
    if (!again.empty()) engine.addPendingRecordZoneChanges(again);
    // Unlike fetched(), this tells the owner after every sent event, even one that changed no
    // to-do.
    if (options_.onRemoteChange) options_.onRemoteChange();
}

}  // namespace velmo

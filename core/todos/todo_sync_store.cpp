#include "core/todos/todo_sync_store.hpp"

#include <exception>
#include <limits>
#include <optional>
#include <utility>

#include "core/store/mail_records.hpp"
#include "core/store/ordered_arguments.hpp"
#include "core/store/store.hpp"
#include "core/store/store_logger.hpp"
#include "core/todos/todo.hpp"
#include "core/todos/todo_merge.hpp"
#include "core/todos/todo_store.hpp"
#include "platform/log/logger.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/sqlite/statement.hpp"

namespace velmo {
namespace {

// The id settles the order of equal stamps, so LIMIT cuts the queue at the same place on each read
// of the same marks.
constexpr std::string_view kTodoSyncOutbox =
    "SELECT todo.* FROM todo JOIN todo_sync_pending p ON p.id = todo.id\n"
    "ORDER BY p.updated_at, todo.id LIMIT ?";

// The outbox of one cloud: its own to-dos and those not synced yet.
constexpr std::string_view kTodoSyncCloudOutbox =
    "SELECT todo.* FROM todo JOIN todo_sync_pending p ON p.id = todo.id\n"
    "WHERE todo.cloud_identity IS NULL OR todo.cloud_identity = ?\n"
    "ORDER BY p.updated_at, todo.id LIMIT ?";

// The IS NULL condition lets a to-do keep the cloud it already has; without it, sending would move
// it to another one.
constexpr std::string_view kTodoSyncClaim =
    "UPDATE todo SET cloud_identity = ? WHERE id = ? AND cloud_identity IS NULL";

constexpr std::string_view kTodoSyncBelongs = "UPDATE todo SET cloud_identity = ? WHERE id = ?";

// The stamp comparison protects later saves: after version 3000 was sent, a mark of 3000 goes, but
// a mark moved to 4000 in the meantime stays.
constexpr std::string_view kTodoSyncAcknowledge = "DELETE FROM todo_sync_pending WHERE id = ? AND updated_at <= ?";

constexpr std::string_view kTodoSyncMarkAgain = "INSERT OR REPLACE INTO todo_sync_pending (id, updated_at) VALUES (?, ?)";

// Takes no stamp, unlike the acknowledgement: it runs when the row itself is removed, so no
// version is left to send.
constexpr std::string_view kTodoSyncDropMark = "DELETE FROM todo_sync_pending WHERE id = ?";

// A marked tombstone is kept whatever its age, because its deletion still has to be sent. The
// comparison is strict, so a row deleted exactly at the cutoff stays.
constexpr std::string_view kTodoSyncOldTombstones =
    "SELECT id, cloud_identity FROM todo WHERE deleted_at IS NOT NULL AND deleted_at < ?\n"
    "  AND id NOT IN (SELECT id FROM todo_sync_pending)";

std::optional<Todo> localTodo(Connection& db, const std::string& id) {
    return MailRecords::fetchByKey<Todo>(db, {id});
}

void removeTodoRow(Connection& db, const std::string& id) { MailRecords::deleteByKey<Todo>(db, {id}); }

// The removed ids; with a cloud, only those of that cloud or never synced, since another cloud's
// deletions are not this one's to hear.
std::vector<std::string> purgeTombstones(Connection& db, Timestamp now, const std::optional<std::string>& cloud = std::nullopt) {
    // Saturating, so a clock at the far past purges nothing rather than wrapping around.
    const std::int64_t floor = std::numeric_limits<std::int64_t>::min() + kTodoTombstoneAge;
    // With now at day 200 (17,280,000,000 ms) the cutoff is 9,504,000,000, which is day 110. At
    // the smallest possible cutoff no stamp can be lower, so no row matches.
    const std::int64_t cutoff = now.milliseconds < floor ? std::numeric_limits<std::int64_t>::min()
                                                         : now.milliseconds - kTodoTombstoneAge;
    std::vector<std::string> ids;
    std::vector<std::string> told;
    // The ids are collected first and the rows deleted afterwards, so the table does not change
    // under the running query.
    forEachRowInOrder(db, kTodoSyncOldTombstones, {cutoff}, [&](const Row& row) {
        ids.push_back(row.text(0));
        const auto owner = row.optionalText(1);
        // The cloud filters only what is reported, not what is removed: with cloud "A", an old
        // tombstone of "B" is deleted here as well but its id is left out of the result.
        if (!cloud || !owner || *owner == *cloud) told.push_back(row.text(0));
    });
    for (const auto& id : ids) removeTodoRow(db, id);
    return told;
}

// Applies the records in the order given, reading the local row afresh for each one. If an id
// occurs twice in a batch, the second version is therefore compared with the result of the first.
std::vector<std::string> merge(Connection& db, const std::vector<TodoSyncRecord>& records) {
    std::vector<std::string> changed;
    for (const TodoSyncRecord& incoming : records) {
        const std::optional<Todo> local = localTodo(db, incoming.id);
        const auto localRecord = local ? std::optional<TodoSyncRecord>(TodoSyncRecord::from(*local)) : std::nullopt;
        // When the local version stays, so do its row and its mark: it goes out in a later round.
        if (!TodoMerge::incomingWins(incoming, localRecord)) continue;

        // The record carries no subject, so the one in the local row is passed along; otherwise
        // each merge would erase it.
        const Todo applied = incoming.todo(local ? local->subjectLocal : std::nullopt);
        // The insert runs only when the update found no row with this id.
        if (!MailRecords::update(db, applied)) MailRecords::insert(db, applied);
        executeInOrder(db, kTodoSyncAcknowledge, {incoming.id, incoming.updatedAt});
        changed.push_back(incoming.id);

        // Only a to-do without a parent can have steps, so a deleted step needs no further work.
        // The steps take the parent's deletion time, and their ids come after the parent's.
        if (applied.deletedAt && !applied.parentID) {
            for (auto& step : tombstoneSteps(db, applied.id, *applied.deletedAt)) changed.push_back(std::move(step));
        } else if (!applied.deletedAt && applied.parentID) {
            // A step that arrives under a parent deleted here follows its parent at once.
            const std::optional<Todo> parent = localTodo(db, *applied.parentID);
            // This has to follow the write above, since the steps are looked up in the database by
            // their parent's id. The arriving step is already in the list of changes, so the
            // returned ids are not added.
            if (parent && parent->deletedAt) (void)tombstoneSteps(db, parent->id, *parent->deletedAt);
        }
    }
    return changed;
}

}  // namespace

asio::awaitable<std::vector<TodoSyncRecord>> pendingTodoRecords(Store& store, std::int64_t limit,
                                                                std::optional<std::string> cloud) {
    auto work = [limit, cloud = std::move(cloud)](Connection& db) {
        std::vector<TodoSyncRecord> records;
        std::optional<TodoColumns> columns;
        const auto add = [&](const Row& row) {
            // The column positions are worked out from the first row and reused for the rest; an
            // empty outbox never builds them.
            if (!columns) columns.emplace(row);
            records.push_back(TodoSyncRecord::from(columns->decode(row)));
        };
        // The arguments are bound by position, so the cloud comes before the limit, as in the
        // query.
        if (cloud) forEachRowInOrder(db, kTodoSyncCloudOutbox, {*cloud, limit}, add);
        else forEachRowInOrder(db, kTodoSyncOutbox, {limit}, add);
        return records;
    };
    co_return co_await store.read(std::move(work));
}

// An id that matches no row changes nothing.
asio::awaitable<void> claimTodosForCloud(Store& store, std::vector<std::string> ids, std::string cloud, bool fromCloud) {
    if (ids.empty()) co_return;
    auto work = [ids = std::move(ids), cloud = std::move(cloud), fromCloud](Connection& db) {
        for (const auto& id : ids) executeInOrder(db, fromCloud ? kTodoSyncBelongs : kTodoSyncClaim, {cloud, id});
    };
    co_await store.write(std::move(work));
}

// Takes the records as they were read from the outbox, not just their ids, because the stamp that
// was sent decides which marks may go.
asio::awaitable<void> acknowledgeTodoRecords(Store& store, std::vector<TodoSyncRecord> records) {
    if (records.empty()) co_return;
    auto work = [records = std::move(records)](Connection& db) {
        for (const auto& record : records) executeInOrder(db, kTodoSyncAcknowledge, {record.id, record.updatedAt});
    };
    co_await store.write(std::move(work));
}

asio::awaitable<std::vector<std::string>> mergeTodoRecords(Store& store, std::vector<TodoSyncRecord> records) {
    if (records.empty()) co_return std::vector<std::string>{};
    auto work = [records = std::move(records)](Connection& db) { return merge(db, records); };
    co_return co_await store.write(std::move(work));
}

asio::awaitable<std::vector<std::string>> purgeTodoTombstones(Store& store, Timestamp now) {
    auto work = [now](Connection& db) { return purgeTombstones(db, now); };
    co_return co_await store.write(std::move(work));
}

asio::awaitable<void> todoDeletedInCloud(Store& store, std::string id) {
    auto work = [id = std::move(id)](Connection& db) {
        const std::optional<Todo> local = localTodo(db, id);
        if (!local) return;
        if (!local->deletedAt) {
            // The mark gets the row's present stamp and the row is left as it is, so acknowledging
            // that same version clears the mark again.
            executeInOrder(db, kTodoSyncMarkAgain, {id, local->updatedAt.milliseconds});
            return;
        }
        removeTodoRow(db, id);
        // Goes together with the row in one write: a mark left behind would have no row to join
        // and would stay in the table unread.
        executeInOrder(db, kTodoSyncDropMark, {id});
    };
    co_await store.write(std::move(work));
}

asio::awaitable<TodoCloudChanges> prepareTodoSync(Store& store, Timestamp now, std::optional<std::string> cloud) {
    TodoCloudChanges changes;
    // The cloud is copied into the closure, not moved, because the outbox read below needs it too.
    auto purge = [now, cloud](Connection& db) { return purgeTombstones(db, now, cloud); };
    changes.deletes = co_await store.write(std::move(purge));
    try {
        const auto outbox = co_await pendingTodoRecords(store, kTodoPushBatch, cloud);
        for (const auto& record : outbox) changes.saves.push_back(record.id);
    } catch (const std::exception& error) {
        // The purged rows are gone: without their ids their deletions would never reach the cloud.
        storeLogger().error("The to-do outbox could not be read for sync: %{public}s", error.what());
        // The loop may have added some ids before the failure, so the list is emptied: a round
        // gets all its saves or none.
        changes.saves.clear();
    }
    co_return changes;
}

}  // namespace velmo

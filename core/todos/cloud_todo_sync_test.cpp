/*
 * Runs the sync against the fixture's local store and an in-memory cloud that a second device also
 * writes to, checking what is queued, sent, merged and left alone. Tests seed the store or the
 * other device, start the sync, step the engine and then compare its queue, the outbox marks and
 * the stored to-dos. startSync() has to come before any use of engine(), which dereferences sync.
 * Conflict results are handed straight to handleEvent(), so a test can choose each failure code
 * and server copy.
 */
#include "core/todos/cloud_todo_sync.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/todos/todo_merge.hpp"
#include "core/todos/todo_sync_fixture.hpp"
#include "core/todos/todo_sync_store.hpp"
#include "platform/cloud/in_memory_cloud_database.hpp"
#include "platform/defaults/user_defaults.hpp"

namespace velmo {
namespace {

// One hundred days after the epoch in milliseconds, 8,640,000,000, so stamps 91 days earlier are
// still positive.
constexpr std::int64_t kCloudTestNow = 100LL * 86'400'000;
constexpr std::int64_t kCloudTestDay = 86'400'000;

using PendingKind = PendingRecordChange::Kind;

// The zone is spelled out rather than taken from kZone, so changing that constant makes the
// comparisons fail.
PendingRecordChange cloudTestSave(std::string id) {
    return PendingRecordChange{.kind = PendingKind::save, .zone = "Todos", .name = std::move(id)};
}

// A store, defaults and an in-memory cloud with another computer on it; the engine's own timers
// wait an hour, so each test sends and fetches by hand.
class CloudTodoSyncTest : public TodoSyncStoreFixture {
protected:
    // Outlives each sync, so a second startSync() in one test finds the state the first one left.
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    std::shared_ptr<InMemoryCloudDatabase> cloud = std::make_shared<InMemoryCloudDatabase>("here");
    // A second device on the same cloud: what it saves or deletes is what the engine here fetches.
    std::shared_ptr<InMemoryCloudDatabase> other = cloud->device("there");
    // Atomic because the callback runs on worker threads while the test thread reads the count.
    std::atomic<int> remoteChanges{0};
    // Declared last so that this reference is dropped first, while remoteChanges, which the
    // callback reaches through this, still exists.
    std::shared_ptr<CloudTodoSync> sync;

    // Calling it again stands for a restart: a new sync replaces the old one over the same store,
    // defaults and cloud.
    void startSync() {
        sync = CloudTodoSync::make({.store = store,
                                    .defaults = defaults,
                                    .database = cloud,
                                    .clock = [] { return std::chrono::system_clock::time_point(std::chrono::milliseconds(kCloudTestNow)); },
                                    .onRemoteChange = [this] { ++remoteChanges; },
                                    .engine = AsyncRuntime::shared().workers(),
                                    .tasks = AsyncRuntime::shared().workers(),
                                    .sleep = systemSleep(),
                                    .sendDelay = std::chrono::hours(1),
                                    .rescanInterval = std::chrono::hours(1)});
        sync->start();
        // The start registers in a task of its own; one still running when a test sends would
        // queue the sent changes again.
        run(sync->registrationsDone());
        run(sync->engine()->fetchChanges());
    }
    // The reference is good only while sync holds this engine; after another startSync() it must
    // be fetched anew.
    CloudSyncEngine& engine() { return *sync->engine(); }
    // Keeps the queue's order but drops the kind and zone, so a test that cares about deletions
    // compares whole changes instead.
    std::vector<std::string> pendingNames() {
        std::vector<std::string> names;
        for (const auto& change : engine().pendingRecordZoneChanges()) names.push_back(change.name);
        return names;
    }
    // A version another computer saves.
    CloudRecord remote(const Todo& todo, std::string tag = {}) {
        CloudRecord record{.type = "Todo", .name = todo.id, .zone = "Todos", .tag = std::move(tag), .fields = {}};
        CloudTodoSync::fill(record, TodoSyncRecord::from(todo));
        return record;
    }
    // Skips the database, so the cached copies and requeued names come only from what the test
    // puts in the event.
    void handle(CloudSyncEvent::SentRecordZoneChanges sent) { run(sync->handleEvent(CloudSyncEvent{std::move(sent)}, engine())); }
};

TEST_F(CloudTodoSyncTest, AFirstStartQueuesTheZoneAndThe400OldestOutboxRowsAndTheRestOnceAcknowledged) {
    std::vector<Todo> todos;
    // The ids run from t1000 to t1449 with rising stamps, so age order and name order agree and
    // the 400 oldest are t1000 to t1399.
    for (int i = 0; i < 450; ++i) todos.push_back(syncedTodo("t" + std::to_string(1000 + i), kCloudTestNow - 1000 + i));
    save(todos);
    startSync();
    EXPECT_EQ(engine().pendingZoneSaves(), std::vector<std::string>{"Todos"});
    auto names = pendingNames();
    ASSERT_EQ(names.size(), 400U);
    EXPECT_EQ(names.front(), "t1000");
    EXPECT_EQ(names.back(), "t1399");

    run(engine().sendChanges());
    EXPECT_TRUE(engine().pendingZoneSaves().empty());
    EXPECT_TRUE(engine().pendingRecordZoneChanges().empty());
    // Of 450 rows, the 400 that were sent are acknowledged, which leaves 50.
    EXPECT_EQ(count("SELECT COUNT(*) FROM todo_sync_pending"), 50);
    EXPECT_EQ(remoteChanges.load(), 1);  // a sent event always tells
    // The sent rows have left the outbox, so the next registration begins at t1400.
    run(sync->registerPendingChanges());
    names = pendingNames();
    ASSERT_EQ(names.size(), 50U);
    EXPECT_EQ(names.front(), "t1400");

    // The state was kept: a restart queues no zone; a broken one acts as none.
    const auto kept = defaults->value("todos.cloudKitState");
    ASSERT_TRUE(kept && kept->is_string());
    startSync();
    EXPECT_TRUE(engine().pendingZoneSaves().empty());
    // Still a string, so it passes the type check in start() and fails only when decoded.
    defaults->setValue("todos.cloudKitState", "{not json");
    startSync();
    EXPECT_EQ(engine().pendingZoneSaves(), std::vector<std::string>{"Todos"});
}

TEST_F(CloudTodoSyncTest, AnOldUnmarkedTombstoneBecomesACloudDeletion) {
    // With now at day 100 this one was deleted on day 9 and "recent" on day 11, one on each side
    // of the cut-off.
    auto old = syncedTodo("old", kCloudTestNow - 91 * kCloudTestDay);
    old.deletedAt = old.updatedAt;
    auto recent = syncedTodo("recent", kCloudTestNow - 89 * kCloudTestDay);
    recent.deletedAt = recent.updatedAt;
    auto marked = old;
    marked.id = "marked";
    save({old, recent, marked});
    // Without outbox rows these two count as already sent. "marked" is as old as "old" but keeps
    // its row, so its tombstone must be sent before it may be purged.
    write([](Connection& db) { db.execute("DELETE FROM todo_sync_pending WHERE id IN ('old', 'recent')"); });
    startSync();
    // Whichever registration purges the tombstone hands its deletion over, and the start's own
    // may still be on its way.
    const std::vector<PendingRecordChange> expected{cloudTestSave("marked"),
                                                    {.kind = PendingKind::remove, .zone = "Todos", .name = "old"}};
    auto pending = engine().pendingRecordZoneChanges();
    // Polls for at most ten seconds and stops as soon as the queue matches; on a timeout the check
    // below fails and shows the last queue seen.
    for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
         pending != expected && std::chrono::steady_clock::now() < deadline;
         pending = engine().pendingRecordZoneChanges()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(pending, expected);
    EXPECT_FALSE(stored("old"));
    EXPECT_TRUE(stored("recent"));
}

TEST_F(CloudTodoSyncTest, RecordsCarryAllTwelveFieldsAndReadWrongTypesAsAbsent) {
    Todo bare = syncedTodo("bare", 5, "");
    bare.title.reset();
    CloudRecord record{.type = "Todo", .name = "bare", .zone = "Todos", .tag = "3", .fields = {}};
    // Values from an earlier version that the bare to-do lacks; fill() has to clear them, not
    // leave them standing.
    record.fields["title"] = CloudValue{std::string("old title")};
    record.fields["note"] = CloudValue{std::string("old note")};
    record.fields["dueDay"] = CloudValue{std::string("2026-01-01")};
    CloudTodoSync::fill(record, TodoSyncRecord::from(bare));
    // Cleared fields stay as keys holding none, so the map has twelve entries while field()
    // returns null for the absent ones.
    EXPECT_EQ(record.fields.size(), 12U);
    EXPECT_EQ(record.field("title"), nullptr);
    EXPECT_EQ(record.field("note"), nullptr);
    EXPECT_EQ(record.field("dueDay"), nullptr);
    EXPECT_EQ(record.tag, "3");

    auto wrong = record;
    wrong.fields["dueMinute"] = CloudValue{std::string("600")};
    // A key that is missing altogether, as opposed to one set to none, must read as absent too.
    wrong.fields.erase("sortKey");
    const auto read = CloudTodoSync::syncRecord(wrong);
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->dueMinute);
    EXPECT_FALSE(read->sortKey);
    EXPECT_EQ(read->id, "bare");
    // A wrong optional field only reads as absent, but a missing stamp or a foreign type refuses
    // the whole record.
    auto noStamp = record;
    noStamp.fields.erase("updatedAt");
    EXPECT_FALSE(CloudTodoSync::syncRecord(noStamp));
    auto otherType = record;
    otherType.type = "Note";
    EXPECT_FALSE(CloudTodoSync::syncRecord(otherType));
}

TEST_F(CloudTodoSyncTest, OnlyFetchesThatChangedSomethingOrDeletedTellTheOwner) {
    startSync();
    // The zone save queued here has not been sent, so the other device makes the zone itself.
    other->saveZone("Todos");
    run(engine().fetchChanges());  // nothing fetched: not told
    EXPECT_EQ(remoteChanges.load(), 0);

    auto saved = other->modify("Todos", {remote(syncedTodo("a", 10, "From there"))}, {});
    run(engine().fetchChanges());
    EXPECT_EQ(stored("a")->title, "From there");
    EXPECT_EQ(remoteChanges.load(), 1);
    // A to-do that came from the cloud must not enter the outbox, or it would be sent straight
    // back.
    EXPECT_FALSE(mark("a"));

    // The same version again changes nothing and tells nobody.
    (void)other->modify("Todos", {remote(syncedTodo("a", 10, "From there"), saved.saved[0].tag)}, {});
    run(engine().fetchChanges());
    EXPECT_EQ(remoteChanges.load(), 1);
    // A deletion tells even when nothing here had the record.
    (void)other->modify("Todos", {}, {"never-here"});
    run(engine().fetchChanges());
    EXPECT_EQ(remoteChanges.load(), 2);
}

TEST_F(CloudTodoSyncTest, AFailedMergeKeepsTheTokenSoTheChangesComeAgain) {
    startSync();
    other->saveZone("Todos");
    (void)other->modify("Todos", {remote(syncedTodo("a", 10, "Private words"))}, {});
    // Makes every insert into the to-do table fail, so the merge throws inside the fetched event.
    write([](Connection& db) {
        db.execute("CREATE TRIGGER refuse BEFORE INSERT ON todo BEGIN SELECT RAISE(ABORT, 'refused'); END");
    });
    const auto before = engine().state().token;
    run(engine().fetchChanges());
    EXPECT_EQ(engine().state().token, before);
    EXPECT_FALSE(stored("a"));
    // With the trigger gone, a plain second fetch is enough: the token never moved, so the same
    // record arrives again.
    write([](Connection& db) { db.execute("DROP TRIGGER refuse"); });
    run(engine().fetchChanges());
    EXPECT_EQ(stored("a")->title, "Private words");
    EXPECT_NE(engine().state().token, before);
}

TEST_F(CloudTodoSyncTest, ConflictsMergeTheServerCopyAndResendOnlyWhenTheLocalOneIsNewer) {
    // All five are sent at stamp 50 and then edited at 60, so each has an outbox row again when
    // the failures arrive.
    save({syncedTodo("newer-here", 50, "Mine"), syncedTodo("newer-there", 50, "Mine"), syncedTodo("no-copy", 50),
          syncedTodo("no-zone", 50), syncedTodo("other-code", 50)});
    startSync();
    run(engine().sendChanges());
    ASSERT_TRUE(engine().pendingRecordZoneChanges().empty());
    save({syncedTodo("newer-here", 60, "Mine again"), syncedTodo("newer-there", 60, "Mine again"), syncedTodo("no-copy", 60),
          syncedTodo("no-zone", 60), syncedTodo("other-code", 60)});

    // Against the local stamp of 60, the copy at 70 must win and the one at 55 must lose.
    auto serverNewer = remote(syncedTodo("newer-there", 70, "Theirs"), "7");
    auto serverOlder = remote(syncedTodo("newer-here", 55, "Theirs"), "7");
    const int before = remoteChanges.load();
    // One failure for each path: a conflict the local side wins, one the server wins, one without
    // a server copy, a missing zone, and a code the handler leaves alone.
    handle({.saved = {},
            .deleted = {},
            .failed = {{.name = "newer-here", .code = CloudErrorCode::serverRecordChanged, .serverRecord = serverOlder},
                       {.name = "newer-there", .code = CloudErrorCode::serverRecordChanged, .serverRecord = serverNewer},
                       {.name = "no-copy", .code = CloudErrorCode::serverRecordChanged, .serverRecord = std::nullopt},
                       {.name = "no-zone", .code = CloudErrorCode::zoneNotFound, .serverRecord = std::nullopt},
                       {.name = "other-code", .code = static_cast<CloudErrorCode>(4), .serverRecord = std::nullopt}}});
    EXPECT_EQ(remoteChanges.load(), before + 1);
    // "newer-there" is queued although the server won; only the batch finds that it has nothing to
    // send. "other-code" is missing from the queue but keeps its outbox mark for a later
    // registration.
    EXPECT_EQ(pendingNames(), (std::vector<std::string>{"newer-here", "newer-there", "no-copy", "no-zone"}));
    EXPECT_EQ(engine().pendingZoneSaves(), std::vector<std::string>{"Todos"});
    EXPECT_EQ(stored("newer-there")->title, "Theirs");
    EXPECT_FALSE(mark("newer-there"));
    EXPECT_EQ(stored("newer-here")->title, "Mine again");
    EXPECT_TRUE(mark("other-code"));

    // The batch builds the local winner on the server's tag, sends nothing for the server's winner,
    // and leaves the cached copy as the server gave it.
    const auto batch = run(sync->nextRecordZoneChangeBatch(engine()));
    ASSERT_TRUE(batch);
    const auto resent = batch->recordProvider("newer-here");
    ASSERT_TRUE(resent);
    EXPECT_EQ(resent->tag, "7");
    EXPECT_EQ(std::get<std::string>(*resent->field("title")), "Mine again");
    EXPECT_FALSE(batch->recordProvider("newer-there"));
    // Asking twice shows that the provider copies the cached record instead of moving it out; a
    // moved-out copy would lose the tag.
    const auto again = batch->recordProvider("newer-here");
    EXPECT_EQ(again->tag, "7");
}

TEST_F(CloudTodoSyncTest, AChangedCloudDropsTheStateAndKeepsTheOldCloudsToDosHere) {
    save({syncedTodo("first", 10, "Sent to the first cloud")});
    startSync();
    run(engine().sendChanges());
    EXPECT_EQ(count("SELECT COUNT(*) FROM todo WHERE cloud_identity = 'memory'"), 1);
    // "first" is already claimed by the cloud named "memory"; "fresh" has been sent nowhere, so it
    // is free to go to the next one.
    save({syncedTodo("first", 20, "Edited after"), syncedTodo("fresh", 20)});

    cloud->setIdentity("second");
    // The fetch is where the engine notices the new identity and raises the account change.
    run(engine().fetchChanges());
    EXPECT_EQ(engine().state().identity, "second");
    EXPECT_EQ(engine().pendingZoneSaves(), std::vector<std::string>{"Todos"});
    run(sync->registerPendingChanges());
    // "first" has an unsent edit, yet it is held back because it belongs to the other cloud.
    EXPECT_EQ(pendingNames(), std::vector<std::string>{"fresh"});
    run(engine().sendChanges());
    EXPECT_TRUE(mark("first"));  // kept for the cloud it belongs to
    EXPECT_EQ(stored("first")->title, "Edited after");
    // An empty token reads everything from the beginning. Had the edit leaked, the title of
    // "first" would be "Edited after".
    const auto seen = other->fetchChanges({});
    ASSERT_EQ(seen.modifications.size(), 2U);  // "first" once, from the first cloud; "fresh"
    EXPECT_EQ(std::get<std::string>(*seen.modifications[0].field("title")), "Sent to the first cloud");
}

}  // namespace
}  // namespace velmo

/*
 * Runs the sync operations on the fixture's store and compares returned ids, stored rows and marks
 * with exact values. Saving a to-do leaves a mark, so most tests save first, then clear or delete
 * marks, and only then call the operation; the marks found afterwards are its own work. Raw SQL
 * sets up states that ordinary saves do not leave, such as a mark without a row, a refused insert
 * or an unreadable column.
 */
#include "core/todos/todo_sync_store.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/todos/todo_sync_fixture.hpp"

namespace velmo {
namespace {


// In milliseconds; ninety of these make up kTodoTombstoneAge.
constexpr std::int64_t kTombstoneDay = 86'400'000;

class TodoSyncStoreTest : public TodoSyncStoreFixture {
protected:
    // Gives the to-do the form in which another device would send it, without the local subject.
    TodoSyncRecord incoming(const Todo& todo) { return TodoSyncRecord::from(todo); }
};

TEST_F(TodoSyncStoreTest, AParentsTombstoneTombstonesItsLiveStepsWithMarks) {
    save({syncedTodo("p", 1000), syncedStep("s1", "p", 1, 1000), syncedStep("s2", "p", 2, 1000)});
    clearMarks();
    Todo gone = syncedTodo("p", 1000);
    gone.deletedAt = Timestamp{5000};
    gone.updatedAt = Timestamp{5000};
    EXPECT_EQ(run(mergeTodoRecords(store, {incoming(gone)})), (SyncedTodoIDs{"p", "s1", "s2"}));
    // The parent's deletion came from outside and need not be sent back. The steps were deleted
    // here, so each gets a mark, stamped 5000 because that is later than their old 1000.
    EXPECT_EQ(mark("p"), std::nullopt);
    for (const char* step : {"s1", "s2"}) {
        SCOPED_TRACE(step);
        EXPECT_EQ(stored(step)->deletedAt, Timestamp{5000});
        EXPECT_EQ(stored(step)->updatedAt, Timestamp{5000});
        EXPECT_EQ(mark(step), 5000);
    }
}

TEST_F(TodoSyncStoreTest, AStepArrivingUnderADeletedParentIsDeletedAtOnce) {
    Todo parent = syncedTodo("p", 1000);
    parent.deletedAt = Timestamp{4000};
    parent.updatedAt = Timestamp{4000};
    save({parent});
    clearMarks();
    // The step is newer than the parent's deletion (6000 against 4000) and is still deleted. It
    // takes 4000 as its deletion time, but its stamp becomes 6000 + 1, since 4000 would place the
    // tombstone before the version it replaces.
    EXPECT_EQ(run(mergeTodoRecords(store, {incoming(syncedStep("s1", "p", 1, 6000))})), (SyncedTodoIDs{"s1"}));
    EXPECT_EQ(stored("s1")->deletedAt, Timestamp{4000});
    EXPECT_EQ(stored("s1")->updatedAt, Timestamp{6001});  // after the arriving version
    EXPECT_EQ(mark("s1"), 6001);
}

TEST_F(TodoSyncStoreTest, StepTombstonesAtTheLargestStampStayThere) {
    constexpr auto kLargest = std::numeric_limits<std::int64_t>::max();
    save({syncedTodo("p", 1000), syncedStep("s1", "p", 1, 1000)});
    Todo step = syncedStep("s1", "p", 1, kLargest);
    step.createdAt = Timestamp{1000};
    // Brings the stored step to the largest stamp first, so that the deletion below has no higher
    // value to move to.
    ASSERT_EQ(run(mergeTodoRecords(store, {incoming(step)})), (SyncedTodoIDs{"s1"}));
    Todo gone = syncedTodo("p", 1000);
    gone.deletedAt = Timestamp{5000};
    gone.updatedAt = Timestamp{kLargest};
    EXPECT_EQ(run(mergeTodoRecords(store, {incoming(gone)})), (SyncedTodoIDs{"p", "s1"}));
    // One more than this would overflow, so the stamp stays while the deletion time is still set.
    EXPECT_EQ(stored("s1")->updatedAt, Timestamp{kLargest});
    EXPECT_EQ(stored("s1")->deletedAt, Timestamp{5000});
}

TEST_F(TodoSyncStoreTest, ARecordWithNoValidDayMergesWithoutDayOrMinute) {
    // Month 13 makes the day invalid, and the minute 600 goes with it although it is within range.
    const TodoSyncRecord record{.id = "t1", .dueDay = "2026-13-01", .dueMinute = 600, .createdAt = 1, .updatedAt = 2};
    EXPECT_EQ(run(mergeTodoRecords(store, {record})), (SyncedTodoIDs{"t1"}));
    EXPECT_EQ(stored("t1")->dueDay, std::nullopt);
    EXPECT_EQ(stored("t1")->dueMinute, std::nullopt);
}

TEST_F(TodoSyncStoreTest, AFailingRecordLeavesNothingOfItsBatch) {
    // The trigger refuses only the second record, so the first has already been written when the
    // batch fails and must be rolled back.
    write([](Connection& db) {
        db.execute("CREATE TRIGGER refuse BEFORE INSERT ON todo WHEN NEW.id = 'bad' BEGIN SELECT RAISE(ABORT, 'no'); END");
    });
    EXPECT_ANY_THROW(
        (void)run(mergeTodoRecords(store, {incoming(syncedTodo("ok", 1000)), incoming(syncedTodo("bad", 1000))})));
    EXPECT_EQ(stored("ok"), std::nullopt);
    EXPECT_EQ(run(mergeTodoRecords(store, {})), SyncedTodoIDs{});
}

TEST_F(TodoSyncStoreTest, TheOutboxGoesOutOldestMarkFirstAndKeepsLaterSaves) {
    save({syncedTodo("b", 3000), syncedTodo("a", 3000), syncedTodo("c", 1000)});
    // Three marks are waiting and the limit is two: "c" at 1000 goes first, then "a" and "b" tie
    // at 3000 and "b" is left for a later round.
    const auto outbox = run(pendingTodoRecords(store, 2));
    ASSERT_EQ(outbox.size(), 2u);
    EXPECT_EQ(outbox[0].id, "c");
    EXPECT_EQ(outbox[1].id, "a");  // equal marks: by id

    Todo edited = syncedTodo("a", 3000);
    edited = edited.retitled("Call Ann back", Timestamp{4000});
    save({edited});  // between the read and the acknowledgement
    // The outbox still holds "a" as of 3000 while its mark now says 4000, so only the mark of "c"
    // is removed.
    run(acknowledgeTodoRecords(store, outbox));
    EXPECT_EQ(mark("c"), std::nullopt);
    EXPECT_EQ(mark("a"), 4000);
    EXPECT_EQ(mark("b"), 3000);

    // With stamp 1 this mark would head the queue if marks without a row were read.
    write([](Connection& db) { db.execute("INSERT INTO todo_sync_pending (id, updated_at) VALUES ('gone', 1)"); });
    const auto rest = run(pendingTodoRecords(store, 400));
    ASSERT_EQ(rest.size(), 2u);  // the mark without a row is never read
    EXPECT_EQ(mark("gone"), 1);
}

TEST_F(TodoSyncStoreTest, PurgesOnlyOldTombstonesThatWaitForNoSending) {
    // At day 200 the cutoff is day 110: a deletion 91 days ago falls on day 109 and is purged, one
    // 89 days ago falls on day 111 and stays.
    const Timestamp now{200 * kTombstoneDay};
    const auto tombstone = [&](std::string id, std::int64_t daysAgo) {
        Todo todo = syncedTodo(std::move(id), 1000);
        todo.deletedAt = Timestamp{now.milliseconds - daysAgo * kTombstoneDay};
        todo.updatedAt = *todo.deletedAt;
        return todo;
    };
    save({tombstone("old", 91), tombstone("recent", 89), tombstone("waiting", 91), syncedTodo("live", 1000)});
    // "waiting" is as old as "old", so its remaining mark is the only thing that keeps it.
    write([](Connection& db) { db.execute("DELETE FROM todo_sync_pending WHERE id <> 'waiting'"); });
    EXPECT_EQ(run(purgeTodoTombstones(store, now)), SyncedTodoIDs{"old"});
    EXPECT_EQ(stored("old"), std::nullopt);
    for (const char* id : {"recent", "waiting", "live"}) EXPECT_TRUE(stored(id)) << id;
    // Subtracting the age from the smallest clock value would overflow. The unmarked "recent" is
    // still stored and would show up here if the cutoff came out too high.
    EXPECT_EQ(run(purgeTodoTombstones(store, Timestamp{std::numeric_limits<std::int64_t>::min()})), SyncedTodoIDs{});
}

TEST_F(TodoSyncStoreTest, ACloudDeletionSendsALiveRowAgainAndRemovesATombstone) {
    Todo gone = syncedTodo("gone", 1000);
    gone.deletedAt = Timestamp{2000};
    gone.updatedAt = Timestamp{2000};
    save({syncedTodo("live", 1500), gone});
    clearMarks();
    run(todoDeletedInCloud(store, "live"));
    EXPECT_EQ(mark("live"), 1500);
    // Saving again puts the mark back, so the call has both a row and a mark to remove.
    save({gone});
    run(todoDeletedInCloud(store, "gone"));
    EXPECT_EQ(stored("gone"), std::nullopt);
    EXPECT_EQ(mark("gone"), std::nullopt);
    // An unknown id must not create a mark; the one counted below belongs to "live".
    run(todoDeletedInCloud(store, "never"));
    EXPECT_EQ(count("SELECT count(*) FROM todo_sync_pending"), 1);
}

TEST_F(TodoSyncStoreTest, PreparingACloudRoundPurgesThenReadsTheOutbox) {
    const Timestamp now{200 * kTombstoneDay};
    Todo old = syncedTodo("old", 1000);
    old.deletedAt = Timestamp{now.milliseconds - 91 * kTombstoneDay};
    save({old, syncedTodo("b", 2000), syncedTodo("a", 1000)});
    // With its mark the old tombstone would be kept and listed among the saves instead of the
    // deletes.
    write([](Connection& db) { db.execute("DELETE FROM todo_sync_pending WHERE id = 'old'"); });
    EXPECT_EQ(run(prepareTodoSync(store, now)), (TodoCloudChanges{.saves = {"a", "b"}, .deletes = {"old"}}));
}

TEST_F(TodoSyncStoreTest, PurgedIdsReachTheCloudEvenWhenTheOutboxCannotBeRead) {
    const Timestamp now{200 * kTombstoneDay};
    Todo old = syncedTodo("old", 1000);
    old.deletedAt = Timestamp{now.milliseconds - 91 * kTombstoneDay};
    save({old, syncedTodo("a", 1000)});
    // An outbox row whose creation time is text cannot be read back as a to-do.
    write([](Connection& db) {
        db.execute("DELETE FROM todo_sync_pending WHERE id = 'old'");
        db.execute("UPDATE todo SET created_at = 'not a time' WHERE id = 'a'");
    });
    // Proves that the read really fails, so the next line does go through the error path. The
    // purge still works because it reads only the id and cloud of old tombstones, never the
    // damaged column.
    ASSERT_ANY_THROW((void)run(pendingTodoRecords(store, 400)));
    EXPECT_EQ(run(prepareTodoSync(store, now)), (TodoCloudChanges{.saves = {}, .deletes = {"old"}}));
}

}  // namespace
}  // namespace velmo

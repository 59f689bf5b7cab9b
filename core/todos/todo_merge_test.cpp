/*
 * Tests the choice between two versions of one to-do, first through the store and then on the bare
 * decision. The store half saves a local version, merges an incoming one and looks at the row, the
 * reported ids and the mark that waits to be sent. The other half asks `incomingWins` in both
 * directions, since two devices settle only if exactly one direction wins.
 */
#include "core/todos/todo_merge.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/todos/todo_sync_fixture.hpp"
#include "core/todos/todo_sync_store.hpp"

namespace velmo {
namespace {

class TodoMergeTest : public TodoSyncStoreFixture {};

// Id and creation stamp are fixed, so two records of equal stamp differ only in the title or in
// what a lambda below adds.
TodoSyncRecord recordAt(std::int64_t stamp, std::string title = "Call Ann") {
    return TodoSyncRecord{.id = "t1", .title = std::move(title), .createdAt = 1000, .updatedAt = stamp};
}

// Each row: the local version saved (with its mark), then the incoming one merged.
TEST_F(TodoMergeTest, AppliesTheWinnerAndDropsTheMarksItOutdates) {
    // Reuses the record's own stamp for the deletion and leaves `updatedAt` alone, so the two
    // versions still tie.
    const auto deleted = [](TodoSyncRecord record) {
        record.deletedAt = record.updatedAt;
        return record;
    };
    const auto completed = [](TodoSyncRecord record) {
        record.completedAt = record.updatedAt;
        return record;
    };
    const struct {
        const char* name;
        TodoSyncRecord local, incoming;
        bool applied;
    } cases[] = {
        {"newer incoming", recordAt(2000), recordAt(3000, "Call Ann back"), true},
        {"older incoming", recordAt(3000), recordAt(2000, "Call Ann back"), false},
        {"identical", recordAt(2000), recordAt(2000), false},
        {"deleted incoming wins the tie", recordAt(2000), deleted(recordAt(2000)), true},
        {"deleted local wins the tie", deleted(recordAt(2000)), recordAt(2000), false},
        {"completed incoming wins the tie", recordAt(2000), completed(recordAt(2000)), true},
        {"completed local wins the tie", completed(recordAt(2000)), recordAt(2000), false},
        {"deletion goes before completion", deleted(recordAt(2000)), completed(recordAt(2000)), false},
        {"greater text wins the tie", recordAt(2000, "Call Ann"), recordAt(2000, "Call Bob"), true},
        {"smaller text loses the tie", recordAt(2000, "Call Bob"), recordAt(2000, "Call Ann"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share the id "t1". A row left by the one before could be stamped at or above
        // the next local version, and `saveTodos` would then move that version's stamp.
        write([](Connection& db) { db.execute("DELETE FROM todo"); });
        clearMarks();
        save({c.local.todo("Kept subject")});
        const auto changed = run(mergeTodoRecords(store, {c.incoming}));
        const auto winner = c.applied ? c.incoming : c.local;
        EXPECT_EQ(TodoSyncRecord::from(*stored("t1")), winner);
        // The kept subject is handed over beside the record and must survive even when the
        // incoming version replaces the rest.
        EXPECT_EQ(stored("t1")->subjectLocal, "Kept subject");
        EXPECT_EQ(changed, c.applied ? std::vector<std::string>{"t1"} : std::vector<std::string>{});
        // A local version that lost is not sent; one that stayed keeps its mark and goes next round.
        EXPECT_EQ(mark("t1"), c.applied ? std::nullopt : std::optional<std::int64_t>(c.local.updatedAt));
    }
}

TEST(TodoMerge, EveryDeviceSettlesOnTheSameVersion) {
    const auto withSortKey = [](double key) {
        return TodoSyncRecord{.id = "t1", .title = "Call", .createdAt = 1, .updatedAt = 5, .sortKey = key};
    };
    const auto titled = [](std::string title) {
        return TodoSyncRecord{.id = "t1", .title = std::move(title), .createdAt = 1, .updatedAt = 5};
    };
    // Both sides are stamped 5 and neither is deleted or completed, so the decision falls through
    // to the JSON text.
    const struct {
        const char* name;
        TodoSyncRecord a, b;
    } pairs[] = {
        {"non-ASCII titles", titled("Über"), titled("Uber")},
        {"quotes and control characters", titled("\"a\""), titled("a\n")},
        {"sort keys 0.1 and 1.5", withSortKey(0.1), withSortKey(1.5)},
        {"sort keys 1.5 and 1e21", withSortKey(1.5), withSortKey(1e21)},
        {"a title against none", titled("x"), TodoSyncRecord{.id = "t1", .createdAt = 1, .updatedAt = 5}},
    };
    for (const auto& pair : pairs) {
        SCOPED_TRACE(pair.name);
        const bool aWins = TodoMerge::incomingWins(pair.a, pair.b);
        // One device holds `a` and receives `b`, the other the reverse; with exactly one winner
        // both end on the same version.
        EXPECT_NE(aWins, TodoMerge::incomingWins(pair.b, pair.a));
        EXPECT_EQ(aWins, pair.b.jsonText() < pair.a.jsonText());
    }
    // Canonically equivalent texts are one text: neither replaces the other.
    EXPECT_FALSE(TodoMerge::incomingWins(titled("Cafe\u0301"), titled("Caf\u00E9")));
    // An e with a combining accent and the single accented letter compose to the same text, and a
    // strict less-than is false both ways.
    EXPECT_FALSE(TodoMerge::incomingWins(titled("Caf\u00E9"), titled("Cafe\u0301")));
    EXPECT_TRUE(TodoMerge::incomingWins(titled("x"), std::nullopt));
}

}  // namespace
}  // namespace velmo

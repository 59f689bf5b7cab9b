/*
 * Runs the loader against a real store and checks the marks it builds, then questions those marks
 * at chosen moments. Times are milliseconds from one fixed base, and the moment asked about is
 * passed in, so no test has to sleep or depend on the clock. Each test adds its rows first and
 * loads afterwards, since loaded marks are a snapshot that later rows do not change.
 */
#include "ui/sources/local_action_marks.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/store/store_fixture.hpp"
#include "core/store/timestamp.hpp"

namespace velmo {
namespace {

using MarksDate = LocalActionMarks::Date;

// 10:00:00.000 on a fixed day, plus the given milliseconds.
MarksDate marksAt(std::int64_t milliseconds) {
    return Timestamp{1'780'000'000'000 + milliseconds}.date();
}

class LocalActionMarksTest : public StoreFixture {
protected:
    // The account defaults to "a", which the lookups must name too, because a mark is keyed by
    // account and thread together.
    void addAction(const std::string& id, const std::string& kind, std::optional<std::string> thread,
                   const std::string& state, std::int64_t createdMilliseconds, const std::string& account = "a") {
        write([&](Connection& db) {
            db.execute("INSERT INTO pending_action (id, account_id, kind, thread_id, created_at, state) "
                       "VALUES (:id, :account, :kind, :thread, :created, :state)",
                       {{":id", id}, {":account", account}, {":kind", kind}, {":thread", thread},
                        {":created", Timestamp::fromDate(marksAt(createdMilliseconds)).milliseconds},
                        {":state", state}});
        });
    }
    LocalActionMarks loadMarks() {
        return read([](Connection& db) { return loadLocalActionMarks(db); });
    }
};

// Each row is kept out by a different condition of the query: the first is a send, the second has
// no thread, the third is done.
TEST_F(LocalActionMarksTest, NoOpenActionsMarkNothing) {
    addAction("1", "send", "t1", "queued", 0);
    addAction("2", "archive", std::nullopt, "queued", 0);
    addAction("3", "archive", "t2", "done", 0);
    const LocalActionMarks marks = loadMarks();
    EXPECT_TRUE(marks.marks.empty());
    // A minute is far past the reveal delay, so synced here means there is no mark, not that the
    // wait is still short.
    EXPECT_EQ(marks.localState({"a", "t1"}, marksAt(60'000)), ThreadLocalState::synced);
    EXPECT_EQ(marks.nextReveal(marksAt(0)), std::nullopt);
}

TEST_F(LocalActionMarksTest, QueuedActionTurnsPendingAfterOneAndAHalfSeconds) {
    addAction("1", "archive", "t1", "queued", 0);
    const LocalActionMarks marks = loadMarks();
    // The cases sit on both sides of the limit: 1499 ms is still synced and 1500 ms is already
    // pending.
    const struct {
        std::int64_t at;
        ThreadLocalState expected;
    } cases[] = {{1'400, ThreadLocalState::synced}, {1'499, ThreadLocalState::synced},
                 {1'500, ThreadLocalState::pending}, {9'000, ThreadLocalState::pending}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at);
        EXPECT_EQ(marks.localState({"a", "t1"}, marksAt(c.at)), c.expected);
    }
    EXPECT_EQ(marks.localState({"b", "t1"}, marksAt(9'000)), ThreadLocalState::synced);  // another account's thread
    // Created at 0, so the reveal falls at 0 + 1500 ms, which is still ahead at 1000 ms.
    EXPECT_EQ(marks.nextReveal(marksAt(1'000)), marksAt(1'500));
    // At 1500 ms the thread is already pending and no later change is due.
    EXPECT_EQ(marks.nextReveal(marksAt(1'500)), std::nullopt);
}

TEST_F(LocalActionMarksTest, FailedBeatsQueuedAndOldestOpenActionCounts) {
    addAction("1", "trash", "t1", "failed", 0);
    addAction("2", "archive", "t1", "queued", 100);
    addAction("3", "archive", "t2", "queued", 5'000);
    addAction("4", "markRead", "t2", "running", 2'000);
    addAction("5", "markRead", "t2", "done", 1'000);
    const LocalActionMarks marks = loadMarks();

    // The time is 100, from the queued action; the failed one, though older, only sets the flag.
    EXPECT_EQ(marks.marks.at({"a", "t1"}), (LocalActionMarks::Mark{marksAt(100), true}));
    // The running action at 2000 wins over the queued one at 5000, and the done one at 1000 does
    // not count.
    EXPECT_EQ(marks.marks.at({"a", "t2"}), (LocalActionMarks::Mark{marksAt(2'000), false}));
    // Asked at 0, before the queued action even exists: a failure shows without any delay.
    EXPECT_EQ(marks.localState({"a", "t1"}, marksAt(0)), ThreadLocalState::failed);
    // The failed thread takes no part: t2 reveals at 3.5 s, though t1's queued action would at 1.6 s.
    EXPECT_EQ(marks.nextReveal(marksAt(0)), marksAt(3'500));
}

}  // namespace
}  // namespace velmo

/*
 * Checks undo, requeue and dismissal against a store that the fixture provides. A typical test
 * stores threads, writes an action through the fixture, then forces the resulting pending rows
 * into the state the queue would have left them in. It then runs the function under test and
 * compares the remaining rows with the thread's inbox flag, labels and snooze. No queue runs here,
 * so a state set by hand brings no rollback with it unless the test applies one itself.
 */
#include "core/actions/thread_action_undo.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/actions/action_error.hpp"
#include "core/actions/action_payload.hpp"
#include "core/actions/local_action_fixture.hpp"
#include "core/store/json_column.hpp"

namespace velmo {
namespace {

// The helpers run each call inside the fixture's write(), because the functions under test expect
// their caller to hold the write transaction.
class ThreadActionUndoTest : public LocalActionFixture {
protected:
    // Changes only state and attempts; the payload and the thread's local change stay as the
    // action wrote them. The row must exist, since the fetched optional is dereferenced unchecked.
    void setRow(const std::string& id, ActionState state, std::int64_t attempts) {
        write([&](Connection& db) {
            PendingAction row = *MailRecords::fetchByKey<PendingAction>(db, {id});
            row.state = state;
            row.attempts = attempts;
            MailRecords::update(db, row);
        });
    }
    void deleteRow(const std::string& id) {
        write([&](Connection& db) { (void)MailRecords::deleteByKey<PendingAction>(db, {id}); });
    }
    // By default the undo happens at the moment the action was written, well before the deadline;
    // only the deadline test passes another time.
    std::set<std::string> undo(const ActionReceipt& receipt, Timestamp now = kLocalActionNow) {
        return write([&](Connection& db) {
            return ThreadActionUndo::undoReceipt(db, receipt, ActionLabels::gmail(), now, kLocalActionWindow);
        });
    }
    std::set<std::string> requeue(const std::vector<std::string>& ids, Timestamp now) {
        return write([&](Connection& db) { return ThreadActionUndo::requeueFailed(db, ids, ActionLabels::gmail(), now); });
    }
};

// One request covers six threads, one for each way undo can find a row. A queued row is deleted in
// both cases, but with 0 attempts its inverse is applied, while with 2 attempts a reverse action
// is written instead.
TEST_F(ThreadActionUndoTest, FollowsEachRowsStateLastThreadFirst) {
    const struct {
        const char* thread;
        std::optional<ActionState> state;  // absent: the row was purged
        std::int64_t attempts;
        bool rowKept;
        bool reverseQueued;
    } cases[] = {
        {"never tried", ActionState::queued, 0, false, false},
        {"waiting for a retry", ActionState::queued, 2, false, true},
        {"running", ActionState::running, 1, true, true},
        {"done", ActionState::done, 1, true, true},
        {"failed", ActionState::failed, 8, false, false},
        {"purged", std::nullopt, 0, false, true},
    };
    std::vector<ThreadRef> targets;
    for (const auto& c : cases) {
        // The labels are given out of order on purpose of the checks below, which expect them back
        // as INBOX, L1, L2.
        storeThread("a1", c.thread, true, {"INBOX", "L2", "L1"});
        targets.push_back({"a1", c.thread});
    }
    const ActionReceipt receipt = writeAction({MailAction::Archive{}}, targets);
    ASSERT_EQ(receipt.entries.size(), std::size(cases));
    // Case i is paired with entry i, so this relies on the receipt listing its entries in the
    // order of the targets.
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        if (!cases[i].state) {
            deleteRow(receipt.entries[i].actionID);
        } else {
            setRow(receipt.entries[i].actionID, *cases[i].state, cases[i].attempts);
        }
    }

    // Four reverse actions are queued, but they share one account, so the set holds a single
    // entry.
    EXPECT_EQ(undo(receipt), (std::set<std::string>{"a1"}));

    const std::vector<PendingAction> rows = pendingRows();
    std::vector<std::string> kept;
    std::vector<std::string> reversed;
    for (const PendingAction& row : rows) {
        const ActionPayload payload = *actionPayload(row);
        // Rows of the original request carry the receipt's id as their group; the remaining rows
        // are those the undo wrote.
        if (payload.group == receipt.id) {
            kept.push_back(*row.threadID);
            continue;
        }
        reversed.push_back(*row.threadID);
        // The reverse of an archive is a move to the inbox that carries the labels recorded in the
        // receipt entry, so L1 and L2 return along with INBOX.
        EXPECT_EQ(payload.action, MailAction{MailAction::MoveToInbox{}});
        EXPECT_EQ(payload.inboxLabelIDs, (std::vector<std::string>{"INBOX", "L1", "L2"}));
        EXPECT_EQ(row.createdAt, kLocalActionNow);
    }
    // Running and done rows stay because undo only queues a reverse behind them. The two queued
    // rows and the failed one are deleted, and the purged one was gone beforehand.
    EXPECT_EQ(kept, (std::vector<std::string>{"running", "done"}));
    // Written last thread first.
    EXPECT_EQ(reversed, (std::vector<std::string>{"purged", "done", "running", "waiting for a retry"}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.thread);
        // Withdrawn or reversed, the thread is back in the inbox with its labels; a failed row was
        // rolled back by the queue, which this store never saw, so it stays archived here.
        const bool back = c.state != ActionState::failed;
        EXPECT_EQ(thread("a1", c.thread)->inInbox, back);
        const std::vector<std::string> labelsBack{"INBOX", "L1", "L2"};
        EXPECT_EQ(threadLabels("a1", c.thread), back ? labelsBack : std::vector<std::string>{});
    }
}

// The deadline is inclusive: undo throws only when undoableUntil is less than now, so one
// millisecond later fails and the exact time succeeds.
TEST_F(ThreadActionUndoTest, RefusesOneMillisecondPastTheDeadline) {
    storeThread("a1", "t1", true, {"INBOX"});
    const ActionReceipt receipt = writeAction({MailAction::Archive{}}, {{"a1", "t1"}});
    const std::vector<PendingAction> before = pendingRows();
    try {
        (void)undo(receipt, Timestamp{receipt.undoableUntil.milliseconds + 1});
        ADD_FAILURE() << "undone after the deadline";
    } catch (const ActionError& error) {
        EXPECT_EQ(error, ActionError::undoExpired());
        EXPECT_STREQ(error.what(), "This can no longer be undone.");
    }
    // The check comes before any write, so the row is still pending and the thread still archived
    // after the throw.
    EXPECT_EQ(pendingRows(), before);
    EXPECT_FALSE(thread("a1", "t1")->inInbox);

    // At the deadline itself the undo goes ahead.
    EXPECT_EQ(undo(receipt, receipt.undoableUntil), std::set<std::string>{});
    // The row was never tried, so it is withdrawn and the inverse puts the thread back. No reverse
    // action is queued, hence the empty account set above.
    EXPECT_TRUE(pendingRows().empty());
    EXPECT_TRUE(thread("a1", "t1")->inInbox);
}

// An unsubscribe entry has no undo action. Withdrawing an untried row still restores the thread,
// but once the row is running there is nothing to queue against it.
TEST_F(ThreadActionUndoTest, UnsubscribeIsWithdrawnWithinTheWindowAndNeverReversed) {
    for (const char* id : {"t1", "t2"}) {
        storeThread("a1", id, true, {"INBOX"});
        storeMessage("a1", id, std::string("m-") + id, {{"List-Unsubscribe", "<mailto:leave@list.example>"}});
    }
    const ActionReceipt first = writeAction({MailAction::Unsubscribe{}}, {{"a1", "t1"}});
    EXPECT_EQ(undo(first), std::set<std::string>{});
    EXPECT_TRUE(pendingRows().empty());
    EXPECT_TRUE(thread("a1", "t1")->inInbox);

    const ActionReceipt second = writeAction({MailAction::Unsubscribe{}}, {{"a1", "t2"}}, "request-2");
    // A running row is neither withdrawn nor reversed, so undo leaves both the row and the
    // archived thread as they are and returns no account.
    setRow(second.entries[0].actionID, ActionState::running, 1);
    EXPECT_EQ(undo(second), std::set<std::string>{});
    EXPECT_EQ(pendingRows().size(), 1u);
    EXPECT_FALSE(thread("a1", "t2")->inInbox);
}

// Unsnoozing deletes the snooze row, and its inverse carries only the wake time. Undo therefore
// has to fill the labels to restore from the receipt entry after the inverse has recreated the
// row.
TEST_F(ThreadActionUndoTest, UndoingAnUnsnoozeKeepsTheLabelsItsWakeGivesBack) {
    storeThread("a1", "t1", true, {"INBOX", "L1"});
    (void)writeAction({MailAction::Snooze{Timestamp{9'000}}}, {{"a1", "t1"}});
    // Taken before the unsnooze, so the later comparison covers the whole record and not just the
    // wake time of 9000.
    const std::optional<SnoozeRecord> snoozed = snooze("a1", "t1");
    const ActionReceipt unsnooze = writeAction({MailAction::Unsnooze{}}, {{"a1", "t1"}}, "request-2");
    EXPECT_EQ(threadLabels("a1", "t1"), (std::vector<std::string>{"INBOX", "L1"}));

    EXPECT_EQ(undo(unsnooze), std::set<std::string>{});
    EXPECT_EQ(snooze("a1", "t1"), snoozed);
    // The inverse takes INBOX and L1 off again and gives back the snooze label that the unsnooze
    // removed.
    EXPECT_EQ(threadLabels("a1", "t1"), (std::vector<std::string>{"Label_Snoozed"}));
    EXPECT_FALSE(thread("a1", "t1")->inInbox);
}

TEST_F(ThreadActionUndoTest, RequeueAppliesTheChangeAgainAndDismissDeletesOnlyFailures) {
    storeThread("a1", "kept", true, {});
    storeThread("a1", "gone", true, {});
    const ActionReceipt receipt = writeAction({MailAction::AddLabel{"L3"}}, {{"a1", "kept"}, {"a1", "gone"}});
    const std::string kept = receipt.entries[0].actionID;
    const std::string gone = receipt.entries[1].actionID;
    // The queue gave both up and rolled them back; one thread has left the store since.
    write([&](Connection& db) {
        for (const ActionReceipt::Entry& entry : receipt.entries) {
            PendingAction row = *MailRecords::fetchByKey<PendingAction>(db, {entry.actionID});
            ActionPayload payload = *actionPayload(row);
            (void)payload.inverse.apply(db, "a1", *row.threadID, ActionLabels::gmail());
            // Failure, attempts and notBefore all get values that differ from a fresh row, so the
            // checks below can tell that requeueing reset each of them.
            payload.failure = ActionFailureReason::refused;
            row.payload = encodeActionPayloadColumn(payload);
            row.state = ActionState::failed;
            row.attempts = 8;
            row.notBefore = Timestamp{5};
            MailRecords::update(db, row);
        }
        // With the thread row gone, applying the forward patch returns nothing, and the requeued
        // action must keep the inverse it already had.
        db.execute("DELETE FROM thread WHERE id = 'gone'");
    });
    storeThread("a2", "other", true, {});
    const ActionReceipt queued = writeAction({MailAction::AddLabel{"L3"}}, {{"a2", "other"}}, "request-2");
    const std::vector<PendingAction> before = pendingRows();

    const Timestamp later{kLocalActionNow.milliseconds + 60'000};
    // The unknown id and the still queued row are skipped, so a2 is not among the returned
    // accounts.
    EXPECT_EQ(requeue({"unknown", queued.entries[0].actionID, gone, kept}, later), std::set<std::string>{"a1"});
    const std::vector<PendingAction> rows = pendingRows();
    EXPECT_EQ(rows[2], before[2]);  // the queued row is left alone
    for (const PendingAction& row : {rows[0], rows[1]}) {
        SCOPED_TRACE(row.id);
        EXPECT_EQ(row.state, ActionState::queued);
        EXPECT_EQ(row.attempts, 0);
        EXPECT_EQ(row.createdAt, later);
        EXPECT_EQ(row.notBefore, std::nullopt);
        const ActionPayload payload = *actionPayload(row);
        EXPECT_EQ(payload.failure, std::nullopt);
        // Both rows end with the same inverse by different routes: for the kept thread it is
        // computed afresh when L3 is added again, for the gone one it is the stored value.
        EXPECT_EQ(payload.inverse, (ThreadPatch{.removeLabelIDs = {"L3"}}));
    }
    EXPECT_EQ(threadLabels("a1", "kept"), (std::vector<std::string>{"L3"}));

    // Only the failed row may be deleted. The running row and the unknown id do not count, so the
    // result is 1 and two rows remain: the running one and the one for a2.
    setRow(kept, ActionState::running, 1);
    setRow(gone, ActionState::failed, 8);
    const auto dismissed = write([&](Connection& db) { return ThreadActionUndo::dismissFailed(db, {kept, gone, "unknown"}); });
    EXPECT_EQ(dismissed, 1);
    EXPECT_EQ(pendingRows().size(), 2u);
}

}  // namespace
}  // namespace velmo

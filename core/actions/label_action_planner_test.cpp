/*
 * Checks the store side of label actions by seeding accounts, labels, threads and queue rows,
 * running a planner call through the fixture's write or read helper, and comparing the
 * pending_action rows, the returned receipt and the local tables. The tests do not run the queued
 * steps, so one that needs a later state of a step writes that state into its row. One fixture
 * holds bare queue rows for the override and failure lists; another holds a small mailbox for
 * planning, which the undo tests extend. Receipts made by planning are handed on to undo. Times
 * are passed in as fixed values, so deadlines come out as exact numbers.
 */
#include "core/actions/label_action_planner.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/actions/action_error.hpp"
#include "core/actions/detail/labelled_thread.hpp"
#include "core/actions/label_action_error.hpp"
#include "core/actions/label_action_failure.hpp"
#include "core/actions/label_action_payload.hpp"
#include "core/store/inbox_label_record.hpp"
#include "core/store/json_column.hpp"
#include "core/store/mail_label.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/pending_action.hpp"
#include "core/store/space_definition.hpp"
#include "core/store/store_fixture.hpp"
#include "core/store/system_labels.hpp"
#include "core/store/thread_label.hpp"

namespace velmo {
namespace {

// Two accounts are needed so that rows of a2 can show that a1's result leaves them out. The
// failure list tests build on this fixture too.
class PendingLabelOverridesTest : public StoreFixture {
protected:
    void SetUp() override {
        addAccount("a1", "ann@example.com");
        addAccount("a2", "bob@example.com");
    }

    // Rows are inserted in call order, so rowid follows it.
    void queueRow(const std::string& id, const std::string& accountID, std::optional<std::string> payload,
                  std::int64_t createdAt, ActionState state = ActionState::queued, ActionKind kind = ActionKind::label) {
        // Payload is taken as raw text and kind and state as arguments, so a test can store
        // combinations that planning would not queue, such as a broken payload or an archive row
        // holding a rename.
        write([&](Connection& db) {
            MailRecords::insert(db, PendingAction{.id = id,
                                                  .accountID = accountID,
                                                  .kind = kind,
                                                  .payload = std::move(payload),
                                                  .createdAt = Timestamp{createdAt},
                                                  .state = state});
        });
    }
    // Only the change and the label name are set; the payload's own kind keeps its default even
    // for a delete or merge. The overrides expected below therefore have to come from the change
    // itself.
    static std::string payloadOf(LabelChange change) {
        return encodeLabelActionPayloadColumn(LabelActionPayload{.change = std::move(change), .labelName = "Old"});
    }
    static std::string renameTo(const std::string& labelID, const std::string& name) {
        return payloadOf(LabelChange{LabelChange::Rename{labelID, name}});
    }
};

// Covers the order of the fold, the two kinds of change that add something, and the filters on
// state, account, payload and row kind.
TEST_F(PendingLabelOverridesTest, FoldsTheAccountsOpenRenamesAndDeletesInQueueOrder) {
    // Inserted out of time order: the later rename wins by created_at, not by insertion.
    queueRow("r2", "a1", renameTo("L1", "Name B"), 200, ActionState::running);
    // Inserted after r2 but created at 100 against its 200. Sorted by time the fold sees Name A,
    // then Name B, and L1 ends as Name B; insertion order would leave Name A.
    queueRow("r1", "a1", renameTo("L1", "Name A"), 100);
    // Same millisecond: the row queued later wins, whatever its id.
    queueRow("z", "a1", renameTo("L2", "First"), 300);
    // Rows z and a tie at 300, so rowid decides and Second wins. Breaking the tie by id would put
    // a before z and leave First.
    queueRow("a", "a1", renameTo("L2", "Second"), 300);
    queueRow("d1", "a1", payloadOf(LabelChange{LabelChange::Delete{"L3"}}), 400);
    queueRow("m1", "a1", payloadOf(LabelChange{LabelChange::Merge{"L4", "L5"}}), 500);
    // The merge and this relabel both name L4 and L5, yet neither label may show up in the result.
    queueRow("x1", "a1", payloadOf(LabelChange{LabelChange::Relabel{{ThreadLabelChange{"t1", {"L4"}, {"L5"}}}}}), 600);
    // None of these counts.
    queueRow("done", "a1", renameTo("L6", "Done"), 700, ActionState::done);
    // A failed delete has already been rolled back, so L7 must not be hidden as deleted.
    queueRow("failed", "a1", payloadOf(LabelChange{LabelChange::Delete{"L7"}}), 800, ActionState::failed);
    // Newer than both renames of L1 in a1, so it would replace Name B if rows were not filtered by
    // account.
    queueRow("other", "a2", renameTo("L1", "Other account"), 900);
    // Cut-off JSON has to be skipped without throwing, or one bad row would cost the account its
    // other overrides.
    queueRow("broken", "a1", "{\"kind\":", 1'000);
    // The payload decodes as a proper rename; only the row's kind keeps it out, so the filter has
    // to look at the row.
    queueRow("thread", "a1", renameTo("L8", "Not a label action"), 1'100, ActionState::queued, ActionKind::archive);

    const auto overrides = read([](Connection& db) { return LabelActionPlanner::pendingLabelOverrides(db, "a1"); });
    // Whole containers are compared, so a stray entry for L6, L7 or L8 fails here just as a
    // missing one does.
    EXPECT_EQ(overrides.renames, (std::map<std::string, std::string>{{"L1", "Name B"}, {"L2", "Second"}}));
    EXPECT_EQ(overrides.deletions, (std::set<std::string>{"L3"}));
}

constexpr Timestamp kPlannerTestNow{50'000};
// This is 10 000.999999 ms. Cut to whole milliseconds and added to 50 000 it gives the deadline 60
// 000 used below; rounding up would give 60 001.
constexpr std::chrono::nanoseconds kPlannerTestWindow{10'000'999'999};  // truncates to 10 000 ms

// Used both to seed the store and as the expected value when a deleted label is kept for
// restoring, so both sides are built alike.
MailLabel plannerTestLabel(const std::string& accountID, const std::string& id, const std::string& name,
                           LabelType type = LabelType::user, std::optional<LabelRole> role = std::nullopt) {
    return MailLabel{.accountID = accountID, .id = id, .name = name, .type = type, .role = role};
}

// Travel (L1) is on t1 and t2, Work (L2) on t2 only, Empty (L3) on nothing; Travel feeds the fyi
// stack, and the space "trips" has a rule naming Travel.
class LabelPlanningTest : public StoreFixture {
protected:
    // INBOX, S1 and Z1 are there to be refused as not being plain user labels. L9 in a2 shares the
    // name Work with L2, which decides whether a space rule may drop that name. Thread t2 carries
    // both L1 and L2, the overlap a merge has to handle.
    void SetUp() override {
        addAccount("a1", "ann@example.com");
        addAccount("a2", "bob@example.com");
        write([](Connection& db) {
            for (const MailLabel& label :
                 {plannerTestLabel("a1", "L1", "Travel"), plannerTestLabel("a1", "L2", "Work"),
                  plannerTestLabel("a1", "L3", "Empty"), plannerTestLabel("a1", "INBOX", "INBOX", LabelType::system),
                  plannerTestLabel("a1", "S1", "Spaces/Trips", LabelType::user, LabelRole::space),
                  plannerTestLabel("a1", "Z1", "Snoozed", LabelType::user, LabelRole::snoozed),
                  plannerTestLabel("a2", "L9", "Work")}) {
                MailRecords::insert(db, label);
            }
            MailRecords::insert(db, InboxLabelRecord{.accountID = "a1", .labelID = "L1", .stack = Stack::fyi});
            SpaceDefinition(MailSpace{.id = "trips", .name = "Trips", .icon = "", .sortOrder = 0},
                            std::vector<SpaceRule::Content>{{.kind = SpaceRuleKind::label, .value = "Travel"},
                                                            {.kind = SpaceRuleKind::label, .value = "Work"}})
                .save(db);
        });
        storeThread("t1", {"L1"});
        storeThread("t2", {"L1", "L2"});
    }

    void storeThread(const std::string& id, const std::vector<std::string>& labelIDs) {
        write([&](Connection& db) { writeLabelledThread(db, id, labelIDs); });
    }

    // A refusal thrown by the step has to come out of write() with its type intact, since the
    // refusal test catches LabelActionError here.
    LabelReceipt plan(const std::function<LabelReceipt(Connection&)>& step) { return write(step); }
    // Rowid order is the order of queueing: a merge comes before its delete, and a compensating
    // action after the row it reverses. Tests index into the result on that basis.
    std::vector<PendingAction> rows() {
        return read([](Connection& db) {
            return db.fetchAll("SELECT * FROM pending_action ORDER BY rowid", {}, PendingAction::fromRow);
        });
    }
    std::vector<std::string> texts(const std::string& sql) {
        return read([&](Connection& db) { return db.fetchAll(sql, {}, [](const Row& row) { return row.text(0); }); });
    }
};

// Some requests have two faults at once to pin down which check comes first. An unknown label with
// an empty name reports the missing label, and merging the unknown L404 into itself reports
// sameLabel.
TEST_F(LabelPlanningTest, RefusesInOrderWritingNothing) {
    using Step = std::function<LabelReceipt(Connection&)>;
    const SystemLabels& system = SystemLabels::gmail();
    // The returned step copies both strings, because it runs later from the table, when this
    // call's parameters are gone. The system labels can be held by reference as they live as long
    // as the test.
    const auto renaming = [&](std::string labelID, std::string name) -> Step {
        return [=, &system](Connection& db) {
            return LabelActionPlanner::rename(db, "a1", labelID, name, system, kPlannerTestNow, kPlannerTestWindow);
        };
    };
    // The clashing request further down differs from this name in the second byte of each
    // non-ASCII letter, 84 against A4 and 96 against B6. Folding only ASCII letters would miss the
    // clash.
    write([](Connection& db) { MailRecords::insert(db, plannerTestLabel("a1", "L4", "\xC3\x84rzte/\xC3\x96l")); });
    const struct {
        Step step;
        LabelActionError expected;
    } cases[] = {
        {renaming("L404", ""), LabelActionError::labelMissing()},
        {renaming("INBOX", "Mail"), LabelActionError::labelMissing()},
        {renaming("S1", "Holidays"), LabelActionError::labelMissing()},
        {renaming("Z1", "Later"), LabelActionError::labelMissing()},
        {renaming("L1", " \n\t\u00a0"), LabelActionError::emptyName()},
        {renaming("L1", "  Travel\n"), LabelActionError::sameName()},
        {renaming("L1", "Snoozed"), LabelActionError::reservedName()},
        {renaming("L1", "Spaces/Work"), LabelActionError::reservedName()},
        // The clash is found in any letter case and reported with the stored name.
        {renaming("L1", "wORK"), LabelActionError::nameTaken("Work")},
        {renaming("L1", "\xC3\xA4RZTE/\xC3\xB6L"), LabelActionError::nameTaken("\xC3\x84rzte/\xC3\x96l")},
        {[&](Connection& db) {
             return LabelActionPlanner::merge(db, "a1", "L404", "L404", true, system, kPlannerTestNow, kPlannerTestWindow);
         },
         LabelActionError::sameLabel()},
        {[&](Connection& db) {
             // The target of a merge must be a plain user label as well, so a system label is
             // refused there just like an unknown one.
             return LabelActionPlanner::merge(db, "a1", "L1", "INBOX", false, system, kPlannerTestNow, kPlannerTestWindow);
         },
         LabelActionError::labelMissing()},
        {[&](Connection& db) {
             // L2 is still on thread t2, and a delete is accepted only for a label without
             // threads.
             return LabelActionPlanner::deleteLabel(db, "a1", "L2", system, kPlannerTestNow, kPlannerTestWindow);
         },
         LabelActionError::notEmpty()},
    };
    for (const auto& refusal : cases) {
        SCOPED_TRACE(refusal.expected.what());
        // A step that returns normally reaches ADD_FAILURE, which records the failure and lets the
        // remaining cases run. An exception of another type is not caught here and ends the test.
        try {
            (void)plan(refusal.step);
            ADD_FAILURE() << "not refused";
        } catch (const LabelActionError& error) {
            EXPECT_EQ(error, refusal.expected);
            EXPECT_EQ(error.name(), refusal.expected.name());
        }
    }
    // Checked once after the whole table: a single refused request that had queued a row or
    // renamed L1 would show here.
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(texts("SELECT name FROM label WHERE id = 'L1'"), std::vector<std::string>{"Travel"});
}

TEST_F(LabelPlanningTest, RenameQueuesTheStepAppliesItAndKeepsOtherAccountsRules) {
    // Only a letter's case changes: the label's own name is no clash.
    const LabelReceipt receipt = plan([](Connection& db) {
        // The spaces are trimmed, so work is what gets stored. Label L9 of a2 is also called Work
        // but causes no clash, because names have to be unique within one account only.
        return LabelActionPlanner::rename(db, "a1", "L2", " work ", SystemLabels::gmail(), kPlannerTestNow,
                                          kPlannerTestWindow);
    });
    const std::vector<PendingAction> queued = rows();
    ASSERT_EQ(queued.size(), 1U);
    const PendingAction& row = queued.front();
    EXPECT_EQ(row.kind, ActionKind::label);
    EXPECT_EQ(row.state, ActionState::queued);
    EXPECT_EQ(row.createdAt, kPlannerTestNow);
    // A rename may go out at once. The undo window is enforced by the receipt's deadline, and a
    // step already sent is reversed by a further action; only deletes are held back.
    EXPECT_EQ(row.notBefore, std::nullopt);
    EXPECT_EQ(row.threadID, std::nullopt);
    // Upper-casing the stored id must change nothing, so the id may hold no lower-case letters.
    EXPECT_EQ(row.id, texts("SELECT upper(id) FROM pending_action").front());

    // Another account holds "Work", so the rule keeps matching it and gains the new name.
    const LabelPatch forward{.names = {{"L2", "work"}},
                             .rules = {RuleChange{.spaceID = "trips", .remove = std::nullopt, .add = "work"}}};
    const std::optional<LabelActionPayload> payload = labelPayload(row);
    ASSERT_TRUE(payload.has_value());
    EXPECT_EQ(payload->change, (LabelChange{LabelChange::Rename{"L2", "work"}}));
    EXPECT_EQ(payload->forward, forward);
    // The reverse change and labelName both keep the name from before the rename, read before the
    // local patch overwrites it.
    EXPECT_EQ(payload->undo, (LabelChange{LabelChange::Rename{"L2", "Work"}}));
    EXPECT_EQ(payload->labelName, "Work");
    EXPECT_EQ(payload->labelIDs, std::vector<std::string>{"L2"});
    // The group ties the row to the request that queued it; the steps of one merge share it.
    EXPECT_EQ(payload->group, receipt.id);
    EXPECT_EQ(payload->inverse.names, (std::map<std::string, std::string>{{"L2", "Work"}}));

    EXPECT_EQ(receipt.kind, LabelActionKind::rename);
    EXPECT_EQ(receipt.title, "Renamed to work");
    EXPECT_EQ(receipt.undoableUntil, Timestamp{60'000});
    ASSERT_EQ(receipt.entries.size(), 1U);
    EXPECT_EQ(receipt.entries.front().actionID, row.id);
    // The receipt carries its own copy of the inverse, which lets undo restore the local state
    // even when the row has been cleared away.
    EXPECT_EQ(receipt.entries.front().inverse, payload->inverse);
    EXPECT_EQ(texts("SELECT name FROM label WHERE account_id = 'a1' AND id = 'L2'"), std::vector<std::string>{"work"});
    EXPECT_EQ(texts("SELECT value FROM space_rule ORDER BY value"),
              (std::vector<std::string>{"Travel", "Work", "work"}));
}

// Travel goes into Work with deleteAfter set, giving two rows in one group: the merge, free to run
// at once, and a delete of the emptied label that waits.
TEST_F(LabelPlanningTest, MergeMovesThreadsAndStackAndQueuesADelayedDelete) {
    const LabelReceipt receipt = plan([](Connection& db) {
        return LabelActionPlanner::merge(db, "a1", "L1", "L2", true, SystemLabels::gmail(), kPlannerTestNow,
                                         kPlannerTestWindow);
    });
    const std::vector<PendingAction> queued = rows();
    ASSERT_EQ(queued.size(), 2U);
    const std::optional<LabelActionPayload> merge = labelPayload(queued[0]);
    const std::optional<LabelActionPayload> removal = labelPayload(queued[1]);
    ASSERT_TRUE(merge.has_value() && removal.has_value());

    EXPECT_EQ(merge->change, (LabelChange{LabelChange::Merge{"L1", "L2"}}));
    EXPECT_EQ(merge->threadIDs, (std::vector<std::string>{"t1", "t2"}));
    // t2 carried Work already: it only loses Travel, and undoing gives back Travel alone.
    EXPECT_EQ(merge->forward.threads, (std::vector<ThreadLabelChange>{{"t1", {"L2"}, {"L1"}}, {"t2", {}, {"L1"}}}));
    EXPECT_EQ(merge->undo, (LabelChange{LabelChange::Relabel{{{"t1", {"L1"}, {"L2"}}, {"t2", {"L1"}, {}}}}}));
    // Unlike the thread patch, which adds nothing to t2, the message patch adds L2 to the messages
    // of both threads.
    EXPECT_EQ(merge->forward.messages,
              (std::vector<MessageLabelChange>{{"m-t1", {"L2"}, {"L1"}}, {"m-t2", {"L2"}, {"L1"}}}));
    // Work feeds no stack of its own, so it takes over fyi from Travel, whose choice is cleared.
    EXPECT_EQ(merge->forward.inbox, (std::vector<InboxChoice>{{"L1", std::nullopt}, {"L2", Stack::fyi}}));
    // No other account has a label named Travel, so the rule drops that name, where the rename of
    // Work above had to keep the old one. Work is listed as added although the space names it
    // already.
    EXPECT_EQ(merge->forward.rules,
              (std::vector<RuleChange>{{.spaceID = "trips", .remove = "Travel", .add = "Work"}}));
    EXPECT_EQ(merge->labelIDs, (std::vector<std::string>{"L1", "L2"}));
    EXPECT_EQ(queued[0].notBefore, std::nullopt);

    EXPECT_EQ(removal->change, (LabelChange{LabelChange::Delete{"L1"}}));
    // A delete has no reverse change, which is why it is held back until undo is no longer
    // possible.
    EXPECT_EQ(removal->undo, std::nullopt);
    EXPECT_EQ(removal->group, merge->group);
    EXPECT_EQ(removal->labelName, "Travel");
    EXPECT_EQ(queued[1].notBefore, Timestamp{60'000});
    // The row stores the length of the wait, 60 000 - 50 000 = 10 000 ms, as well as the point in
    // time.
    EXPECT_EQ(queued[1].waitMs, 60'000 - kPlannerTestNow.milliseconds) << "the undo time runs on the monotonic clock";

    EXPECT_EQ(receipt.title, "Merged into Work");
    // The receipt names the label that was merged away, not the one it went into.
    EXPECT_EQ(receipt.labelID, "L1");
    ASSERT_EQ(receipt.entries.size(), 2U);
    // Entries follow the order of the rows, merge first and delete second; undo walks them
    // backwards.
    EXPECT_EQ(receipt.entries[0].undo, merge->undo);
    EXPECT_EQ(receipt.entries[1].actionID, queued[1].id);
    // The local tables change in the planning transaction, before either step has run. Thread t2
    // ends with a single row for L2, not a duplicate.
    EXPECT_EQ(texts("SELECT thread_id || '|' || label_id FROM thread_label ORDER BY 1"),
              (std::vector<std::string>{"t1|L2", "t2|L2"}));
    EXPECT_EQ(texts("SELECT label_id || '|' || stack FROM inbox_label"), std::vector<std::string>{"L2|fyi"});
    // The label is gone locally at once, although its delete may not be sent before 60 000.
    EXPECT_TRUE(texts("SELECT id FROM label WHERE account_id = 'a1' AND id = 'L1'").empty());
}

TEST_F(LabelPlanningTest, DeleteOfAnEmptyLabelWaitsOutTheUndoWindow) {
    const LabelReceipt receipt = plan([](Connection& db) {
        return LabelActionPlanner::deleteLabel(db, "a1", "L3", SystemLabels::gmail(), kPlannerTestNow,
                                               kPlannerTestWindow);
    });
    const std::vector<PendingAction> queued = rows();
    ASSERT_EQ(queued.size(), 1U);
    EXPECT_EQ(queued.front().notBefore, Timestamp{60'000});
    const std::optional<LabelActionPayload> payload = labelPayload(queued.front());
    ASSERT_TRUE(payload.has_value());
    // The forward patch also clears the label's inbox choice, even though Empty feeds no stack.
    EXPECT_EQ(payload->forward, (LabelPatch{.inbox = {{"L3", std::nullopt}}, .removeLabelIDs = {"L3"}}));
    // The inverse keeps the complete label record, since the local row is removed and undo has to
    // insert it again.
    EXPECT_EQ(payload->inverse.restoreLabels, std::vector<MailLabel>{plannerTestLabel("a1", "L3", "Empty")});
    EXPECT_EQ(receipt.title, "Deleted Empty");
    EXPECT_EQ(receipt.kind, LabelActionKind::delete_);
    EXPECT_TRUE(texts("SELECT id FROM label WHERE id = 'L3'").empty());
}

// Deriving reuses the mailbox and helpers, and each test here starts from a fresh SetUp. The
// planning tests are not run a second time for it.
class LabelUndoTest : public LabelPlanningTest {
protected:
    LabelReceipt renameL1(const std::string& name) {
        return plan([&](Connection& db) {
            return LabelActionPlanner::rename(db, "a1", "L1", name, SystemLabels::gmail(), kPlannerTestNow,
                                              kPlannerTestWindow);
        });
    }
    LabelReceipt mergeL1IntoL2() {
        return plan([](Connection& db) {
            return LabelActionPlanner::merge(db, "a1", "L1", "L2", true, SystemLabels::gmail(), kPlannerTestNow,
                                             kPlannerTestWindow);
        });
    }
    // By default undo happens at the moment of planning, 50 000, well within the deadline of 60
    // 000.
    std::set<std::string> undo(const LabelReceipt& receipt, Timestamp now = kPlannerTestNow) {
        return write([&](Connection& db) { return LabelActionPlanner::undo(db, receipt, SystemLabels::gmail(), now); });
    }
    // Stands in for the queue's progress by writing the row directly. Attempts matter beside the
    // state: a queued row with 0 attempts was never tried, one with 2 may have reached Gmail.
    // Nothing else a real run would do, such as a rollback on failure, happens here.
    void setRow(const std::string& id, ActionState state, std::int64_t attempts) {
        write([&](Connection& db) {
            db.execute("UPDATE pending_action SET state = :state, attempts = :attempts WHERE id = :id",
                       {{":state", rawValue(state)}, {":attempts", attempts}, {":id", id}});
        });
    }
    std::string labelName(const std::string& id) {
        return texts("SELECT name FROM label WHERE account_id = 'a1' AND id = '" + id + "'").at(0);
    }
    std::vector<std::string> threadLabelRows() {
        return texts("SELECT thread_id || '|' || label_id FROM thread_label ORDER BY 1");
    }
};

// At 60 001 undo throws and leaves both the row and the new name, so the same receipt can be used
// again at exactly 60 000, where it succeeds. No account needs waking then, because the untried
// row is simply dropped.
TEST_F(LabelUndoTest, UndoHoldsUntilTheDeadlineInclusive) {
    const LabelReceipt late = renameL1("Trips");
    EXPECT_THROW((void)undo(late, Timestamp{late.undoableUntil.milliseconds + 1}), ActionError);
    EXPECT_EQ(rows().size(), 1U);
    EXPECT_EQ(labelName("L1"), "Trips");

    EXPECT_TRUE(undo(late, late.undoableUntil).empty());
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(labelName("L1"), "Travel");
}

// Runs the same rename through each state its row can be in when undo is called. The flags tell
// whether the row stays, whether a reversing action is queued, and whether the old name is back
// locally.
TEST_F(LabelUndoTest, UndoOfARenameFollowsItsRowsState) {
    const struct {
        const char* name;
        std::optional<ActionState> state;  // absent: the row was cleared away
        std::int64_t attempts;
        bool rowKept;
        bool compensated;
        bool localNameBack;
    } cases[] = {
        {"never tried: dropped and reverted", ActionState::queued, 0, false, false, true},
        {"waiting for a retry: dropped and reversed", ActionState::queued, 2, false, true, true},
        {"running: kept and reversed", ActionState::running, 1, true, true, true},
        {"done: kept and reversed", ActionState::done, 1, true, true, true},
        {"cleared away: reversed", std::nullopt, 1, false, true, true},
        // The queue rolled a failed step back itself; here the name it left stays.
        {"failed: only dropped", ActionState::failed, 8, false, false, false},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rows left from the round before would otherwise sit ahead of this round's rename and
        // upset the look at the front row below.
        write([](Connection& db) { db.execute("DELETE FROM pending_action"); });
        const std::string before = labelName("L1");
        const std::string after = "Trips " + std::to_string(++round);
        const LabelReceipt receipt = renameL1(after);
        const std::string id = receipt.entries.at(0).actionID;
        if (c.state) {
            setRow(id, *c.state, c.attempts);
        } else {
            write([&](Connection& db) { MailRecords::deleteByKey<PendingAction>(db, {id}); });
        }

        const std::set<std::string> woken = undo(receipt);
        // Only a newly queued compensating action gives the queue work, so the other cases return
        // no account.
        EXPECT_EQ(woken, c.compensated ? std::set<std::string>{"a1"} : std::set<std::string>{});
        EXPECT_EQ(labelName("L1"), c.localNameBack ? before : after);
        std::vector<PendingAction> left = rows();
        // The original comes first by rowid if it still exists. If it was dropped, the front row
        // is the compensating one, whose id differs.
        const bool kept = !left.empty() && left.front().id == id;
        EXPECT_EQ(kept, c.rowKept);
        if (kept) left.erase(left.begin());
        ASSERT_EQ(left.size(), c.compensated ? 1U : 0U);
        if (!c.compensated) continue;

        const PendingAction& queued = left.front();
        EXPECT_EQ(queued.state, ActionState::queued);
        EXPECT_EQ(queued.attempts, 0);
        // The reversal shares its creation time with the rename here, so the later rowid is what
        // places it second in the queue.
        EXPECT_EQ(queued.createdAt, kPlannerTestNow);
        EXPECT_EQ(queued.notBefore, std::nullopt);
        const LabelActionPayload payload = *labelPayload(queued);
        EXPECT_EQ(payload.kind, LabelActionKind::rename);
        EXPECT_EQ(payload.change, (LabelChange{LabelChange::Rename{"L1", before}}));
        // The local change of the reversal is the inverse from the receipt, and its own inverse
        // leads back to the name being undone. A reversal that fails can thus be rolled back in
        // turn.
        EXPECT_EQ(payload.forward, receipt.entries.at(0).inverse);
        EXPECT_EQ(payload.inverse.names, (std::map<std::string, std::string>{{"L1", after}}));
        // The reversal is a request of its own, so it must not join the group of the receipt it
        // undoes.
        EXPECT_NE(payload.group, receipt.id);
        if (c.state) {
            // With the row still readable, the two directions swap: Travel to Trips 2 becomes a
            // change back to Travel whose undo is Trips 2 again.
            EXPECT_EQ(payload.undo, (LabelChange{LabelChange::Rename{"L1", after}}));
            EXPECT_EQ(payload.labelName, before);
        } else {
            // Without its row only the receipt tells what the step was.
            EXPECT_EQ(payload.undo, std::nullopt);
            EXPECT_EQ(payload.labelName, "");
        }
        EXPECT_EQ(payload.labelIDs, std::vector<std::string>{"L1"});
    }
}

// Both steps are untried, so both are dropped. The delete has to be reverted first: it brings back
// label L1, which the merge's inverse then puts on t1 and t2 again.
TEST_F(LabelUndoTest, UndoOfAnUntriedMergeRestoresTheDeletedLabelBeforeItsThreads) {
    const std::vector<std::string> threadsBefore = threadLabelRows();
    const LabelReceipt receipt = mergeL1IntoL2();
    EXPECT_TRUE(undo(receipt).empty());
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(labelName("L1"), "Travel");
    EXPECT_EQ(threadLabelRows(), threadsBefore);
    // The stack choice goes back as well: L1 feeds fyi again, and L2 loses the choice it took
    // over.
    EXPECT_EQ(texts("SELECT label_id || '|' || stack FROM inbox_label"), std::vector<std::string>{"L1|fyi"});
}

TEST_F(LabelUndoTest, UndoOfARunningMergeDropsItsDeleteAndQueuesTheRelabelItResolved) {
    const std::vector<std::string> threadsBefore = threadLabelRows();
    const LabelReceipt receipt = mergeL1IntoL2();
    const std::string mergeID = receipt.entries.at(0).actionID;
    // The first try asked Gmail, which also knew t9 under the merged label.
    const LabelChange resolvedUndo{LabelChange::Relabel{{{"t1", {"L1"}, {"L2"}}, {"t2", {"L1"}, {}}, {"t9", {"L1"}, {"L2"}}}}};
    // Only the undo change in the row gains t9. The receipt and the row's patches and thread ids
    // keep what was planned, so the checks below can tell which source undo reads.
    write([&](Connection& db) {
        PendingAction running = *MailRecords::fetchByKey<PendingAction>(db, {mergeID});
        LabelActionPayload payload = *labelPayload(running);
        payload.undo = resolvedUndo;
        running.payload = encodeLabelActionPayloadColumn(payload);
        running.state = ActionState::running;
        running.attempts = 1;
        MailRecords::update(db, running);
    });

    // The delete was never tried and is dropped, so it cannot follow the reversal. The running
    // merge stays, and its reversal is what makes a1 need waking.
    EXPECT_EQ(undo(receipt), std::set<std::string>{"a1"});
    const std::vector<PendingAction> left = rows();
    ASSERT_EQ(left.size(), 2U);
    EXPECT_EQ(left[0].id, mergeID);
    EXPECT_EQ(left[0].state, ActionState::running);
    const LabelActionPayload relabel = *labelPayload(left[1]);
    // The kind stays merge although the change is now a relabel, so a failure would still be
    // described as one of a merge.
    EXPECT_EQ(relabel.kind, LabelActionKind::merge);
    // The row's undo wins over the receipt's, which knows only t1 and t2; using the receipt would
    // leave t9 under the wrong label in Gmail.
    EXPECT_EQ(relabel.change, resolvedUndo);
    EXPECT_EQ(relabel.undo, (LabelChange{LabelChange::Merge{"L1", "L2"}}));
    EXPECT_EQ(relabel.forward, receipt.entries.at(0).inverse);
    EXPECT_EQ(relabel.labelName, "Travel");
    EXPECT_EQ(relabel.labelIDs, (std::vector<std::string>{"L1", "L2"}));
    // Thread t9 appears only in the change meant for Gmail. The thread ids and the local patch
    // stay with the threads the store knew when planning.
    EXPECT_EQ(relabel.threadIDs, (std::vector<std::string>{"t1", "t2"}));
    EXPECT_EQ(labelName("L1"), "Travel");
    EXPECT_EQ(threadLabelRows(), threadsBefore);
}

// Once running, a delete may have reached Gmail and has no reverse, so undo neither throws nor
// touches the row, and the label stays gone locally.
TEST_F(LabelUndoTest, AClaimedDeleteHasNothingToUndo) {
    const LabelReceipt receipt = plan([](Connection& db) {
        return LabelActionPlanner::deleteLabel(db, "a1", "L3", SystemLabels::gmail(), kPlannerTestNow,
                                               kPlannerTestWindow);
    });
    setRow(receipt.entries.at(0).actionID, ActionState::running, 1);
    EXPECT_TRUE(undo(receipt).empty());
    ASSERT_EQ(rows().size(), 1U);
    EXPECT_EQ(rows().front().state, ActionState::running);
    EXPECT_TRUE(texts("SELECT id FROM label WHERE id = 'L3'").empty());
}

class LabelFailureListTest : public PendingLabelOverridesTest {
protected:
    // The change is a delete for each kind, so the kind expected in the list can only come from
    // the payload's kind field.
    static std::string failedPayload(LabelActionKind kind, const std::string& name,
                                     std::optional<ActionFailureReason> reason) {
        return encodeLabelActionPayloadColumn(LabelActionPayload{
            .kind = kind, .change = LabelChange{LabelChange::Delete{"L1"}}, .labelName = name, .failure = reason});
    }
    std::vector<std::string> ids() {
        return read([](Connection& db) {
            return db.fetchAll("SELECT id FROM pending_action ORDER BY rowid", {}, [](const Row& row) { return row.text(0); });
        });
    }
};

// The rows at 50, 60 and 70 are older than the failures expected in the list, so a missing filter
// on state, payload or row kind would put them at its front.
TEST_F(LabelFailureListTest, ListsFailedLabelActionsInQueueOrderAndDismissesOnlyThose) {
    queueRow("late", "a2", failedPayload(LabelActionKind::delete_, "Old", ActionFailureReason::unreachable), 300,
             ActionState::failed);
    // Stored without a reason, it is listed as refused. It ties with second at 100 and comes first
    // by rowid, while late, inserted before both, sorts last by time.
    queueRow("first", "a1", failedPayload(LabelActionKind::rename, "Travel", std::nullopt), 100, ActionState::failed);
    queueRow("second", "a1", failedPayload(LabelActionKind::merge, "Work", ActionFailureReason::refused), 100,
             ActionState::failed);
    queueRow("queued", "a1", failedPayload(LabelActionKind::rename, "Queued", std::nullopt), 50);
    // This is valid JSON but not a complete payload. The list leaves it out, yet the dismissal
    // below still deletes it, since that goes by row kind and state.
    queueRow("broken", "a1", "{\"kind\":\"rename\"}", 60, ActionState::failed);
    queueRow("archive", "a1", failedPayload(LabelActionKind::rename, "Thread", std::nullopt), 70, ActionState::failed,
             ActionKind::archive);

    const std::vector<LabelActionFailure> listed = read(LabelActionPlanner::failures);
    EXPECT_EQ(listed, (std::vector<LabelActionFailure>{
                          {"first", "a1", LabelActionKind::rename, "Travel", ActionFailureReason::refused},
                          {"second", "a1", LabelActionKind::merge, "Work", ActionFailureReason::refused},
                          {"late", "a2", LabelActionKind::delete_, "Old", ActionFailureReason::unreachable}}));

    write([](Connection& db) {
        // Of the five ids only first and broken are deleted: queued has not failed, archive is not
        // a label action, and nobody matches no row.
        LabelActionPlanner::dismissFailures(db, {"first", "queued", "archive", "broken", "nobody"});
    });
    // The failures late and second were not named, so they stay; a dismissal must not empty the
    // whole list.
    EXPECT_EQ(ids(), (std::vector<std::string>{"late", "second", "queued", "archive"}));
}

TEST(LabelActionFailure, TextsNameTheLabelByKind) {
    const struct {
        LabelActionKind kind;
        ActionFailureReason reason;
        const char* text;
    } cases[] = {
        {LabelActionKind::rename, ActionFailureReason::refused, "Couldn\u2019t rename Travel in Gmail. It keeps its name."},
        {LabelActionKind::merge, ActionFailureReason::unreachable, "Couldn\u2019t merge Travel in Gmail. Its threads keep it."},
        {LabelActionKind::delete_, ActionFailureReason::refused,
         "Couldn\u2019t delete Travel in Gmail. It may still hold mail."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const LabelActionFailure failure{.id = "x", .accountID = "a1", .kind = c.kind, .labelName = "Travel", .reason = c.reason};
        EXPECT_EQ(failure.message(), c.text);
        // Looks for the UTF-8 bytes of the curly apostrophe. The comparison above uses literals
        // built by the same compiler, so it could pass even if both sides were in another
        // encoding.
        EXPECT_NE(failure.message().find("\xE2\x80\x99"), std::string::npos);
    }
}

}  // namespace
}  // namespace velmo

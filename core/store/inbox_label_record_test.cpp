/*
 * Checks that changing a label's inbox stack updates both the label rows and the threads carrying
 * the label, and that the list of accounts needing a label review follows its data. The first
 * group of tests stores threads with a chosen, often stale, inbox flag and stack, applies changes,
 * and looks at what was decided again. The second group sets up its own accounts and labels and
 * reads the review list once or as a stream.
 */
#include "core/store/inbox_label_record.hpp"

#include <gtest/gtest.h>

#include "core/queries/restacking.hpp"
#include "core/queries/stacking_fixture.hpp"
#include "core/rules/inbox_labels.hpp"
#include "core/store/action_kind.hpp"
#include "core/store/action_state.hpp"
#include "core/store/label_role.hpp"
#include "core/store/mail_label.hpp"
#include "core/store/pending_action.hpp"
#include "core/store/thread_summary_record.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/async_stream.hpp"

namespace velmo {
namespace {

using Changes = std::map<std::string, std::optional<Stack>>;
constexpr const char* kTrips = "Label_Trips";

class InboxLabelRecords : public StackingFixture {
protected:
    // A plain message to the user (Must see by the rules) carrying these labels.
    void addLabelled(const std::string& id, std::vector<std::string> labelIDs, bool inInbox, Stack stored) {
        // The thread row takes the flag and stack as given, even where they contradict the
        // message's labels, so a test can tell a thread that was decided again from one left
        // alone.
        addThread("a1", id, people({"bob@corp.example", kMe}), stored, inInbox);
        addMessage("a1", id, id + "-m1", 100, "bob@corp.example", std::move(labelIDs));
    }
    // One write both changes the label rows of account a1 and decides the threads of the named
    // labels again. A stack of nullopt makes the label ordinary.
    void setStacks(const Changes& changes) {
        write([&](Connection& db) { setInboxLabelStacks(db, "a1", changes, labels); });
    }
    InboxLabels::Stacks stacks() {
        return read([](Connection& db) { return InboxLabelRecord::stacks(db, "a1"); });
    }
};

TEST_F(InboxLabelRecords, StacksLeaveOutRowsWhoseStackNamesNoCase) {
    write([](Connection& db) {
        // Written as raw SQL because the typed record cannot hold a stack text such as 'urgent'
        // that names no case.
        db.execute("INSERT INTO inbox_label (account_id, label_id, stack) VALUES "
                   "('a1', 'Label_1', 'fyi'), ('a1', 'Label_2', 'urgent'), ('a2', 'Label_3', 'low')");
    });
    EXPECT_EQ(stacks(), (InboxLabels::Stacks{{"Label_1", Stack::fyi}}));
    EXPECT_EQ(run(inboxLabelStacks(store, "a2")), (InboxLabels::Stacks{{"Label_3", Stack::low}}));
}

TEST_F(InboxLabelRecords, SettingALabelBringsItsThreadsIntoTheInboxAndItsStack) {
    addLabelled("labelled", {kTrips}, false, Stack::mustSee);
    // Stored as being in the inbox although its message is in the trash, so the change has to turn
    // the flag off: an inbox label does not bring trashed mail back.
    addLabelled("trashed", {kTrips, "TRASH"}, true, Stack::mustSee);
    // Not one of the label's threads: its stale stack stays as stored.
    addLabelled("unrelated", {"INBOX", "CATEGORY_PROMOTIONS"}, true, Stack::mustSee);

    setStacks({{kTrips, Stack::fyi}});
    EXPECT_TRUE(inInboxOf("a1", "labelled"));
    EXPECT_EQ(stackOf("a1", "labelled"), Stack::fyi);
    EXPECT_FALSE(inInboxOf("a1", "trashed"));
    EXPECT_EQ(stackOf("a1", "unrelated"), Stack::mustSee);

    // The label already has a row, so this replaces its stack, and the thread must follow from FYI
    // to Low.
    setStacks({{kTrips, Stack::low}});
    EXPECT_EQ(stacks(), (InboxLabels::Stacks{{kTrips, Stack::low}}));
    EXPECT_EQ(stackOf("a1", "labelled"), Stack::low);

    // The message carries no INBOX label, so once the label is ordinary nothing holds the thread
    // in the inbox, and the plain rules give Must see again.
    setStacks({{kTrips, std::nullopt}});
    EXPECT_TRUE(stacks().empty());
    EXPECT_FALSE(inInboxOf("a1", "labelled"));
    EXPECT_EQ(stackOf("a1", "labelled"), Stack::mustSee);
}

TEST_F(InboxLabelRecords, ClearingALabelWithoutARowStillRestacksItsThreads) {
    addLabelled("t1", {"INBOX", "Label_X"}, true, Stack::low);
    // There is no row to delete, yet the thread's stale Low is corrected: the labels named in the
    // change select the threads, not the rows that were altered.
    setStacks({{"Label_X", std::nullopt}});
    EXPECT_EQ(stackOf("a1", "t1"), Stack::mustSee);
    EXPECT_TRUE(stacks().empty());
}

TEST_F(InboxLabelRecords, AnEmptyChangeDoesNothing) {
    // Both stored values are wrong for this message, which has INBOX and is plain mail. Deciding
    // the thread again would change them, so finding them unchanged shows that nothing ran.
    addLabelled("t1", {"INBOX", kTrips}, false, Stack::low);
    setStacks({});
    EXPECT_FALSE(inInboxOf("a1", "t1"));
    EXPECT_EQ(stackOf("a1", "t1"), Stack::low);
    // The restacking step is also called directly, since it must treat an empty list of labels as
    // no threads and not as all of them.
    write([this](Connection& db) { restackInboxLabels(db, "a1", {}, labels); });
    EXPECT_EQ(stackOf("a1", "t1"), Stack::low);
}

TEST_F(InboxLabelRecords, APendingInboxChangeKeepsInInboxWhileTheStackIsDecidedAgain) {
    // Both threads still carry INBOX on the server; the user archived "archiving" here.
    addLabelled("archiving", {"INBOX", kTrips}, false, Stack::mustSee);
    addLabelled("plain", {"INBOX", kTrips}, false, Stack::mustSee);
    // The two threads have the same labels and stored values; only this waiting archive action
    // tells them apart.
    write([](Connection& db) {
        MailRecords::insert(db, PendingAction{.id = "p1", .accountID = "a1", .kind = ActionKind::archive,
                                              .threadID = "archiving", .createdAt = Timestamp{1}});
    });
    setStacks({{kTrips, Stack::low}});
    // The waiting action protects the inbox flag alone. The stack still moves to Low, while
    // "plain" has its flag corrected from its INBOX label.
    EXPECT_FALSE(inInboxOf("a1", "archiving"));
    EXPECT_EQ(stackOf("a1", "archiving"), Stack::low);
    EXPECT_TRUE(inInboxOf("a1", "plain"));
}

TEST_F(InboxLabelRecords, AThreadWithoutMessagesKeepsInInboxAndMovesOnlyByItsOverride) {
    addThread("a1", "empty", std::nullopt, Stack::mustSee, false);
    addThread("a1", "pinned", std::nullopt, Stack::mustSee, false);
    write([](Connection& db) {
        for (const char* id : {"empty", "pinned"}) {
            // With no message to carry the label, the link between thread and label is inserted
            // directly, so that the change still selects both threads.
            MailRecords::insert(db, ThreadLabel{.accountID = "a1", .threadID = id, .labelID = kTrips});
        }
        db.execute("INSERT INTO thread_stack_override (account_id, thread_id, stack, updated_at) "
                   "VALUES ('a1', 'pinned', 'fyi', 1)");
    });
    setStacks({{kTrips, Stack::low}});
    // Without messages there is nothing to decide from, so "empty" keeps its stored flag and
    // stack. "pinned" takes FYI from its override, not Low from the label.
    EXPECT_FALSE(inInboxOf("a1", "empty"));
    EXPECT_EQ(stackOf("a1", "empty"), Stack::mustSee);
    EXPECT_EQ(stackOf("a1", "pinned"), Stack::fyi);
}

TEST_F(InboxLabelRecords, TheLabelStackRanksBelowAThreadOverrideAndAboveEverythingElse) {
    // Each thread sets the label against one rival: "pinned" an override, "lifted" the signals of
    // a summary, and "promotion" Gmail's promotions category.
    addLabelled("pinned", {"INBOX", kTrips}, true, Stack::mustSee);
    addLabelled("lifted", {"INBOX", kTrips}, true, Stack::mustSee);
    addThread("a1", "promotion", people({"deals@shop.example"}), Stack::low);
    addMessage("a1", "promotion", "promotion-m1", 100, "deals@shop.example", {"INBOX", "CATEGORY_PROMOTIONS", "Label_Must"});
    write([](Connection& db) {
        db.execute("INSERT INTO thread_stack_override (account_id, thread_id, stack, updated_at) "
                   "VALUES ('a1', 'pinned', 'mustSee', 1)");
        MailRecords::upsert(db, ThreadSummaryRecord::made("a1", "lifted", "lifted-m1", std::nullopt,
                                                          OnDeviceSignals{.asksForAction = true, .isFromPerson = true},
                                                          Timestamp{1}));
    });
    // The two labels pull in opposite directions, one down to Low and one up to Must see, so a
    // rule that simply preferred the higher or the lower stack would fail.
    setStacks({{kTrips, Stack::low}, {"Label_Must", Stack::mustSee}});
    EXPECT_EQ(stackOf("a1", "pinned"), Stack::mustSee);
    EXPECT_EQ(stackOf("a1", "lifted"), Stack::low);
    EXPECT_EQ(stackOf("a1", "promotion"), Stack::mustSee);
}

TEST_F(InboxLabelRecords, StoreOperationsChangeRowsAndThreadsTogether) {
    addLabelled("t1", {kTrips}, false, Stack::mustSee);
    // The store's own operations are used here, first for a single label and then for a set of
    // changes. Rows and threads are checked after the first, the inbox flag after the second.
    run(setInboxStack(store, Stack::fyi, kTrips, "a1", labels));
    EXPECT_EQ(run(inboxLabelStacks(store, "a1")), (InboxLabels::Stacks{{kTrips, Stack::fyi}}));
    EXPECT_TRUE(inInboxOf("a1", "t1"));
    EXPECT_EQ(stackOf("a1", "t1"), Stack::fyi);
    run(setInboxStacks(store, Changes{{kTrips, std::nullopt}}, "a1", labels));
    EXPECT_FALSE(inInboxOf("a1", "t1"));
}

class LabelReviews : public StackingFixture {
protected:
    // Its own accounts in place of the fixture's, ordered by address differently from their ids.
    void SetUp() override {
        // By address the order is a2 (amy), a3 (bea), a4 (cid), a1 (zoe), so a list sorted by id
        // would be noticed.
        addAccount("a1", "zoe@example.com");
        addAccount("a2", "amy@example.com");
        addAccount("a3", "bea@example.com");
        addAccount("a4", "cid@example.com");
        write([](Connection& db) {
            // a3 keeps an empty inbox_synced_at, so it stays off the list despite its user label.
            db.execute("UPDATE account SET inbox_synced_at = 1 WHERE id <> 'a3'");
            const auto label = [&db](const char* account, const char* id, LabelType type,
                                     std::optional<LabelRole> role) {
                MailRecords::insert(db, MailLabel{.accountID = account, .id = id, .name = id, .type = type,
                                                  .role = role});
            };
            label("a1", "Label_1", LabelType::user, std::nullopt);
            label("a2", "Label_2", LabelType::user, std::nullopt);
            label("a3", "Label_3", LabelType::user, std::nullopt);  // first inbox pass not finished
            // Neither label of a4 counts: INBOX is a system label, and Label_4 is a user label but
            // has a role.
            label("a4", "INBOX", LabelType::system, std::nullopt);
            label("a4", "Label_4", LabelType::user, LabelRole::snoozed);
        });
    }
    using IDs = std::vector<std::string>;
};

TEST_F(LabelReviews, ListAccountsWithUserLabelsUntilTheirFirstReview) {
    EXPECT_EQ(run(accountsNeedingLabelReview(store)), (IDs{"a2", "a1"}));
    run(markLabelsReviewed(store, "a2", Timestamp{10}));
    // A second review of the same account must update its row and not fail on the key; the later
    // time, 20, is what remains.
    run(markLabelsReviewed(store, "a2", Timestamp{20}));
    EXPECT_EQ(run(accountsNeedingLabelReview(store)), (IDs{"a1"}));
    EXPECT_EQ(read([](Connection& db) { return MailRecords::fetchByKey<LabelReviewRecord>(db, {"a2"}); }),
              (LabelReviewRecord{.accountID = "a2", .reviewedAt = Timestamp{20}}));
}

TEST_F(LabelReviews, TheObservedListFollowsAccountsLabelsAndReviews) {
    auto stream = observeAccountsNeedingLabelReview(store);
    // The first element is the list as it stands, before any change. After that, each change is
    // made only once the previous list has been taken, so every step has one expected list.
    EXPECT_EQ(run(stream.next()), (IDs{"a2", "a1"}));
    run(markLabelsReviewed(store, "a1", Timestamp{10}));
    EXPECT_EQ(run(stream.next()), (IDs{"a2"}));
    // Finishing the first inbox pass lets a3 in, after a2 by address. a1 stays out because it has
    // been reviewed.
    write([](Connection& db) { db.execute("UPDATE account SET inbox_synced_at = 5 WHERE id = 'a3'"); });
    EXPECT_EQ(run(stream.next()), (IDs{"a2", "a3"}));
    // Without a user label an account has nothing to review, so a2 leaves the list though it never
    // was reviewed.
    write([](Connection& db) { db.execute("DELETE FROM label WHERE account_id = 'a2'"); });
    EXPECT_EQ(run(stream.next()), (IDs{"a3"}));
}

}  // namespace
}  // namespace velmo

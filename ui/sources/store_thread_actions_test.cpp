/*
 * Drives the triage object against the real core actions and a test database, with a clock the
 * tests set by hand and a label creator that records what it is asked. The tests store threads,
 * perform actions and compare the outcomes with the pending_action rows and the threads' labels.
 * SQL triggers and direct updates produce the database errors and failed rows that some of them
 * need. Counting clock reads shows whether a call reached the core at all.
 */
#include "ui/sources/store_thread_actions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/actions/action_payload.hpp"
#include "core/actions/mail_actions.hpp"
#include "core/sending/schedule_syncing.hpp"
#include "core/store/mail_label.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/pending_action.hpp"
#include "core/store/store_fixture.hpp"
#include "core/store/thread_label.hpp"
#include "platform/async/async_runtime.hpp"
#include "ui/sources/store_space_resolver.hpp"

namespace velmo {
namespace {

constexpr std::int64_t kTriageNow = 1'767'000'000'000;

// Blocks the test's thread until the coroutine finishes on the shared workers. The work therefore
// runs on other threads than the test's, which is why the fixture's clock is atomic and the label
// creator locks.
template <class T>
T triageRun(asio::awaitable<T> work) {
    return blockOn(AsyncRuntime::shared().workers(), std::move(work));
}

ThreadAction::Date triageDate(std::chrono::nanoseconds sinceEpoch) {
    return ThreadAction::Date(std::chrono::duration_cast<ThreadAction::Date::duration>(sinceEpoch));
}

// Makes the label of a space in the accounts it knows, noting every request in order.
struct TriageLabelMaker {
    std::mutex mutex;
    std::map<std::string, std::string> labels;  // account id to the label id it makes
    std::vector<std::string> asked;             // "space account", in order

    StoreSpaceResolver::CreateLabel function() {
        // The closure points at this object, so the label maker must outlive each resolver that
        // holds the function.
        return [this](std::string spaceID, std::string accountID) -> asio::awaitable<std::optional<std::string>> {
            // No wait follows while the lock is held, so it is released on the thread that took
            // it.
            std::lock_guard lock(mutex);
            asked.push_back(spaceID + " " + accountID);
            const auto found = labels.find(accountID);
            if (found == labels.end()) co_return std::nullopt;
            co_return found->second;
        };
    }
};

class StoreThreadActionsTest : public StoreFixture {
protected:
    // Account a1 gets a snooze label, the label of space s1 and a label tied to no space; a2 and
    // a3 get none here. Tests rely on this difference to reach the paths for a missing label.
    void SetUp() override {
        addAccount("a1", "ann@example.com");
        addAccount("a2", "bob@example.com");
        addAccount("a3", "cat@example.com");
        write([](Connection& db) {
            MailRecords::insert(db, MailLabel{.accountID = "a1", .id = "Label_Snoozed", .name = "Snoozed",
                                              .type = LabelType::user, .role = LabelRole::snoozed});
            MailRecords::insert(db, MailLabel{.accountID = "a1", .id = "Label_Work", .name = "Spaces/Work",
                                              .type = LabelType::user, .role = LabelRole::space});
            MailRecords::insert(db, MailLabel{.accountID = "a1", .id = "Label_Plain", .name = "Receipts",
                                              .type = LabelType::user});
            db.execute("INSERT INTO space (id, name, icon, sort_order) VALUES ('s1', 'Work', 'mail', 0)");
        });
    }

    // The inInbox flag is worked out from the labels so that the thread's row and its label rows
    // agree: the default list gives true, an empty one false.
    void storeThread(const std::string& accountID, const std::string& threadID,
                     std::vector<std::string> labelIDs = {"INBOX"}, bool unread = false) {
        write([&](Connection& db) {
            const bool inInbox = std::find(labelIDs.begin(), labelIDs.end(), "INBOX") != labelIDs.end();
            MailRecords::insert(db, MailThread{.accountID = accountID, .id = threadID, .subject = "Hello",
                                               .lastDate = Timestamp{1'000}, .messageCount = 1, .isUnread = unread,
                                               .inInbox = inInbox});
            ThreadLabel::replaceLabels(db, accountID, threadID, labelIDs);
        });
    }
    std::vector<PendingAction> rowsOf(const std::string& accountID, const std::string& threadID) {
        return read([&](Connection& db) { return PendingAction::fetchOpen(db, accountID, threadID); });
    }
    std::vector<std::string> labelsOf(const std::string& accountID, const std::string& threadID) {
        return read([&](Connection& db) { return ThreadLabel::labelIDs(db, accountID, threadID); });
    }
    std::int64_t rowCount() {
        return read([](Connection& db) { return *db.fetchInt64("SELECT count(*) FROM pending_action"); });
    }
    void executeTriageSQL(const std::string& sql) {
        write([&](Connection& db) { db.execute(sql); });
    }

    ThreadActionOutcome perform(ThreadAction action, std::vector<ThreadID> threads) {
        return triageRun(triage.perform(std::move(action), std::move(threads)));
    }
    bool undo(const ThreadActionReceipt& receipt) { return triageRun(triage.undo(receipt)); }
    // Records a failure and hands back an empty receipt instead of stopping, since the fatal
    // assertions of GoogleTest need a function that returns void.
    static ThreadActionReceipt receiptOf(const ThreadActionOutcome& outcome) {
        const auto* done = std::get_if<ThreadActionOutcome::Done>(&outcome.value);
        if (!done) {
            ADD_FAILURE() << "the outcome is not done";
            return {};
        }
        return done->receipt;
    }

    // Members are built in the order they are declared and destroyed in reverse, so what the clock
    // and the creator refer to must stay above actions and triage.
    std::atomic<std::int64_t> nowMilliseconds{kTriageNow};
    std::atomic<std::int64_t> clockStep{0};   // added after each read
    std::atomic<std::int64_t> clockReads{0};  // every core request and undo reads the clock first
    TriageLabelMaker labelMaker;
    std::shared_ptr<MailActions> actions = std::make_shared<MailActions>(
        store, ActionLabels::gmail(),
        ActionClock{.now =
                        [this] {
                            ++clockReads;
                            // fetch_add gives the value before the step: with a step of 1,000 one
                            // read gives kTriageNow and the next kTriageNow + 1,000.
                            return Timestamp{nowMilliseconds.fetch_add(clockStep.load())};
                        },
                    .sleep = {}},
        MailActions::standardUndoWindow, MailActions::standardUndoSendDelay, std::make_shared<LocalSchedule>(),
        SystemLabels::gmail(), DraftFiles(std::filesystem::temp_directory_path() / "velmo-triage-drafts"));
    StoreThreadActions triage{actions, std::make_shared<StoreSpaceResolver>(store, labelMaker.function())};
};

TEST_F(StoreThreadActionsTest, MapsEachActionToOneCoreRequest) {
    const struct {
        const char* name;
        ThreadAction action;
        // The starting labels and the unread flag give the action something to change; an archive
        // of a thread outside the inbox would come back as unchanged, with no receipt.
        std::vector<std::string> labels;
        bool unread;
        MailAction expected;
    } cases[] = {
        {"archive", ThreadAction::archive(), {"INBOX"}, false, {MailAction::Archive{}}},
        {"trash", ThreadAction::trash(), {"INBOX"}, false, {MailAction::Trash{}}},
        {"mark read", ThreadAction::markRead(), {"INBOX"}, true, {MailAction::MarkRead{}}},
        {"mark unread", ThreadAction::markUnread(), {"INBOX"}, false, {MailAction::MarkUnread{}}},
        {"snooze rounds half up", ThreadAction::snooze(triageDate(std::chrono::nanoseconds(12'345'600'000))),
         {"INBOX"}, false, {MailAction::Snooze{.until = Timestamp{12'346}}}},
        {"snooze rounds down", ThreadAction::snooze(triageDate(std::chrono::nanoseconds(12'345'400'000))),
         {"INBOX"}, false, {MailAction::Snooze{.until = Timestamp{12'345}}}},
        {"returning to the inbox unsnoozes", ThreadAction::returnToInbox(), {}, false, {MailAction::Unsnooze{}}},
        {"add to space adds its label", ThreadAction::addToSpace("s1"), {"INBOX"}, false,
         {MailAction::AddLabel{.labelID = "Label_Work"}}},
        {"remove from space removes its label", ThreadAction::removeFromSpace("s1"), {"INBOX", "Label_Work"}, false,
         {MailAction::RemoveLabel{.labelID = "Label_Work"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeThread("a1", c.name, c.labels, c.unread);
        const ThreadActionReceipt receipt = receiptOf(perform(c.action, {{"a1", c.name}}));
        // The receipt holds the action as it was given, so a snooze date of 12,345.6 ms is not
        // rounded here, while the stored row below must say 12,346.
        EXPECT_EQ(receipt.action, c.action);
        EXPECT_EQ(receipt.threads, (std::vector<ThreadID>{{"a1", c.name}}));
        const std::vector<PendingAction> rows = rowsOf("a1", c.name);
        ASSERT_EQ(rows.size(), 1U);
        // The payload is read back from the row to see what the core was really asked: for a space
        // action, that is the label Label_Work and not s1.
        EXPECT_EQ(actionPayload(rows[0])->action, c.expected);
    }
}

TEST_F(StoreThreadActionsTest, RequestsThatCannotBeCarriedOutSayWhy) {
    storeThread("a1", "no list");
    // Stored in a2 because a1 has a snooze label, with which the snooze would go through.
    storeThread("a2", "no snooze label");
    storeThread("a1", "refused write");
    // The trigger aborts the insert for one thread only, so the core's write fails there and the
    // request gets the general sentence.
    executeTriageSQL(
        "CREATE TRIGGER triage_refuses BEFORE INSERT ON pending_action WHEN NEW.thread_id = 'refused write' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const struct {
        const char* name;
        ThreadAction action;
        ThreadID thread;
        const char* sentence;
    } cases[] = {
        {"no way to unsubscribe", ThreadAction::unsubscribe(), {"a1", "no list"},
         "This mail offers no way to unsubscribe."},
        {"no snooze label", ThreadAction::snooze(triageDate(std::chrono::hours(500'000))), {"a2", "no snooze label"},
         "Snooze isn\u2019t ready for this account yet."},
        {"database error", ThreadAction::archive(), {"a1", "refused write"}, "Couldn\u2019t save that change."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(perform(c.action, {c.thread}), ThreadActionOutcome::unavailable(c.sentence));
    }
    EXPECT_EQ(rowCount(), 0);
}

TEST_F(StoreThreadActionsTest, NothingToChangeIsUnchanged) {
    // No labels means outside the inbox, so archiving it changes nothing.
    storeThread("a1", "archived", {});
    EXPECT_EQ(perform(ThreadAction::archive(), {}), ThreadActionOutcome::unchanged());
    EXPECT_EQ(perform(ThreadAction::archive(), {{"a1", "archived"}}), ThreadActionOutcome::unchanged());
    // Neither a stored label nor a made one in any account.
    EXPECT_EQ(perform(ThreadAction::addToSpace("s1"), {{"a2", "archived"}, {"a3", "archived"}}),
              ThreadActionOutcome::unchanged());
    EXPECT_EQ(rowCount(), 0);
}

TEST_F(StoreThreadActionsTest, ArchiveOfSeveralAccountsIsOneRequest) {
    storeThread("a2", "t2");
    storeThread("a1", "t1");
    storeThread("a3", "t3");
    const ThreadActionReceipt receipt =
        receiptOf(perform(ThreadAction::archive(), {{"a2", "t2"}, {"a1", "t1"}, {"a3", "t3"}}));
    // A plain action keeps the threads in the order of the call, here a2, a1, a3, unlike a space
    // action, which goes by account.
    EXPECT_EQ(receipt.threads, (std::vector<ThreadID>{{"a2", "t2"}, {"a1", "t1"}, {"a3", "t3"}}));
    // Rows of one core request share a group, so equal groups in three accounts show a single
    // request.
    const std::string group = actionPayload(rowsOf("a2", "t2").at(0))->group;
    EXPECT_EQ(actionPayload(rowsOf("a1", "t1").at(0))->group, group);
    EXPECT_EQ(actionPayload(rowsOf("a3", "t3").at(0))->group, group);
    // The clock does not step here, so the deadline is the start plus the undo window of 10,000
    // ms.
    EXPECT_EQ(receipt.undoableUntil, Timestamp{kTriageNow + 10'000}.date());
}

TEST_F(StoreThreadActionsTest, SpaceActionsGoAccountByAccountInAccountOrder) {
    labelMaker.labels = {{"a2", "Label_Made2"}};
    storeThread("a2", "t2");
    storeThread("a1", "t1");
    storeThread("a3", "t3");
    // Each clock read now moves the time on by a second, which gives the two core requests
    // different creation times.
    clockStep = 1'000;
    const ThreadActionReceipt receipt =
        receiptOf(perform(ThreadAction::addToSpace("s1"), {{"a3", "t3"}, {"a2", "t2"}, {"a1", "t1"}}));
    // a1 has the label stored; a2 gets one made; a3 gets none and is left out.
    EXPECT_EQ(labelMaker.asked, (std::vector<std::string>{"s1 a2", "s1 a3"}));
    EXPECT_EQ(receipt.action, ThreadAction::addToSpace("s1"));
    // Given as a3, a2, a1, the threads come back as a1, a2: sorted by account, with a3 dropped.
    EXPECT_EQ(receipt.threads, (std::vector<ThreadID>{{"a1", "t1"}, {"a2", "t2"}}));
    EXPECT_EQ(labelsOf("a2", "t2"), (std::vector<std::string>{"INBOX", "Label_Made2"}));
    EXPECT_TRUE(rowsOf("a3", "t3").empty());

    // The later request was made later, so the earlier one's deadline is the receipt's.
    const Timestamp first = rowsOf("a1", "t1").at(0).createdAt;
    const Timestamp second = rowsOf("a2", "t2").at(0).createdAt;
    ASSERT_LT(first, second);
    EXPECT_EQ(receipt.undoableUntil, Timestamp{first.milliseconds + 10'000}.date());

    // One undo reverses both requests; the second asks the core nothing.
    clockStep = 0;
    EXPECT_TRUE(undo(receipt));
    EXPECT_EQ(labelsOf("a1", "t1"), std::vector<std::string>{"INBOX"});
    EXPECT_EQ(labelsOf("a2", "t2"), std::vector<std::string>{"INBOX"});
    // The core reads the clock on every undo, so an unchanged count proves that the second undo
    // stopped at the missing entry.
    const std::int64_t readsAfterUndo = clockReads.load();
    EXPECT_FALSE(undo(receipt));
    EXPECT_EQ(clockReads.load(), readsAfterUndo);
}

TEST_F(StoreThreadActionsTest, UndoAfterTheDeadlineFails) {
    storeThread("a1", "t1");
    storeThread("a1", "t2");
    storeThread("a1", "t3");
    const ThreadActionReceipt first = receiptOf(perform(ThreadAction::archive(), {{"a1", "t1"}}));
    const ThreadActionReceipt second = receiptOf(perform(ThreadAction::archive(), {{"a1", "t2"}}));
    // One millisecond past the deadline of both receipts, which is kTriageNow + 10,000.
    nowMilliseconds = kTriageNow + 10'001;
    EXPECT_FALSE(undo(first));
    // A failed undo leaves the archive in force: the row is still there and the inbox label still
    // gone.
    EXPECT_EQ(rowsOf("a1", "t1").size(), 1U);
    EXPECT_EQ(labelsOf("a1", "t1"), std::vector<std::string>{});

    // A later request forgets the receipts past all their deadlines: undoing one asks the core
    // nothing.
    (void)perform(ThreadAction::archive(), {{"a1", "t3"}});
    // Undoing first already removed its entry, so second is the one that the request for t3
    // cleared, since kTriageNow + 10,000 lies before kTriageNow + 10,001.
    const std::int64_t reads = clockReads.load();
    EXPECT_FALSE(undo(second));
    EXPECT_EQ(clockReads.load(), reads);
    EXPECT_EQ(rowsOf("a1", "t2").size(), 1U);
}

TEST_F(StoreThreadActionsTest, ConcurrentUndosOfOneReceiptUndoItOnce) {
    storeThread("a1", "t1");
    storeThread("a2", "t2");
    // A plain action over two accounts makes one core receipt, so whichever undo takes it restores
    // both threads.
    const ThreadActionReceipt receipt = receiptOf(perform(ThreadAction::archive(), {{"a1", "t1"}, {"a2", "t2"}}));
    std::atomic<int> undone{0};
    std::atomic<int> refused{0};
    const auto undoOnce = [this, &receipt, &undone, &refused] { ++(undo(receipt) ? undone : refused); };
    std::thread first(undoOnce);
    std::thread second(undoOnce);
    first.join();
    second.join();
    EXPECT_EQ(undone.load(), 1);
    EXPECT_EQ(refused.load(), 1);
    EXPECT_EQ(labelsOf("a1", "t1"), std::vector<std::string>{"INBOX"});
    EXPECT_EQ(labelsOf("a2", "t2"), std::vector<std::string>{"INBOX"});
}

TEST_F(StoreThreadActionsTest, ALaterAccountsFailureLeavesTheEarlierOnesUndoable) {
    labelMaker.labels = {{"a2", "Label_Made2"}};
    storeThread("a1", "t1");
    storeThread("a2", "t2");
    // Refusing each insert for a2 makes the second request fail: a1 goes first although the call
    // names a2 first.
    executeTriageSQL(
        "CREATE TRIGGER triage_refuses_a2 BEFORE INSERT ON pending_action WHEN NEW.account_id = 'a2' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    const ThreadActionReceipt receipt =
        receiptOf(perform(ThreadAction::addToSpace("s1"), {{"a2", "t2"}, {"a1", "t1"}}));
    EXPECT_EQ(receipt.threads, (std::vector<ThreadID>{{"a1", "t1"}}));
    EXPECT_EQ(labelsOf("a1", "t1"), (std::vector<std::string>{"INBOX", "Label_Work"}));
    EXPECT_EQ(labelsOf("a2", "t2"), std::vector<std::string>{"INBOX"});
    EXPECT_TRUE(undo(receipt));
    EXPECT_EQ(labelsOf("a1", "t1"), std::vector<std::string>{"INBOX"});
    // Undoing a request that is still queued takes its row away, and a2 never got one.
    EXPECT_EQ(rowCount(), 0);
}

TEST_F(StoreThreadActionsTest, FailuresComeBackInInterfaceTerms) {
    // The starting labels give each action below something to change: trashed must be in the
    // trash, unspaced must carry the space's label, and woken must be snoozed.
    storeThread("a1", "archived");
    storeThread("a1", "spaced");
    storeThread("a1", "plain label");
    storeThread("a1", "trashed", {"TRASH"});
    storeThread("a1", "snoozed");
    storeThread("a1", "unspaced", {"INBOX", "Label_Work"});
    storeThread("a1", "moved back", {});
    storeThread("a1", "woken", {"Label_Snoozed"});
    (void)perform(ThreadAction::archive(), {{"a1", "archived"}});
    // Moving the clock between requests gives the rows distinct creation times, so that the list
    // compared below has a definite order.
    ++nowMilliseconds;
    (void)perform(ThreadAction::addToSpace("s1"), {{"a1", "spaced"}});
    // Requests sent straight to the core cover what the interface has no action for, such as a
    // label outside any space or a restore from the trash.
    ++nowMilliseconds;
    (void)triageRun(
        actions->perform(MailAction{MailAction::AddLabel{.labelID = "Label_Plain"}}, "a1", {"plain label"}));
    ++nowMilliseconds;
    (void)triageRun(actions->perform(MailAction{MailAction::RestoreFromTrash{.toInbox = true}}, "a1", {"trashed"}));
    ++nowMilliseconds;
    (void)triageRun(actions->perform(MailAction{MailAction::Snooze{.until = Timestamp{12'346}}}, "a1", {"snoozed"}));
    ++nowMilliseconds;
    (void)perform(ThreadAction::removeFromSpace("s1"), {{"a1", "unspaced"}});
    ++nowMilliseconds;
    (void)triageRun(actions->perform(MailAction{MailAction::MoveToInbox{}}, "a1", {"moved back"}));
    ++nowMilliseconds;
    (void)triageRun(actions->perform(MailAction{MailAction::Unsnooze{}}, "a1", {"woken"}));
    // Writes the failed state and its reason straight into the rows instead of running the actions
    // to failure.
    executeTriageSQL("UPDATE pending_action SET state = 'failed', payload = json_set(payload, '$.failure', 'refused')");
    executeTriageSQL("UPDATE pending_action SET payload = json_set(payload, '$.failure', 'unreachable') "
                     "WHERE thread_id = 'snoozed'");
    // The ids are not known to the test, so they are read back by thread; each thread has one row
    // here, which makes the match unique.
    const auto idOf = [this](const std::string& thread) {
        return read([&thread](Connection& db) {
            return *db.fetchText("SELECT id FROM pending_action WHERE thread_id = :thread", {{":thread", thread}});
        });
    };

    const std::vector<ThreadActionFailure> expected = {
        {idOf("archived"), {"a1", "archived"}, ThreadAction::archive(), ActionFailureReason::refused},
        {idOf("spaced"), {"a1", "spaced"}, ThreadAction::addToSpace("s1"), ActionFailureReason::refused},
        {idOf("plain label"), {"a1", "plain label"}, ThreadAction::addToSpace("Label_Plain"),
         ActionFailureReason::refused},
        {idOf("trashed"), {"a1", "trashed"}, ThreadAction::returnToInbox(), ActionFailureReason::refused},
        {idOf("snoozed"), {"a1", "snoozed"}, ThreadAction::snooze(Timestamp{12'346}.date()),
         ActionFailureReason::unreachable},
        {idOf("unspaced"), {"a1", "unspaced"}, ThreadAction::removeFromSpace("s1"), ActionFailureReason::refused},
        // The core's own move back (an archive's undo) and a wake come back as the one return.
        {idOf("moved back"), {"a1", "moved back"}, ThreadAction::returnToInbox(), ActionFailureReason::refused},
        {idOf("woken"), {"a1", "woken"}, ThreadAction::returnToInbox(), ActionFailureReason::refused},
    };
    // Subscribed after the rows have failed, so the first list already holds all eight.
    AsyncStream<std::vector<ThreadActionFailure>> failures = triage.failures();
    EXPECT_EQ(triageRun(failures.next()), expected);

    triageRun(triage.retry({expected[0].id}));
    EXPECT_EQ(rowsOf("a1", "archived").size(), 1U);  // queued again
    triageRun(triage.dismiss({expected[1].id, expected[2].id, expected[3].id, expected[4].id, expected[5].id,
                                    expected[6].id, expected[7].id}));
    // Lists come whole after every change; the one left empty is delivered too.
    std::optional<std::vector<ThreadActionFailure>> latest;
    // Retry and dismiss change the list separately, so a list with seven failures may or may not
    // arrive before the empty one; the loop reads up to three lists and stops at the first empty
    // one.
    for (int step = 0; step < 3 && !(latest && latest->empty()); ++step) {
        latest = triageRun(failures.next());
        ASSERT_TRUE(latest.has_value());
    }
    EXPECT_EQ(latest, std::vector<ThreadActionFailure>{});
}

}  // namespace
}  // namespace velmo

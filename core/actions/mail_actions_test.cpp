/*
 * Exercises MailActions on a test store with two accounts, a settable clock and queues that are
 * never started. Tests run the coroutines to completion with facadeRun, then look at the stored
 * rows, the error case thrown, and whether work reached a queue's executor. They move time through
 * nowMilliseconds and imitate the outcome of a queue run by editing pending_action rows with
 * changeRow. Asking whether a queue was woken drains its executor, so the order of those checks
 * matters. Later fixtures build on the first one to cover sends adopted from a published list and
 * follow-up reminders.
 */
#include "core/actions/label_action_error.hpp"
#include "core/actions/mail_actions.hpp"
#include "core/sending/send_payload.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/actions/action_error.hpp"
#include "core/actions/action_payload.hpp"
#include "core/actions/action_queue.hpp"
#include "core/queries/stack_overrides.hpp"
#include "core/sending/follow_up.hpp"
#include "core/sending/schedule_syncing.hpp"
#include "core/sending/send_as_store.hpp"
#include "core/sending/send_error.hpp"
#include "core/sending/send_queue.hpp"
#include "core/store/json_column.hpp"
#include "core/store/mail_label.hpp"
#include "core/store/follow_up_record.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/mail_thread.hpp"
#include "core/store/message.hpp"
#include "core/store/pending_action.hpp"
#include "core/store/snooze_record.hpp"
#include "core/store/store_fixture.hpp"
#include "core/store/thread_label.hpp"
#include "core/sync/mailbox_traits.hpp"
#include "core/sync/remote_message.hpp"
#include "core/sync/sync_writer.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/calendar/calendar.hpp"

namespace velmo {
namespace {

// Milliseconds since the Unix epoch. The fixture's clock returns this value until a test changes
// nowMilliseconds, so receipts and due times can be compared exactly.
constexpr Timestamp kFacadeNow{1'767'000'000'000};

// Takes seconds, while Timestamp holds milliseconds: facadeAt(-60) is kFacadeNow minus 60,000. A
// negative offset gives a time that is already due.
Timestamp facadeAt(std::int64_t secondsFromNow) { return Timestamp{kFacadeNow.milliseconds + secondsFromNow * 1000}; }

// Blocks the test thread until the coroutine has finished on the shared workers. An exception from
// the coroutine comes out of this call, which facadeErrorOf and the EXPECT_THROW checks depend on.
template <class T>
T facadeRun(asio::awaitable<T> work) {
    return blockOn(AsyncRuntime::shared().workers(), std::move(work));
}
void facadeRun(asio::awaitable<void> work) { blockOn(AsyncRuntime::shared().workers(), std::move(work)); }

// Keeps every list it is handed.
class FacadeRecordingSchedule final : public ScheduleSyncing {
public:
    asio::awaitable<void> publish(std::vector<ScheduledSend> sends) override {
        std::lock_guard guard(mutex_);
        published_.push_back(std::move(sends));
        co_return;
    }
    std::vector<std::vector<ScheduledSend>> published() const {
        std::lock_guard guard(mutex_);
        return published_;
    }

private:
    // The coroutine that publishes runs on a worker while the test reads from its own thread, so
    // both sides lock. It is mutable so that the const reader can lock too, and the reader returns
    // a copy that later publishes do not change.
    mutable std::mutex mutex_;
    std::vector<std::vector<ScheduledSend>> published_;
};

// A queue that is never started, on a context of its own: running that context tells whether it
// was woken.
struct FacadeQueue {
    // Declared before the queue: the constructor passes its executor to the queue, and members are
    // destroyed in reverse order, so the context outlasts this reference to the queue.
    ManualMainExecutor context;
    std::shared_ptr<ActionQueue> queue;

    FacadeQueue(const std::string& accountID, const Store& store)
        : queue(ActionQueue::make(context.executor(), accountID, store, nullptr, nullptr, ActionLabels::gmail(),
                                  SystemLabels::gmail(), ActionQueue::Configuration::standard())) {}
    // Runs whatever is pending and tells whether there was anything. A true answer uses the wake
    // up, so a second call returns false until the queue is woken again. Tests also call it and
    // drop the result to clear earlier wakes before the step they care about.
    bool woken() { return context.runUntilIdle() > 0; }
};

class MailActionsTest : public StoreFixture {
protected:
    void SetUp() override {
        addAccount("a1", "ann@example.com");
        addAccount("a2", "bob@example.com");
        write([](Connection& db) {
            // Only a1 gets a label with the snoozed role. The perform test relies on a2 having
            // none to make a snooze fail.
            MailRecords::insert(db, MailLabel{.accountID = "a1", .id = "Label_Snoozed", .name = "Snoozed",
                                              .type = LabelType::user, .role = LabelRole::snoozed});
        });
        actions.attach(queue1.queue);
        actions.attach(queue2.queue);
    }

    // Stores a thread row and its labels in one write. The inInbox column is set by hand here and
    // is true only when the list is exactly INBOX: {"L1"} gives a thread outside the inbox, and so
    // would {"INBOX", "L1"}.
    void storeThread(const std::string& accountID, const std::string& threadID,
                     const std::vector<std::string>& labelIDs = {"INBOX"}) {
        write([&](Connection& db) {
            MailRecords::insert(db, MailThread{.accountID = accountID, .id = threadID, .subject = "Hello",
                                               .lastDate = Timestamp{1'000}, .messageCount = 1,
                                               .inInbox = labelIDs == std::vector<std::string>{"INBOX"}});
            ThreadLabel::replaceLabels(db, accountID, threadID, labelIDs);
        });
    }
    void saveDraft(const std::string& id, const std::string& accountID = "a1") {
        write([&](Connection& db) {
            MailRecords::insert(db, Draft{.id = id, .accountID = accountID, .to = {{"Zoe", "zoe@example.net"}},
                                          .subject = "Lunch " + id, .bodyText = "Noon?", .updatedAt = Timestamp{5}});
        });
    }
    std::optional<PendingAction> row(const std::string& id) {
        return read([&](Connection& db) { return MailRecords::fetchByKey<PendingAction>(db, {id}); });
    }
    // Imitates what a queue would have done to a row, by a read followed by a separate write. That
    // is no race here because the queues are not started. The ASSERT leaves only this helper, so
    // with a missing row the test itself carries on.
    void changeRow(const std::string& id, const std::function<void(PendingAction&)>& change) {
        std::optional<PendingAction> changed = row(id);
        ASSERT_TRUE(changed.has_value());
        change(*changed);
        write([&](Connection& db) { MailRecords::update(db, *changed); });
    }
    std::int64_t rowCount() {
        // count(*) returns one row even for an empty table, so the optional holds a value.
        return read([](Connection& db) { return *db.fetchInt64("SELECT count(*) FROM pending_action"); });
    }
    // Saves a fresh draft for a1 and queues it. With a time it becomes a scheduled send; without
    // one it is an immediate send that is still held for the undo delay. The draft id doubles as a
    // readable name in the tests that compare lists.
    SendReceipt sendDraft(const std::string& id, std::optional<Timestamp> at = std::nullopt) {
        saveDraft(id);
        if (at) return facadeRun(actions.schedule(id, *at, SendLimits::gmail, TimeZone::fixed(std::chrono::seconds(0))));
        return facadeRun(actions.send(id, SendLimits::gmail, TimeZone::fixed(std::chrono::seconds(0))));
    }

    // Before the facade, which holds the queues and so lets them go before their contexts end.
    FacadeQueue queue1{"a1", store};
    FacadeQueue queue2{"a2", store};
    // Atomic because the clock lambda reads it from worker threads while the test thread sets it.
    std::atomic<std::int64_t> nowMilliseconds{kFacadeNow.milliseconds};
    // Shared with the facade, so a test can read what the facade published.
    std::shared_ptr<FacadeRecordingSchedule> schedule = std::make_shared<FacadeRecordingSchedule>();
    std::filesystem::path draftFolders = std::filesystem::temp_directory_path() / "velmo-facade-drafts";
    // Declared last, so the store, the schedule and the folder path exist before it is built, and
    // the clock value its lambda reads through this is still there when it is destroyed.
    MailActions actions{store,
                        ActionLabels::gmail(),
                        ActionClock{.now = [this] { return Timestamp{nowMilliseconds.load()}; }, .sleep = {}},
                        MailActions::standardUndoWindow,
                        MailActions::standardUndoSendDelay,
                        schedule,
                        SystemLabels::gmail(),
                        DraftFiles(draftFolders)};
};

// Turns an outcome into a value: the case of a thrown Error, or nullopt when the work succeeds, so
// a table of cases can compare both with one EXPECT_EQ. An exception of another type is not caught
// and fails the test. Error must be named at the call, while T is deduced.
template <class Error, class T>
std::optional<typename Error::Case> facadeErrorOf(asio::awaitable<T> work) {
    try {
        facadeRun(std::move(work));
    } catch (const Error& error) {
        return error.which();
    }
    return std::nullopt;
}

// A second queue attached for a1 takes the place of the first. queue1 stays alive in the fixture,
// so its false answer shows that the registry let it go. The id "nobody" has no queue and is
// passed over without an error.
TEST_F(MailActionsTest, RegistryKeepsTheLatestQueueAndWakesOnlyRegisteredOnes) {
    FacadeQueue replacement{"a1", store};
    actions.attach(replacement.queue);
    EXPECT_EQ(actions.queue("a1"), replacement.queue);

    actions.wake(std::vector<std::string>{"a1", "nobody"});
    EXPECT_TRUE(replacement.woken());
    EXPECT_FALSE(queue1.woken());
    EXPECT_FALSE(queue2.woken());

    actions.detach("a1");
    EXPECT_EQ(actions.queue("a1"), nullptr);
    // The earlier woken() call drained the replacement, so the false below speaks for this wake
    // alone.
    actions.wake(std::set<std::string>{"a1"});
    EXPECT_FALSE(replacement.woken());
}

TEST_F(MailActionsTest, PerformWakesTheAccountsOfItsTargetsOnlyWhenTheWriteCommits) {
    storeThread("a1", "t1");
    storeThread("a2", "t2");
    const ActionReceipt receipt =
        facadeRun(actions.perform(MailAction{MailAction::Archive{}}, {{"a1", "t1"}, {"a2", "t2"}}));
    ASSERT_EQ(receipt.entries.size(), 2u);
    // The undo window is ten seconds from the clock's time at the call.
    EXPECT_EQ(receipt.undoableUntil, facadeAt(10));
    EXPECT_TRUE(row(receipt.entries[0].actionID).has_value());
    EXPECT_TRUE(queue1.woken());
    EXPECT_TRUE(queue2.woken());

    // The second account has no snooze label: the write fails whole and wakes nobody.
    const std::int64_t before = rowCount();
    EXPECT_EQ(facadeErrorOf<ActionError>(
                  actions.perform(MailAction{MailAction::Snooze{facadeAt(3600)}}, "a2", {"t2"})),
              ActionError::Case::snoozeLabelMissing);
    EXPECT_EQ(rowCount(), before);
    // queue2 was drained by the check after the archive, so a wake seen here could only come from
    // the failed snooze.
    EXPECT_FALSE(queue2.woken());
}

// A label request that is refused while planning throws before anything is queued. So the rename
// is the only row at the end, and the two refused requests leave no wake behind.
TEST_F(MailActionsTest, LabelRequestsWakeTheirAccountOnlyWhenPlanned) {
    write([](Connection& db) {
        MailRecords::insert(db, MailLabel{.accountID = "a1", .id = "L1", .name = "Travel", .type = LabelType::user});
    });
    const LabelReceipt renamed = facadeRun(actions.renameLabel("a1", "L1", "Trips"));
    EXPECT_EQ(renamed.undoableUntil.milliseconds, kFacadeNow.milliseconds + 10'000);
    EXPECT_TRUE(queue1.woken());
    EXPECT_FALSE(queue2.woken());

    // Merging a label into itself and deleting a label that is not stored are both refused. queue1
    // was drained above, so the false that follows covers these two calls.
    EXPECT_THROW(facadeRun(actions.mergeLabel("a1", "L1", "L1", true)), LabelActionError);
    EXPECT_THROW(facadeRun(actions.deleteLabel("a1", "L404")), LabelActionError);
    EXPECT_FALSE(queue1.woken());
    EXPECT_EQ(rowCount(), 1);
}

TEST_F(MailActionsTest, LabelUndoWakesOnlyForAReverseAndFailuresAreListedLive) {
    write([](Connection& db) {
        MailRecords::insert(db, MailLabel{.accountID = "a1", .id = "L1", .name = "Travel", .type = LabelType::user});
    });
    const LabelReceipt untried = facadeRun(actions.renameLabel("a1", "L1", "Trips"));
    (void)queue1.woken();
    // The rename is still queued and nothing has been carried out, so undo simply removes its row
    // and the count returns to 0.
    facadeRun(actions.undoLabelAction(untried));
    EXPECT_FALSE(queue1.woken()) << "a dropped step needs no queue";
    EXPECT_EQ(rowCount(), 0);

    const LabelReceipt carried = facadeRun(actions.renameLabel("a1", "L1", "Trips"));
    const std::string id = carried.entries.at(0).actionID;
    (void)queue1.woken();
    // Marks the rename as carried out. Undo can no longer drop it and has to queue a reverse step,
    // which takes the table from one row to two and wakes a1.
    changeRow(id, [](PendingAction& r) { r.state = ActionState::done; });
    facadeRun(actions.undoLabelAction(carried));
    EXPECT_TRUE(queue1.woken());
    EXPECT_FALSE(queue2.woken());
    EXPECT_EQ(rowCount(), 2);

    // One millisecond past the deadline is already too late, and the refused undo adds no row.
    nowMilliseconds = carried.undoableUntil.milliseconds + 1;
    EXPECT_EQ(facadeErrorOf<ActionError>(actions.undoLabelAction(carried)), ActionError::Case::undoExpired);
    EXPECT_EQ(rowCount(), 2);

    // The stream first yields the present list and then a new one after a change, so each next()
    // below belongs to one step before it. Calling next() without such a change would leave the
    // test blocked.
    AsyncStream<std::vector<LabelActionFailure>> observed = actions.labelActionFailureUpdates();
    EXPECT_EQ(facadeRun(observed.next()), std::vector<LabelActionFailure>{});
    // Only the state changes, yet the listing gives refused as the reason. A thread action failed
    // in the same way is listed as unreachable, as the test of failed actions below shows.
    changeRow(id, [](PendingAction& r) { r.state = ActionState::failed; });
    const std::vector<LabelActionFailure> failed{
        {id, "a1", LabelActionKind::rename, "Travel", ActionFailureReason::refused}};
    EXPECT_EQ(facadeRun(observed.next()), failed);
    EXPECT_EQ(facadeRun(actions.labelActionFailures()), failed);
    facadeRun(actions.dismissLabelFailures({id}));
    EXPECT_EQ(facadeRun(observed.next()), std::vector<LabelActionFailure>{});
    // Dismissing deleted the failed rename; the row that remains is the queued reverse step.
    EXPECT_EQ(rowCount(), 1);
}

TEST_F(MailActionsTest, UndoHoldsUntilTheDeadlineInclusive) {
    // Checks both sides of the boundary. At exactly undoableUntil the undo succeeds and the queued
    // row is deleted; 1 ms later it throws undoExpired and the row stays.
    const struct {
        std::int64_t millisecondsPastDeadline;
        bool undone;
    } cases[] = {{0, true}, {1, false}};
    for (const auto& c : cases) {
        const std::string thread = "t" + std::to_string(c.millisecondsPastDeadline);
        storeThread("a1", thread);
        // The case before left the clock at or past its deadline, so each round starts again from
        // the same time.
        nowMilliseconds = kFacadeNow.milliseconds;
        const ActionReceipt receipt = facadeRun(actions.perform(MailAction{MailAction::Archive{}}, "a1", {thread}));
        nowMilliseconds = receipt.undoableUntil.milliseconds + c.millisecondsPastDeadline;
        const auto error = facadeErrorOf<ActionError>(actions.undo(receipt));
        EXPECT_EQ(error, c.undone ? std::nullopt : std::optional(ActionError::Case::undoExpired)) << thread;
        EXPECT_EQ(row(receipt.entries.at(0).actionID).has_value(), !c.undone) << thread;
    }
}

// One archive gives four rows, which are then bent into four situations: failed with a reason,
// failed without one, still queued, and failed under another kind. Together with a failed send
// they show that the listing filters on both state and kind.
TEST_F(MailActionsTest, ListsFailedAndUnfinishedThreadActionsOnly) {
    for (const char* thread : {"refused", "no reason", "queued", "as label"}) storeThread("a1", thread);
    const ActionReceipt receipt = facadeRun(
        actions.perform(MailAction{MailAction::Archive{}}, "a1", {"refused", "no reason", "queued", "as label"}));
    const std::string refused = receipt.entries[0].actionID;
    const std::string noReason = receipt.entries[1].actionID;
    const std::string queued = receipt.entries[2].actionID;
    changeRow(refused, [](PendingAction& r) {
        // The reason lives inside the encoded payload and not in a column, so the payload is
        // decoded, changed and encoded again. The attempt count is set as well, because the
        // listing reports it.
        ActionPayload payload = *actionPayload(r);
        payload.failure = ActionFailureReason::refused;
        r.payload = encodeActionPayloadColumn(payload);
        r.state = ActionState::failed;
        r.attempts = 3;
    });
    // No reason is stored here, and the listing then falls back to unreachable.
    changeRow(noReason, [](PendingAction& r) { r.state = ActionState::failed; });
    // A label row whose payload would read as a thread action, and a failed send.
    changeRow(receipt.entries[3].actionID, [](PendingAction& r) {
        r.kind = ActionKind::label;
        r.state = ActionState::failed;
    });
    const SendReceipt sent = sendDraft("d1");
    // A failed send shares the table and the state, so only its kind keeps it out of the list
    // below.
    changeRow(sent.id, [](PendingAction& r) { r.state = ActionState::failed; });

    const std::vector<FailedAction> failed = facadeRun(actions.failedActions());
    ASSERT_EQ(failed.size(), 2u);
    EXPECT_EQ(failed[0], (FailedAction{refused, {"a1", "refused"}, {MailAction::Archive{}},
                                       ActionFailureReason::refused, 3}));
    EXPECT_EQ(failed[1].id, noReason);
    EXPECT_EQ(failed[1].reason, ActionFailureReason::unreachable);

    const std::vector<UnfinishedAction> unfinished = facadeRun(actions.unfinishedActions());
    EXPECT_EQ(unfinished, (std::vector<UnfinishedAction>{{queued, {"a1", "queued"}, {MailAction::Archive{}}, kFacadeNow, false}}));

    // Dismissing leaves every row that has not failed.
    AsyncStream<std::vector<FailedAction>> observed = actions.observeFailedActions();
    EXPECT_EQ(facadeRun(observed.next())->size(), 2u);
    // One call names a failed row and a queued one. The failed row goes, while the queued one is
    // left alone although its id was given.
    facadeRun(actions.dismiss({refused, queued}));
    EXPECT_FALSE(row(refused).has_value());
    EXPECT_TRUE(row(queued).has_value());
    const std::optional<std::vector<FailedAction>> afterDismiss = facadeRun(observed.next());
    ASSERT_TRUE(afterDismiss.has_value());
    ASSERT_EQ(afterDismiss->size(), 1u);
    EXPECT_EQ(afterDismiss->at(0).id, noReason);

    // Retrying puts the failed row back in the queue and wakes its account.
    (void)queue1.woken();
    facadeRun(actions.retry({noReason}));
    // The row keeps its id: a retry of a thread action changes the state in place, whereas a
    // retried send gets a new row.
    EXPECT_EQ(row(noReason)->state, ActionState::queued);
    EXPECT_TRUE(queue1.woken());
}

TEST_F(MailActionsTest, DueSnoozesWakeStoredThreadsAndForgetTheRest) {
    // With no snoozes stored, the pass returns nothing, writes no row, and there is no next time
    // to wait for.
    EXPECT_TRUE(facadeRun(actions.wakeDueSnoozes()).empty());
    EXPECT_EQ(rowCount(), 0);
    EXPECT_EQ(facadeRun(actions.nextSnoozeWake()), std::nullopt);

    storeThread("a1", "sleeping", {"Label_Snoozed"});
    write([](Connection& db) {
        // Three situations: "sleeping" is due and has a thread row, "gone" is due but its thread
        // was never stored, and "later" is not due for another minute.
        MailRecords::insert(db, SnoozeRecord{.accountID = "a1", .threadID = "sleeping", .wakeAt = facadeAt(-60)});
        MailRecords::insert(db, SnoozeRecord{.accountID = "a1", .threadID = "gone", .wakeAt = facadeAt(-30)});
        MailRecords::insert(db, SnoozeRecord{.accountID = "a1", .threadID = "later", .wakeAt = facadeAt(60)});
    });
    EXPECT_EQ(facadeRun(actions.nextSnoozeWake()), facadeAt(-60));

    // Only the stored thread is reported. The record of "gone" is deleted all the same; if it
    // stayed, nextSnoozeWake would keep naming a time that has passed.
    EXPECT_EQ(facadeRun(actions.wakeDueSnoozes()), (std::vector<ThreadRef>{{"a1", "sleeping"}}));
    EXPECT_TRUE(queue1.woken());
    read([](Connection& db) {
        EXPECT_FALSE(SnoozeRecord::fetch(db, "a1", "sleeping").has_value());
        EXPECT_FALSE(SnoozeRecord::fetch(db, "a1", "gone").has_value());
        EXPECT_TRUE(SnoozeRecord::fetch(db, "a1", "later").has_value());
        return 0;
    });
}

TEST_F(MailActionsTest, SendsHoldForTheUndoDelayAndOnlyScheduledOnesReachTheSchedule) {
    const SendReceipt immediate = sendDraft("d1");
    // An immediate send is held for the ten seconds of the undo delay, and its receipt gives the
    // end of that hold.
    EXPECT_EQ(immediate.sendsAt, facadeAt(10));
    EXPECT_TRUE(queue1.woken());
    // An immediate send had no chosen time, so undoing it returns none. Neither queuing nor
    // undoing it publishes a list.
    EXPECT_FALSE(facadeRun(actions.undoSend(immediate)).sendAt.has_value());
    EXPECT_TRUE(schedule->published().empty());

    const SendReceipt scheduled = sendDraft("d2", facadeAt(3600));
    EXPECT_EQ(scheduled.sendsAt, facadeAt(3600));
    EXPECT_TRUE(queue1.woken());
    // Each publish carries the full list of scheduled sends and not a change to it. The first list
    // therefore holds just d2, without a trace of the undone d1.
    ASSERT_EQ(schedule->published().size(), 1u);
    ASSERT_EQ(schedule->published()[0].size(), 1u);
    EXPECT_EQ(schedule->published()[0][0].id, scheduled.id);
    EXPECT_EQ(schedule->published()[0][0].accountEmail, "ann@example.com");

    // Undo hands back the time the user had chosen and publishes again. The second list is empty
    // because the send it held is gone.
    EXPECT_EQ(facadeRun(actions.undoSend(scheduled.id)).sendAt, facadeAt(3600));
    ASSERT_EQ(schedule->published().size(), 2u);
    EXPECT_TRUE(schedule->published()[1].empty());

    // A failing send wakes nothing.
    EXPECT_EQ(facadeErrorOf<SendError>(actions.send("missing", SendLimits::gmail, TimeZone::fixed({}))),
              SendError::Case::draftMissing);
    EXPECT_FALSE(queue1.woken());
}

// A retry is accepted only for a row in the failed state. A send that is done, one still queued
// and one whose row no longer exists are all refused with alreadySent, so a retry cannot produce a
// second copy of such a mail.
TEST_F(MailActionsTest, RetrySendTakesOnlyFailedSends) {
    const struct {
        const char* draft;
        std::optional<ActionState> state;  // absent: the row is gone
        bool retried;
    } cases[] = {{"failed", ActionState::failed, true}, {"done", ActionState::done, false},
                 {"queued", ActionState::queued, false}, {"gone", std::nullopt, false}};
    for (const auto& c : cases) {
        const SendReceipt first = sendDraft(c.draft);
        if (c.state) {
            // The receipt's row is put into the state under test directly, as no queue runs to
            // bring it there.
            changeRow(first.id, [&](PendingAction& r) { r.state = *c.state; });
        } else {
            write([&](Connection& db) { (void)MailRecords::deleteByKey<PendingAction>(db, {first.id}); });
        }
        if (c.state == ActionState::failed) {
            // Takes the draft out of the failed send's own payload and stores it again, so that
            // there is a draft for the retry to send. The other cases are refused and need none.
            write([&](Connection& db) { restoreDraft(db, sendPayload(*MailRecords::fetchByKey<PendingAction>(db, {first.id}))->draft, kFacadeNow); });
        }
        (void)queue1.woken();
        std::optional<SendReceipt> again;
        std::optional<SendError::Case> error;
        // Caught by hand instead of through facadeErrorOf, because the receipt of a successful
        // retry is needed for the checks below.
        try {
            again = facadeRun(actions.retrySend(first.id, SendLimits::gmail, TimeZone::fixed({})));
        } catch (const SendError& thrown) {
            error = thrown.which();
        }
        EXPECT_EQ(again.has_value(), c.retried) << c.draft;
        EXPECT_EQ(error, c.retried ? std::nullopt : std::optional(SendError::Case::alreadySent)) << c.draft;
        EXPECT_EQ(queue1.woken(), c.retried) << c.draft;
        if (again) {
            EXPECT_EQ(again->draftID, c.draft);
            // The retry is a new send of the same draft and removes the failed row, so the mail is
            // not listed as failed any longer.
            EXPECT_FALSE(row(first.id).has_value());
        }
    }
}

// The call returns how many rows it deleted. A failed archive has the right state but the wrong
// kind, and a queued send the right kind but the wrong state; both must survive.
TEST_F(MailActionsTest, DismissFailedSendDeletesOnlyFailedSends) {
    storeThread("a1", "t1");
    const std::string failedArchive =
        facadeRun(actions.perform(MailAction{MailAction::Archive{}}, "a1", {"t1"})).entries.at(0).actionID;
    changeRow(failedArchive, [](PendingAction& r) { r.state = ActionState::failed; });
    const std::string failedSend = sendDraft("failed").id;
    changeRow(failedSend, [](PendingAction& r) { r.state = ActionState::failed; });
    const std::string queuedSend = sendDraft("queued").id;

    const struct {
        std::string id;
        std::int64_t deleted;
    } cases[] = {{failedArchive, 0}, {queuedSend, 0}, {failedSend, 1}, {"unknown", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(facadeRun(actions.dismissFailedSend(c.id)), c.deleted) << c.id;
        // A row is left wherever nothing was deleted, except for "unknown", which never had one.
        EXPECT_EQ(row(c.id).has_value(), c.id != "unknown" && c.deleted == 0) << c.id;
    }
}

// The sends are queued out of time order, the latest first, so sorting has work to do. The two
// that share a time must keep the order in which they were queued; the clock does not move, so
// their creation times cannot tell them apart.
TEST_F(MailActionsTest, ScheduledMailKeepsWaitingSendsByTimeStably) {
    sendDraft("late", facadeAt(3 * 3600));
    sendDraft("first of two", facadeAt(3600));
    sendDraft("second of two", facadeAt(3600));
    // Has no chosen time, so it must not appear although it is waiting for its undo delay.
    sendDraft("now");
    const SendReceipt retrying = sendDraft("retrying", facadeAt(60));
    // One attempt is enough to drop a send from the list, even though its time is the earliest of
    // the scheduled ones.
    changeRow(retrying.id, [](PendingAction& r) { r.attempts = 1; });

    std::vector<std::string> order;
    for (const QueuedMail& mail : facadeRun(actions.scheduledMail())) order.push_back(mail.draftID);
    EXPECT_EQ(order, (std::vector<std::string>{"first of two", "second of two", "late"}));
}

// Two sends qualify, and each of the others breaks a single condition: already tried, no chosen
// time, a file attached, or an account that is not stored. Their times are earlier than those of
// the two that qualify, so one wrongly kept would show up at the front.
TEST_F(MailActionsTest, ScheduledSendsListOnlyUntriedTimedSendsOfKnownAccounts) {
    const SendReceipt later = sendDraft("later", facadeAt(7200));
    saveDraft("bob's", "a2");
    // Queued after "later" but due an hour before it, so the expected order follows the time and
    // not the insertion. It also shows that the list spans accounts.
    const SendReceipt bobs = facadeRun(actions.schedule("bob's", facadeAt(3600), SendLimits::gmail, TimeZone::fixed({})));
    const SendReceipt tried = sendDraft("tried", facadeAt(60));
    changeRow(tried.id, [](PendingAction& r) { r.attempts = 1; });
    sendDraft("immediate");
    const SendReceipt attached = sendDraft("attached", facadeAt(120));
    changeRow(attached.id, [](PendingAction& r) {
        SendPayload payload = *sendPayload(r);
        // The file need not exist: having an attachment in the payload is what keeps the send off
        // the list.
        payload.mail.attachments.push_back({.filename = "a.txt", .path = "/tmp/a.txt"});
        r.payload = encodeSendPayloadColumn(payload);
    });
    const SendReceipt orphan = sendDraft("orphan", facadeAt(180));
    // The account id matches no stored account, so there is no address to publish the send under.
    changeRow(orphan.id, [](PendingAction& r) { r.accountID = "ghost"; });

    std::vector<std::string> ids;
    for (const ScheduledSend& send : facadeRun(actions.scheduledSends())) ids.push_back(send.id);
    EXPECT_EQ(ids, (std::vector<std::string>{bobs.id, later.id}));
}

class MailActionsAdoptionTest : public MailActionsTest {
protected:
    // Builds an entry of a published list. The draft names an account id that does not exist in
    // this store; the entry is matched through its email address instead, and adoption rewrites
    // the draft's account to the one found.
    ScheduledSend published(const std::string& id, Timestamp at, const std::string& email = "ann@example.com") {
        return ScheduledSend{.id = id,
                             .accountEmail = email,
                             .threadID = std::nullopt,
                             .scheduledFor = at,
                             .payload = SendPayload{.draft = Draft{.id = "draft-" + id, .accountID = "elsewhere",
                                                                   .updatedAt = Timestamp{5}},
                                                    .scheduledFor = at}};
    }
};

TEST_F(MailActionsAdoptionTest, AdoptsOnlyNewSendsOfKnownAccountsWithFilesFromTheDraftFolders) {
    const SendReceipt local = sendDraft("local", facadeAt(60));
    // Marks the local send as finished. Its id is offered again below, and adopting it would send
    // the same mail twice.
    changeRow(local.id, [](PendingAction& r) { r.state = ActionState::done; });
    (void)queue1.woken();

    ScheduledSend outsideFile = published("outside", facadeAt(600));
    outsideFile.payload.mail.attachments.push_back({.filename = "passwd", .path = "/etc/passwd"});
    ScheduledSend outsideDraftFile = published("outside draft", facadeAt(600));
    // As text this path begins with the draft folder, but ".." leads out of it, so comparing the
    // unresolved prefix would let it through. It sits on the draft and not on the mail, which
    // shows that both attachment lists are checked.
    outsideDraftFile.payload.draft.attachments.push_back((draftFolders / ".." / "elsewhere.txt").string());
    ScheduledSend insideFile = published("inside", facadeAt(600));
    insideFile.payload.mail.attachments.push_back(
        {.filename = "a.txt", .path = (draftFolders / "draft-inside" / "a.txt").string()});

    const struct {
        ScheduledSend send;
        bool adopted;
    } cases[] = {
        {published(local.id, facadeAt(600)), false},
        {published("unknown", facadeAt(600), "zoe@example.net"), false},
        {published("other case", facadeAt(600), "Ann@example.com"), false},
        {outsideFile, false},
        {outsideDraftFile, false},
        {insideFile, true},
        {published("past", facadeAt(-600), "bob@example.com"), true},
    };
    for (const auto& c : cases) {
        const std::int64_t before = rowCount();
        EXPECT_EQ(facadeRun(actions.adopt(c.send)), c.adopted) << c.send.id;
        EXPECT_EQ(rowCount(), before + (c.adopted ? 1 : 0)) << c.send.id;
    }
    EXPECT_EQ(row(local.id)->state, ActionState::done);
    // "inside" belongs to a1 and "past" to a2, so both queues must have been woken. a1's earlier
    // wake from the local send was cleared before the cases ran.
    EXPECT_TRUE(queue1.woken());
    EXPECT_TRUE(queue2.woken());

    const PendingAction adopted = *row("past");
    EXPECT_EQ(adopted.accountID, "a2");
    // A time that has passed is kept as it is, ten minutes before now, and is not moved up to the
    // present.
    EXPECT_EQ(adopted.notBefore, facadeAt(-600));
    EXPECT_EQ(adopted.waitMs, std::nullopt) << "a scheduled send waits for its time of day";
    EXPECT_EQ(adopted.createdAt, kFacadeNow);
    EXPECT_EQ(adopted.attempts, 0);
    EXPECT_EQ(adopted.state, ActionState::queued);
    const SendPayload payload = *sendPayload(adopted);
    // This mark tells an adopted send from one queued here. Later published lists may change or
    // remove sends that carry it, as the next test shows.
    EXPECT_EQ(payload.adopted, true);
    EXPECT_EQ(payload.draft.accountID, "a2");
}

// Follows one store through three lists. In the result, the first number counts sends newly
// adopted and the second those removed.
TEST_F(MailActionsAdoptionTest, PublishedListsRuleTheUntriedAdoptedSends) {
    const SendReceipt local = sendDraft("local", facadeAt(60));
    // Four entries but three ids: the second "s1" is ignored, which gives {3, 0}.
    EXPECT_EQ(facadeRun(actions.adopt(std::vector<ScheduledSend>{
                  published("s1", facadeAt(600)), published("s2", facadeAt(700)), published("s1", facadeAt(900)),
                  published("tried", facadeAt(800))})),
              (MailActions::Adoption{3, 0}));
    EXPECT_EQ(row("s1")->notBefore, facadeAt(600));  // the first entry of an id wins
    // From here on "tried" is beyond the reach of the lists: it is missing from both that follow
    // and still keeps its row.
    changeRow("tried", [](PendingAction& r) { r.attempts = 1; });
    const PendingAction unchanged = *row("s2");

    // Both ids are known, so nothing counts as adopted. "s1" is moved to its new time, while "s2"
    // comes with the time it already has.
    EXPECT_EQ(facadeRun(actions.adopt(std::vector<ScheduledSend>{published("s1", facadeAt(1200)),
                                                                 published("s2", facadeAt(700))})),
              (MailActions::Adoption{0, 0}));
    EXPECT_EQ(row("s1")->notBefore, facadeAt(1200));
    // The time is kept twice, in the row and inside the payload, and the two must move together.
    EXPECT_EQ(sendPayload(*row("s1"))->scheduledFor, facadeAt(1200));
    // Compares the whole row, so a needless rewrite that altered any field would be noticed.
    EXPECT_EQ(*row("s2"), unchanged);

    // An empty list is a valid statement that nothing is scheduled, not a lack of news. It removes
    // the two untried adopted sends and spares the tried one and the local one.
    EXPECT_EQ(facadeRun(actions.adopt(std::vector<ScheduledSend>{})), (MailActions::Adoption{0, 2}));
    EXPECT_FALSE(row("s1").has_value());
    EXPECT_FALSE(row("s2").has_value());
    EXPECT_TRUE(row("tried").has_value());
    EXPECT_TRUE(row(local.id).has_value());
}

TEST(ScheduledSend, JSONLeavesOutAnAbsentThreadAndReadsBack) {
    const ScheduledSend send{.id = "S1",
                             .accountEmail = "ann@example.com",
                             .threadID = std::nullopt,
                             .scheduledFor = Timestamp{1'234},
                             .payload = SendPayload{.draft = Draft{.id = "d1", .accountID = "a1", .updatedAt = Timestamp{5}}}};
    const nlohmann::json json = send;
    // An absent thread is left out of the object altogether and not written as null.
    EXPECT_FALSE(json.contains("threadID"));
    EXPECT_EQ(json.at("scheduledFor"), 1'234);
    EXPECT_EQ(json.get<ScheduledSend>(), send);

    ScheduledSend threaded = send;
    threaded.threadID = "t1";
    nlohmann::json extra = threaded;
    // An unknown key is ignored on reading, so an entry with additional fields still loads.
    extra["unknown"] = true;
    EXPECT_EQ(extra.get<ScheduledSend>(), threaded);
    extra.erase("payload");
    // A missing payload, unlike a missing thread, is an error and raises the JSON library's
    // exception.
    EXPECT_THROW((void)extra.get<ScheduledSend>(), nlohmann::json::exception);
}

// Follow-ups. A thread of account a1 in which Zoe wrote at 100 and Ann answered at 200.
class MailActionsFollowUpTest : public MailActionsTest {
protected:
    // Ann's message at 200 is the newest, so a reminder can be set on the thread at once. It
    // carries a Message-ID made from the thread id, such as "<t1@ann>" for "t1".
    void storeFollowUpThread(const std::string& threadID, const std::vector<std::string>& labelIDs = {"INBOX"}) {
        storeThread("a1", threadID, labelIDs);
        storeFollowUpMessage(threadID, threadID + "-zoe", "zoe@example.net", 100);
        storeFollowUpMessage(threadID, threadID + "-ann", "ann@example.com", 200, {{"Message-ID", "<" + threadID + "@ann>"}});
    }
    // Ann's mail is labelled sent unless `sent` says otherwise; everyone else's is received.
    void storeFollowUpMessage(const std::string& threadID, const std::string& id, const std::string& from,
                              std::int64_t date, std::map<std::string, std::string> headers = {},
                              std::optional<bool> sent = std::nullopt) {
        // The sent argument separates the From address from the SENT label. With false, a message
        // that claims to come from Ann is stored as received.
        const std::vector<std::string> labels = sent.value_or(from == "ann@example.com")
                                                    ? std::vector<std::string>{"SENT", "INBOX"}
                                                    : std::vector<std::string>{"INBOX"};
        write([&](Connection& db) {
            MailRecords::insert(db, Message{.accountID = "a1", .id = id, .threadID = threadID,
                                            .from = MailAddress{.name = std::nullopt, .email = from},
                                            .date = Timestamp{date}, .headers = std::move(headers), .labelIDs = labels});
        });
    }
    std::optional<FollowUpRecord> followUp(const std::string& threadID) {
        return read([&](Connection& db) { return FollowUpRecord::find(db, "a1", threadID); });
    }
    // Dereferences the result, so the thread row has to exist.
    MailThread followUpThread(const std::string& threadID) {
        return read([&](Connection& db) { return *MailThread::fetchOne(db, "a1", threadID); });
    }
    // Writes the two columns directly and leaves the labels alone, which puts a thread into a
    // starting state without going through an action.
    void setFollowUpThreadState(const std::string& threadID, bool inInbox, Stack stack) {
        write([&](Connection& db) {
            MailThread thread = *MailThread::fetchOne(db, "a1", threadID);
            thread.inInbox = inInbox;
            thread.stack = stack;
            MailRecords::update(db, thread);
        });
    }
    // Runs a real wake pass and returns the ids in the order reported. It changes the store: a
    // follow-up that fired is not returned by the next call. The check on firedAt assumes the
    // clock still stands at kFacadeNow.
    std::vector<std::string> firedThreads() {
        std::vector<std::string> threads;
        for (const FollowUp& fired : facadeRun(actions.wakeDueFollowUps())) {
            EXPECT_EQ(fired.firedAt, kFacadeNow);
            threads.push_back(fired.threadID);
        }
        return threads;
    }
};

TEST_F(MailActionsFollowUpTest, SetWaitsOnTheUsersOwnLatestMessage) {
    struct Mail {
        std::string from;
        std::int64_t date;
        bool sent;
    };
    // A reminder can be set only if the newest message is the user's own, and the SENT label
    // decides that, not the From address. The forged case has Ann's address on the newest message
    // but no SENT label, and is refused.
    const struct {
        const char* name;
        std::vector<Mail> messages;
        std::map<std::string, std::string> latestHeaders;
        std::optional<std::string> messageID;  // absent: refused
    } cases[] = {
        {"the user wrote last",
         {{"zoe@example.net", 100, false}, {"ann@example.com", 200, true}},
         {{"Message-ID", "<a@x>"}},
         "<a@x>"},
        {"sent from a send-as address", {{"Sales@Example.COM", 200, true}}, {{"message-id", "<b@x>"}}, "<b@x>"},
        {"no Message-ID header: the Gmail id", {{"ann@example.com", 200, true}}, {}, "m1"},
        {"someone else wrote last",
         {{"ann@example.com", 100, true}, {"zoe@example.net", 200, false}},
         {},
         std::nullopt},
        {"a received message forged From the user",
         {{"ann@example.com", 100, true}, {"ann@example.com", 200, false}},
         {},
         std::nullopt},
        {"an empty thread", {}, {}, std::nullopt},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string threadID = "set-" + std::to_string(++round);
        storeThread("a1", threadID);
        for (std::size_t i = 0; i < c.messages.size(); ++i) {
            const bool latest = i + 1 == c.messages.size();
            // Ids count down while dates go up: with two messages, the first becomes "m2" and the
            // newest "m1". Choosing the newest by id would therefore pick the wrong one.
            storeFollowUpMessage(threadID, "m" + std::to_string(c.messages.size() - i), c.messages[i].from,
                                 c.messages[i].date, latest ? c.latestHeaders : std::map<std::string, std::string>{},
                                 c.messages[i].sent);
        }
        const auto error = facadeErrorOf<FollowUpError>(actions.setFollowUp("a1", threadID, facadeAt(3600)));
        if (!c.messageID) {
            EXPECT_EQ(error, FollowUpError::Case::nothingToWaitFor);
            EXPECT_FALSE(followUp(threadID)) << "nothing written";
            // The ids "m1" and "m2" are used again by the next case, so the messages are cleared
            // after every round, here and at the end of the loop.
            write([&](Connection& db) { db.execute("DELETE FROM message"); });
            continue;
        }
        ASSERT_FALSE(error);
        EXPECT_EQ(followUp(threadID), (FollowUpRecord{.accountID = "a1", .threadID = threadID, .messageID = *c.messageID,
                                                      .sentAt = Timestamp{200}, .remindAt = facadeAt(3600)}));
        write([&](Connection& db) { db.execute("DELETE FROM message"); });
    }
}

TEST_F(MailActionsFollowUpTest, SettingAgainRearmsAndNoTimeClears) {
    storeFollowUpThread("t1");
    // One second in the past, so the first pass fires it and there is a fired state to reset.
    facadeRun(actions.setFollowUp("a1", "t1", facadeAt(-1)));
    ASSERT_EQ(firedThreads(), std::vector<std::string>{"t1"});
    // Sets the notification time by hand, so the test can see that arming again clears it along
    // with firedAt.
    write([](Connection& db) { db.execute("UPDATE follow_up SET notified_at = 5"); });
    // Stored without headers, which is why the new record falls back to the id "t1-ann-2".
    storeFollowUpMessage("t1", "t1-ann-2", "ann@example.com", 300);

    facadeRun(actions.setFollowUp("a1", "t1", facadeAt(60)));
    const FollowUpRecord rearmed = *followUp("t1");
    EXPECT_EQ(rearmed.sentAt, Timestamp{300}) << "waits on the newest message now";
    EXPECT_EQ(rearmed.messageID, "t1-ann-2");
    EXPECT_FALSE(rearmed.firedAt);
    EXPECT_FALSE(rearmed.notifiedAt);

    facadeRun(actions.setFollowUp("a1", "t1", std::nullopt));
    EXPECT_FALSE(followUp("t1"));
    facadeRun(actions.setFollowUp("a1", "t1", std::nullopt));  // none to clear: no error
    EXPECT_TRUE(facadeRun(actions.followUps()).empty());
}

TEST_F(MailActionsFollowUpTest, OnlyALaterMessageFromSomeoneElseAnswers) {
    // The answer has to be strictly later than the message waited on, which was sent at 200: 201
    // counts and 200 does not. The last sender is the address of the fixture's second account in
    // other letter case, so the comparison covers all the user's accounts and ignores case.
    const struct {
        const char* name;
        std::string from;
        std::int64_t date;
        bool answers;
    } cases[] = {
        {"another sender a millisecond later", "zoe@example.net", 201, true},
        {"another sender at the same millisecond", "zoe@example.net", 200, false},
        {"the user's other account later", "Bob@Example.com", 201, false},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string threadID = "reply-" + std::to_string(++round);
        storeFollowUpThread(threadID);
        facadeRun(actions.setFollowUp("a1", threadID, facadeAt(-1)));
        // Added after the reminder is set, because a thread whose newest message is someone else's
        // would be refused.
        storeFollowUpMessage(threadID, threadID + "-later", c.from, c.date);
        EXPECT_EQ(firedThreads(), c.answers ? std::vector<std::string>{} : std::vector<std::string>{threadID});
        EXPECT_EQ(followUp(threadID).has_value(), !c.answers) << "an answered follow-up goes without firing";
    }
}

TEST_F(MailActionsFollowUpTest, MailFromTheUsersVerifiedSendAsAddressIsNoAnswer) {
    write([](Connection& db) {
        // Two aliases that differ in being verified. Only the verified one counts as the user's
        // own address; mail from the other is treated as an answer.
        SendAsStore::replace(db, "a1", {SendAsAddress{.email = "Sales@Example.com", .isVerified = true},
                                        SendAsAddress{.email = "pending@example.com", .isVerified = false}});
    });
    const struct {
        const char* name;
        std::string from;
        bool sent;
        bool answers;
    } cases[] = {
        {"the user's alias, in other letter case", "sales@EXAMPLE.com", true, false},
        {"an alias Gmail has not verified", "pending@example.com", false, true},
        {"someone else", "zoe@example.net", false, true},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string threadID = "alias-" + std::to_string(++round);
        storeFollowUpThread(threadID);
        facadeRun(actions.setFollowUp("a1", threadID, facadeAt(-1)));
        storeFollowUpMessage(threadID, threadID + "-later", c.from, 201, {}, c.sent);
        // Mail from the verified alias leaves the follow-up waiting, so it fires. Either of the
        // other senders answers it, and the record goes without firing.
        EXPECT_EQ(firedThreads(), c.answers ? std::vector<std::string>{} : std::vector<std::string>{threadID});
        EXPECT_EQ(followUp(threadID).has_value(), !c.answers);
    }
}

TEST_F(MailActionsFollowUpTest, FiringBringsDueThreadsBackIntoMustSeeAndTheInbox) {
    EXPECT_TRUE(facadeRun(actions.wakeDueFollowUps()).empty()) << "no follow-ups: nothing fires";
    // Starts outside the inbox and in another stack, so that firing has both to correct. "inbox"
    // needs only the stack changed.
    storeFollowUpThread("archived", {"L1"});
    setFollowUpThreadState("archived", false, Stack::fyi);
    storeFollowUpThread("inbox");
    storeFollowUpThread("later");
    facadeRun(actions.setFollowUp("a1", "archived", facadeAt(-5)));
    // Due exactly now, which checks that the comparison includes the present moment. "later"
    // misses it by one second.
    facadeRun(actions.setFollowUp("a1", "inbox", kFacadeNow));
    facadeRun(actions.setFollowUp("a1", "later", facadeAt(1)));
    EXPECT_EQ(facadeRun(actions.nextFollowUpWake()), facadeAt(-5));

    EXPECT_EQ(firedThreads(), (std::vector<std::string>{"archived", "inbox"})) << "due order; due at now fires";
    EXPECT_EQ(followUpThread("archived").stack, Stack::mustSee);
    EXPECT_TRUE(followUpThread("archived").inInbox);
    EXPECT_EQ(followUpThread("inbox").stack, Stack::mustSee);
    // Two threads fired but only "archived" lay outside the inbox, so a single move is queued.
    EXPECT_EQ(facadeRun(actions.unfinishedActions()).size(), 1u) << "the move back is queued for Gmail";
    EXPECT_TRUE(queue1.woken());
    EXPECT_FALSE(followUp("later")->firedAt);
    // Follow-ups that have fired no longer count for the next wake, which leaves "later" one
    // second ahead.
    EXPECT_EQ(facadeRun(actions.nextFollowUpWake()), facadeAt(1));

    // Archived again after firing: the next pass lets the follow-up go; a fired follow-up whose
    // thread row is missing stays.
    setFollowUpThreadState("archived", false, Stack::mustSee);
    write([](Connection& db) { db.execute("DELETE FROM thread WHERE id = 'inbox'"); });
    EXPECT_TRUE(firedThreads().empty());
    EXPECT_FALSE(followUp("archived"));
    EXPECT_TRUE(followUp("inbox"));
}

TEST_F(MailActionsFollowUpTest, AFailedMoveBackLeavesTheFollowUpDueForTheNextPass) {
    // The thread has to be outside the inbox: otherwise firing would queue no move and the trigger
    // below would never run.
    storeFollowUpThread("t1", {"L1"});
    setFollowUpThreadState("t1", false, Stack::fyi);
    facadeRun(actions.setFollowUp("a1", "t1", facadeAt(-1)));
    // The trigger makes every insert into pending_action fail. The write then breaks at the inbox
    // move, after the follow-up has been marked as fired in the same transaction.
    write([](Connection& db) {
        db.execute("CREATE TEMP TRIGGER follow_up_test_refuse BEFORE INSERT ON pending_action "
                   "BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    });
    EXPECT_ANY_THROW(facadeRun(actions.wakeDueFollowUps()));
    // The fired mark, the inbox flag and the stack are all back at their earlier values, so the
    // rollback covered the whole pass.
    EXPECT_FALSE(followUp("t1")->firedAt);
    EXPECT_FALSE(followUpThread("t1").inInbox);
    EXPECT_EQ(followUpThread("t1").stack, Stack::fyi);

    write([](Connection& db) { db.execute("DROP TRIGGER follow_up_test_refuse"); });
    // The reminder was not set again: it fires because the failed pass left it due.
    EXPECT_EQ(firedThreads(), std::vector<std::string>{"t1"});
    EXPECT_TRUE(followUpThread("t1").inInbox);
    EXPECT_EQ(followUpThread("t1").stack, Stack::mustSee);
}

TEST_F(MailActionsFollowUpTest, AFiredFollowUpKeepsItsThreadInMustSeeThroughASync) {
    // Zoe's mail belongs in Low, which would take the thread out of Must see at the next sync.
    write([](Connection& db) { (void)setSenderStackOverride(db, "zoe@example.net", Stack::low, Timestamp{1}, SystemLabels::gmail()); });
    // Two ways to end the hold that a fired follow-up has on its thread. In the second, the record
    // is not cleared by hand; the user's message at 300, newer than the one waited on at 200, is
    // enough.
    const struct {
        const char* name;
        std::function<void(const std::string&)> end;
    } cases[] = {
        {"until the reminder is cleared",
         [this](const std::string& threadID) { facadeRun(actions.setFollowUp("a1", threadID, std::nullopt)); }},
        {"until the user writes again from elsewhere",
         [this](const std::string& threadID) { storeFollowUpMessage(threadID, threadID + "-again", "ann@example.com", 300); }},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string threadID = "kept-" + std::to_string(++round);
        storeFollowUpThread(threadID, {"L1"});
        setFollowUpThreadState(threadID, false, Stack::low);
        facadeRun(actions.setFollowUp("a1", threadID, facadeAt(-1)));
        ASSERT_EQ(firedThreads(), std::vector<std::string>{threadID});
        // Rebuilds the thread from what is stored, as a sync does, and returns the stack that
        // results. It runs once before and once after the ending step, so that step accounts for
        // the difference.
        const auto syncThread = [&] {
            write([&](Connection& db) {
                SyncWriter writer = SyncWriter::make(db, "a1", "ann@example.com", MailboxTraits::gmail());
                writer.rebuildThread(threadID, {}, std::nullopt);
            });
            return followUpThread(threadID).stack;
        };
        EXPECT_EQ(syncThread(), Stack::mustSee) << "the rules keep what the firing promised";
        c.end(threadID);
        EXPECT_EQ(syncThread(), Stack::low) << "then the sender's choice counts again";
    }
}

TEST_F(MailActionsFollowUpTest, RemindAgainArmsAFollowUpForTomorrowMorning) {
    storeFollowUpThread("t1");
    facadeRun(actions.setFollowUp("a1", "t1", facadeAt(-1)));
    ASSERT_EQ(firedThreads().size(), 1u);
    write([](Connection& db) { db.execute("UPDATE follow_up SET notified_at = 5"); });
    const Calendar utc = *Calendar::gregorian("UTC");

    // Now is 09:20, so the next morning at nine is 23 hours and 40 minutes away, or 85,200
    // seconds.
    facadeRun(actions.remindAgain("a1", "t1", utc));
    const FollowUpRecord rearmed = *followUp("t1");
    // kFacadeNow is 2025-12-29 09:20 UTC: tomorrow's morning is 2025-12-30 09:00.
    EXPECT_EQ(rearmed.remindAt, Timestamp{1'767'085'200'000});
    EXPECT_FALSE(rearmed.firedAt);
    EXPECT_FALSE(rearmed.notifiedAt);

    // Arming again works only on an existing record. For a thread without one the call neither
    // fails nor creates a follow-up.
    facadeRun(actions.remindAgain("a1", "no-follow-up", utc));
    EXPECT_FALSE(followUp("no-follow-up"));
}

TEST_F(MailActionsFollowUpTest, TheLiveListFollowsEveryChange) {
    storeFollowUpThread("t1");
    // Opened before the change: the first next() gives the present, empty list and the second the
    // list after the write. The plain read at the end must agree with the stream.
    AsyncStream<std::vector<FollowUp>> observed = actions.observeFollowUps();
    EXPECT_EQ(facadeRun(observed.next()), std::vector<FollowUp>{});
    facadeRun(actions.setFollowUp("a1", "t1", facadeAt(60)));
    const FollowUp expected{.accountID = "a1", .threadID = "t1", .sentAt = Timestamp{200}, .remindAt = facadeAt(60)};
    EXPECT_EQ(facadeRun(observed.next()), std::vector<FollowUp>{expected});
    EXPECT_EQ(facadeRun(actions.followUps()), std::vector<FollowUp>{expected});
}

}  // namespace
}  // namespace velmo

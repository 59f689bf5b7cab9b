/*
 * Drives the undo notice, the action notice, the failure tray, undo and redo through an inbox
 * model with a scripted service and a virtual clock. A test calls the model, runs the main
 * executor until idle so that spawned tasks reach their waits, and only then moves the clock.
 * Skipping that run would let a relative wait start late and end late. What the model did is read
 * from its observable values and from what the service, sounds, haptics and announcements
 * recorded.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "platform/async/virtual_clock.hpp"
#include "ui/inbox/list_rebuild_fixture.hpp"
#include "ui/feedback/feedback.hpp"
#include "ui/sources/thread_actions.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// A service that takes every action at once, answers undo as told, and lets the test feed its
// failure lists and read what was handed back.
class UndoingActions final : public ThreadActions {
public:
    // Records the call before the action and threads are moved into the receipt. Receipt ids
    // follow the number of calls, so the first action gets "r1" and the second "r2", which the
    // undo and redo tests rely on.
    asio::awaitable<ThreadActionOutcome> perform(ThreadAction action, std::vector<ThreadID> threads) override {
        performed.push_back({action, threads});
        ThreadActionReceipt receipt{"r" + std::to_string(performed.size()), std::move(action), std::move(threads),
                                    deadline};
        co_return ThreadActionOutcome::done(std::move(receipt));
    }
    // Notes which receipt was handed back whether or not the undo is then granted.
    asio::awaitable<bool> undo(ThreadActionReceipt receipt) override {
        undone.push_back(receipt.id);
        co_return undoes;
    }
    // Each call makes a new stream and replaces the kept sending end, so a test feeds the latest
    // observer. Before the first call there is nothing to feed.
    AsyncStream<std::vector<ThreadActionFailure>> failures() override {
        auto made = AsyncStream<std::vector<ThreadActionFailure>>::make();
        failureFeed.emplace(std::move(made.second));
        return std::move(made.first);
    }
    // Only records the ids as one batch. It sends no new failure list, so the model's list stays
    // as it was until a test delivers another.
    asio::awaitable<void> retry(std::vector<std::string> ids) override {
        retried.push_back(std::move(ids));
        co_return;
    }
    asio::awaitable<void> dismiss(std::vector<std::string> ids) override {
        dismissed.push_back(std::move(ids));
        co_return;
    }

    struct Performed {
        ThreadAction action;
        std::vector<ThreadID> threads;
    };
    std::vector<Performed> performed;
    std::vector<std::string> undone;
    // False plays a service that refuses the undo because it came too late.
    bool undoes = true;
    // A fixed moment shared by all receipts from `perform`; unlike the deadline in the fixture's
    // `receipt`, it doesn't move along with the clock.
    ThreadAction::Date deadline{};
    std::optional<AsyncStream<std::vector<ThreadActionFailure>>::Continuation> failureFeed;
    std::vector<std::vector<std::string>> retried;
    std::vector<std::vector<std::string>> dismissed;
};

class NoticeHaptics final : public FeedbackHapticPerforming {
public:
    // Keeps the patterns in order, so a test can tell a silent answer from one that was felt.
    void perform(HapticPattern pattern) override { felt.push_back(pattern); }
    std::vector<HapticPattern> felt;
};

// An inbox model with the service above, its undo deadlines and notice waits on a virtual clock,
// feedback with sounds and haptics on (the input kind set by the test), and what it announces kept.
class TriageNotices : public ListRebuildFixture {
protected:
    // Each test gets a new model wired to the fixture's own service and clock, so whatever a test
    // changes there afterwards reaches the model.
    void SetUp() override {
        model = InboxModel::make(InboxModel::Options{
            .source = std::make_shared<ScriptedInboxSource>(),
            .actions = service,
            .calendar = calendar(),
            .locale = *Locale::named("en_US"),
            .clock = clock.clock(),
            .actionClock = clock.clock(),
            .waitForAction = [this](Date until) -> asio::awaitable<void> {
                // The model waits for a moment, while the clock sleeps for a span, so the deadline
                // is turned into the time left when the wait begins.
                const auto sleep = clock.sleep();
                co_await sleep(until - clock.now());
            },
            .mainExecutor = main.executor(),
            .noticeWait = clock.sleep(),
        });
        // The input kind is passed as a callback, which lets a test switch from pointer to
        // keyboard after set-up.
        model->feedback = std::make_shared<Feedback>(
            sounds, haptics, [this] { return input; }, [] { return true; }, [] { return true; });
        model->announce = [this](std::string text) { announced.push_back(std::move(text)); };
        service->deadline = clock.now() + 10s;
    }
    // The undo notice's rows in the layout before they left.
    [[nodiscard]] RowSet departed() const {
        // An empty set means either no notice or a notice without rows, so tests check for the
        // notice itself where the difference matters.
        return model->triageModel.undoNotice.get() ? model->triageModel.undoNotice.get()->departedRows : RowSet{};
    }
    // False both when nothing is pending and when the pending change is a departure.
    [[nodiscard]] bool pendingArrival() const {
        return model->triageModel.pendingChange && std::holds_alternative<PendingListChange::Arrival>(model->triageModel.pendingChange->kind);
    }
    // Waking a sleeper only makes its task ready, so the executor runs as well before a test looks
    // at the result.
    void advance(Duration by) {
        clock.advance(by);
        main.runUntilIdle();
    }
    // The deadline is ten seconds from the clock's time at the call, so a receipt made five
    // seconds later ends five seconds later. Its thread ids share the first part "a" with those of
    // `failure`, which lets a failure match a notice's thread.
    ThreadActionReceipt receipt(const std::string& id, std::vector<std::string> threadIDs,
                                ThreadAction action = ThreadAction::archive()) const {
        std::vector<ThreadID> threads;
        for (auto& threadID : threadIDs) threads.push_back({"a", std::move(threadID)});
        return {id, std::move(action), std::move(threads), clock.now() + 10s};
    }
    static ThreadActionFailure failure(const std::string& id, const std::string& threadID,
                                       ThreadAction action = ThreadAction::archive()) {
        return {id, {"a", threadID}, std::move(action), ThreadActionFailure::Reason::refused};
    }
    // The service's next failure list, as the observation hands it over.
    void deliver(std::vector<ThreadActionFailure> list) {
        // The feed exists once the model has begun observing, so a test must call `start` and run
        // the executor first. A failed assertion here leaves only this helper, not the test that
        // called it.
        ASSERT_TRUE(service->failureFeed);
        service->failureFeed->yield(std::move(list));
        main.runUntilIdle();
    }

    // Held by the test as well as the model, so its records can be read and its answers changed
    // while the model uses it.
    std::shared_ptr<UndoingActions> service = std::make_shared<UndoingActions>();
    VirtualClock clock{main.context(), now};
    std::shared_ptr<NoticeHaptics> haptics = std::make_shared<NoticeHaptics>();
    FeedbackInput input = FeedbackInput::pointer;
    std::vector<std::string> announced;
};

TEST_F(TriageNotices, TheUndoNoticeEndsAtItsDeadlineAndAnOlderExpirySparesANewerNotice) {
    // Shown first so that the undo notice has something to replace; both are still announced, in
    // order.
    model->triageModel.showActionNotice("Not now.");
    model->triageModel.showUndoNotice(receipt("r1", {"t1"}));
    main.runUntilIdle();
    ASSERT_TRUE(model->triageModel.undoNotice.get());
    EXPECT_EQ(model->triageModel.undoNotice.get()->title, "Archived");
    EXPECT_EQ(model->triageModel.undoNotice.get()->startedAt, now);
    // An undo notice takes the action notice's place.
    EXPECT_EQ(model->triageModel.actionNotice.get(), std::nullopt);
    EXPECT_EQ(announced, (std::vector<std::string>{"Not now.", "Archived"}));

    // One millisecond short of the deadline the notice must still be there, and the next
    // millisecond ends it.
    advance(10s - 1ms);
    EXPECT_TRUE(model->triageModel.undoNotice.get());
    advance(1ms);
    EXPECT_EQ(model->triageModel.undoNotice.get(), std::nullopt);

    // The first notice's deadline passes while a second one, with a later deadline, shows.
    model->triageModel.showUndoNotice(receipt("r2", {"t1"}));
    main.runUntilIdle();
    advance(5s);
    model->triageModel.showUndoNotice(receipt("r3", {"t2", "t3"}, ThreadAction::trash()));
    main.runUntilIdle();
    // The clock now stands at 20 s. The notice for r2, shown at 10 s, would end here, while r3,
    // shown at 15 s, runs until 25 s. Showing r3 cancelled the older expiry, and the expiry also
    // compares receipt ids before it clears anything.
    advance(5s);
    ASSERT_TRUE(model->triageModel.undoNotice.get());
    EXPECT_EQ(model->triageModel.undoNotice.get()->receipt.id, "r3");
    EXPECT_EQ(model->triageModel.undoNotice.get()->title, "Moved 2 to Trash");
    advance(5s);
    EXPECT_EQ(model->triageModel.undoNotice.get(), std::nullopt);
}

TEST_F(TriageNotices, ANoticeTakesTheRowsThatLeftOrWaitsForThem) {
    // Stands in the place of a departure that has already settled. The notice takes the rows and
    // empties the field, so that a later notice can't claim them again.
    model->triageModel.lastDeparture = RowSet{2, 3};
    model->triageModel.showUndoNotice(receipt("r1", {"t1"}));
    EXPECT_EQ(model->triageModel.undoNotice.get()->departedRows, (RowSet{2, 3}));
    EXPECT_FALSE(model->triageModel.lastDeparture);
    EXPECT_FALSE(model->triageModel.noticeAwaitingDeparture);

    // The answer came before the snapshot: the departure fills the rows in when it settles.
    model->triageModel.pendingChange = PendingListChange{PendingListChange::Departure{{4}, ThreadAction::archive()}, true};
    model->triageModel.showUndoNotice(receipt("r2", {"t2"}));
    // With a departure pending and no settled rows, the notice starts with none and its receipt id
    // is kept, so that the rows can find it later.
    EXPECT_TRUE(model->triageModel.undoNotice.get()->departedRows.empty());
    EXPECT_EQ(model->triageModel.noticeAwaitingDeparture, "r2");
}

TEST_F(TriageNotices, ClearingTheUndoNoticeStopsItsExpiry) {
    // Clearing without a notice on show returns early and has no expiry to cancel.
    model->triageModel.clearUndoNotice();
    EXPECT_EQ(model->triageModel.undoNotice.get(), std::nullopt);

    model->triageModel.showUndoNotice(receipt("r1", {"t1"}));
    main.runUntilIdle();
    // The test keeps its own handle on the task so that it can ask about its cancellation after
    // the notice has gone.
    const auto expiry = model->triageModel.undoExpiry;
    ASSERT_TRUE(expiry);
    model->triageModel.clearUndoNotice();
    main.runUntilIdle();
    EXPECT_EQ(model->triageModel.undoNotice.get(), std::nullopt);
    EXPECT_TRUE(expiry->isCancelled());
    // No sleeper is left on the clock, so the cancelled wait really ended and isn't just being
    // ignored until its deadline.
    EXPECT_EQ(clock.sleeperCount(), 0u);
}

// The first notice would end at 4 s, the second, shown at 3 s, at 7 s. At 6 s the second must
// still show. The expiry of an action notice doesn't compare messages, so without cancelling the
// first one it would clear the second at 4 s.
TEST_F(TriageNotices, AnActionNoticeStaysFourSecondsFromItsLatestShowing) {
    model->triageModel.showActionNotice("First.");
    main.runUntilIdle();
    advance(3s);
    model->triageModel.showActionNotice("Second.");
    main.runUntilIdle();
    advance(3s);
    EXPECT_EQ(model->triageModel.actionNotice.get(), "Second.");
    advance(1s);
    EXPECT_EQ(model->triageModel.actionNotice.get(), std::nullopt);
}

TEST_F(TriageNotices, AGrowingFailureListSoundsAndSpeaksItsHeadingAndAShrinkingOneIsSilent) {
    model->start();
    main.runUntilIdle();
    // The list grows from none to one, which plays the failure sound and speaks the heading, but
    // isn't felt even though the input is a pointer.
    deliver({failure("f1", "t1")});
    EXPECT_EQ(model->triageModel.failureTitle(), "Couldn’t archive");
    EXPECT_EQ(model->triageModel.failureDetail(), "The mail server didn’t accept it. The thread is back as it was.");
    EXPECT_EQ(sounds->played, std::vector<FeedbackMoment>{FeedbackMoment::failure});
    EXPECT_TRUE(haptics->felt.empty());
    EXPECT_EQ(announced, std::vector<std::string>{"Couldn’t archive"});

    // From one to three the heading becomes a count. The detail still gives the reason of f1, the
    // first in the list, with the plural ending.
    deliver({failure("f1", "t1"), failure("f2", "t2", ThreadAction::trash()), failure("f3", "t3")});
    EXPECT_EQ(model->triageModel.failureTitle(), "3 changes didn’t go through");
    EXPECT_EQ(model->triageModel.failureDetail(), "The mail server didn’t accept it. The threads are back as they were.");
    EXPECT_EQ(announced.back(), "3 changes didn’t go through");

    sounds->played.clear();
    announced.clear();
    // Shrinking from three to one still changes the heading to suit the failure that is left, but
    // makes no sound and says nothing.
    deliver({failure("f2", "t2", ThreadAction::trash())});
    EXPECT_EQ(model->triageModel.failureTitle(), "Couldn’t move to Trash");
    EXPECT_TRUE(sounds->played.empty());
    EXPECT_TRUE(announced.empty());
}

// A failure of an unrelated thread leaves the notice alone. One failed thread of the notice's two
// is enough to withdraw it whole, since part of what it offers to undo has already been put back.
TEST_F(TriageNotices, AFailureOfANoticesThreadWithdrawsTheNotice) {
    model->start();
    main.runUntilIdle();
    model->triageModel.showUndoNotice(receipt("r1", {"t1", "t2"}));
    main.runUntilIdle();
    deliver({failure("f1", "other")});
    EXPECT_TRUE(model->triageModel.undoNotice.get());
    deliver({failure("f1", "other"), failure("f2", "t2")});
    EXPECT_EQ(model->triageModel.undoNotice.get(), std::nullopt);
    // Clearing the notice cancels the expiry but keeps the handle, so it can still be read here.
    EXPECT_TRUE(model->triageModel.undoExpiry->isCancelled());
}

TEST_F(TriageNotices, TryAgainAndDismissHandEveryFailureBackAndCloseTheTray) {
    model->start();
    main.runUntilIdle();
    // Nothing to hand back: the tray stays as it is.
    model->trays.openTray(InboxTray{InboxTray::Failure{}});
    // With no failures the retry neither calls the service nor closes the tray.
    model->triageModel.retryFailures();
    main.runUntilIdle();
    EXPECT_TRUE(model->trays.tray.get());
    EXPECT_TRUE(service->retried.empty());

    deliver({failure("f1", "t1"), failure("f2", "t2")});
    EXPECT_EQ(model->triageModel.trayTitle(), "2 changes didn’t go through");
    // The order matters, because rows are chosen by index: 0 is the retry and 1 the dismissal.
    EXPECT_EQ(model->triageModel.triageTrayOptions(), (std::vector<TriageOption>{{.id = "retry", .title = "Try again"},
                                                                      {.id = "dismiss", .title = "Dismiss"}}));
    model->triageModel.chooseTriageTrayOption(0);
    main.runUntilIdle();
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);
    // Both ids arrive in a single call, not one call for each failure.
    EXPECT_EQ(service->retried, (std::vector<std::vector<std::string>>{{"f1", "f2"}}));
    // The list changes only when the service sends its next one.
    EXPECT_EQ(model->triageModel.failures->size(), 2u);

    // The retry closed the tray, so it is opened again; the two failures are still listed and can
    // now be dismissed.
    model->trays.openTray(InboxTray{InboxTray::Failure{}});
    model->triageModel.chooseTriageTrayOption(1);
    main.runUntilIdle();
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);
    EXPECT_EQ(service->dismissed, (std::vector<std::vector<std::string>>{{"f1", "f2"}}));

    // An empty list closes an open failure tray, and only that tray.
    model->trays.openTray(InboxTray{InboxTray::Failure{}});
    deliver({});
    EXPECT_EQ(model->trays.tray.get(), std::nullopt);
    // The snooze tray has nothing to do with failures, so another empty list must leave it open.
    model->trays.openTray(InboxTray{InboxTray::Snooze{}});
    deliver({});
    EXPECT_TRUE(model->trays.tray.get());
}

TEST_F(TriageNotices, UndoOfASettledArchiveBringsTheRowsBackAndOffersToRedoThem) {
    show({stack(StackKind::mustSee, {"m0", "m1", "m2", "m3"})});
    // Row numbers are taken while all four threads are listed, because they shift once the
    // archived ones leave.
    const RowSet archived{rowOf("m1"), rowOf("m2")};
    model->selectedRow.set(rowOf("m1"));
    model->triageModel.extendedRows.set(archived);
    model->triageModel.triage(ThreadAction::archive());
    main.runUntilIdle();
    ASSERT_TRUE(model->triageModel.undoNotice.get());
    EXPECT_EQ(model->triageModel.undoNotice.get()->title, "Archived 2");
    // The answer came first; the snapshot without the rows settles the departure.
    show({stack(StackKind::mustSee, {"m0", "m3"})});
    ASSERT_EQ(departed(), archived);

    // Undo reads the input kind when it is called, before its task runs, so the switch to the
    // keyboard has to come first.
    input = FeedbackInput::keyboard;
    announced.clear();
    haptics->felt.clear();
    model->triageModel.undo();
    EXPECT_EQ(model->triageModel.undoNotice.get(), std::nullopt);
    // The arrival is recorded within the call to `undo`, before the service has answered, so that
    // a snapshot coming early is still recognised.
    ASSERT_TRUE(pendingArrival());
    main.runUntilIdle();
    EXPECT_EQ(service->undone, std::vector<std::string>{"r1"});
    // A keyboard undo sounds but is not felt.
    EXPECT_EQ(sounds->played.back(), FeedbackMoment::undo);
    EXPECT_TRUE(haptics->felt.empty());
    EXPECT_EQ(announced, std::vector<std::string>{"Undone"});
    ASSERT_TRUE(model->triageModel.canRedo());
    EXPECT_EQ(model->triageModel.redoable.get()->title(), "Redo Archive");

    show({stack(StackKind::mustSee, {"m0", "m1", "m2", "m3"})});
    ASSERT_TRUE(model->triageModel.listChange.get());
    // The returning threads are reported at the same row numbers they had before they left.
    EXPECT_EQ(model->triageModel.listChange.get()->inserted, archived);
    EXPECT_EQ(idAt(model->selectedRow.get()), "m1");

    // The same rows are still selected: they depart again.
    model->triageModel.redo();
    // The offer is withdrawn as soon as redo begins, so a second call finds nothing to repeat.
    EXPECT_FALSE(model->triageModel.canRedo());
    ASSERT_TRUE(model->triageModel.pendingChange);
    // The selected rows hold exactly the threads to redo, so the action goes through `triage`,
    // which records their departure as the first archive did.
    EXPECT_EQ(std::get<PendingListChange::Departure>(model->triageModel.pendingChange->kind).rows, archived);
    main.runUntilIdle();
    ASSERT_EQ(service->performed.size(), 2u);
    EXPECT_EQ(model->triageModel.undoNotice.get()->receipt.id, "r2");
}

// The selection is m2 but the offer is for m1. As the two sets differ, redo sends the kept ids
// straight to the service and must not act on the selected row.
TEST_F(TriageNotices, RedoAfterTheSelectionMovedActsByThreadID) {
    show({stack(StackKind::mustSee, {"m0", "m1", "m2"})});
    model->triageModel.redoable.set(RedoableAction{ThreadAction::trash(), {{"a", "m1"}}});
    model->selectedRow.set(rowOf("m2"));
    model->triageModel.redo();
    // No departure is recorded for an action that didn't start from the selected rows.
    EXPECT_FALSE(model->triageModel.pendingChange);
    main.runUntilIdle();
    ASSERT_EQ(service->performed.size(), 1u);
    EXPECT_EQ(service->performed[0].action, ThreadAction::trash());
    EXPECT_EQ(service->performed[0].threads, (std::vector<ThreadID>{{"a", "m1"}}));
    EXPECT_EQ(model->triageModel.undoNotice.get()->title, "Moved to Trash");
}

// No snapshot without m1 is shown, so the notice never received its rows. Undo then has no
// positions to restore and records no arrival, but it still asks the service to reverse the
// receipt.
TEST_F(TriageNotices, UndoBeforeTheDepartureSettledRecordsNoArrival) {
    show({stack(StackKind::mustSee, {"m0", "m1"})});
    model->selectedRow.set(rowOf("m1"));
    model->triageModel.triage(ThreadAction::archive());
    main.runUntilIdle();
    ASSERT_TRUE(model->triageModel.undoNotice.get());
    model->triageModel.undo();
    EXPECT_FALSE(pendingArrival());
    main.runUntilIdle();
    EXPECT_EQ(service->undone, std::vector<std::string>{"r1"});
}

TEST_F(TriageNotices, AnUndoTooLateSaysSoForFourSecondsAndOffersNoRedo) {
    show({stack(StackKind::mustSee, {"m0", "m1"})});
    model->selectedRow.set(rowOf("m1"));
    model->triageModel.triage(ThreadAction::archive());
    main.runUntilIdle();
    // This snapshot settles the departure and gives the notice its rows; without it undo would
    // record no arrival to withdraw.
    show({stack(StackKind::mustSee, {"m0"})});
    service->undoes = false;
    model->triageModel.undo();
    ASSERT_TRUE(pendingArrival());
    main.runUntilIdle();
    // The refused undo drops the arrival it had expected, so a later snapshot isn't taken for the
    // rows coming back.
    EXPECT_FALSE(model->triageModel.pendingChange);
    EXPECT_EQ(model->triageModel.actionNotice.get(), "That can’t be undone any more.");
    EXPECT_FALSE(model->triageModel.canRedo());
    advance(4s - 1ms);
    EXPECT_TRUE(model->triageModel.actionNotice.get());
    advance(1ms);
    EXPECT_EQ(model->triageModel.actionNotice.get(), std::nullopt);
}

// The second action's notice replaces the first, so undo reaches r2 only and the archive under r1
// stays done.
TEST_F(TriageNotices, UndoReversesOnlyTheNoticeOnShowAndNeedsTheService) {
    show({stack(StackKind::mustSee, {"m0", "m1", "m2"})});
    model->selectedRow.set(rowOf("m1"));
    model->triageModel.triage(ThreadAction::archive());
    main.runUntilIdle();
    model->selectedRow.set(rowOf("m2"));
    model->triageModel.triage(ThreadAction::markUnread());
    main.runUntilIdle();
    EXPECT_EQ(model->triageModel.undoNotice.get()->title, "Marked unread");
    haptics->felt.clear();
    model->triageModel.undo();
    main.runUntilIdle();
    EXPECT_EQ(service->undone, std::vector<std::string>{"r2"});
    // A pointer undo is felt as well as heard.
    EXPECT_EQ(haptics->felt, std::vector<HapticPattern>{HapticPattern::light});

    model->triageModel.showUndoNotice(receipt("r9", {"m0"}));
    // Without a service undo returns before it clears anything, so the notice stays on screen.
    model->triageModel.actions = nullptr;
    model->triageModel.undo();
    EXPECT_TRUE(model->triageModel.undoNotice.get());
}

TEST_F(TriageNotices, FloatingBarsCountFailuresNoticesAndTheTriageBar) {
    show({stack(StackKind::mustSee, {"m0", "m1"})});
    EXPECT_EQ(model->triageModel.floatingBarCount(), 0);
    model->selectedRow.set(rowOf("m0"));
    EXPECT_EQ(model->triageModel.floatingBarCount(), 1);
    model->triageModel.showActionNotice("Not now.");
    EXPECT_EQ(model->triageModel.floatingBarCount(), 2);
    model->triageModel.showUndoNotice(receipt("r1", {"m1"}));
    // The undo notice replaced the action notice, and either of them counts as the same single
    // bar, so the total stays at 2.
    EXPECT_EQ(model->triageModel.floatingBarCount(), 2);
    model->start();
    main.runUntilIdle();
    // The failed thread isn't one of the notice's, so the notice survives: failure, notice and
    // triage bar make 3.
    deliver({failure("f1", "t9")});
    EXPECT_EQ(model->triageModel.floatingBarCount(), 3);

    // A shown to-do place hides the triage bar; failed to-dos bring a bar of their own.
    auto todos = storedTodoList(main.executor());
    todos->place.set(TodoPlace::today);
    model->todos.set(todos);
    // The to-do place takes away the triage bar even though a row is still selected, so 3 becomes
    // 2.
    EXPECT_EQ(model->triageModel.floatingBarCount(), 2);
    todos->failedIDs.set({"todo-1"});
    // The failed to-do adds its bar to those of the thread failure and the notice, which makes 3
    // again.
    EXPECT_EQ(model->triageModel.floatingBarCount(), 3);
}

}  // namespace
}  // namespace velmo

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/async/virtual_clock.hpp"
#include "ui/inbox/list_rebuild_fixture.hpp"
#include "ui/sources/feedback.hpp"
#include "ui/values/thread_actions.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// A service that takes every action at once, answers undo as told, and lets the test feed its
// failure lists and read what was handed back.
class UndoingActions final : public ThreadActions {
public:
    asio::awaitable<ThreadActionOutcome> perform(ThreadAction action, std::vector<ThreadID> threads) override {
        performed.push_back({action, threads});
        ThreadActionReceipt receipt{"r" + std::to_string(performed.size()), std::move(action), std::move(threads),
                                    deadline};
        co_return ThreadActionOutcome::done(std::move(receipt));
    }
    asio::awaitable<bool> undo(ThreadActionReceipt receipt) override {
        undone.push_back(receipt.id);
        co_return undoes;
    }
    AsyncStream<std::vector<ThreadActionFailure>> failures() override {
        auto made = AsyncStream<std::vector<ThreadActionFailure>>::make();
        failureFeed.emplace(std::move(made.second));
        return std::move(made.first);
    }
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
    bool undoes = true;
    ThreadAction::Date deadline{};
    std::optional<AsyncStream<std::vector<ThreadActionFailure>>::Continuation> failureFeed;
    std::vector<std::vector<std::string>> retried;
    std::vector<std::vector<std::string>> dismissed;
};

class NoticeSounds final : public FeedbackSoundPlaying {
public:
    void prepare() override {}
    void play(FeedbackMoment moment) override { played.push_back(moment); }
    std::vector<FeedbackMoment> played;
};

class NoticeHaptics final : public FeedbackHapticPerforming {
public:
    void perform(HapticPattern pattern) override { felt.push_back(pattern); }
    std::vector<HapticPattern> felt;
};

// An inbox model with the service above, its undo deadlines and notice waits on a virtual clock,
// feedback with sounds and haptics on, and what it announces kept.
class TriageNotices : public ListRebuildFixture {
protected:
    void SetUp() override {
        model = InboxModel::make(InboxModel::Options{
            .source = std::make_shared<ScriptedInboxSource>(),
            .actions = service,
            .calendar = calendar(),
            .locale = *Locale::named("en_US"),
            .clock = clock.clock(),
            .actionClock = clock.clock(),
            .waitForAction = [this](Date until) -> asio::awaitable<void> {
                const auto sleep = clock.sleep();
                co_await sleep(until - clock.now());
            },
            .mainExecutor = main.executor(),
            .noticeWait = clock.sleep(),
        });
        model->feedback = std::make_shared<Feedback>(
            sounds, haptics, [this] { return input; }, [] { return true; }, [] { return true; });
        model->announce = [this](std::string text) { announced.push_back(std::move(text)); };
        service->deadline = clock.now() + 10s;
    }
    void advance(Duration by) {
        clock.advance(by);
        main.runUntilIdle();
    }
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
        ASSERT_TRUE(service->failureFeed);
        service->failureFeed->yield(std::move(list));
        main.runUntilIdle();
    }

    std::shared_ptr<UndoingActions> service = std::make_shared<UndoingActions>();
    VirtualClock clock{main.context(), now};
    std::shared_ptr<NoticeSounds> sounds = std::make_shared<NoticeSounds>();
    std::shared_ptr<NoticeHaptics> haptics = std::make_shared<NoticeHaptics>();
    FeedbackInput input = FeedbackInput::pointer;
    std::vector<std::string> announced;
};

TEST_F(TriageNotices, TheUndoNoticeEndsAtItsDeadlineAndAnOlderExpirySparesANewerNotice) {
    model->showActionNotice("Not now.");
    model->showUndoNotice(receipt("r1", {"t1"}));
    main.runUntilIdle();
    ASSERT_TRUE(model->undoNotice.get());
    EXPECT_EQ(model->undoNotice.get()->title, "Archived");
    EXPECT_EQ(model->undoNotice.get()->startedAt, now);
    // An undo notice takes the action notice's place.
    EXPECT_EQ(model->actionNotice.get(), std::nullopt);
    EXPECT_EQ(announced, (std::vector<std::string>{"Not now.", "Archived"}));

    advance(10s - 1ms);
    EXPECT_TRUE(model->undoNotice.get());
    advance(1ms);
    EXPECT_EQ(model->undoNotice.get(), std::nullopt);

    // The first notice's deadline passes while a second one, with a later deadline, shows.
    model->showUndoNotice(receipt("r2", {"t1"}));
    main.runUntilIdle();
    advance(5s);
    model->showUndoNotice(receipt("r3", {"t2", "t3"}, ThreadAction::trash()));
    main.runUntilIdle();
    advance(5s);
    ASSERT_TRUE(model->undoNotice.get());
    EXPECT_EQ(model->undoNotice.get()->receipt.id, "r3");
    EXPECT_EQ(model->undoNotice.get()->title, "Moved 2 to Trash");
    advance(5s);
    EXPECT_EQ(model->undoNotice.get(), std::nullopt);
}

TEST_F(TriageNotices, ANoticeTakesTheRowsThatLeftOrWaitsForThem) {
    model->lastDeparture = RowSet{2, 3};
    model->showUndoNotice(receipt("r1", {"t1"}));
    EXPECT_EQ(model->undoNotice.get()->departedRows, (RowSet{2, 3}));
    EXPECT_FALSE(model->lastDeparture);
    EXPECT_FALSE(model->noticeAwaitingDeparture);

    // The answer came before the snapshot: the departure fills the rows in when it settles.
    model->pendingChange = PendingListChange{PendingListChange::Departure{{4}, ThreadAction::archive()}, true};
    model->showUndoNotice(receipt("r2", {"t2"}));
    EXPECT_TRUE(model->undoNotice.get()->departedRows.empty());
    EXPECT_EQ(model->noticeAwaitingDeparture, "r2");
}

TEST_F(TriageNotices, ClearingTheUndoNoticeStopsItsExpiry) {
    model->clearUndoNotice();
    EXPECT_EQ(model->undoNotice.get(), std::nullopt);

    model->showUndoNotice(receipt("r1", {"t1"}));
    main.runUntilIdle();
    const auto expiry = model->undoExpiry;
    ASSERT_TRUE(expiry);
    model->clearUndoNotice();
    main.runUntilIdle();
    EXPECT_EQ(model->undoNotice.get(), std::nullopt);
    EXPECT_TRUE(expiry->isCancelled());
    EXPECT_EQ(clock.sleeperCount(), 0u);
}

TEST_F(TriageNotices, AnActionNoticeStaysFourSecondsFromItsLatestShowing) {
    model->showActionNotice("First.");
    main.runUntilIdle();
    advance(3s);
    model->showActionNotice("Second.");
    main.runUntilIdle();
    advance(3s);
    EXPECT_EQ(model->actionNotice.get(), "Second.");
    advance(1s);
    EXPECT_EQ(model->actionNotice.get(), std::nullopt);
}

TEST_F(TriageNotices, AGrowingFailureListSoundsAndSpeaksItsHeadingAndAShrinkingOneIsSilent) {
    model->start();
    main.runUntilIdle();
    deliver({failure("f1", "t1")});
    EXPECT_EQ(model->failureTitle(), "Couldn’t archive");
    EXPECT_EQ(model->failureDetail(), "The mail server didn’t accept it. The thread is back as it was.");
    EXPECT_EQ(sounds->played, std::vector<FeedbackMoment>{FeedbackMoment::failure});
    EXPECT_TRUE(haptics->felt.empty());
    EXPECT_EQ(announced, std::vector<std::string>{"Couldn’t archive"});

    deliver({failure("f1", "t1"), failure("f2", "t2", ThreadAction::trash()), failure("f3", "t3")});
    EXPECT_EQ(model->failureTitle(), "3 changes didn’t go through");
    EXPECT_EQ(model->failureDetail(), "The mail server didn’t accept it. The threads are back as they were.");
    EXPECT_EQ(announced.back(), "3 changes didn’t go through");

    sounds->played.clear();
    announced.clear();
    deliver({failure("f2", "t2", ThreadAction::trash())});
    EXPECT_EQ(model->failureTitle(), "Couldn’t move to Trash");
    EXPECT_TRUE(sounds->played.empty());
    EXPECT_TRUE(announced.empty());
}

TEST_F(TriageNotices, AFailureOfANoticesThreadWithdrawsTheNotice) {
    model->start();
    main.runUntilIdle();
    model->showUndoNotice(receipt("r1", {"t1", "t2"}));
    main.runUntilIdle();
    deliver({failure("f1", "other")});
    EXPECT_TRUE(model->undoNotice.get());
    deliver({failure("f1", "other"), failure("f2", "t2")});
    EXPECT_EQ(model->undoNotice.get(), std::nullopt);
    EXPECT_TRUE(model->undoExpiry->isCancelled());
}

TEST_F(TriageNotices, TryAgainAndDismissHandEveryFailureBackAndCloseTheTray) {
    model->start();
    main.runUntilIdle();
    // Nothing to hand back: the tray stays as it is.
    model->openTray(InboxTray{InboxTray::Failure{}});
    model->retryFailures();
    main.runUntilIdle();
    EXPECT_TRUE(model->tray.get());
    EXPECT_TRUE(service->retried.empty());

    deliver({failure("f1", "t1"), failure("f2", "t2")});
    model->retryFailures();
    main.runUntilIdle();
    EXPECT_EQ(model->tray.get(), std::nullopt);
    EXPECT_EQ(service->retried, (std::vector<std::vector<std::string>>{{"f1", "f2"}}));
    // The list changes only when the service sends its next one.
    EXPECT_EQ(model->failures->size(), 2u);

    model->openTray(InboxTray{InboxTray::Failure{}});
    model->dismissFailures();
    main.runUntilIdle();
    EXPECT_EQ(model->tray.get(), std::nullopt);
    EXPECT_EQ(service->dismissed, (std::vector<std::vector<std::string>>{{"f1", "f2"}}));

    // An empty list closes an open failure tray, and only that tray.
    model->openTray(InboxTray{InboxTray::Failure{}});
    deliver({});
    EXPECT_EQ(model->tray.get(), std::nullopt);
    model->openTray(InboxTray{InboxTray::Snooze{}});
    deliver({});
    EXPECT_TRUE(model->tray.get());
}

TEST_F(TriageNotices, FloatingBarsCountFailuresNoticesAndTheTriageBar) {
    show({stack(StackKind::mustSee, {"m0", "m1"})});
    EXPECT_EQ(model->floatingBarCount(), 0);
    model->selectedRow.set(rowOf("m0"));
    EXPECT_EQ(model->floatingBarCount(), 1);
    model->showActionNotice("Not now.");
    EXPECT_EQ(model->floatingBarCount(), 2);
    model->showUndoNotice(receipt("r1", {"m1"}));
    EXPECT_EQ(model->floatingBarCount(), 2);
    model->start();
    main.runUntilIdle();
    deliver({failure("f1", "t9")});
    EXPECT_EQ(model->floatingBarCount(), 3);

    // A shown to-do place hides the triage bar.
    auto todos = std::make_shared<RecordingTodoList>();
    todos->shown = TodoPlace::today;
    model->todos.set(todos);
    EXPECT_EQ(model->floatingBarCount(), 2);
}

}  // namespace
}  // namespace velmo

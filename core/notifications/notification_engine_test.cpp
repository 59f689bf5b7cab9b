/*
 * Puts the engine to the test between scripted collaborators: a mail snapshot that can be held or
 * made to fail, a presenter that records its calls, a storage that counts its saves, and a clock
 * that moves when a test says so. EngineHarness owns and wires them, and carries the executor on
 * which both the engine and the test's own steps run. A test first sets the snapshot, the standing
 * state and the failures, then either runs a call to its end or begins it and leaves it suspended
 * in a held read or a sleep. What happened is then read back from the recorded calls and reads,
 * the save counters, the captured log and the followed prompts.
 */
#include "core/notifications/notification_engine.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/notifications/in_memory_notification_storage.hpp"
#include "core/notifications/notification_summary_awaiting.hpp"
#include "core/notifications/scripted_notification_presenter.hpp"
#include "core/notifications/scripted_notification_reading.hpp"
#include "core/notifications/thread_action_performing.hpp"
#include "core/notifications/thread_space_resolver.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/task.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/log/log_capture.hpp"
#include "platform/log/thrown_type_name.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;
using EnginePresentation = NotificationPost::Presentation;
using EngineAnswer = NotificationPermission::Answer;
using Presenter = ScriptedNotificationPresenter;

// Both threads are in account "a", the one account that the harness lists in its snapshots and
// gives a floor in the ledger. The first is posted under the identifier "thread/a/t1", which the
// tests spell out.
const ThreadRef kEngineFirst{"a", "t1"};
const ThreadRef kEngineSecond{"a", "t2"};
const NotificationTarget kEngineFirstTarget{NotificationTarget::Thread{kEngineFirst}};

// A failure whose text quotes mail, which must never reach the log.
struct MailboxUnreadable : std::runtime_error {
    // Tests compare whole log lines with the type name alone, so this text turning up in such a
    // line makes them fail.
    MailboxUnreadable() : std::runtime_error("Subject: Your salary review") {}
};

// The in-memory storage, counting what is saved.
class CountingStorage final : public NotificationStorage {
public:
    // Seeds the state directly, not through saveState(), so both counters start at zero. The
    // settings start at their defaults.
    explicit CountingStorage(NotificationState state) : inner_({}, std::move(state)) {}

    NotificationSettings loadSettings() noexcept override { return inner_.loadSettings(); }
    void saveSettings(const NotificationSettings& settings) noexcept override {
        ++settingsSaves;
        inner_.saveSettings(settings);
    }
    NotificationState loadState() noexcept override { return inner_.loadState(); }
    void saveState(const NotificationState& state) noexcept override {
        ++stateSaves;
        inner_.saveState(state);
    }

    // Both counters count calls, not differences: saving an equal value still adds one, which is
    // how a test notices a needless save.
    std::atomic<int> settingsSaves = 0;
    std::atomic<int> stateSaves = 0;

private:
    InMemoryNotificationStorage inner_;
};

// Thread buttons that record what they were asked and fail while told to.
class RecordingThreadActions final : public ThreadActionPerforming {
public:
    asio::awaitable<void> archive(ThreadRef ref) override { return perform("archive", ref); }
    asio::awaitable<void> markRead(ThreadRef ref) override { return perform("markRead", ref); }

    std::vector<std::pair<std::string, ThreadRef>> calls;
    bool fails = false;

private:
    // Takes its arguments by value because the body starts only when it is awaited. archive() and
    // markRead() are no coroutines themselves: they return this awaitable and their own `ref` is
    // gone by then, so a reference parameter would dangle.
    asio::awaitable<void> perform(std::string name, ThreadRef ref) {
        // Recorded before the failure below, so a button that fails is still seen to have been
        // pressed.
        calls.emplace_back(std::move(name), ref);
        if (fails) throw ThreadActionError::threadNotFound(ref);
        co_return;
    }
};

// Summary waits that record what they were asked and may write a summary line meanwhile.
class RecordingSummaries final : public NotificationSummaryAwaiting {
public:
    // Completes without sleeping, so a test needs no clock step to get past the wait. The
    // allowance is recorded, not spent.
    asio::awaitable<void> awaitSummaries(std::vector<ThreadRef> refs, Duration allowance) override {
        asked.emplace_back(refs, allowance);
        // Runs between the two plans of one pass, so a snapshot set here is the one that the
        // second read returns.
        if (whileWaiting) whileWaiting();
        co_return;
    }

    // One entry for each wait: the threads it was asked about and the allowance handed over.
    std::vector<std::pair<std::vector<ThreadRef>, Duration>> asked;
    std::function<void()> whileWaiting;
};

// Tests name just the fields they change, as in `{.settle = c.settle}`. Designated initializers
// must follow the order of declaration, so moving a field here can break the tests that name
// several.
struct EngineOptions {
    Duration settle = NotificationEngine::kSettle;
    // While this is empty, an arrival without a summary line is posted by the first plan, with no
    // second read.
    std::shared_ptr<NotificationSummaryAwaiting> summaries{};
    Duration summaryAllowance = NotificationPolicy::summaryAllowance;
    NotificationState state{};  // the initial one when left empty
};

// Must-see unread inbox mail of account "a", its floor an hour before the clock's start.
class EngineHarness {
public:
    explicit EngineHarness(EngineOptions options = {}) {
        // A default state counts as not given and is replaced, so no test can start the engine
        // without the floor for account "a".
        if (options.state == NotificationState{}) options.state = initial();
        // Must be filled before the engine is built, since the engine's constructor loads the
        // settings and the state from it.
        storage = std::make_shared<CountingStorage>(options.state);
        show({});
        // Clock and sleep come from the same virtual clock, so a settle time passes when the test
        // advances it and takes no real time.
        engine = std::make_unique<NotificationEngine>(
            main.executor(), NotificationEngine::Collaborators{.mail = mail,
                                                              .presenter = presenter,
                                                              .storage = storage,
                                                              .actions = actions,
                                                              .spaces = std::make_shared<ThreadSpaceResolver>(),
                                                              .clock = clock.clock(),
                                                              .sleep = clock.sleep(),
                                                              .settle = options.settle,
                                                              .summaries = options.summaries,
                                                              .summaryAllowance = options.summaryAllowance});
    }

    // Cancels what still runs, then drives the executor so that the cancelled coroutines can
    // unwind while the engine, the mail and the clock they use still exist: members are destroyed
    // after this body. Needed by the tests that leave run() or followPrompts() going.
    ~EngineHarness() {
        for (Task& task : tasks) task.cancel();
        main.runUntilIdle();
    }

    // A thread dated `minutesAgo` before the clock's start.
    NotifiableThread thread(const ThreadRef& ref, int minutesAgo = 1) const {
        // The defaults make an arrival that gets posted: must-see, unread, in the inbox and later
        // than the floor, 1 minute before the start against 60. No summary line is set, so with a
        // summary source the thread counts as awaiting one. For an age of 2 the date is the start
        // less 120'000 ms.
        return NotifiableThread{.ref = ref,
                                .stack = Stack::mustSee,
                                .isUnread = true,
                                .inInbox = true,
                                .lastDate = Timestamp{start() - minutesAgo * 60'000},
                                .subject = "Lunch",
                                .sender = MailAddress{.name = "Cleo", .email = "cleo@example.org"},
                                .preview = "Are you free"};
    }
    // Replaces the whole snapshot. The must-see count is given apart from the threads and is not
    // derived from them: show({}, 4) means no threads and a badge of 4.
    void show(std::vector<NotifiableThread> threads, std::int64_t unreadMustSee = 0) {
        mail->setSnapshot({.accountIDs = {"a"}, .threads = std::move(threads), .unreadMustSee = unreadMustSee});
    }
    // The state after `ref` was posted a minute before the start and is still on screen.
    static NotificationState standing(const ThreadRef& ref, std::int64_t lastDate) {
        // Fills both ledger maps with the same date, so a snapshot thread of that date brings no
        // new post. It speaks for the ledger alone: tests also pass "thread/a/t1" to
        // setDelivered() so that the presenter agrees that it is on screen.
        NotificationState state = initial();
        state.ledger.posted[ref] = {.lastDate = Timestamp{lastDate}, .postedAt = Timestamp{start() - 60'000}};
        state.ledger.decided[ref] = Timestamp{lastDate};
        return state;
    }
    static NotificationState initial() {
        NotificationState state;
        state.ledger.floors["a"] = Timestamp{start() - 3'600'000};
        return state;
    }
    // In milliseconds, and taken to be the virtual clock's start. Static, like the two state
    // builders above, because a test dates its standing thread before it has a harness.
    static std::int64_t start() { return 1'767'225'600'000; }

    // Starts the work and returns once nothing more is ready, whether or not the work has ended.
    // This is the way in for calls that stop at a held read or a sleep; run() below is for calls
    // that can finish without a further step by the test.
    void begin(asio::awaitable<void> work) {
        // An awaitable can be moved but not copied, so the shared pointer keeps the lambda
        // copyable. The awaitable is moved out by the first call, so the lambda is good for one
        // call.
        tasks.push_back(Task::spawn(main.executor(), [work = std::make_shared<asio::awaitable<void>>(std::move(work))]() mutable {
            return std::move(*work);
        }));
        main.runUntilIdle();
    }
    template <class T>
    T run(asio::awaitable<T> work) {
        return main.run(std::move(work));
    }
    void run(asio::awaitable<void> work) { main.run(std::move(work)); }
    // Starts the loop and lets its first pass end.
    void startLoop() {
        begin(engine->run());
        // A failed assertion leaves this helper but not the test that called it, which goes on
        // although it is marked as failed.
        ASSERT_TRUE(mail->hasChangeReader());
    }
    // Every prompt given from now on, in order.
    void followPrompts() {
        // Takes the engine's one prompt stream, so a test can call this once and cannot call
        // prompts() as well. Call it before the passes of interest: the stream keeps just the
        // newest prompt, so with no reader yet an `explain` followed by `none` would be seen as
        // `none` alone.
        tasks.push_back(Task::spawn(main.executor(), [this, stream = std::make_shared<AsyncStream<NotificationPrompt>>(
                                                                engine->prompts())]() -> asio::awaitable<void> {
            while (auto prompt = co_await stream->next()) prompts.push_back(*prompt);
        }));
        main.runUntilIdle();
    }
    // Counts snapshot reads as soon as they are asked for, so a pass held in its read is already
    // included. A pass that waits for summaries reads twice and counts as two.
    std::size_t passes() const { return mail->reads().size(); }
    // Lets the held read go; after the settle time the `expected`th pass has run, and no other
    // follows, not even once the next read is let through at once.
    void releaseExpectingOneMorePass(std::size_t expected) {
        mail->release();
        main.runUntilIdle();
        // Equal to kSettle, so this helper fits a harness with the default settle time. The pass
        // that is owed shows in the count although its own read is held again.
        clock.advance(250ms);
        EXPECT_EQ(passes(), expected);
        mail->release();
        // Ten seconds are forty settle times, enough for a further pass to show itself if one had
        // been queued.
        clock.advance(10s);
        EXPECT_EQ(passes(), expected);
    }
    // Empty in two cases: nothing was applied, or the last apply carried no operations. A test
    // that has to tell them apart also looks at the number of applies.
    std::vector<NotificationOperation> lastApplied() const {
        const auto applied = presenter->applied();
        return applied.empty() ? std::vector<NotificationOperation>{} : applied.back();
    }

    // Members are destroyed in reverse order, so the executor goes last: the clock is built on its
    // context, and the engine and the tasks run on it.
    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    std::shared_ptr<ScriptedNotificationReading> mail = std::make_shared<ScriptedNotificationReading>();
    std::shared_ptr<Presenter> presenter = std::make_shared<Presenter>();
    std::shared_ptr<CountingStorage> storage;
    std::shared_ptr<RecordingThreadActions> actions = std::make_shared<RecordingThreadActions>();
    std::unique_ptr<NotificationEngine> engine;
    std::vector<NotificationPrompt> prompts;
    // Kept so that the destructor can cancel them. The one started last is at the back.
    std::vector<Task> tasks;

};

NotificationOperation withdraw(const std::string& identifier) { return {NotificationOperation::Withdraw{identifier}}; }

// Keeps the order of the operations and skips withdrawals. Comparing the result with a full list
// also shows that nothing else was posted.
std::vector<std::string> postedIdentifiers(const std::vector<NotificationOperation>& operations) {
    std::vector<std::string> identifiers;
    for (const NotificationOperation& operation : operations) {
        if (const auto* post = std::get_if<NotificationOperation::Post>(&operation.value)) {
            identifiers.push_back(post->post.identifier);
        }
    }
    return identifiers;
}

// Returns a copy, since the list searched is often a temporary from lastApplied(). An identifier
// that is merely withdrawn gives no value, just like one that does not occur.
std::optional<NotificationPost> postOf(const std::vector<NotificationOperation>& operations,
                                      const std::string& identifier) {
    for (const NotificationOperation& operation : operations) {
        const auto* post = std::get_if<NotificationOperation::Post>(&operation.value);
        if (post && post->post.identifier == identifier) return post->post;
    }
    return std::nullopt;
}

// A refused apply is recorded as an Applied call too, so a count of zero means that the presenter
// was not even asked.
template <class Call>
std::size_t callsOf(const Presenter& presenter) {
    std::size_t count = 0;
    for (const Presenter::Call& call : presenter.calls()) count += std::holds_alternative<Call>(call) ? 1 : 0;
    return count;
}

// Coalescing.

TEST(NotificationEngine, ABurstOfChangesDuringAPassMakesExactlyOneMorePass) {
    EngineHarness h;
    h.startLoop();
    ASSERT_EQ(h.passes(), 1u);
    // From here a pass stops inside its read, which keeps the second pass running while the burst
    // below arrives.
    h.mail->holdReads();
    h.mail->signal();
    h.main.runUntilIdle();
    h.clock.advance(250ms);
    ASSERT_EQ(h.passes(), 2u);  // held in its read
    // The executor runs after each signal, so the engine gets five separate changes and not one
    // batch.
    for (int commit = 0; commit < 5; ++commit) {
        h.mail->signal();
        h.main.runUntilIdle();
    }
    // Four settle times go by with the read still held: no pass starts beside the running one.
    h.clock.advance(1s);
    EXPECT_EQ(h.passes(), 2u);
    h.releaseExpectingOneMorePass(3u);
}

TEST(NotificationEngine, AChangeCommittedWhileTheFirstPassReadsMakesOneMorePass) {
    EngineHarness h;
    h.mail->holdReads();
    h.begin(h.engine->run());
    ASSERT_EQ(h.passes(), 1u);  // held in its read
    // Mail written now is newer than what that read sees: only a later pass can tell of it.
    h.mail->signal();
    // The change came before the first pass had ended, so a loop that began to listen after that
    // pass would miss it and stay at one.
    h.releaseExpectingOneMorePass(2u);
}

TEST(NotificationEngine, APassStartsTheSettleTimeAfterASignalAndWithoutASleepWhenItIsZero) {
    // `beforePass` is how far the clock goes before the check. With 250 ms, 249 ms leave the count
    // at 1 and the last millisecond brings the second pass; with zero the clock does not move at
    // all.
    const struct {
        const char* name;
        Duration settle;
        Duration beforePass;
    } cases[] = {{"250 ms", 250ms, 249ms}, {"zero", Duration::zero(), Duration::zero()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness h({.settle = c.settle});
        h.startLoop();
        h.mail->signal();
        h.main.runUntilIdle();
        h.clock.advance(c.beforePass);
        if (c.settle > Duration::zero()) {
            EXPECT_EQ(h.passes(), 1u);
            h.clock.advance(1ms);
        } else {
            // Zero has to skip the sleep altogether, as a sleeper would wait for a clock step that
            // does not come here.
            EXPECT_EQ(h.clock.sleeperCount(), 0u);
        }
        EXPECT_EQ(h.passes(), 2u);
    }
}

TEST(NotificationEngine, RefreshDuringAPassReturnsAtOnceAndAddsOnePass) {
    EngineHarness h;
    h.mail->holdReads();
    h.begin(h.engine->refresh());
    ASSERT_EQ(h.passes(), 1u);
    h.run(h.engine->refresh());  // returns although the first pass still waits for its read
    h.run(h.engine->refresh());
    EXPECT_EQ(h.passes(), 1u);
    // Both calls fold into one more round, giving 2 reads and not 3. No clock step is needed: the
    // settle time belongs to the loop, not to refresh().
    h.mail->release();
    h.main.runUntilIdle();
    EXPECT_EQ(h.passes(), 2u);
    h.mail->release();
    h.main.runUntilIdle();
    EXPECT_EQ(h.passes(), 2u);
    // One badge for each round, so both ran to their end.
    EXPECT_EQ(callsOf<Presenter::BadgeSet>(*h.presenter), 2u);
}

TEST(NotificationEngine, TheLoopEndsWithTheChangeStream) {
    EngineHarness h;
    h.startLoop();
    h.mail->endChanges();
    h.main.runUntilIdle();
    // The task at the back is the loop itself, and it was not cancelled: run() returned by itself.
    EXPECT_TRUE(h.tasks.back().isFinished());
}

// Failures.

TEST(NotificationEngine, AFailedReadAppliesNothingLogsItsTypeOnceAndLeavesStraysForTheNextPass) {
    EngineHarness h;
    // The first has no entry in the ledger and is a stray to withdraw. The second is not a thread
    // notification and has to be left alone.
    h.presenter->setDelivered({"thread/a/gone", "todo/unrelated"});
    h.show({h.thread(kEngineFirst)});
    h.mail->setFailure(std::make_exception_ptr(MailboxUnreadable{}));
    {
        LogCapture log;
        h.run(h.engine->refresh());
        // Derived from an equal exception instead of written out, so the test does not depend on
        // how a platform spells the type.
        const std::string type = thrownTypeName(std::make_exception_ptr(MailboxUnreadable{}));
        EXPECT_EQ(log.messages(), std::vector<std::string>{"Reading the store for notifications failed: " + type});
    }
    // A failed read ends the pass before anything is shown, counted or saved.
    EXPECT_EQ(callsOf<Presenter::Applied>(*h.presenter), 0u);
    EXPECT_EQ(callsOf<Presenter::BadgeSet>(*h.presenter), 0u);
    EXPECT_EQ(h.storage->stateSaves, 0);

    h.mail->setFailure(nullptr);
    h.run(h.engine->refresh());
    const auto applied = h.lastApplied();
    ASSERT_EQ(applied.size(), 2u);
    EXPECT_EQ(applied[0], withdraw("thread/a/gone"));  // strays first, then the plan
    EXPECT_EQ(postedIdentifiers(applied), std::vector<std::string>{"thread/a/t1"});
    EXPECT_EQ(h.storage->loadState().ledger.posted.count(kEngineFirst), 1u);
}

TEST(NotificationEngine, AFailedApplyKeepsTheStateAndTheNextPassPlansTheSame) {
    // Two minutes before the start, the same date as the first thread in the snapshot below. That
    // thread is therefore not new, and the second one is the arrival.
    const std::int64_t shown = EngineHarness::start() - 120'000;
    EngineHarness h({.state = EngineHarness::standing(kEngineFirst, shown)});
    h.show({h.thread(kEngineFirst, 2), h.thread(kEngineSecond)}, 2);
    h.presenter->setDelivered({"thread/a/t1"});
    h.presenter->setApplyFailure(std::make_exception_ptr(MailboxUnreadable{}));
    // The failing button adds the first thread to the threads to restore, on top of the rewrite
    // that hiding content asks for. A refused apply must use up neither.
    h.actions->fails = true;
    NotificationSettings hidden;
    hidden.showsContent = false;
    {
        LogCapture log;
        h.run(h.engine->updateSettings(hidden));
        h.run(h.engine->respond({NotificationResponse::Action{NotificationAction::markRead}}, kEngineFirstTarget));
        const std::string posting =
            "Posting notifications failed: " + thrownTypeName(std::make_exception_ptr(MailboxUnreadable{}));
        // Three lines in order: the settings' pass is refused, the button fails, and the pass that
        // the button asked for is refused as well.
        EXPECT_EQ(log.messages(), (std::vector<std::string>{posting, "A notification action failed: ThreadActionError",
                                                            posting}));
    }
    const auto calls = h.presenter->calls();
    ASSERT_FALSE(calls.empty());
    // The refused apply is the last call because the badge is set after an apply that succeeded.
    const auto refused = std::get<Presenter::Applied>(calls.back());
    ASSERT_TRUE(refused.refused);
    EXPECT_EQ(callsOf<Presenter::BadgeSet>(*h.presenter), 0u);
    EXPECT_EQ(h.storage->stateSaves, 0);
    // The rewrite and the restore of what stands were part of the refused plan.
    ASSERT_TRUE(postOf(refused.operations, "thread/a/t1").has_value());

    h.presenter->setApplyFailure(nullptr);
    h.run(h.engine->refresh());
    EXPECT_EQ(h.mail->reads().back().restore, std::set<ThreadRef>{kEngineFirst});
    // Comparing the whole list shows that nothing from the refused plan had entered the ledger:
    // the arrival and the re-post come out again unchanged.
    EXPECT_EQ(h.lastApplied(), refused.operations);
    EXPECT_EQ(h.presenter->badge(), 2);
    // Three passes were made, but the two refused ones saved nothing.
    EXPECT_EQ(h.storage->stateSaves, 1);
    // The rewrite and the restore are done now.
    h.run(h.engine->refresh());
    EXPECT_TRUE(h.mail->reads().back().restore.empty());
    EXPECT_TRUE(h.lastApplied().empty());
}

TEST(NotificationEngine, AnEmptyPassSetsTheBadgeLogsNothingAndAPassChangingNothingSavesNothing) {
    EngineHarness h;
    h.show({}, 4);
    LogCapture log;
    h.run(h.engine->refresh());
    // The badge is the last thing a pass tells the presenter, and it is set even when there are no
    // operations.
    EXPECT_EQ(h.presenter->calls().back(), Presenter::Call(Presenter::BadgeSet{4}));
    EXPECT_TRUE(h.lastApplied().empty());
    // Noted after the first pass, which is free to save; the test is about the second adding
    // nothing.
    const int saves = h.storage->stateSaves;
    h.run(h.engine->refresh());
    EXPECT_EQ(h.storage->stateSaves, saves);
    EXPECT_TRUE(log.messages().empty());
}

TEST(NotificationEngine, APassThatPostsLogsItsCountsAtDebugLevel) {
    EngineHarness h;
    // Unknown to the ledger, so it is withdrawn as a stray. That is the "1 withdrawn" of the line
    // below, so strays are part of the count.
    h.presenter->setDelivered({"thread/a/gone"});
    h.show({h.thread(kEngineFirst)});
    LogCapture log;
    h.run(h.engine->refresh());
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].level, LogLevel::debug);
    EXPECT_EQ(lines[0].subsystem, "Velmo");
    EXPECT_EQ(lines[0].category, "Notify");
    EXPECT_EQ(log.messages()[0], "Notifications: 1 posted, 1 withdrawn");
}

// The summary wait.

TEST(NotificationEngine, WaitsForSummariesOnlyWithASourceAnAllowanceAndThreadsAwaitingThem) {
    // The first row meets the three conditions; each later row takes away just one of them, so a
    // wait there would show which condition was ignored.
    const struct {
        const char* name;
        bool source;
        Duration allowance;
        bool hasSummary;
        bool waits;
    } cases[] = {
        {"waits", true, 3s, false, true},
        {"no source", false, 3s, false, false},
        {"no allowance", true, Duration::zero(), false, false},
        {"nothing awaits", true, 3s, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto summaries = std::make_shared<RecordingSummaries>();
        EngineHarness h({.summaries = c.source ? summaries : nullptr, .summaryAllowance = c.allowance});
        NotifiableThread arrival = h.thread(kEngineFirst);
        if (c.hasSummary) arrival.summaryLine = "Cleo asks about lunch";
        h.show({arrival});
        // The lambda changes its own copy of the arrival, hence `mutable`. The new line is in the
        // snapshot before the wait returns.
        summaries->whileWaiting = [&h, arrival]() mutable {
            arrival.summaryLine = "Cleo asks about lunch on Friday";
            h.show({arrival});
        };
        h.run(h.engine->refresh());
        // One read for the first plan, and another after the wait for the second.
        EXPECT_EQ(h.passes(), c.waits ? 2u : 1u);
        if (c.waits) {
            ASSERT_EQ(summaries->asked.size(), 1u);
            EXPECT_EQ(summaries->asked[0].first, std::vector<ThreadRef>{kEngineFirst});
            EXPECT_EQ(summaries->asked[0].second, Duration(3s));
            const std::optional<NotificationPost> post = postOf(h.lastApplied(), "thread/a/t1");
            ASSERT_TRUE(post.has_value());
            EXPECT_EQ(post->body, "Cleo asks about lunch on Friday");  // the second plan's
            // Planned twice but applied once: the first plan is dropped, not posted and then
            // corrected.
            EXPECT_EQ(h.presenter->applied().size(), 1u);
        } else {
            EXPECT_TRUE(summaries->asked.empty());
        }
    }
}

TEST(NotificationEngine, AThreadRestoredDuringTheReadIsInThatPlanAndLeavesRestoreAfterThePass) {
    for (const bool snapshotHasIt : {true, false}) {
        SCOPED_TRACE(snapshotHasIt ? "in the snapshot" : "not in the snapshot");
        const std::int64_t shown = EngineHarness::start() - 60'000;
        EngineHarness h({.state = EngineHarness::standing(kEngineFirst, shown)});
        h.presenter->setDelivered({"thread/a/t1"});
        // Otherwise the snapshot stays empty while the ledger and the presenter still hold the
        // thread.
        if (snapshotHasIt) h.show({h.thread(kEngineFirst)});
        h.mail->holdReads();
        // Begun, not run, because the held read would keep it from finishing. respond() below can
        // still return, as the pass it asks for is folded into this one.
        h.begin(h.engine->refresh());
        ASSERT_EQ(h.passes(), 1u);
        h.actions->fails = true;
        const auto navigation = h.run(h.engine->respond({NotificationResponse::Action{NotificationAction::markRead}},
                                                        kEngineFirstTarget));
        EXPECT_EQ(navigation, std::nullopt);
        EXPECT_TRUE(h.mail->reads()[0].restore.empty());  // the read was asked before the failure
        h.mail->release();
        h.main.runUntilIdle();
        const std::optional<NotificationPost> post = postOf(h.lastApplied(), "thread/a/t1");
        if (snapshotHasIt) {
            // The plan takes the threads to restore as they stand after the read, so this one is
            // re-posted although the read was asked without it.
            ASSERT_TRUE(post.has_value());
            EXPECT_EQ(post->presentation, EnginePresentation::quiet);
        } else {
            // The snapshot offers nothing to build a post from. The thread is dropped from those
            // to restore all the same, as the second read shows.
            EXPECT_FALSE(post.has_value());
        }
        // The pass the failure asked for reads without it: it has left restore.
        ASSERT_EQ(h.passes(), 2u);
        EXPECT_TRUE(h.mail->reads()[1].restore.empty());
        // The second round is held in its read too and needs its own release to end.
        h.mail->release();
        h.main.runUntilIdle();
    }
}

TEST(NotificationEngine, AThreadRestoredDuringTheFirstReadOfAPassThatPlansTwiceIsReadTheSecondTime) {
    auto summaries = std::make_shared<RecordingSummaries>();
    EngineHarness h({.summaries = summaries});
    h.show({h.thread(kEngineSecond)});  // an arrival awaiting its summary line
    h.mail->holdReads();
    h.begin(h.engine->refresh());
    h.actions->fails = true;
    // The thread that failed is not the one in the snapshot, so the threads awaited and the
    // threads to restore can be told apart below.
    h.run(h.engine->respond({NotificationResponse::Action{NotificationAction::markRead}}, kEngineFirstTarget));
    h.mail->release();
    h.main.runUntilIdle();
    ASSERT_EQ(summaries->asked.size(), 1u);
    EXPECT_EQ(summaries->asked[0].first, std::vector<ThreadRef>{kEngineSecond});
    const auto reads = h.mail->reads();
    ASSERT_EQ(reads.size(), 2u);
    EXPECT_TRUE(reads[0].restore.empty());
    // Each read is given the threads to restore as they are at that moment: the first was asked
    // before the button failed, the second after it.
    EXPECT_EQ(reads[1].restore, std::set<ThreadRef>{kEngineFirst});
    // Two reads still have to go through: the second one of this pass and that of the round the
    // failed button asked for.
    h.mail->release();
    h.mail->release();
    h.main.runUntilIdle();
}

// Settings.

TEST(NotificationEngine, SettingsSaveAndPassOnlyWhenTheyChangeAndOnlyContentRewrites) {
    // The date that thread() gives by default, one minute before the start. The mail therefore
    // holds nothing new, and a post can come only from the settings.
    const std::int64_t shown = EngineHarness::start() - 60'000;
    EngineHarness h({.state = EngineHarness::standing(kEngineFirst, shown)});
    h.presenter->setDelivered({"thread/a/t1"});
    h.show({h.thread(kEngineFirst)});

    // Equal to what the storage loaded, so there is neither a save nor a pass.
    h.run(h.engine->updateSettings(NotificationSettings{}));
    EXPECT_EQ(h.storage->settingsSaves, 0);
    EXPECT_EQ(h.passes(), 0u);

    NotificationSettings settings;
    settings.playsSound = true;
    h.run(h.engine->updateSettings(settings));
    EXPECT_EQ(h.storage->settingsSaves, 1);
    EXPECT_EQ(h.passes(), 1u);
    // A change of sound gets its pass but leaves the notifications that stand as they are.
    EXPECT_TRUE(h.lastApplied().empty());  // nothing re-posted
    EXPECT_EQ(h.run(h.engine->currentSettings()), settings);
    EXPECT_EQ(h.storage->loadSettings(), settings);

    // A pass whose read fails does not carry the rewrite, so it is still owed afterwards.
    settings.showsContent = false;
    h.mail->setFailure(std::make_exception_ptr(MailboxUnreadable{}));
    h.run(h.engine->updateSettings(settings));
    // The settings are saved even though the pass that follows them fails.
    EXPECT_EQ(h.storage->settingsSaves, 2);
    h.mail->setFailure(nullptr);
    h.run(h.engine->refresh());
    const std::optional<NotificationPost> post = postOf(h.lastApplied(), "thread/a/t1");
    ASSERT_TRUE(post.has_value());
    EXPECT_EQ(post->presentation, EnginePresentation::quiet);
    // Tells the two meanings of an empty lastApplied() apart: the next pass does reach the
    // presenter, with nothing to do.
    const std::size_t applies = h.presenter->applied().size();
    h.run(h.engine->refresh());
    EXPECT_EQ(h.presenter->applied().size(), applies + 1);
    EXPECT_TRUE(h.lastApplied().empty());
}

// Permission.

TEST(NotificationEngine, RequestingPermissionAsksTheDesktopOnlyWhileUndetermined) {
    // `grants` is what the desktop would reply if it were asked. Where it must not be asked, the
    // reply is the opposite of the expected result, so a wrong question would show in `granted`
    // too: "denied" has it true and still expects false.
    const struct {
        const char* name;
        NotificationAuthorization authorization;
        bool grants;
        bool asks;
        bool granted;
        EngineAnswer answer;
    } cases[] = {
        {"authorized", NotificationAuthorization::authorized(false), false, false, true, EngineAnswer::accepted},
        {"undetermined, granted", NotificationAuthorization::undetermined(), true, true, true, EngineAnswer::accepted},
        {"undetermined, refused", NotificationAuthorization::undetermined(), false, true, false, EngineAnswer::declinedInSystem},
        {"denied", NotificationAuthorization::denied(), true, false, false, EngineAnswer::declinedInSystem},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineHarness h;
        h.presenter->setAuthorization(c.authorization);
        h.presenter->setGrantsRequest(c.grants);
        EXPECT_EQ(h.run(h.engine->requestPermission()), c.granted);
        EXPECT_EQ(callsOf<Presenter::AuthorizationRequested>(*h.presenter), c.asks ? 1u : 0u);
        EXPECT_EQ(h.storage->loadState().permission.answer, c.answer);
        // A lower bound, since the pass that follows the recorded answer may save again.
        EXPECT_GE(h.storage->stateSaves, 1);
        EXPECT_EQ(h.passes(), 1u);
    }
}

TEST(NotificationEngine, DecliningAfterAcceptingChangesNothing) {
    NotificationState state = EngineHarness::initial();
    state.permission.answer = EngineAnswer::accepted;
    EngineHarness h({.state = state});
    h.run(h.engine->declinePermission());
    // The accepted answer stands, so there is nothing to save and nothing that a pass could show
    // differently.
    EXPECT_EQ(h.storage->stateSaves, 0);
    EXPECT_EQ(h.passes(), 0u);
}

TEST(NotificationEngine, HeldBackMailOffersPermissionExplainsOnceAndClearsOnceAuthorized) {
    EngineHarness h;
    // Started before the first pass, so that each prompt is collected as it is given.
    h.followPrompts();
    h.presenter->setAuthorization(NotificationAuthorization::undetermined());
    h.show({h.thread(kEngineFirst)});
    h.run(h.engine->refresh());
    // The pass itself moves the answer from `notAsked` to `offered`, because it has mail to
    // announce and no permission yet.
    EXPECT_EQ(h.storage->loadState().permission.answer, EngineAnswer::offered);
    EXPECT_EQ(h.prompts, std::vector<NotificationPrompt>{NotificationPrompt::explain()});
    h.run(h.engine->refresh());
    // The second pass comes to the same prompt and does not give it again.
    EXPECT_EQ(h.prompts.size(), 1u);
    h.presenter->setAuthorization(NotificationAuthorization::authorized(true));
    h.run(h.engine->refresh());
    EXPECT_EQ(h.prompts, (std::vector<NotificationPrompt>{NotificationPrompt::explain(), NotificationPrompt::none()}));
}

TEST(NotificationEngine, NoOfferWhenNotificationsAreOffOrTheDesktopHasDecided) {
    for (const bool enabled : {false, true}) {
        SCOPED_TRACE(enabled ? "denied" : "turned off");
        EngineHarness h;
        // Each round has one obstacle: either notifications are off while the desktop is
        // undecided, or they are on and the desktop has refused.
        h.presenter->setAuthorization(enabled ? NotificationAuthorization::denied()
                                              : NotificationAuthorization::undetermined());
        NotificationSettings settings;
        settings.isEnabled = enabled;
        h.show({h.thread(kEngineFirst)});
        h.run(h.engine->updateSettings(settings));
        // In the "denied" round the settings equal the defaults, so the call above makes no pass.
        // This one makes sure that both rounds have had one.
        h.run(h.engine->refresh());
        EXPECT_EQ(h.storage->loadState().permission.answer, EngineAnswer::notAsked);
    }
}

TEST(NotificationEngine, ADeclineIsExplainedOnceAndAResetGivesNone) {
    EngineHarness h;
    h.followPrompts();
    h.presenter->setAuthorization(NotificationAuthorization::undetermined());
    h.run(h.engine->declinePermission());
    EXPECT_EQ(h.prompts, std::vector<NotificationPrompt>{NotificationPrompt::declined(false)});
    const NotificationState saved = h.storage->loadState();
    EXPECT_EQ(saved.permission.answer, EngineAnswer::declinedInApp);
    EXPECT_TRUE(saved.permission.saidWhereToTurnOn);
    h.run(h.engine->refresh());
    // Even another authorization leaves the prompt as it is, so the card is not given a second
    // time.
    h.run(h.engine->updatePrompt(NotificationAuthorization::denied()));
    EXPECT_EQ(h.prompts.size(), 1u);

    h.run(h.engine->resetPermission());
    EXPECT_EQ(h.prompts, (std::vector<NotificationPrompt>{NotificationPrompt::declined(false), NotificationPrompt::none()}));
    // Equal to a new record: the note that the user was told where to turn notifications on is
    // forgotten along with the answer, so a later decline can be explained again.
    EXPECT_EQ(h.storage->loadState().permission, NotificationPermission{});
    EXPECT_EQ(h.passes(), 2u);  // the decline's and the refresh's; the reset starts none
}

TEST(NotificationEngine, ThePromptsHaveOneReader) {
    EngineHarness h;
    // Held in a variable so that the first reader still exists when the second one asks.
    auto prompts = h.engine->prompts();
    EXPECT_THROW(static_cast<void>(h.engine->prompts()), std::logic_error);
}

// Responses.

TEST(NotificationEngine, RespondsToEachResponseAndTarget) {
    using Navigation = NotificationNavigation;
    const NotificationResponse open{NotificationResponse::Open{}};
    const NotificationResponse dismiss{NotificationResponse::Dismiss{}};
    const auto action = [](NotificationAction a) { return NotificationResponse{NotificationResponse::Action{a}}; };
    const NotificationTarget space{NotificationTarget::Space{"work"}};
    // Carries the same thread as kEngineFirstTarget, so its rows show that the kind of target
    // decides and not the thread inside it.
    const NotificationTarget followUp{NotificationTarget::FollowUp{kEngineFirst}};
    const NotificationTarget todo{NotificationTarget::Todo{"todo-1"}};
    // A row expects a place to go, a button performed, or neither. Opening a thread and replying
    // to it lead to the same place and differ in the flag, false for open and true for reply.
    const struct {
        const char* name;
        NotificationResponse response;
        NotificationTarget target;
        std::optional<Navigation> navigation;
        std::vector<std::string> actions;
    } cases[] = {
        {"dismiss", dismiss, kEngineFirstTarget, std::nullopt, {}},
        {"open a thread", open, kEngineFirstTarget, Navigation{Navigation::Thread{kEngineFirst, false}}, {}},
        {"open a space", open, space, Navigation{Navigation::Space{"work"}}, {}},
        {"open all mail", open, NotificationTarget{NotificationTarget::Space{}}, Navigation{Navigation::Space{}}, {}},
        {"open a follow-up", open, followUp, std::nullopt, {}},
        {"reply", action(NotificationAction::reply), kEngineFirstTarget, Navigation{Navigation::Thread{kEngineFirst, true}}, {}},
        {"archive", action(NotificationAction::archive), kEngineFirstTarget, std::nullopt, {"archive"}},
        {"mark read", action(NotificationAction::markRead), kEngineFirstTarget, std::nullopt, {"markRead"}},
        {"copy code", action(NotificationAction::copyCode), kEngineFirstTarget, std::nullopt, {}},
        {"archive a follow-up", action(NotificationAction::archive), followUp, std::nullopt, {}},
        {"archive a to-do", action(NotificationAction::archive), todo, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new harness for each row, so that the recorded buttons and the passes start from zero.
        EngineHarness h;
        EXPECT_EQ(h.run(h.engine->respond(c.response, c.target)), c.navigation);
        std::vector<std::string> performed;
        for (const auto& [name, ref] : h.actions->calls) {
            EXPECT_EQ(ref, kEngineFirst);
            performed.push_back(name);
        }
        EXPECT_EQ(performed, c.actions);
        // The number of expected buttons doubles as the number of passes: 1 for archive and mark
        // read on a thread, 0 for the other rows.
        EXPECT_EQ(h.passes(), c.actions.size());  // a button's one pass, else none
    }
}

TEST(NotificationEngine, AFailedMarkReadLogsAndStaysRestoredUntilAPassThatHeldItSucceeds) {
    const std::int64_t shown = EngineHarness::start() - 60'000;
    EngineHarness h({.state = EngineHarness::standing(kEngineFirst, shown)});
    h.presenter->setDelivered({"thread/a/t1"});
    h.show({h.thread(kEngineFirst)});
    h.actions->fails = true;
    // The button fails first, then the read of the pass it asks for. That pass makes no plan, so
    // the thread stays among those to restore.
    h.mail->setFailure(std::make_exception_ptr(MailboxUnreadable{}));
    {
        LogCapture log;
        EXPECT_EQ(h.run(h.engine->respond({NotificationResponse::Action{NotificationAction::markRead}}, kEngineFirstTarget)),
                  std::nullopt);
        const std::string actionType = thrownTypeName(std::make_exception_ptr(ThreadActionError::threadNotFound(kEngineFirst)));
        const auto messages = log.messages();
        // One line for the button and one from the pass that followed it.
        ASSERT_EQ(messages.size(), 2u);
        EXPECT_EQ(messages[0], "A notification action failed: " + actionType);
    }
    h.mail->setFailure(nullptr);
    h.run(h.engine->refresh());
    ASSERT_EQ(h.passes(), 2u);
    EXPECT_EQ(h.mail->reads()[1].restore, std::set<ThreadRef>{kEngineFirst});
    const std::optional<NotificationPost> post = postOf(h.lastApplied(), "thread/a/t1");
    ASSERT_TRUE(post.has_value());
    EXPECT_EQ(post->presentation, EnginePresentation::quiet);
    // The pass before this one re-posted the thread, so the third read no longer asks for it.
    h.run(h.engine->refresh());
    EXPECT_TRUE(h.mail->reads()[2].restore.empty());
}

}  // namespace
}  // namespace velmo

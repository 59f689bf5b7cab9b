/*
 * Drives a SyncEngine with scripted passes, an in-memory store and a virtual clock, to check how
 * it shares passes, paces its loop, records failures and guards its writes. makeEngine supplies
 * callbacks that look up the fixture's members when called, so a test can change the next pass
 * while one is running. A test starts a caller or the loop, runs the main context until a
 * condition holds, then advances the clock to wake what sleeps. Store work finishes on other
 * threads, so tests wait for a condition instead of counting steps. The destructor stops the
 * engine and drains the context before the members go.
 */
#include "core/sync/sync_engine.hpp"

#include <gtest/gtest.h>

#include <asio/this_coro.hpp>

#include <atomic>
#include <chrono>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/gmail/gmail_error.hpp"
#include "core/gmail/gmail_quota.hpp"
#include "core/practice/in_memory_gmail.hpp"
#include "core/store/mail_records.hpp"
#include "core/store/pending_action.hpp"
#include "core/sync/remote_message.hpp"
#include "core/sync/remote_thread.hpp"
#include "core/sync/sync_error.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/task.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/log/signpost_recorder.hpp"
#include "platform/log/thrown_type_name.hpp"
#include "platform/sqlite/connection.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

const std::string kEngineAccount = "e7a1c0de-0000-4000-8000-000000000042";

// What one caller of sync() got.
struct EngineSyncCall {
    // Both stay empty until the call ends; then one of them is set, and done is set last.
    std::optional<SyncReport> report;
    std::exception_ptr error;
    bool done = false;
};

// The parameters are taken by value because the coroutine keeps them in its frame; a reference to
// the temporary that clock.sleep() returns would dangle by the time the pass runs.
asio::awaitable<SyncReport> engineReportAfter(Sleep sleep, Duration delay, SyncReport report) {
    co_await sleep(delay);
    co_return report;
}

// A null error means the pass succeeds with the report. The throw happens when the engine awaits
// the pass, not when the script makes it.
asio::awaitable<SyncReport> engineOutcome(std::exception_ptr error, SyncReport report) {
    if (error) std::rethrow_exception(error);
    co_return report;
}

// Leaves the account row in the initial state while it naps, so a test can cancel it there and see
// what becomes of that state.
asio::awaitable<SyncReport> engineStateThenNap(SyncEngine& engine, Sleep sleep, SyncReport report) {
    co_await engine.setSyncState(SyncState::initial);
    co_await sleep(10s);
    co_return report;
}

// A pass that naps until it is cancelled and marks its end, however it ends.
asio::awaitable<SyncReport> engineNapMarkingItsEnd(Sleep sleep, std::shared_ptr<std::atomic<bool>> ended) {
    struct Mark {
        std::shared_ptr<std::atomic<bool>> ended;
        ~Mark() { *ended = true; }
    } mark{std::move(ended)};
    // The tests that use this pass never advance the clock, so only a cancellation ends the nap.
    co_await sleep(1h);
    co_return SyncReport{};
}

// The same nap in the shape of a body load, so one flag can show the end of a load as well as of a
// pass.
asio::awaitable<BodyLoadReport> engineLoadNapMarkingItsEnd(Sleep sleep, std::shared_ptr<std::atomic<bool>> ended) {
    (void)co_await engineNapMarkingItsEnd(std::move(sleep), std::move(ended));
    co_return BodyLoadReport{};
}

asio::awaitable<BodyLoadReport> engineBodyRound(std::exception_ptr error, BodyLoadReport report) {
    if (error) std::rethrow_exception(error);
    co_return report;
}

asio::awaitable<BackfillReport> engineBackfillDone() { co_return BackfillReport{.pages = 1, .isFinished = true}; }

asio::awaitable<void> engineNothingToRetry() { co_return; }

asio::awaitable<void> engineGuardedFailure(SyncEngine& engine, std::exception_ptr error) {
    // The co_return after the throw is never reached, but it makes the lambda a coroutine. The
    // error is therefore thrown when the guard awaits the step, as with a real one.
    auto step = [error]() -> asio::awaitable<void> {
        std::rethrow_exception(error);
        co_return;
    };
    co_await engine.guardStep(std::move(step));
}

// The error's type and its text; a cancellation is one text however it was made.
std::string engineErrorText(const std::exception_ptr& error) {
    // The error must not be null, since rethrowing a null pointer is undefined; the test that
    // compares texts asserts this first.
    if (isCancellation(error)) return "cancelled";
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return thrownTypeName(error) + ": " + e.what();
    }
}

// Builds a complete thread of one message, with the same history id on both. An empty label list
// stands for an archived thread, and INBOX among the labels puts it in the inbox.
RemoteThread engineThread(const std::string& id, const std::string& messageID, std::vector<std::string> labelIDs,
                          const std::string& historyID) {
    RemoteMessage message{.id = messageID,
                          .threadID = id,
                          .labelIDs = std::move(labelIDs),
                          .snippet = "hello",
                          .historyID = historyID,
                          .date = Timestamp{1000},
                          .from = MailAddress{.name = std::nullopt, .email = "bob@example.com"},
                          .subject = "Hello"};
    return RemoteThread{.id = id, .historyID = historyID, .messages = {std::move(message)}, .isComplete = true};
}

// A pass whose answer from Gmail arrives ten seconds after it was asked for.
asio::awaitable<SyncReport> engineAnswerAfter(SyncEngine& engine, Sleep sleep, RemoteThread answer) {
    co_await sleep(10s);
    const Account account{.id = kEngineAccount, .email = "ann@example.com"};
    // The answer is fixed when the pass is made but written only after the nap, which gives a test
    // time to change the store in between.
    auto writeAnswer = [answer = std::move(answer)](SyncWriter& writer) { writer.writeThread(answer); };
    const SyncStats written = co_await engine.withWriter(account, std::move(writeAnswer));
    co_return SyncReport{.messagesWritten = static_cast<int>(written.messagesWritten)};
}

class SyncEngineTest : public ::testing::Test {
protected:
    // The pass the engine runs, first or later alike.
    using PassScript = std::function<asio::awaitable<SyncReport>(SyncEngine&)>;

    SyncEngineTest() {
        // The account row must exist before a pass: without it sync() fails before any callback is
        // called.
        write("INSERT INTO account (id, email, sync_state) VALUES ('" + kEngineAccount +
              "', 'ann@example.com', 'idle')");
        engine = makeEngine();
    }
    ~SyncEngineTest() override {
        // The engine stops first, so that its own work ends, and then the callers' tasks are
        // cancelled. Draining the context before both have been told to end could wait on a nap
        // that nobody wakes.
        main.run(engine->stop());
        for (const Task& task : tasks) task.cancel();
        // Store work still under way resumes on this context, which must outlive it: run the
        // context until nothing is left to come. The bound only guards against a hang.
        main.context().restart();
        main.context().run_for(std::chrono::seconds(30));
        // The task bodies hold their own references to the engine, so they go before the fixture
        // drops its reference. The last run lets handlers still queued finish while the members
        // exist.
        tasks.clear();
        engine.reset();
        main.runUntilIdle();
    }

    // A new engine shares the store, clock and context with the one before, so stored rows carry
    // over while the engine's own memory starts afresh. The callbacks hold a bare this, so no
    // engine may outlive the fixture.
    std::shared_ptr<SyncEngine> makeEngine() {
        SyncConfiguration configuration = SyncConfiguration::standard(attachments.path());
        Sleep virtualSleep = clock.sleep();
        // Notes the length before sleeping. Only sleeps asked for through the configuration land
        // in naps; scripted passes use clock.sleep() directly and are not counted.
        configuration.sleep = [this, virtualSleep](Duration duration) {
            naps.push_back(duration);
            return virtualSleep(duration);
        };
        SyncEngine::Work work;
        work.initialPass = [this](SyncEngine& engine, const Account&) { return runScript(engine, "initial"); };
        work.deltaPass = [this](SyncEngine& engine, const Account&) { return runScript(engine, "delta"); };
        work.loadBodies = [this](SyncEngine&, SyncPriority priority, int unreadLimit) {
            calls.push_back("bodies " + std::string(rawValue(priority)) + " " + std::to_string(unreadLimit));
            // Each round takes the front of both queues, and an empty queue means no error or an
            // empty report. A round that fails therefore uses up a queued report too.
            std::exception_ptr error = bodyFailures.empty() ? nullptr : bodyFailures.front();
            if (!bodyFailures.empty()) bodyFailures.pop_front();
            BodyLoadReport report = bodyRounds.empty() ? BodyLoadReport{} : bodyRounds.front();
            if (!bodyRounds.empty()) bodyRounds.pop_front();
            return engineBodyRound(error, report);
        };
        work.backfill = [this](SyncEngine&, int pageLimit, bool untilDone) {
            // A call for one page reads as "backfill 1", and a call without a page limit as
            // "backfill 0 to the end".
            calls.push_back("backfill " + std::to_string(pageLimit) + (untilDone ? " to the end" : ""));
            // Says at once that the walk of older mail has finished, so one call is enough to end
            // it.
            return engineBackfillDone();
        };
        work.loadFailedBodiesIfNeeded = [](SyncEngine&) { return engineNothingToRetry(); };
        work.hasDueFailedBodies = [this](SyncEngine&) { return failedBodiesDue.load(); };
        work.loadOpenedThread = [this](SyncEngine&, std::string) { return openedLoad(); };
        auto gmail = std::make_shared<InMemoryGmail>("ann@example.com", nullptr, clock.clock());
        return SyncEngine::make(main.executor(), kEngineAccount, store, gmail, GmailQuota::standard(),
                                std::move(configuration), std::move(work));
    }

    asio::awaitable<SyncReport> runScript(SyncEngine& engine, const std::string& kind) {
        // Counted before the script is called, so a script that reads passes gets its own number,
        // 1 for the first pass.
        ++passes;
        passKinds.push_back(kind);
        return script(engine);
    }

    // Starts a caller of sync() as a task of its own and runs it as far as it goes.
    std::shared_ptr<EngineSyncCall> startSync() {
        // Shared by the task and the test, because either may let go of it first. The body also
        // holds the engine, which keeps it alive if a test puts another in its place.
        auto call = std::make_shared<EngineSyncCall>();
        auto body = [engine = engine, call]() -> asio::awaitable<void> {
            try {
                call->report = co_await engine->sync();
            } catch (...) {
                call->error = std::current_exception();
            }
            call->done = true;
        };
        tasks.push_back(Task::spawn(main.executor(), std::move(body)));
        // Runs only what is ready now. A reply from the store's threads may come later, so the
        // pass need not have begun when this returns; tests wait for that with runUntil.
        main.runUntilIdle();
        return call;
    }

    // Runs the test's context, waiting for the store's threads, until `reached` holds. The wait
    // per step only guards against a hang.
    void runUntil(const std::function<bool()>& reached) {
        main.context().restart();
        while (!reached()) {
            // An asio context that has run out of work stays stopped, and would run nothing more
            // until it is restarted.
            main.context().restart();
            // Zero means that no handler ran, either because ten seconds went by or because the
            // context had no work left.
            if (main.context().run_one_for(std::chrono::seconds(10)) == 0) {
                FAIL() << "the engine stalled after " << naps.size() << " naps, " << passes << " passes, sleepers " << clock.sleeperCount();
                return;
            }
        }
        // Lets the handlers that are already ready finish, so the state a test sees may be a
        // little past the moment the condition first held.
        main.runUntilIdle();
    }

    // Lets the loop nap `count` times in all, waking it from each nap but the last. The loop's
    // nap is the only sleeper of these tests.
    void napUntil(std::size_t count) {
        // For a count of 3 this waits for a nap, advances the clock by its length, does the same
        // for the second, and returns with the loop asleep in the third. The count covers all
        // entries in naps, including those from before the call.
        for (;;) {
            runUntil([&] { return naps.size() >= count || clock.sleeperCount() > 0; });
            if (naps.size() >= count) return;
            clock.advance(naps.back());
        }
    }

    // Changes the store directly, past the engine, and returns only when the write is done, so the
    // next step of the test sees it.
    void write(const std::string& sql) {
        blockOn(AsyncRuntime::shared().workers(), store.writer()->writeWork([sql](Connection& db) { db.execute(sql); }));
    }

    // "state/error" of the account row, "-" for a NULL error.
    std::string accountColumns() {
        // The row is dereferenced unchecked, so this must not be called after a test has deleted
        // the account.
        return store.readSync([](Connection& db) {
            return *db.fetchOne("SELECT sync_state, sync_error FROM account WHERE id = :id", {{":id", kEngineAccount}},
                                [](const Row& row) { return row.text(0) + "/" + row.optionalText(1).value_or("-"); });
        });
    }

    // Members are built in this order and destroyed in reverse. The clock needs the context of
    // main, and the engine and tasks must go before the store, clock and context they use.
    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    Store store = Store::inMemory();
    TemporaryDirectory attachments;
    // Not cleared by makeEngine, so a test that builds another engine has to clear it before
    // counting again.
    std::vector<Duration> naps;
    std::vector<std::string> calls;
    std::vector<std::string> passKinds;
    std::atomic<int> passes = 0;
    std::atomic<bool> failedBodiesDue = false;
    std::deque<BodyLoadReport> bodyRounds;
    std::deque<std::exception_ptr> bodyFailures;
    // By default a pass succeeds at once and writes nothing, so tests of the loop need no script
    // of their own.
    PassScript script = [](SyncEngine&) { return engineOutcome(nullptr, SyncReport{}); };
    std::function<asio::awaitable<BodyLoadReport>()> openedLoad = [] { return engineBodyRound(nullptr, {}); };
    std::vector<Task> tasks;
    std::shared_ptr<SyncEngine> engine;
};

TEST_F(SyncEngineTest, CallersWhileAPassRunsShareThePassAfterItWhateverHappensToThem) {
    // Each pass reports its own number, so a caller's report tells which pass it waited for.
    script = [this](SyncEngine&) {
        // The number is read as the pass starts, not as it ends, so passes started later cannot
        // change a report.
        return engineReportAfter(clock.sleep(), 10s, SyncReport{.messagesWritten = passes.load()});
    };

    const auto first = startSync();
    // No loop runs in this test, so the only sleeper is the pass, and one sleeper means that the
    // pass is under way.
    runUntil([&] { return clock.sleeperCount() == 1; });
    // Asked while the first pass runs, which may have read Gmail before what they did there.
    const auto joiner = startSync();
    const auto cancelledJoiner = startSync();
    // Tasks are kept in the order of the startSync calls: 0 is the first caller, 1 the joiner and
    // 2 this one.
    tasks[2].cancel();
    main.runUntilIdle();
    EXPECT_FALSE(cancelledJoiner->done) << "a joiner waits for its pass whatever happens to it";

    clock.advance(10s);
    // Waits for the first report and also for the second pass to be asleep; if the clock moved
    // before that, the second nap would not be woken by it.
    runUntil([&] { return first->done && clock.sleeperCount() == 1; });
    EXPECT_EQ(first->report, SyncReport{.messagesWritten = 1});
    EXPECT_FALSE(joiner->done);
    EXPECT_EQ(passes, 2) << "one pass follows for every caller who asked meanwhile";
    clock.advance(10s);
    runUntil([&] { return joiner->done && cancelledJoiner->done; });
    EXPECT_EQ(joiner->report, SyncReport{.messagesWritten = 2});
    // The cancelled joiner ends with the report of the second pass, not with an error.
    EXPECT_EQ(cancelledJoiner->report, SyncReport{.messagesWritten = 2});

    const auto later = startSync();
    runUntil([&] { return clock.sleeperCount() == 1; });
    EXPECT_EQ(passes, 3) << "a call after the passes ended starts a new one";
    clock.advance(10s);
    runUntil([&] { return later->done; });
    EXPECT_EQ(later->report, SyncReport{.messagesWritten = 3});
}

TEST_F(SyncEngineTest, CancellingTheFirstCallerCancelsItsPassAndAJoinerGetsTheNext) {
    // A code set beforehand shows whether the cancellation overwrites or clears it.
    write("UPDATE account SET sync_error = 'incomplete' WHERE id = '" + kEngineAccount + "'");
    script = [this](SyncEngine& engine) { return engineStateThenNap(engine, clock.sleep(), SyncReport{}); };

    const auto first = startSync();
    const auto joiner = startSync();
    runUntil([&] { return clock.sleeperCount() == 1; });
    EXPECT_EQ(accountColumns(), "initial/incomplete");
    // The napping pass has already been made from the old script, so this one serves only the pass
    // that follows for the joiner, which then ends without a nap.
    script = [](SyncEngine&) { return engineOutcome(nullptr, SyncReport{.kind = SyncReport::Kind::initial}); };
    tasks[0].cancel();
    runUntil([&] { return first->done && joiner->done; });

    EXPECT_TRUE(isCancellation(first->error));
    EXPECT_EQ(accountColumns(), "idle/incomplete") << "the pass's state settles; a cancellation records no code";
    // The cancelled pass and the joiner's: the joiner's pass does not count as a restart of the
    // first.
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(joiner->report, SyncReport{.kind = SyncReport::Kind::initial});
}

TEST_F(SyncEngineTest, StopEndsAPassACallerLeftRunningBeforeItReturns) {
    // A caller that never waits for its pass: the queue's drained-sync, say, at the program's end.
    const auto ended = std::make_shared<std::atomic<bool>>(false);
    script = [this, ended](SyncEngine&) { return engineNapMarkingItsEnd(clock.sleep(), ended); };
    const auto call = startSync();
    runUntil([&] { return clock.sleeperCount() == 1; });
    ASSERT_FALSE(*ended);

    // Runs the context only until stop is done, so the flag checked next must have been set by
    // then.
    main.run(engine->stop());
    EXPECT_TRUE(*ended) << "the pass ran on after stop returned";
    // The caller's own coroutine may need further turns of the context to receive its error, so
    // this is waited for separately.
    runUntil([&] { return call->done; });
    EXPECT_TRUE(isCancellation(call->error));
}

TEST_F(SyncEngineTest, CloseEndsTheLoopThePassAndAnOpenedThreadsLoadAndNothingStartsAgain) {
    const auto passEnded = std::make_shared<std::atomic<bool>>(false);
    const auto loadEnded = std::make_shared<std::atomic<bool>>(false);
    script = [this, passEnded](SyncEngine&) { return engineNapMarkingItsEnd(clock.sleep(), passEnded); };
    openedLoad = [this, loadEnded] { return engineLoadNapMarkingItsEnd(clock.sleep(), loadEnded); };
    main.run(engine->start());
    // Keeps the load's error where both the task and the test can reach it, since the task itself
    // only reports that it has finished.
    auto load = std::make_shared<std::exception_ptr>();
    tasks.push_back(Task::spawn(main.executor(), [engine = engine, load]() -> asio::awaitable<void> {
        try {
            (void)co_await engine->loadBodiesForOpenedThread("t1");
        } catch (...) {
            *load = std::current_exception();
        }
    }));
    // The two sleepers are the loop's pass and the opened thread's load. The loop itself does not
    // nap before its pass has ended.
    runUntil([&] { return clock.sleeperCount() == 2; });

    main.run(engine->close());
    EXPECT_TRUE(*passEnded) << "the loop's pass ran on after close returned";
    EXPECT_TRUE(*loadEnded) << "the opened thread's load ran on after close returned";
    runUntil([&] { return tasks.back().isFinished(); });
    EXPECT_TRUE(isCancellation(*load));

    // After close, start returns without an error but leaves the loop stopped, while the calls
    // below that need work done end with a cancellation, thrown as std::system_error.
    main.run(engine->start());
    EXPECT_FALSE(main.run(engine->isRunning()));
    const auto call = startSync();
    runUntil([&] { return call->done; });
    EXPECT_TRUE(isCancellation(call->error));
    EXPECT_THROW((void)main.run(engine->loadBodiesForOpenedThread("t1")), std::system_error);
    EXPECT_THROW((void)main.run(engine->spaceLabelID("s1")), std::system_error);
    // The one pass is the loop's first; the sync after close was refused before it reached a
    // callback.
    EXPECT_EQ(passes, 1);
}

TEST_F(SyncEngineTest, ThePassFollowsTheAccountsProgress) {
    // Whether inbox_synced_at has a value picks the callback: 5 leads to the delta pass and NULL
    // to the initial one. The engine reads it for each pass, so the same engine can go from one
    // kind to the other.
    write("UPDATE account SET inbox_synced_at = 5 WHERE id = '" + kEngineAccount + "'");
    const auto delta = startSync();
    runUntil([&] { return delta->done; });
    write("UPDATE account SET inbox_synced_at = NULL WHERE id = '" + kEngineAccount + "'");
    const auto initial = startSync();
    runUntil([&] { return initial->done; });
    EXPECT_EQ(passKinds, (std::vector<std::string>{"delta", "initial"}));

    write("DELETE FROM account");
    const auto missing = startSync();
    runUntil([&] { return missing->done; });
    ASSERT_TRUE(missing->error);
    EXPECT_THROW(std::rethrow_exception(missing->error), SyncError);
    // Still the two passes from above: a missing account ends the call before either pass
    // callback.
    EXPECT_EQ(passes, 2);
}

TEST_F(SyncEngineTest, EachPassIsOneTimedIntervalCountingTheMessagesItWrote) {
    write("UPDATE account SET inbox_synced_at = 5 WHERE id = '" + kEngineAccount + "'");
    // The recorder is shared by the whole process, so marks left by earlier tests are dropped
    // first.
    SignpostRecorder::shared().clear();
    // The two numbers differ so that the marks show which one is counted: 3 messages written, not
    // 4 change records.
    script = [](SyncEngine&) {
        return engineOutcome(nullptr, SyncReport{.kind = SyncReport::Kind::delta, .messagesWritten = 3,
                                                 .changeRecords = 4});
    };
    const auto written = startSync();
    runUntil([&] { return written->done; });
    // A pass that throws must still close its interval, with 0 messages, and must not mark new
    // mail.
    script = [](SyncEngine&) { return engineOutcome(std::make_exception_ptr(SyncError::notReady()), SyncReport{}); };
    const auto failed = startSync();
    runUntil([&] { return failed->done; });

    std::vector<std::string> marks;
    for (const SignpostRecord& record : SignpostRecorder::shared().snapshot()) {
        if (record.name == "SyncPass" || record.name == "NewMailStored") {
            marks.push_back(std::string(rawValue(record.kind)) + " " + record.name + " " + record.message);
        }
    }
    EXPECT_EQ(marks, (std::vector<std::string>{"begin SyncPass ", "event NewMailStored 3 messages",
                                               "end SyncPass 3 messages", "begin SyncPass ",
                                               "end SyncPass 0 messages"}));
}

// The first two ordinary failures keep the poll interval of 4s. The third waits 15s, and each one
// after doubles that up to 300s. A refusal such as the daily limit starts at 60s with its first
// failure and doubles up to 900s. Being offline never lengthens the nap.
TEST_F(SyncEngineTest, TheLoopNapsLongerAfterFailuresInARow) {
    const auto serverError = std::make_exception_ptr(GmailError::server(500));
    const struct {
        const char* name;
        std::vector<std::exception_ptr> outcomes;  // the last repeats
        std::vector<Duration> naps;
    } cases[] = {
        {"server errors", {serverError}, {4s, 4s, 15s, 30s, 60s, 120s, 240s, 300s, 300s}},
        {"a daily limit",
         {std::make_exception_ptr(GmailError::api(403, "dailyLimitExceeded", std::nullopt))},
         {60s, 120s, 240s, 480s, 900s, 900s}},
        {"a rate limit", {std::make_exception_ptr(SyncError::provider(SyncProblem::rateLimited))}, {4s, 4s, 15s, 30s}},
        {"offline", {std::make_exception_ptr(SyncError::offline())}, {4s, 4s, 4s, 4s}},
        {"a success starts the count again",
         {serverError, serverError, serverError, nullptr, serverError, serverError, serverError},
         {4s, 4s, 15s, 4s, 4s, 4s, 15s}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The old engine has to end before naps is cleared, or a late nap of its own could be
        // counted for the new one.
        main.run(engine->stop());
        main.runUntilIdle();
        engine = makeEngine();
        naps.clear();
        auto round = std::make_shared<std::size_t>(0);
        script = [&c, round](SyncEngine&) {
            // The index stops at the last outcome. A list of one repeats it for every pass, and a
            // list of seven is played once and then stays on its seventh.
            const std::size_t index = std::min((*round)++, c.outcomes.size() - 1);
            return engineOutcome(c.outcomes[index], SyncReport{});
        };
        main.run(engine->start());
        napUntil(c.naps.size());
        EXPECT_EQ(naps, c.naps);
        // However long the failures go on, they only slow the loop; none of these cases ends it.
        EXPECT_TRUE(main.run(engine->isRunning()));
    }
}

TEST_F(SyncEngineTest, AnAccountWaitingForSignInEndsTheLoop) {
    write("UPDATE account SET sync_state = 'needsReauth' WHERE id = '" + kEngineAccount + "'");
    main.run(engine->start());
    // The loop ends by itself here, so the test asks the engine until it says so.
    runUntil([&] { return !main.run(engine->isRunning()); });

    EXPECT_EQ(passes, 0);
    EXPECT_TRUE(naps.empty());
    // The loop also writes the error column, which was NULL before, so the row names the reason it
    // stopped.
    EXPECT_EQ(accountColumns(), "needsReauth/needsReauth");

    // The engine may be started again once the account is signed in anew.
    write("UPDATE account SET sync_state = 'idle' WHERE id = '" + kEngineAccount + "'");
    main.run(engine->start());
    napUntil(1);
    EXPECT_EQ(passes, 1);
}

// A run killed as it renamed an inline image into place left the image's temporary file; the
// account's sync clears it as it first starts, and leaves a download's own hidden file be.
TEST_F(SyncEngineTest, TheFirstStartClearsTheInlineImagesAKilledRunWasWriting) {
    const std::filesystem::path message = SyncEngine::attachmentFolder(kEngineAccount, attachments.path()) / "m1";
    std::filesystem::create_directories(message);
    // The names differ only in the leading dot, and that dot decides: the plain one is the
    // left-over image file, the hidden one belongs to a download.
    for (const char* name : {"0-a.png.Xy12Ab", ".0-a.png.Xy12Ab"}) std::ofstream(message / name) << "png";
    main.run(engine->start());
    // The first nap comes after the first pass, so the clearing done at the start is over when the
    // files are checked.
    napUntil(1);
    EXPECT_FALSE(std::filesystem::exists(message / "0-a.png.Xy12Ab"));
    EXPECT_TRUE(std::filesystem::exists(message / ".0-a.png.Xy12Ab"));
}

TEST_F(SyncEngineTest, ANewIntervalCutsTheNapShortAndTheSameOneDoesNot) {
    main.run(engine->start());
    napUntil(1);
    // The loop is asleep at the old interval here. The new one leads to a second pass, and the nap
    // after it is the first to last 60s.
    main.run(engine->setPollInterval(60s));
    napUntil(2);
    EXPECT_EQ(passes, 2);
    EXPECT_EQ(naps.back(), 60s);

    main.run(engine->setPollInterval(60s));
    main.run(engine->start(1s));
    // The clock has not moved since the last nap began, so another pass could only come from one
    // of the two calls above.
    main.runUntilIdle();
    EXPECT_EQ(passes, 2) << "neither the same interval nor a second start ends the nap";

    clock.advance(60s);
    napUntil(3);
    EXPECT_EQ(passes, 3);
    // Had start(1s) been taken up, this nap would last 1s.
    EXPECT_EQ(naps.back(), 60s) << "the interval given to a running engine is ignored";
}

TEST_F(SyncEngineTest, BackgroundWorkRunsAfterPassesUntilTheWalkOfOlderMailEnds) {
    // One report for each of the five body rounds in the expected list. The background rounds get
    // two messages, one failure and nothing, in that order: they go on while a round loaded or
    // failed something, and the empty round ends them.
    bodyRounds = {{}, {}, {.messages = 2}, {.failed = 1}, {}};
    main.run(engine->start());
    napUntil(1);
    // Background work can go on while the loop naps, so the first nap alone does not mean that all
    // seven calls were made.
    runUntil([&] { return calls.size() == 7; });
    const std::vector<std::string> firstRun{"bodies sync 200",       "backfill 1",
                                            "bodies sync 200",       "backfill 0 to the end",
                                            "bodies background 200", "bodies background 200",
                                            "bodies background 200"};
    EXPECT_EQ(calls, firstRun) << "no inbox thread yet: a page of older mail comes before the bodies";

    // One poll interval, which wakes the loop for a second pass.
    clock.advance(4s);
    napUntil(2);
    EXPECT_EQ(calls, firstRun) << "a pass that changed nothing owes no background work once the walk ended";

    // Nothing else has changed since the pass before, so any new call must come from this flag.
    failedBodiesDue = true;
    clock.advance(4s);
    napUntil(3);
    // Stops the test before the next line reads past the end of calls.
    ASSERT_GT(calls.size(), firstRun.size());
    EXPECT_EQ(calls[firstRun.size()], "bodies sync 200") << "failed bodies due start the work again";
}

TEST_F(SyncEngineTest, ABackgroundRunEndedByAnErrorStaysOwed) {
    // The stored inbox thread changes the order of the work: bodies are loaded first, and the
    // single page of older mail is left out.
    write("INSERT INTO thread (account_id, id, last_date, message_count, is_unread, in_inbox, stack, has_attachment) "
          "VALUES ('" + kEngineAccount + "', 't1', 5, 1, 0, 1, 'fyi', 0)");
    // Only the first round fails. Its call is noted before the error is thrown, which is why one
    // call is waited for below.
    bodyFailures = {std::make_exception_ptr(SyncError::notReady())};
    main.run(engine->start());
    napUntil(1);
    runUntil([&] { return calls.size() == 1; });

    // The second pass changes nothing either, yet the work starts again from its first step,
    // because the failed run is still owed. That adds three calls to the first, four in all.
    clock.advance(4s);
    napUntil(2);
    runUntil([&] { return calls.size() == 4; });
    EXPECT_EQ(calls, (std::vector<std::string>{"bodies sync 200", "bodies sync 200", "backfill 0 to the end",
                                               "bodies background 200"}))
        << "an inbox thread means bodies first and no single page of older mail";
}

// Offline and cancelled settle a running state to idle, since neither is a fault of the account;
// offline notes its code and leaves an earlier error state standing, while a cancellation notes
// nothing. A mismatched mailbox leaves the row untouched. The other failures here set the error
// state with a code, and one without a code of its own is recorded as failed.
TEST_F(SyncEngineTest, TheGuardRecordsEachFailureOnTheAccountRow) {
    const auto rateLimited = GmailError::rateLimited(std::nullopt);
    const struct {
        const char* name;
        const char* stateBefore;
        std::exception_ptr error;
        std::string columns;
    } cases[] = {
        {"offline while a delta pass runs", "delta", std::make_exception_ptr(SyncError::offline()), "idle/offline"},
        {"offline after an error", "error", std::make_exception_ptr(SyncError::offline()), "error/offline"},
        {"cancelled", "initial", cancellationError(), "idle/-"},
        {"incomplete", "delta", std::make_exception_ptr(SyncError::incomplete(2)), "error/incomplete"},
        {"refused by the admin", "idle", std::make_exception_ptr(SyncError::provider(SyncProblem::blockedByAdmin)),
         "error/blockedByAdmin"},
        {"another mailbox", "delta", std::make_exception_ptr(SyncError::accountMismatch()), "delta/-"},
        {"403 daily limit", "idle",
         std::make_exception_ptr(GmailError::api(403, "dailyLimitExceeded", std::nullopt)), "error/dailyLimit"},
        {"500 from the api", "idle", std::make_exception_ptr(GmailError::api(500, "backendError", std::nullopt)),
         "error/failed"},
        {"throttled", "idle", std::make_exception_ptr(rateLimited), "error/rateLimited"},
        {"anything else", "idle", std::make_exception_ptr(std::runtime_error("disk full")), "error/failed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from its own state and no code, so nothing recorded by the case before
        // can pass for its result.
        write("UPDATE account SET sync_state = '" + std::string(c.stateBefore) + "', sync_error = NULL");
        std::exception_ptr thrown;
        try {
            main.run(engineGuardedFailure(*engine, c.error));
        } catch (...) {
            thrown = std::current_exception();
        }
        EXPECT_EQ(accountColumns(), c.columns);
        // Asserted before the texts are compared, because engineErrorText needs an error to
        // rethrow.
        ASSERT_TRUE(thrown);
        EXPECT_EQ(engineErrorText(thrown), engineErrorText(c.error)) << "the caller gets the step's error";
    }
}

// A needed sign-in is recorded and also ends the loop, as waiting cannot mend it. When the record
// itself cannot be written, the caller must still get the step's own error.
TEST_F(SyncEngineTest, TheGuardStopsTheEngineForASignInAndPassesOnAnErrorItCannotRecord) {
    main.run(engine->start());
    napUntil(1);
    EXPECT_THROW(main.run(engineGuardedFailure(*engine, std::make_exception_ptr(SyncError::needsReauth()))),
                 SyncError);
    EXPECT_EQ(accountColumns(), "needsReauth/needsReauth");
    EXPECT_FALSE(main.run(engine->isRunning()));

    write("UPDATE account SET sync_state = 'idle', sync_error = NULL");
    // Makes every later UPDATE of the account fail. A temporary trigger belongs to the connection
    // that made it, so this works because the engine's updates go through the same writer
    // connection.
    write("CREATE TEMP TRIGGER refuse_engine_writes BEFORE UPDATE ON account BEGIN SELECT RAISE(ABORT, 'refused'); END");
    // The SyncError must come out, not the SQLite error raised while recording it.
    EXPECT_THROW(main.run(engineGuardedFailure(*engine, std::make_exception_ptr(SyncError::incomplete(1)))),
                 SyncError);
    EXPECT_EQ(accountColumns(), "idle/-");
}

// The rows, the set of owed threads and the files on disk must change together or not at all.
// Files cannot be rolled back, so they are removed only after the commit.
TEST_F(SyncEngineTest, AWriteThatThrowsLeavesTheStoreAndTheOwedThreadsAsTheyWere) {
    const Account account{.id = kEngineAccount, .email = "ann@example.com"};
    const auto folder = SyncEngine::attachmentFolder(kEngineAccount, attachments.path()) / "m1";
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "report.pdf") << "%PDF";
    auto count = [this](const std::string& sql) { return store.readSync([&](Connection& db) { return *db.fetchInt64(sql); }); };

    // Stores t1 without labels, as an archived thread, before any action is pending.
    auto archivedT1 = [](SyncWriter& writer) { writer.writeThread(engineThread("t1", "m1", {}, "7")); };
    EXPECT_EQ(main.run(engine->withWriter(account, archivedT1)).threadsWritten, 1);
    blockOn(AsyncRuntime::shared().workers(), store.writer()->writeWork([](Connection& db) {
        MailRecords::insert(db, PendingAction{.id = "p1", .accountID = kEngineAccount, .kind = ActionKind::archive,
                                              .threadID = "t1", .createdAt = Timestamp{1}});
    }));
    // Gmail's answer puts t1 back in the inbox while the archive is still waiting to be sent. The
    // writer must not undo the archive, so it notes t1 as owed a recompute.
    auto inboxT1 = [](SyncWriter& writer) { writer.writeThread(engineThread("t1", "m1", {"INBOX"}, "8")); };
    main.run(engine->withWriter(account, inboxT1));
    const std::set<std::string> owed{"t1"};
    EXPECT_EQ(main.run(engine->owedRecompute()), owed) << "the pending archive held the thread back";

    // Does its work before throwing: both the new thread and the deletion of m1 have to be undone,
    // and the folder of m1 must not have been touched.
    auto failing = [](SyncWriter& writer) {
        writer.writeThread(engineThread("t2", "m2", {"INBOX"}, "9"));
        writer.deleteMessages({"m1"});
        throw std::runtime_error("body failed");
    };
    EXPECT_THROW(main.run(engine->withWriter(account, failing)), std::runtime_error);
    EXPECT_EQ(count("SELECT count(*) FROM thread WHERE id = 't2'"), 0);
    EXPECT_EQ(count("SELECT count(*) FROM message WHERE id = 'm1'"), 1);
    EXPECT_EQ(main.run(engine->owedRecompute()), owed);
    EXPECT_TRUE(std::filesystem::exists(folder / "report.pdf"));

    // Returns whether the folder is still there right after the deletion, seen from inside the
    // transaction; withWriter hands the answer back as value.
    auto deleting = [&folder](SyncWriter& writer) {
        writer.deleteMessages({"m1"});
        return std::filesystem::exists(folder);
    };
    const auto written = main.run(engine->withWriter(account, deleting));
    EXPECT_TRUE(written.value) << "the files stay until the transaction has committed";
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_EQ(count("SELECT count(*) FROM message WHERE id = 'm1'"), 0);
}

TEST_F(SyncEngineTest, AnAnswerAskedForBeforeAnActionWasCarriedNeverUndoesIt) {
    const Account account{.id = kEngineAccount, .email = "ann@example.com"};
    // Starts with t1 in the inbox at history id 7, so the later answers 8 and 9 are both newer by
    // id. What tells them apart is when they were asked for.
    auto inInbox = [](SyncWriter& writer) { writer.writeThread(engineThread("t1", "m1", {"INBOX"}, "7")); };
    main.run(engine->withWriter(account, inInbox));
    auto stored = [this] {
        return store.readSync([](Connection& db) {
            return *db.fetchOne("SELECT in_inbox, history_id FROM thread WHERE id = 't1'", {}, [](const Row& row) {
                return std::to_string(row.int64(0)) + "/" + row.optionalText(1).value_or("-");
            });
        });
    };

    script = [this](SyncEngine& engine) {
        return engineAnswerAfter(engine, clock.sleep(), engineThread("t1", "m1", {"INBOX"}, "8"));
    };
    const auto stale = startSync();
    runUntil([&] { return clock.sleeperCount() == 1; });
    // Archived here and carried to Gmail while the pass waited for its answer.
    const Timestamp carried = Timestamp::now();
    // These three writes together leave what a carried archive leaves: the thread out of the
    // inbox, its labels gone, and the action kept as done with its time.
    write("UPDATE thread SET in_inbox = 0 WHERE id = 't1'");
    write("DELETE FROM thread_label WHERE thread_id = 't1'");
    write("INSERT INTO pending_action (id, account_id, kind, thread_id, created_at, state, done_at) VALUES ('p1', '" +
          kEngineAccount + "', 'archive', 't1', 1, 'done', " + std::to_string(carried.milliseconds) + ")");
    clock.advance(10s);
    runUntil([&] { return stale->done; });
    // The history id is NULL, not 8, so the thread does not pass for being up to date with an
    // answer that was held back.
    EXPECT_EQ(stored(), "0/-") << "the older answer kept the archive and left the thread to be fetched again";

    // Moved back to the inbox elsewhere after the carry: a pass asked for later writes that.
    while (Timestamp::now().milliseconds <= carried.milliseconds) std::this_thread::sleep_for(1ms);
    script = [this](SyncEngine& engine) {
        return engineAnswerAfter(engine, clock.sleep(), engineThread("t1", "m1", {"INBOX"}, "9"));
    };
    const auto fresh = startSync();
    runUntil([&] { return clock.sleeperCount() == 1; });
    clock.advance(10s);
    runUntil([&] { return fresh->done; });
    // This pass asked after the archive was carried, so its answer is taken whole: back in the
    // inbox, at history id 9.
    EXPECT_EQ(stored(), "1/9");
}

TEST_F(SyncEngineTest, RemovesOnlyTheFoldersOfTheGivenMessages) {
    const auto account = SyncEngine::attachmentFolder(kEngineAccount, attachments.path());
    for (const char* message : {"m1", "m2"}) {
        std::filesystem::create_directories(account / message);
        std::ofstream(account / message / "photo.jpg") << "jpeg";
    }
    // Only m1 names a folder here. An id without a folder is no error, and "../m2" and ".." would
    // lead out of the account's folder, so they remove nothing; the last check would fail if ".."
    // had been followed.
    engine->deleteAttachmentFiles({"m1", "never-downloaded", "../m2", ".."});
    EXPECT_FALSE(std::filesystem::exists(account / "m1"));
    EXPECT_TRUE(std::filesystem::exists(account / "m2" / "photo.jpg")) << "an id never names a path outside its folder";
    EXPECT_TRUE(std::filesystem::exists(account));
}

// No value means that the loop keeps its usual poll interval. Ordinary failures get their first
// backoff at attempt 3, with 15s, and refusals at attempt 1, with 60s.
TEST(SyncEngineBackoff, ClassifiesFailuresByWhatWaitingMends) {
    const struct {
        const char* name;
        std::exception_ptr error;
        int attempt;
        std::optional<Duration> backoff;
    } cases[] = {
        {"offline from the client", std::make_exception_ptr(GmailError::offline()), 9, std::nullopt},
        {"throttled", std::make_exception_ptr(GmailError::rateLimited(30s)), 3, 15s},
        {"a 403 rate limit", std::make_exception_ptr(GmailError::api(403, "userRateLimitExceeded", std::nullopt)), 1,
         std::nullopt},
        {"a 403 without reason is a refusal", std::make_exception_ptr(GmailError::api(403, std::nullopt, std::nullopt)),
         1, 60s},
        {"a 404 is no refusal", std::make_exception_ptr(GmailError::api(404, "notFound", std::nullopt)), 2,
         std::nullopt},
        {"missing permission", std::make_exception_ptr(SyncError::provider(SyncProblem::missingPermission)), 4, 480s},
        {"hard refusals stop doubling", std::make_exception_ptr(SyncError::provider(SyncProblem::refused)), 40, 900s},
        {"others stop doubling", std::make_exception_ptr(SyncError::incomplete(1)), 40, 300s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SyncEngine::loopBackoff(c.error, c.attempt), c.backoff);
    }
}

}  // namespace
}  // namespace velmo

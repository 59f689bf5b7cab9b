#include "core/accounts/mail_action_engine.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/actions/action_queue.hpp"
#include "core/actions/local_action_fixture.hpp"
#include "core/actions/mail_action_provider.hpp"
#include "core/actions/mail_actions.hpp"
#include "core/actions/mail_composer.hpp"
#include "core/actions/unsubscribe_transport.hpp"
#include "core/sending/in_memory_signatures.hpp"
#include "core/sending/schedule_syncing.hpp"
#include "core/sending/signature_relay.hpp"
#include "core/store/follow_up_record.hpp"
#include "core/store/pending_action.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/random/random_uuid.hpp"
#include "platform/url/url.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// What the engine's collaborators saw, shared with the test thread.
struct EngineTestLog {
    std::mutex mutex;
    std::vector<std::string> performed;  // thread ids
    std::vector<std::string> drained;    // account ids, each with whether the orphan was gone then
    std::vector<Duration> pauses;
    std::set<std::string> providedAccounts;

    std::vector<std::string> performedThreads() {
        std::lock_guard lock(mutex);
        return performed;
    }
    std::vector<std::string> drainedCalls() {
        std::lock_guard lock(mutex);
        return drained;
    }
    std::vector<Duration> recordedPauses() {
        std::lock_guard lock(mutex);
        return pauses;
    }
};

class EngineTestProvider final : public MailActionProvider {
public:
    explicit EngineTestProvider(std::shared_ptr<EngineTestLog> log) : log_(std::move(log)) {}
    asio::awaitable<void> perform(MailAction, std::string threadID, ActionContext) override {
        std::lock_guard lock(log_->mutex);
        log_->performed.push_back(threadID);
        co_return;
    }
    asio::awaitable<void> sendRaw(std::string) override { co_return; }
    asio::awaitable<SentMail> send(RawMail mail) override { co_return SentMail{.id = "s1", .threadID = mail.threadID}; }

private:
    std::shared_ptr<EngineTestLog> log_;
};

class EngineTestUnsubscriber final : public UnsubscribeTransport {
public:
    asio::awaitable<void> unsubscribe(Url) override { co_return; }
};

asio::awaitable<void> engineRecordingSleep(std::shared_ptr<EngineTestLog> log, Sleep inner, Duration pause) {
    {
        std::lock_guard lock(log->mutex);
        log->pauses.push_back(pause);
    }
    co_await inner(pause);
}

// The fixture's database, counting the read and write accesses made through it.
class CountingWriter final : public DatabaseWriter {
public:
    // The inner database's commits are told to this one's observers, as the store's watches
    // of its tables are made on it.
    explicit CountingWriter(std::shared_ptr<DatabaseWriter> inner)
        : inner_(std::move(inner)),
          relay_(inner_->observers().add([this](const std::set<std::string>& changed) { observers().notify(changed); })) {}
    asio::awaitable<void> writeWork(Work work) override {
        ++writes;
        return inner_->writeWork(std::move(work));
    }
    asio::awaitable<void> readWork(Work work) override {
        ++reads;
        return inner_->readWork(std::move(work));
    }
    void readSyncWork(Work work) override { inner_->readSyncWork(std::move(work)); }
    void exclusiveSync(Work work) override { inner_->exclusiveSync(std::move(work)); }
    asio::awaitable<void> checkpointLog() override { return inner_->checkpointLog(); }

    std::atomic<int> reads{0};
    std::atomic<int> writes{0};

private:
    std::shared_ptr<DatabaseWriter> inner_;
    TransactionObservers::Registration relay_;
};

class MailActionEngineTest : public LocalActionFixture {
protected:
    ~MailActionEngineTest() override {
        engine.reset();
        // Cancelled loops and store work still under way resume on this context: run it dry.
        main.runUntilNoWork();
        main.runUntilIdle();
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    void makeEngine(bool withTransport) {
        engine = MailActionEngine::make(main.executor(), actions, core, std::make_shared<SignatureRelay>(), store,
                                        ActionLabels::gmail(), transport(withTransport), engineClock);
    }
    std::optional<MailActionTransport> transport(bool withTransport) {
        std::optional<MailActionTransport> transport;
        if (withTransport) {
            transport = MailActionTransport{
                .provider = [log = log](const std::string& accountID) -> std::shared_ptr<MailActionProvider> {
                    std::lock_guard lock(log->mutex);
                    if (!log->providedAccounts.contains(accountID)) return nullptr;
                    return std::make_shared<EngineTestProvider>(log);
                },
                .unsubscriber = std::make_shared<EngineTestUnsubscriber>(),
                .retry = {.maxAttempts = 3, .baseDelay = 1s, .maxDelay = 10s, .offlineProbe = 15s,
                          .jitter = [] { return 0.0; }},
                .onDrained = [log = log, orphan = orphan](std::string accountID) -> asio::awaitable<void> {
                    const bool swept = !std::filesystem::exists(orphan);
                    std::lock_guard lock(log->mutex);
                    log->drained.push_back(accountID + (swept ? " after sweep" : " before sweep"));
                    co_return;
                }};
        }
        return transport;
    }
    void provide(const std::string& accountID) {
        std::lock_guard lock(log->mutex);
        log->providedAccounts.insert(accountID);
    }
    void writeOrphan() {
        std::filesystem::create_directories(orphan.parent_path());
        std::ofstream(orphan, std::ios::binary) << "left over";
    }
    std::map<std::string, std::shared_ptr<ActionQueue>> queues() { return main.run(engine->queues()); }

    // Runs `workers` and the main context by turns until `ended`; ten seconds without a handler on
    // either are a stall. The store's reads run on its own threads and post back to one of them.
    void runWorkersUntil(asio::io_context& workers, const bool& ended) {
        auto lastHandler = std::chrono::steady_clock::now();
        while (!ended && std::chrono::steady_clock::now() - lastHandler < 10s) {
            // Waits briefly for the workers rather than spinning, which starves them on a loaded machine.
            std::size_t ran = workers.run_one_for(2ms);
            workers.restart();
            ran += main.context().poll();
            main.context().restart();
            if (ran > 0) lastHandler = std::chrono::steady_clock::now();
        }
    }
    // Runs `workers` until no work is left on them; false after ten seconds without a handler.
    static bool runWorkersOut(asio::io_context& workers) {
        workers.restart();
        auto lastHandler = std::chrono::steady_clock::now();
        while (!workers.stopped()) {
            if (workers.run_one_for(10ms) > 0) lastHandler = std::chrono::steady_clock::now();
            else if (std::chrono::steady_clock::now() - lastHandler > 10s) return false;
        }
        return true;
    }
    // Runs the context until `reached` holds; ten seconds without any handler are a stall.
    void runEngineUntil(const std::function<bool()>& reached) {
        if (!main.runUntil(reached, std::chrono::seconds(10))) FAIL() << "the engine stalled";
    }
    void runUntilPauses(std::size_t count) {
        runEngineUntil([&] { return log->recordedPauses().size() >= count && clock.sleeperCount() > 0; });
    }
    void storeSnooze(const std::string& threadID, Timestamp wakeAt) {
        write([&](Connection& db) {
            MailRecords::insert(db, SnoozeRecord{.accountID = "a1", .threadID = threadID, .wakeAt = wakeAt});
        });
    }

    // The engine's actions over the fixture's database, counting their accesses to it.
    std::shared_ptr<CountingWriter> countAccesses() {
        auto counting = std::make_shared<CountingWriter>(store.writer());
        actions = std::make_shared<MailActions>(Store(counting, AsyncRuntime::shared()), ActionLabels::gmail(),
                                                engineClock, 0ms, 0ms, std::make_shared<LocalSchedule>(),
                                                SystemLabels::gmail(), DraftFiles(root / "drafts"));
        return counting;
    }
    void storeFollowUp(const std::string& threadID, Timestamp remindAt) {
        write([&](Connection& db) {
            MailRecords::insert(db, FollowUpRecord{.accountID = "a1", .threadID = threadID, .messageID = "m1",
                                                   .sentAt = Timestamp{1'000}, .remindAt = remindAt});
        });
    }

    std::filesystem::path root = std::filesystem::temp_directory_path() / ("velmo-engine-" + randomUUID());
    std::filesystem::path orphan = root / "drafts" / "gone-draft" / "note.txt";
    std::shared_ptr<EngineTestLog> log = std::make_shared<EngineTestLog>();
    ManualMainExecutor main;
    VirtualClock clock{main.context(), kLocalActionNow.date()};
    // Wall time gained without the timers running, as when the system's time is set.
    std::atomic<std::int64_t> wallShift = 0;
    ActionClock engineClock{.now = [this] { return Timestamp{Timestamp::fromDate(clock.now()).milliseconds + wallShift.load()}; },
                            .sleep = [log = log, inner = clock.sleep()](Duration pause) {
                                return engineRecordingSleep(log, inner, pause);
                            }};
    // No undo window: a written action is due at once.
    std::shared_ptr<MailActions> actions = std::make_shared<MailActions>(
        store, ActionLabels::gmail(), engineClock, 0ms, 0ms, std::make_shared<LocalSchedule>(), SystemLabels::gmail(),
        DraftFiles(root / "drafts"));
    std::shared_ptr<MailComposer> core = std::make_shared<MailComposer>(
        store, actions, DraftFiles(root / "drafts"), std::make_shared<InMemorySignatures>(), SendLimits::gmail,
        TimeZone::fixed(std::chrono::seconds(0)));
    std::shared_ptr<MailActionEngine> engine;
};

TEST_F(MailActionEngineTest, WithoutTransportMakesNoQueuesButCleansDraftFiles) {
    provide("a1");
    writeOrphan();
    makeEngine(false);

    main.run(engine->start());
    main.run(engine->prepareQueues(std::vector<std::string>{"a1"}));

    EXPECT_TRUE(queues().empty());
    EXPECT_EQ(actions->queue("a1"), nullptr);
    EXPECT_FALSE(std::filesystem::exists(orphan));
    EXPECT_TRUE(std::filesystem::exists(root / "drafts"));
}

TEST_F(MailActionEngineTest, QueuesForAccountsWithAProviderBeginHeldWhenOfflineBeforeStart) {
    provide("a1");  // a2 has no runtime yet
    makeEngine(true);

    main.run(engine->setOffline(true));
    main.run(engine->start());
    std::map<std::string, std::shared_ptr<ActionQueue>> made = queues();
    ASSERT_EQ(made.size(), 1u);
    const std::shared_ptr<ActionQueue> first = made.at("a1");
    EXPECT_EQ(actions->queue("a1"), first);
    EXPECT_EQ(first->hold(), ActionQueue::Hold::offline);

    // Starting again keeps the queue; the account that gets a runtime later gets one too, and
    // coming online releases both.
    provide("a2");
    main.run(engine->start());
    made = queues();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_EQ(made.at("a1"), first);
    EXPECT_EQ(made.at("a2")->hold(), ActionQueue::Hold::offline);
    main.run(engine->setOffline(false));
    EXPECT_EQ(first->hold(), std::nullopt);
    EXPECT_EQ(made.at("a2")->hold(), std::nullopt);

    // Removal: an unknown account changes nothing; a known one leaves the table and the facade,
    // and a later preparation makes a new queue, online this time.
    main.run(engine->removeAccount("nobody"));
    EXPECT_EQ(queues().size(), 2u);
    main.run(engine->removeAccount("a1"));
    EXPECT_EQ(queues().count("a1"), 0u);
    EXPECT_EQ(actions->queue("a1"), nullptr);
    main.run(engine->prepareQueues(std::set<std::string>{"a1", "a2"}));
    made = queues();
    ASSERT_EQ(made.size(), 2u);
    EXPECT_NE(made.at("a1"), first);
    EXPECT_EQ(made.at("a1")->hold(), std::nullopt);
    EXPECT_EQ(actions->queue("a1"), made.at("a1"));
}

TEST_F(MailActionEngineTest, ASharedEngineLivesUntilTheWorkOnItsStrandEnds) {
    // The session may drop its engine while a start is still under way on the workers.
    provide("a1");
    asio::io_context workers;
    auto shared = MailActionEngine::make(workers.get_executor(), actions, core, std::make_shared<SignatureRelay>(),
                                         store, ActionLabels::gmail(), transport(true), engineClock);
    const std::weak_ptr<MailActionEngine> watched = shared;
    bool ended = false;
    asio::co_spawn(main.context(), shared->start(), [&ended](const std::exception_ptr&) { ended = true; });
    shared.reset();
    EXPECT_FALSE(watched.expired());

    runWorkersUntil(workers, ended);
    EXPECT_TRUE(ended);
    EXPECT_TRUE(watched.expired());
    // The stopped queue's loop and its store reads end on the workers before they go.
    EXPECT_TRUE(runWorkersOut(workers));
}

TEST_F(MailActionEngineTest, AnEngineDroppedWhileItsStartReadsTheStoreMakesItsQueuesBeforeItGoes) {
    // The start resumes from its read of the accounts into making their queues: the engine it
    // makes them in must still be there, however its owner held it.
    provide("a1");
    asio::io_context workers;
    std::optional<MailActionTransport> counted = transport(true);
    const auto asked = std::make_shared<std::atomic<int>>(0);  // for a1's runtime
    counted->provider = [asked, provider = counted->provider](const std::string& accountID) {
        if (accountID == "a1") ++*asked;
        return provider(accountID);
    };
    std::shared_ptr<MailActionEngine> shared =
        MailActionEngine::make(workers.get_executor(), actions, core, std::make_shared<SignatureRelay>(), store,
                               ActionLabels::gmail(), std::move(counted), engineClock);
    const std::weak_ptr<MailActionEngine> watched = shared;
    bool ended = false;
    asio::co_spawn(main.context(), shared->start(), [&ended](const std::exception_ptr&) { ended = true; });
    main.context().poll();
    main.context().restart();
    workers.run_one_for(50ms);  // the start's body, up to its store read
    workers.restart();
    shared.reset();

    runWorkersUntil(workers, ended);
    EXPECT_TRUE(ended);
    EXPECT_EQ(asked->load(), 1) << "the start went on to make the account's queue";
    EXPECT_TRUE(watched.expired());
    EXPECT_EQ(actions->queue("a1"), nullptr) << "the engine's end took the queue back";
    EXPECT_TRUE(runWorkersOut(workers));
}

TEST_F(MailActionEngineTest, ADrainedQueueSweepsDraftFilesThenAsksForOneSync) {
    provide("a1");
    makeEngine(true);
    main.run(engine->start());
    storeThread("a1", "t1", true, {"INBOX"});
    writeOrphan();

    (void)main.run(actions->perform(MailAction{MailAction::Archive{}}, std::vector<ThreadRef>{{"a1", "t1"}}));
    runEngineUntil([&] { return !log->drainedCalls().empty(); });
    main.runUntilIdle();

    EXPECT_EQ(log->drainedCalls(), std::vector<std::string>{"a1 after sweep"});
    std::lock_guard lock(log->mutex);
    EXPECT_EQ(log->performed, std::vector<std::string>{"t1"});
}

TEST_F(MailActionEngineTest, WakePauseRunsUntilTheEarliestDueTimeWithinItsBounds) {
    const Timestamp now{1'000'000};
    const auto at = [&](std::int64_t milliseconds) { return std::optional<Timestamp>{Timestamp{now.milliseconds + milliseconds}}; };
    const struct {
        std::optional<Timestamp> snooze;
        std::optional<Timestamp> followUp;
        int stalledRounds;
        Duration pause;
        bool rungOnChange = false;
    } cases[] = {
        {std::nullopt, std::nullopt, 0, 15s},
        {std::nullopt, std::nullopt, 0, MailActionEngine::untilRungPause, true},
        // Something due keeps its time even when writes ring the loop.
        {at(3'000), std::nullopt, 0, 3s, true},
        {std::nullopt, at(3'600'000), 0, 15s, true},
        {at(3'000), std::nullopt, 0, 3s},
        {std::nullopt, at(3'000), 0, 3s},
        {at(50), std::nullopt, 0, 200ms},
        {at(-60'000), std::nullopt, 0, 200ms},
        {at(3'600'000), std::nullopt, 0, 15s},
        {at(9'000), at(2'500), 0, 2500ms},
        {at(2'500), at(3'600'000), 0, 2500ms},
        // A past due time that keeps failing: the floor doubles each round, up to the longest.
        {at(-1'000), std::nullopt, 1, 400ms},
        {at(-1'000), std::nullopt, 3, 1600ms},
        {at(-1'000), std::nullopt, 7, 15s},
        {at(-1'000), std::nullopt, 400, 15s},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(MailActionEngine::wakePause(entry.snooze, entry.followUp, now, entry.stalledRounds, entry.rungOnChange),
                  entry.pause)
            << "stalled " << entry.stalledRounds << " rung " << entry.rungOnChange;
    }
}

TEST_F(MailActionEngineTest, OneWakeLoopReleasesDueSnoozesAndSleepsUntilTheNextDueTime) {
    makeEngine(false);
    storeSnooze("t-due", Timestamp{kLocalActionNow.milliseconds - 1'000});
    storeSnooze("t-later", Timestamp{kLocalActionNow.milliseconds + 3'000});
    write([](Connection& db) {
        MailRecords::insert(db, FollowUpRecord{.accountID = "a1", .threadID = "t-follow", .messageID = "m1",
                                               .sentAt = Timestamp{1'000},
                                               .remindAt = Timestamp{kLocalActionNow.milliseconds + 3'600'000}});
    });

    engine->startWakeTask();
    engine->startWakeTask();
    runUntilPauses(1);
    EXPECT_EQ(log->recordedPauses(), std::vector<Duration>{3s});
    EXPECT_EQ(clock.sleeperCount(), 1u);
    EXPECT_FALSE(snooze("a1", "t-due").has_value());
    EXPECT_TRUE(snooze("a1", "t-later").has_value());

    // The later snooze is released at its time; the follow-up an hour away waits in 15 s rounds.
    clock.advance(3s);
    runUntilPauses(2);
    EXPECT_FALSE(snooze("a1", "t-later").has_value());
    EXPECT_EQ(log->recordedPauses(), (std::vector<Duration>{3s, 15s}));
    EXPECT_EQ(clock.sleeperCount(), 1u);
}

// A time of day follows the wall clock once it is set: a snooze and an action waiting for a time an
// hour away go as soon as the clock is set a day forward, where they waited out the rest of a
// pause sized on the old time.
TEST_F(MailActionEngineTest, AWallClockSetPastTheirTimeReleasesSnoozesAndWaitingActionsAtOnce) {
    const Timestamp inAnHour{kLocalActionNow.milliseconds + 3'600'000};
    provide("a1");
    makeEngine(true);
    storeSnooze("t-snoozed", inAnHour);
    storeThread("a1", "t-later", true, {"INBOX"});
    const std::string id = writeAction({MailAction::Archive{}}, {{"a1", "t-later"}}).entries.at(0).actionID;
    write([&](Connection& db) {
        PendingAction stored = *MailRecords::fetchByKey<PendingAction>(db, {id});
        stored.notBefore = inAnHour;
        MailRecords::update(db, stored);
    });
    main.run(engine->start());
    engine->startWakeTask();
    // The queue's nap and the wake loop's pause.
    runEngineUntil([&] { return clock.sleeperCount() == 2; });
    const std::size_t pauses = log->recordedPauses().size();

    wallShift = 86'400'000;
    engine->wallClockSet();
    runEngineUntil([&] {
        return log->performedThreads() == std::vector<std::string>{"t-later"} &&
               log->recordedPauses().size() > pauses && clock.sleeperCount() > 0;
    });
    EXPECT_FALSE(snooze("a1", "t-snoozed").has_value());
}

TEST_F(MailActionEngineTest, WakeLoopBacksOffWhileADueSnoozeCannotBeReleased) {
    makeEngine(false);
    storeSnooze("t-stuck", Timestamp{kLocalActionNow.milliseconds - 1'000});
    write([](Connection& db) {
        db.execute("CREATE TRIGGER engine_test_keep_snooze BEFORE DELETE ON snooze "
                   "BEGIN SELECT RAISE(ABORT, 'kept'); END");
    });

    engine->startWakeTask();
    for (std::size_t round = 1; round <= 4; ++round) {
        runUntilPauses(round);
        if (round < 4) clock.advance(log->recordedPauses().back());
    }
    EXPECT_EQ(log->recordedPauses(), (std::vector<Duration>{200ms, 400ms, 800ms, 1600ms}));

    // Once it can be released, the loop goes back to its plain pauses: with nothing left, until
    // rung. The trigger goes before the clock wakes the loop: a try woken first would fail once
    // more and pause twice as long.
    write([](Connection& db) { db.execute("DROP TRIGGER engine_test_keep_snooze"); });
    clock.advance(log->recordedPauses().back());
    runUntilPauses(5);
    EXPECT_FALSE(snooze("a1", "t-stuck").has_value());
    EXPECT_EQ(log->recordedPauses().back(), MailActionEngine::untilRungPause);
}

TEST_F(MailActionEngineTest, ARoundWithNothingToActOnReadsTheStoreOnce) {
    const std::shared_ptr<CountingWriter> accesses = countAccesses();
    makeEngine(false);
    engine->startWakeTask();
    runUntilPauses(1);
    // The round's read and the watch's check that its tables exist.
    runEngineUntil([&] { return accesses->reads.load() >= 2; });
    EXPECT_EQ(accesses->reads.load(), 2);

    // A snooze not due yet is only read; a follow-up, due or not, takes the firing pass's write.
    // Each write rings the loop.
    storeSnooze("t-later", Timestamp{kLocalActionNow.milliseconds + 3'600'000});
    runUntilPauses(2);
    EXPECT_EQ(accesses->reads.load(), 3);
    EXPECT_EQ(accesses->writes.load(), 0);
    EXPECT_EQ(log->recordedPauses(), (std::vector<Duration>{MailActionEngine::untilRungPause, 15s}));

    // Its write's ring alone wakes the loop: a pause ended by the clock as well could end before the
    // ring came, which then cut the next pause short for a second round and its write.
    storeFollowUp("t-follow", Timestamp{kLocalActionNow.milliseconds + 3'600'000});
    runUntilPauses(3);
    EXPECT_EQ(accesses->writes.load(), 1);
}

// With nothing snoozed or followed up the loop sleeps until rung: a snooze or a follow-up written
// then, by whichever writer, rings it, and each is released at its own time.
TEST_F(MailActionEngineTest, AWakeTimeWrittenWhileTheLoopSleepsWithNothingDueComesAtItsTime) {
    makeEngine(false);
    engine->startWakeTask();
    runUntilPauses(1);
    EXPECT_EQ(log->recordedPauses(), std::vector<Duration>{MailActionEngine::untilRungPause});

    storeSnooze("t-snoozed", Timestamp{kLocalActionNow.milliseconds + 3'000});
    runUntilPauses(2);
    EXPECT_EQ(log->recordedPauses().back(), 3s);
    clock.advance(3s);
    // The release's own write rings the loop once more, and that round finds nothing again.
    runEngineUntil([&] {
        return !snooze("a1", "t-snoozed").has_value() && log->recordedPauses().size() > 2 &&
               log->recordedPauses().back() == MailActionEngine::untilRungPause && clock.sleeperCount() > 0;
    });

    const std::size_t pauses = log->recordedPauses().size();
    storeFollowUp("t-follow", Timestamp{Timestamp::fromDate(clock.now()).milliseconds + 2'000});
    runUntilPauses(pauses + 1);
    EXPECT_EQ(log->recordedPauses().back(), 2s);
    clock.advance(2s);
    runEngineUntil([&] {
        const std::optional<FollowUpRecord> record =
            read([](Connection& db) { return FollowUpRecord::find(db, "a1", "t-follow"); });
        return record && record->firedAt.has_value();
    });
}

TEST_F(MailActionEngineTest, ARoundWhoseSnoozesCannotBeReadStillFiresDueFollowUps) {
    storeFollowUp("t-due", Timestamp{kLocalActionNow.milliseconds - 1'000});
    storeFollowUp("t-soon", Timestamp{kLocalActionNow.milliseconds + 3'000});
    write([](Connection& db) { db.execute("ALTER TABLE snooze RENAME TO engine_test_snooze"); });
    makeEngine(false);

    engine->startWakeTask();
    runUntilPauses(1);
    EXPECT_EQ(log->recordedPauses(), std::vector<Duration>{3s});
    const std::optional<FollowUpRecord> fired =
        read([](Connection& db) { return FollowUpRecord::find(db, "a1", "t-due"); });
    ASSERT_TRUE(fired.has_value());
    EXPECT_TRUE(fired->firedAt.has_value());
}

}  // namespace
}  // namespace velmo

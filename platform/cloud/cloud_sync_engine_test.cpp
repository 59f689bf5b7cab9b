/*
 * Tests the engine on a hand-run executor and a virtual clock, so delays of seconds are exact and
 * take no real time. Two in-memory databases joined to one cloud play this computer and another
 * device, a hand-rung watcher gives the notices, and a delegate records each event. The engine
 * tests change the cloud or the pending list, move the clock or run one pass, and then read the
 * recorded events and the engine's state. The last test needs none of this: it checks the state's
 * text form in both directions.
 */
#include "platform/cloud/cloud_sync_engine.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/async/async_stream.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/cloud/in_memory_cloud_database.hpp"
#include "platform/files/folder_watcher.hpp"

namespace velmo {
namespace {

// A watcher the test rings by hand.
class HandFolderWatcher final : public FolderWatcher {
public:
    // Accepts a folder without following it; notices come from ring alone.
    bool watch(const std::filesystem::path&) override { return true; }
    void unwatchAll() override {}
    AsyncStream<std::filesystem::path> changes() override {
        auto [stream, continuation] = AsyncStream<std::filesystem::path>::make();
        // Keeps the newest continuation only, so a second call to changes would take the notices
        // away from the first stream.
        continuation_.emplace(std::move(continuation));
        return std::move(stream);
    }
    void ring() const {
        // Does nothing until changes has been called. The path is arbitrary, since the engine
        // fetches on any notice.
        if (continuation_) continuation_->yield("/journals");
    }

private:
    std::optional<AsyncStream<std::filesystem::path>::Continuation> continuation_;
};

// Sends every pending change with a record named after it, and keeps every event.
class RecordingDelegate final : public CloudSyncDelegate {
public:
    std::vector<CloudSyncEvent> events;

    // Reads the pending list when the engine asks, not when the changes were added, so one batch
    // holds all that gathered during the send delay. The empty tag marks a record not built on a
    // stored copy.
    asio::awaitable<std::optional<CloudRecordBatch>> nextRecordZoneChangeBatch(CloudSyncEngine& engine) override {
        co_return CloudRecordBatch{.changes = engine.pendingRecordZoneChanges(), .recordProvider = [](const std::string& name) {
                                       return std::optional<CloudRecord>(CloudRecord{.type = "Todo", .name = name, .zone = "Todos", .tag = {}, .fields = {}});
                                   }};
    }
    // Never throws, so each event counts as handled and the token moves on after a fetch.
    asio::awaitable<void> handleEvent(CloudSyncEvent event, CloudSyncEngine&) override {
        events.push_back(std::move(event));
        co_return;
    }
    // Picks out the events of one kind in the order they came, so a test can count them before and
    // after a step.
    template <class Kind>
    std::vector<Kind> of() const {
        std::vector<Kind> found;
        for (const auto& event : events) {
            if (const auto* kind = std::get_if<Kind>(&event.value)) found.push_back(*kind);
        }
        return found;
    }
};

// Member order matters: the clock needs the executor's context, the second device comes from the
// first, and the engine takes nearly all of them. The engine is declared last and so is destroyed
// first.
struct EngineFixture {
    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    std::shared_ptr<InMemoryCloudDatabase> cloud = std::make_shared<InMemoryCloudDatabase>("here");
    std::shared_ptr<InMemoryCloudDatabase> other = cloud->device("there");
    std::shared_ptr<HandFolderWatcher> watcher = std::make_shared<HandFolderWatcher>();
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
    // With no watched folder, watchJournals returns at once and a fetch touches no disk.
    std::shared_ptr<CloudSyncEngine> engine = CloudSyncEngine::make({.database = cloud,
                                                                     .state = std::nullopt,
                                                                     .delegate = delegate,
                                                                     .executor = main.executor(),
                                                                     .sleep = clock.sleep(),
                                                                     .watcher = watcher,
                                                                     .watched = {},
                                                                     .sendDelay = std::chrono::seconds(2),
                                                                     .rescanInterval = std::chrono::seconds(30)});
    ~EngineFixture() {
        engine->stop();
        // Lets the cancelled tasks run to their end while the clock and the delegate still exist.
        main.runUntilIdle();
    }
};

PendingRecordChange engineTestSave(std::string name) {
    return PendingRecordChange{.kind = PendingRecordChange::Kind::save, .zone = "Todos", .name = std::move(name)};
}

// The first change at 0 s makes a send due at 2 s, and the second addition at 1 s moves it to 3 s.
// At 2.9 s nothing has been sent; at 3.1 s one event holds both records.
TEST(CloudSyncEngine, SendsTwoSecondsAfterTheLastChangeOneSavePerRecordZoneFirst) {
    EngineFixture fixture;
    fixture.engine->start();
    // Gets the fetch at start out of the way, which also gives the state its identity.
    fixture.main.runUntilIdle();
    fixture.engine->addPendingZoneSave("Todos");
    fixture.engine->addPendingRecordZoneChanges({engineTestSave("a")});
    fixture.clock.advance(std::chrono::seconds(1));
    fixture.engine->addPendingRecordZoneChanges({engineTestSave("b"), engineTestSave("a")});
    EXPECT_EQ(fixture.engine->pendingRecordZoneChanges().size(), 2U);  // "a" is pending once
    fixture.clock.advance(std::chrono::milliseconds(1900));
    EXPECT_TRUE(fixture.delegate->of<CloudSyncEvent::SentRecordZoneChanges>().empty());
    fixture.clock.advance(std::chrono::milliseconds(200));
    const auto sent = fixture.delegate->of<CloudSyncEvent::SentRecordZoneChanges>();
    ASSERT_EQ(sent.size(), 1U);
    ASSERT_EQ(sent[0].saved.size(), 2U);
    EXPECT_TRUE(sent[0].failed.empty());
    EXPECT_TRUE(fixture.engine->pendingRecordZoneChanges().empty());
    EXPECT_TRUE(fixture.engine->pendingZoneSaves().empty());
    // The last state told is the engine's own, to keep.
    const auto states = fixture.delegate->of<CloudSyncEvent::StateUpdate>();
    ASSERT_FALSE(states.empty());
    // The engine tells its state after the sent event, so this last update already has the emptied
    // pending lists.
    EXPECT_EQ(states.back().state, fixture.engine->state());
    EXPECT_EQ(CloudSyncState::decoded(states.back().state.encoded()), states.back().state);
}

TEST(CloudSyncEngine, FetchesAtStartOnEachWatcherNoticeAndEveryRescan) {
    EngineFixture fixture;
    fixture.other->saveZone("Todos");
    (void)fixture.other->modify("Todos", {CloudRecord{.type = "Todo", .name = "x", .zone = "Todos", .tag = {}, .fields = {}}}, {});
    fixture.engine->start();
    fixture.main.runUntilIdle();
    // The record was there before the start, so an empty token is enough to bring it.
    ASSERT_EQ(fixture.delegate->of<CloudSyncEvent::FetchedRecordZoneChanges>().size(), 1U);

    (void)fixture.other->modify("Todos", {CloudRecord{.type = "Todo", .name = "y", .zone = "Todos", .tag = {}, .fields = {}}}, {});
    // The clock stands still here, so only the notice can have caused the second fetch.
    fixture.watcher->ring();
    fixture.main.runUntilIdle();
    auto fetched = fixture.delegate->of<CloudSyncEvent::FetchedRecordZoneChanges>();
    ASSERT_EQ(fetched.size(), 2U);
    // The token has moved past "x", so the second fetch brings "y" alone.
    ASSERT_EQ(fetched[1].modifications.size(), 1U);
    EXPECT_EQ(fetched[1].modifications[0].name, "y");

    (void)fixture.other->modify("Todos", {}, {"x"});
    // The rescan wait began after the fetch at 0 s, and the notice did not restart it: nothing
    // comes at 29 s, and the deletion arrives at 30 s.
    fixture.clock.advance(std::chrono::seconds(29));
    EXPECT_EQ(fixture.delegate->of<CloudSyncEvent::FetchedRecordZoneChanges>().size(), 2U);
    fixture.clock.advance(std::chrono::seconds(1));
    fetched = fixture.delegate->of<CloudSyncEvent::FetchedRecordZoneChanges>();
    ASSERT_EQ(fetched.size(), 3U);
    EXPECT_EQ(fetched[2].deletions, std::vector<std::string>{"x"});
    // Nothing new: no event at all.
    fixture.clock.advance(std::chrono::seconds(30));
    EXPECT_EQ(fixture.delegate->of<CloudSyncEvent::FetchedRecordZoneChanges>().size(), 3U);
}

// The engine is never started and the clock never moves, so neither the loops nor the send timer
// interfere; each run drives exactly one fetch pass.
TEST(CloudSyncEngine, AnotherCloudDropsTheStateAndIsToldAsAnAccountChange) {
    EngineFixture fixture;
    fixture.engine->addPendingRecordZoneChanges({engineTestSave("a")});
    fixture.main.run(fixture.engine->fetchChanges());
    // Taking on a first identity is no account change, so no such event is told.
    EXPECT_EQ(fixture.engine->state().identity, "memory");
    EXPECT_TRUE(fixture.delegate->of<CloudSyncEvent::AccountChange>().empty());
    fixture.cloud->setIdentity("another");
    fixture.main.run(fixture.engine->fetchChanges());
    EXPECT_EQ(fixture.delegate->of<CloudSyncEvent::AccountChange>().size(), 1U);
    // The pending "a" is gone with the old state. The token is not empty, because the same pass
    // goes on to fetch from the new cloud after the reset.
    EXPECT_EQ(fixture.engine->state(), (CloudSyncState{.identity = "another", .token = {{"memory", 0}}, .zoneSaves = {}, .recordChanges = {}}));
}

TEST(CloudSyncState, ReadsOnlyWhatItWrites) {
    const CloudSyncState state{.identity = "id-1", .token = {{"a", 3}}, .zoneSaves = {"Todos"}, .recordChanges = {engineTestSave("x")}};
    EXPECT_EQ(CloudSyncState::decoded(state.encoded()), state);
    // The last three texts have all four keys and one wrong value each: a position given as a
    // string, a zone name with a path in it, and an unknown kind.
    for (const char* broken : {"", "{not json", "[]", R"({"identity":"x"})",
                               R"({"identity":"x","token":{"a":"3"},"zoneSaves":[],"recordChanges":[]})",
                               R"({"identity":"x","token":{},"zoneSaves":["../z"],"recordChanges":[]})",
                               R"({"identity":"x","token":{},"zoneSaves":[],"recordChanges":[{"kind":"move","zone":"Todos","name":"a"}]})"}) {
        EXPECT_FALSE(CloudSyncState::decoded(broken)) << broken;
    }
}

}  // namespace
}  // namespace velmo

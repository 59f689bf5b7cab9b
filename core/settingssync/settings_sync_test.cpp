/*
 * Drives the engine through its public calls and judges it by what its targets were given and what
 * its store was told. All tests but the last two share a fixture with scripted targets, a
 * recording store and an executor that runs nothing until the test pumps it, so a round can be
 * held while further jobs queue behind it. The last two give several devices real mirrors and
 * reconcilers, let them exchange documents through a folder or an in-memory cloud, and compare the
 * values they end with.
 */
#include "core/settingssync/settings_sync.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <random>
#include <stdexcept>

#include "core/settingssync/in_memory_cloud.hpp"
#include "core/settingssync/in_memory_key_value_store.hpp"
#include "core/settingssync/settings_sync_key.hpp"
#include "core/settingssync/settings_sync_target.hpp"
#include "core/settingssync/sync_local_side.hpp"
#include "core/settingssync/sync_reconciler.hpp"
#include "platform/async/async_runtime.hpp"
#include "core/settingssync/directory_key_value_store.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/log/log_capture.hpp"

namespace velmo {
namespace {

using Documents = std::map<std::string, SyncDocument>;
using Reason = CloudKeyValueChange::Reason;

// The arguments of one round as the engine passed them, except the device copies, which the
// scripted target ignores.
struct TargetRound {
    Documents documents;
    bool full = false;
    std::int64_t now = 0;
    std::string device;
};

// A target that records its rounds and resets, answers a fixed set of documents, and can fail,
// hold its rounds at a gate the test opens, and nudge when told.
class ScriptedSyncTarget final : public SettingsSyncTarget {
public:
    explicit ScriptedSyncTarget(std::string prefix) : prefix_(std::move(prefix)) {}

    // Returned by each round that does not fail, whatever documents came in, so a test sets it
    // before the job runs.
    Documents answer;
    SyncDocumentPolicy documentPolicy = SyncDocumentPolicy::standard;
    // Takes effect after the round has been recorded and has passed the gate, so a failed round
    // still shows up in `rounds()`.
    std::atomic<bool> fails = false;
    std::atomic<bool> resetFails = false;
    std::atomic<int> resets = 0;

    bool handles(const std::string& document) const override { return document.starts_with(prefix_); }
    SyncDocumentPolicy policy(const std::string&) const override { return documentPolicy; }

    asio::awaitable<Documents> round(Documents documents, bool full, std::int64_t now, std::string device,
                                     SyncDeviceCopies) override {
        {
            // The inner scope releases the mutex before the wait at the gate. Held across it, the
            // lock would block `nudge()` and `rounds()`, which the tests call while a round is
            // suspended.
            std::lock_guard lock(mutex_);
            rounds_.push_back({std::move(documents), full, now, std::move(device)});
        }
        // Takes one element from the gate per round. Openings are buffered, so one made early lets
        // a later round straight through; without a gate the round does not wait.
        if (gate_) static_cast<void>(co_await gate_->next());
        if (fails) throw std::runtime_error("the mirror is damaged");
        std::lock_guard lock(mutex_);
        co_return answer;
    }
    asio::awaitable<void> reset() override {
        // Counted before the throw, so a reset that fails is still seen as attempted.
        ++resets;
        if (resetFails) throw std::runtime_error("the mirror cannot be forgotten");
        co_return;
    }
    AsyncStream<std::monostate> nudges() override {
        auto [stream, continuation] = AsyncStream<std::monostate>::make();
        std::lock_guard lock(mutex_);
        // A second listener, as after a stop and a new start, is added beside the first; `nudge()`
        // then yields to both continuations.
        nudgers_.push_back(continuation);
        return std::move(stream);
    }

    void nudge() {
        std::lock_guard lock(mutex_);
        for (const auto& nudger : nudgers_) nudger.yield({});
    }
    // From now on each round waits until the gate is opened once for it.
    void holdRounds() {
        // Must come before the rounds that are to wait, and before `openGate()`, which
        // dereferences the opener set here.
        auto [stream, continuation] = AsyncStream<std::monostate>::make();
        gate_.emplace(std::move(stream));
        opener_.emplace(continuation);
    }
    void openGate() { opener_->yield({}); }
    std::vector<TargetRound> rounds() const {
        std::lock_guard lock(mutex_);
        return rounds_;
    }

private:
    std::string prefix_;
    mutable std::mutex mutex_;
    std::vector<TargetRound> rounds_;
    std::vector<AsyncStream<std::monostate>::Continuation> nudgers_;
    std::optional<AsyncStream<std::monostate>> gate_;
    std::optional<AsyncStream<std::monostate>::Continuation> opener_;
};

// A target over a real mirror and reconciler, with its local state a map of documents that the
// test edits: what a device of the property and folder tests is.
class MirrorSyncTarget final : public SettingsSyncTarget, private SyncLocalSide {
public:
    using Values = std::map<std::string, std::string>;

    bool handles(const std::string&) const override { return true; }
    SyncDocumentPolicy policy(const std::string&) const override { return SyncDocumentPolicy::standard; }
    asio::awaitable<Documents> round(Documents documents, bool full, std::int64_t now, std::string device,
                                     SyncDeviceCopies copies) override {
        // Held for the whole reconciliation, which is possible because this coroutine does not
        // suspend. The private overrides below are called back under this lock and must not take
        // it again, since the mutex is not recursive.
        std::lock_guard lock(mutex_);
        // Reconciles on a copy and stores it afterwards, so an exception leaves the mirror as it
        // was. Changes already applied to `values_` are not undone.
        SyncMirror working = mirror_;
        const auto push = SyncReconciler::reconcile(working, *this, documents, full, now, device, copies);
        mirror_ = std::move(working);
        Documents pushed;
        // The reconciler answers names; the complete documents to write come from the mirror it
        // has just updated.
        for (const auto& name : push) pushed.emplace(name, mirror_.documents.at(name));
        co_return pushed;
    }
    asio::awaitable<void> reset() override {
        std::lock_guard lock(mutex_);
        // Drops what the target remembers of earlier rounds but keeps `values_`, so the next round
        // meets the local settings as a new device would.
        mirror_ = SyncMirror{};
        co_return;
    }
    AsyncStream<std::monostate> nudges() override {
        auto [stream, continuation] = AsyncStream<std::monostate>::makeKeepingNewest();
        std::lock_guard lock(mutex_);
        nudgers_.push_back(continuation);
        return std::move(stream);
    }

    // Plays the user changing a setting: a value sets the entry, none deletes it. The
    // continuations are copied so that they are yielded to after the lock is released, and a
    // listener that reacts at once can call back into the target.
    void edit(const std::string& document, const std::string& key, std::optional<std::string> value) {
        std::vector<AsyncStream<std::monostate>::Continuation> nudgers;
        {
            std::lock_guard lock(mutex_);
            if (value) values_[document][key] = std::move(*value);
            else values_[document].erase(key);
            nudgers = nudgers_;
        }
        for (const auto& nudger : nudgers) nudger.yield({});
    }
    std::map<std::string, Values> values() const {
        std::lock_guard lock(mutex_);
        std::map<std::string, Values> held;
        for (const auto& [name, values] : values_) {
            // Deleting the last entry, or merely asking for a document's local values, leaves an
            // empty map behind. Leaving those out keeps two devices with the same settings equal.
            if (!values.empty()) held.emplace(name, values);
        }
        return held;
    }

private:
    std::vector<std::string> documentNames() override { return {"senders", "spaces"}; }
    // Indexing creates the document's map on first use, so a document never edited here reads as
    // empty.
    std::map<std::string, std::string> localValues(const std::string& document) override { return values_[document]; }
    bool apply(const std::optional<std::string>& value, const std::string& entry, const std::string& document) override {
        if (value) values_[document][entry] = *value;
        else values_[document].erase(entry);
        return true;
    }

    mutable std::mutex mutex_;
    SyncMirror mirror_;
    std::map<std::string, Values> values_;
    std::vector<AsyncStream<std::monostate>::Continuation> nudgers_;
};

// A store over one in-memory device that records the writes and synchronisations in order, and
// can refuse writes as a full sync folder does.
class RecordingStore final : public CloudKeyValueStore {
public:
    // Tests seed documents and read the cloud through this directly, which leaves no trace in
    // `events`.
    InMemoryKeyValueStore inner;
    std::vector<std::string> events;
    bool refusesWrites = false;

    std::optional<std::string> data(const std::string& key) const override { return inner.data(key); }
    void set(std::optional<std::string> data, const std::string& key) override {
        // Recorded before the refusal is decided, so `events` lists attempted writes, not stored
        // ones.
        events.push_back("set " + key);
        if (!refusesWrites) inner.set(std::move(data), key);
    }
    std::vector<std::string> keys() const override { return inner.keys(); }
    bool synchronize() override {
        events.push_back("synchronize");
        return false;
    }
    AsyncStream<CloudKeyValueChange> changes() override { return inner.changes(); }
};

// Stamps count up from 10 in the order given: x, y, z get 10, 11 and 12, which makes the last key
// the newest. The value of x is "v-x".
SyncDocument engineTestDocument(std::initializer_list<std::string> keys) {
    SyncDocument document;
    std::int64_t stamp = 10;
    for (const auto& key : keys) document.entries[key] = SyncEntry{.stamp = stamp++, .device = "mac-b", .value = "v-" + key};
    return document;
}

// The first target takes names beginning with "s", such as spaces and senders, the second those
// beginning with "address.". Their order here is the serving order and gives the index a `Local`
// job uses.
struct EngineFixture {
    ManualMainExecutor main;
    std::shared_ptr<RecordingStore> store = std::make_shared<RecordingStore>();
    std::shared_ptr<ScriptedSyncTarget> first = std::make_shared<ScriptedSyncTarget>("s");
    std::shared_ptr<ScriptedSyncTarget> second = std::make_shared<ScriptedSyncTarget>("address.");
    std::shared_ptr<SettingsSync> engine = SettingsSync::make(
        main.executor(), SettingsSync::Core{.cloud = store, .targets = {first, second}, .device = "mac-a", .now = [] {
                                                return std::int64_t{1'700'000'000'000};
                                            }});

    ~EngineFixture() {
        // Dropping the engine ends its queue, and the pumping lets the loop run out while the
        // executor, the store and the targets still exist. The executor is declared first, so it
        // is also destroyed last.
        engine.reset();
        main.runUntilIdle();
    }
    void run(asio::awaitable<void> work) { main.run(std::move(work)); }
};

}  // namespace

TEST(SettingsSync, StartRunsOneFullRoundThenWritesInNameOrderAndSynchronizes) {
    EngineFixture f;
    f.first->answer = {{"spaces", engineTestDocument({"a"})}, {"senders", engineTestDocument({"b"})}};
    f.engine->start();
    // The wait queues behind the full round that start has queued, so it returns after that
    // round's writes.
    f.run(f.engine->waitForQueue());
    for (const auto* target : {f.first.get(), f.second.get()}) {
        const auto rounds = target->rounds();
        ASSERT_EQ(rounds.size(), 1u);
        EXPECT_TRUE(rounds[0].documents.empty());
        EXPECT_TRUE(rounds[0].full);
        EXPECT_EQ(rounds[0].now, 1'700'000'000'000);
        EXPECT_EQ(rounds[0].device, "mac-a");
    }
    // The answer is a map, so senders comes before spaces although the test lists them the other
    // way round. One synchronisation follows both writes.
    EXPECT_EQ(f.store->events, (std::vector<std::string>{"set velmo.v1.senders", "set velmo.v1.spaces", "synchronize"}));
    EXPECT_EQ(f.store->data("velmo.v1.spaces"), engineTestDocument({"a"}).cloudData(SyncDocumentPolicy::standard));
}

// Follows three rounds of the first target through its gate: the full one from start, one local
// round for two nudges, and another for a nudge that arrives while that local round is running.
TEST(SettingsSync, NudgesWhileARoundWaitsGiveOneRoundAndOneDuringItOneMore) {
    EngineFixture f;
    f.first->holdRounds();
    f.engine->start();
    f.main.runUntilIdle();
    ASSERT_EQ(f.first->rounds().size(), 1u);  // the full round, held

    // The full round is still held, so this nudge's job has to wait in the queue, and the next
    // nudge finds its target waiting already.
    f.first->nudge();
    f.main.runUntilIdle();
    f.first->nudge();
    f.main.runUntilIdle();
    f.first->openGate();
    f.main.runUntilIdle();
    ASSERT_EQ(f.first->rounds().size(), 2u);  // one local round for both nudges, held

    // The second round has left the queue and is running, so it may have missed this change; the
    // nudge must queue a round of its own.
    f.first->nudge();
    f.main.runUntilIdle();
    // Two openings, one for the round now held and one kept for the round behind it. With a single
    // opening the wait for the queue would never return.
    f.first->openGate();
    f.first->openGate();
    f.run(f.engine->waitForQueue());
    const auto rounds = f.first->rounds();
    ASSERT_EQ(rounds.size(), 3u);
    EXPECT_FALSE(rounds[1].full);
    EXPECT_FALSE(rounds[2].full);
    EXPECT_TRUE(rounds[2].documents.empty());
    // A local round serves only the target that nudged.
    EXPECT_EQ(f.second->rounds().size(), 1u);
}

TEST(SettingsSync, ANoticeReadsOnlyItsSyncedKeysAndGivesEveryTargetARound) {
    EngineFixture f;
    f.store->inner.set(engineTestDocument({"a"}).cloudData(SyncDocumentPolicy::standard), "velmo.v1.spaces");
    f.store->inner.set(engineTestDocument({"b"}).cloudData(SyncDocumentPolicy::standard), "velmo.v1.senders");
    // A document whose wire format number is 2. The test expects it to be left out of the round,
    // as it does the undecodable value seeded next, rather than to fail the round.
    f.store->inner.set(SyncDocument::Wire{.f = 2, .e = engineTestDocument({"c"}).entries}.encoded(), "velmo.v1.sizes");
    f.store->inner.set("not json", "velmo.v1.stacks");
    const struct {
        const char* name;
        std::vector<std::string> keys;
        std::set<std::string> read;
    } cases[] = {
        {"a synced key beside another", {"velmo.v1.spaces", "spaces"}, {"spaces"}},
        {"no synced key", {"spaces", "other.v1.senders"}, {}},
        {"format 2 and a value that does not decode", {"velmo.v1.sizes", "velmo.v1.stacks"}, {}},
        {"an initial sync", {"velmo.v1.senders"}, {"senders"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Rounds pile up over the cases, so each case looks for exactly one more than before and
        // examines the newest.
        const auto before = f.first->rounds().size();
        const auto reason = std::string_view(c.name) == "an initial sync" ? Reason::initialSync : Reason::serverChange;
        f.run(f.engine->deliver(CloudKeyValueChange{.reason = reason, .keys = c.keys}));
        const auto rounds = f.first->rounds();
        ASSERT_EQ(rounds.size(), before + 1);
        std::set<std::string> read;
        for (const auto& [name, document] : rounds.back().documents) read.insert(name);
        EXPECT_EQ(read, c.read);
        EXPECT_FALSE(rounds.back().full);
        if (c.read.contains("spaces")) EXPECT_EQ(rounds.back().documents.at("spaces"), engineTestDocument({"a"}));
        // The second target handles none of these names, yet it gets a round with nothing in it,
        // even for a notice that holds no synced key.
        EXPECT_TRUE(f.second->rounds().back().documents.empty());
        EXPECT_EQ(f.second->rounds().size(), before + 1);
    }
}

// Covers four answers in one round: unchanged, too many entries, a key at the limit and a key over
// it. The prefix adds 9 bytes, so a name of 55 gives 64 and one of 56 gives 65.
TEST(SettingsSync, WritesOnlyChangedBytesTrimmedAndUnderAKeyOfAtMost64Bytes) {
    EngineFixture f;
    const std::string name64(55, 's');
    const std::string name65(56, 's');
    ASSERT_EQ(SettingsSyncKey::key(name64).size(), 64u);
    const SyncDocument same = engineTestDocument({"a"});
    const SyncDocument long3 = engineTestDocument({"x", "y", "z"});
    f.store->inner.set(same.cloudData(SyncDocumentPolicy::standard), "velmo.v1.spaces");
    // Two entries at most: of x, y and z with stamps 10, 11 and 12, x is dropped. The documents
    // with a single entry stay whole.
    f.first->documentPolicy = SyncDocumentPolicy{.maxEntries = 2, .maxBytes = 98'304};
    f.first->answer = {{"spaces", same}, {"senders", long3}, {name64, same}, {name65, same}};
    // A notice without keys reads no document but still gives the targets a round, which is enough
    // to have their answers written.
    f.run(f.engine->deliver(CloudKeyValueChange{.reason = Reason::serverChange, .keys = {}}));
    // Spaces is missing because its bytes already match the store's, and the 65-byte key because
    // of its length.
    EXPECT_EQ(f.store->events, (std::vector<std::string>{"set velmo.v1.senders", "set " + SettingsSyncKey::key(name64)}));
    // The two newest entries are what the cloud gets; nothing is removed from it.
    const SyncDocument trimmed{.entries = {{"y", long3.entries.at("y")}, {"z", long3.entries.at("z")}}};
    EXPECT_EQ(SyncDocument::fromCloudData(*f.store->data("velmo.v1.senders")), trimmed);
    EXPECT_EQ(f.store->data(SettingsSyncKey::key(name65)), std::nullopt);
    EXPECT_EQ(f.store->data("velmo.v1.spaces"), same.cloudData(SyncDocumentPolicy::standard));
}

// The first target's reset throws, and the test expects this to stop neither the second target's
// reset nor the full rounds after them.
TEST(SettingsSync, AnAccountChangeResetsEveryTargetThenRunsAFullRoundWithoutSynchronizing) {
    EngineFixture f;
    f.first->resetFails = true;
    f.store->inner.set(engineTestDocument({"a"}).cloudData(SyncDocumentPolicy::standard), "velmo.v1.spaces");
    f.run(f.engine->deliver(CloudKeyValueChange{.reason = Reason::accountChange, .keys = {}}));
    EXPECT_EQ(f.first->resets, 1);
    EXPECT_EQ(f.second->resets, 1);
    ASSERT_EQ(f.first->rounds().size(), 1u);
    EXPECT_TRUE(f.first->rounds()[0].full);
    EXPECT_EQ(f.first->rounds()[0].documents, (Documents{{"spaces", engineTestDocument({"a"})}}));
    EXPECT_TRUE(f.second->rounds()[0].full);
    // The targets answer nothing, so there is nothing to write. Unlike the full round from start
    // or `syncNow()`, this one must not synchronise the store either.
    EXPECT_TRUE(f.store->events.empty());
}

TEST(SettingsSync, AFailingTargetIsLoggedOnceAndTheNextStillPushes) {
    EngineFixture f;
    LogCapture log;
    f.first->fails = true;
    f.first->answer = {{"spaces", engineTestDocument({"a"})}};
    f.second->answer = {{"address.k", engineTestDocument({"b"})}};
    f.run(f.engine->syncNow());
    // Comparing the whole list also shows that nothing else was logged. The failing target's
    // answer is set, yet no write of spaces appears among the events below.
    EXPECT_EQ(log.messages(), (std::vector<std::string>{"A settings sync round failed: the mirror is damaged"}));
    EXPECT_EQ(f.store->events, (std::vector<std::string>{"set velmo.v1.address.k", "synchronize"}));
}

TEST(SettingsSync, AQuotaViolationIsLoggedAndKeptAsAProblemUntilAWriteIsTaken) {
    EngineFixture f;
    LogCapture log;
    auto problems = f.engine->problems();
    // What the stream gives while nothing is wrong: a value, itself empty.
    const std::optional<std::optional<SettingsSync::Problem>> noProblem(std::in_place);
    // Two levels of optional: the outer one would be empty if the stream had ended, the inner one
    // is empty when there is no problem. A plain `std::nullopt` would compare with the outer.
    EXPECT_EQ(f.main.run(problems.next()), noProblem);

    f.run(f.engine->deliver(CloudKeyValueChange{.reason = Reason::quotaViolation, .keys = {"velmo.v1.spaces"}}));
    EXPECT_EQ(log.messages(), (std::vector<std::string>{"Settings went over the sync folder's limit. They stay on this computer."}));
    // This notice reports a refusal and brings no new data, so no target gets a round.
    EXPECT_TRUE(f.first->rounds().empty());
    EXPECT_EQ(f.engine->problem(), SettingsSync::Problem::overLimit);
    EXPECT_EQ(f.main.run(problems.next()), std::optional(std::optional(SettingsSync::Problem::overLimit)));

    // A write the store refuses leaves the problem; the next it takes clears it.
    f.first->answer = {{"spaces", engineTestDocument({"a"})}};
    // The store logs the write but keeps its old contents. Spaces is therefore still absent at the
    // next round, and the same answer is written again, this time with success.
    f.store->refusesWrites = true;
    f.run(f.engine->perform(SettingsSync::Local{.target = 0}));
    EXPECT_EQ(f.engine->problem(), SettingsSync::Problem::overLimit);
    f.store->refusesWrites = false;
    f.run(f.engine->perform(SettingsSync::Local{.target = 0}));
    EXPECT_EQ(f.engine->problem(), std::nullopt);
    EXPECT_EQ(f.main.run(problems.next()), noProblem);
}

TEST(SettingsSync, QueuedJobsOutliveTheEngineAndLaterNoticesAreDropped) {
    EngineFixture f;
    const auto cloud = f.store->inner.cloud();
    f.engine->start();
    // Nothing has been pumped yet, so the full round is still queued when the engine goes and has
    // to run without it.
    f.engine.reset();
    f.main.runUntilIdle();
    // The full round queued by start still ran.
    EXPECT_EQ(f.first->rounds().size(), 1u);
    EXPECT_EQ(f.store->events, (std::vector<std::string>{"synchronize"}));

    // A change in the cloud and a nudge, both after the engine is gone: neither may lead to
    // another round.
    cloud->replaceValues(f.store->inner.index(), {{"velmo.v1.spaces", engineTestDocument({"a"}).cloudData(SyncDocumentPolicy::standard)}});
    f.first->nudge();
    f.main.runUntilIdle();
    EXPECT_EQ(f.first->rounds().size(), 1u);
}

TEST(SettingsSync, StopEndsListeningAndAStartListensAgain) {
    EngineFixture f;
    f.engine->start();
    f.run(f.engine->waitForQueue());
    f.engine->stop();
    // Lets what the stop has set off run to its end before the nudge, so that the nudge meets no
    // listener.
    f.main.runUntilIdle();
    f.first->nudge();
    f.run(f.engine->waitForQueue());
    EXPECT_EQ(f.first->rounds().size(), 1u);

    f.engine->start();
    f.run(f.engine->waitForQueue());
    f.first->nudge();
    // The listening task must first turn the nudge into a queued round. If the wait below were
    // queued ahead of it, it could return before that round had run.
    f.main.runUntilIdle();
    f.run(f.engine->waitForQueue());
    const auto rounds = f.first->rounds();
    ASSERT_EQ(rounds.size(), 3u);
    EXPECT_TRUE(rounds[1].full);
    EXPECT_FALSE(rounds[2].full);
}

// Four devices share a sync folder; the one that made a space goes offline for ninety days, and
// meanwhile another deletes the space and, past sixty days, a third edits the same document. The
// marker stays in that edit, since the offline device's file still holds the space, so the space
// stays deleted when it comes back.
TEST(SettingsSync, ADeviceBackFromNinetyDaysOfflineDoesNotBringADeletedSpaceBack) {
    ManualMainExecutor main;
    // Built on the executor's context, so it has to be declared after `main`.
    VirtualClock clock(main.context());
    TemporaryDirectory folder;
    struct Device {
        std::shared_ptr<DirectoryKeyValueStore> store;
        std::shared_ptr<MirrorSyncTarget> target;
        std::shared_ptr<SettingsSync> engine;
    };
    std::vector<Device> devices;
    for (const char* name : {"mac-a", "mac-b", "mac-c", "mac-d"}) {
        Device device;
        // The rescan interval is 1000 days, far beyond the 90 that pass here, so a store looks at
        // the folder again when `sync` tells it to and not on a timer.
        device.store = DirectoryKeyValueStore::open({.folder = folder.path(),
                                                     .device = name,
                                                     .now = clock.clock(),
                                                     .sleep = clock.sleep(),
                                                     .executor = main.executor(),
                                                     .rescanInterval = std::chrono::hours(24 * 1000)});
        ASSERT_TRUE(device.store);
        device.target = std::make_shared<MirrorSyncTarget>();
        // These engines are never started, so edits nudge nobody and a device exchanges documents
        // only when the test syncs it. That is what keeps the fourth device offline.
        device.engine = SettingsSync::make(
            main.executor(), SettingsSync::Core{.cloud = device.store, .targets = {device.target}, .device = name, .now = [&clock] {
                                                    return std::chrono::duration_cast<std::chrono::milliseconds>(
                                                               clock.now().time_since_epoch())
                                                        .count();
                                                }});
        devices.push_back(std::move(device));
    }
    // Syncs the devices in the order given. The rescan comes first so that the round sees what the
    // devices before it have written to the folder.
    const auto sync = [&](std::initializer_list<std::size_t> which) {
        for (const auto index : which) {
            devices[index].store->rescan();
            main.run(devices[index].engine->syncNow());
        }
    };
    const auto days = [&](int count) { clock.advance(std::chrono::hours(24 * count)); };

    devices[3].target->edit("spaces", "s", "Travel");
    // The device with the new space goes first, so the other three find it in the folder within a
    // single pass.
    sync({3, 0, 1, 2});
    for (const auto& device : devices) EXPECT_EQ(device.target->values()["spaces"]["s"], "Travel");

    days(20);
    devices[0].target->edit("spaces", "s", std::nullopt);
    // Day 20: the deletion reaches three devices, while the fourth's own file still holds the
    // space.
    sync({0, 1, 2});
    // Brings the clock to day 85, 65 days after the deletion and so past the sixty.
    days(65);
    devices[1].target->edit("spaces", "t", "Tickets");
    sync({1, 0, 2});
    days(5);
    // Day 90: the returning device goes first, while it still holds the space, which gives it the
    // chance to spread it. It syncs again last to take in what the others wrote after it.
    sync({3, 0, 1, 2, 3});

    for (const auto& device : devices) {
        SCOPED_TRACE(device.engine.get() == devices[3].engine.get() ? "the returning device" : "another device");
        EXPECT_EQ(device.target->values(), (std::map<std::string, MirrorSyncTarget::Values>{{"spaces", {{"t", "Tickets"}}}}));
    }
    // The engines go before the clock their time functions refer to, and the pumping lets their
    // loops finish.
    for (auto& device : devices) device.engine.reset();
    main.runUntilIdle();
}

// Three devices over one in-memory cloud make random edits on skewed clocks, sync at random and
// hear deliveries at random; once all have heard everything, their local states are the same.
TEST(SettingsSync, ThreeDevicesWithRandomEditsEndWithTheSameState) {
    const auto seed = std::random_device{}();
    // A failure prints the seed, which repeats the random draws but not the interleaving of the
    // engines' work on the shared executor.
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    const auto cloud = InMemoryCloud::make();
    const auto executor = AsyncRuntime::shared().workers();
    // Atomic because the engines read it from their own threads while the test moves it on.
    std::atomic<std::int64_t> time{1'700'000'000'000};
    struct Device {
        std::shared_ptr<InMemoryKeyValueStore> store;
        std::shared_ptr<MirrorSyncTarget> target;
        std::shared_ptr<SettingsSync> engine;
    };
    std::vector<Device> devices;
    for (int index = 0; index < 3; ++index) {
        Device device{.store = cloud->makeStore(), .target = std::make_shared<MirrorSyncTarget>(), .engine = nullptr};
        // Up to an hour either way, so two devices' clocks can lie almost two hours apart.
        const std::int64_t skew = std::uniform_int_distribution<std::int64_t>(-3'600'000, 3'600'000)(random);
        // The skew is captured by value because it ends with this pass of the loop; the time is
        // shared by reference so that the devices advance together.
        device.engine = SettingsSync::make(executor, SettingsSync::Core{.cloud = device.store,
                                                                        .targets = {device.target},
                                                                        .device = "mac-" + std::to_string(index),
                                                                        .now = [&time, skew] { return time.load() + skew; }});
        device.engine->start();
        devices.push_back(std::move(device));
    }
    const std::vector<std::string> names{"spaces", "senders"};
    const std::vector<std::string> keys{"k1", "k2", "k3", "k4"};
    for (int step = 0; step < 300; ++step) {
        auto& device = devices[random() % devices.size()];
        // Half of the steps edit, a quarter deliver the cloud's changes and a quarter wait for one
        // device's queue. The edits share two documents and four keys, so devices often collide on
        // an entry.
        switch (random() % 4) {
        case 0:
        case 1: {
            const auto& key = keys[random() % keys.size()];
            const auto& name = names[random() % names.size()];
            device.target->edit(name, key, random() % 4 == 0 ? std::nullopt : std::optional("v" + std::to_string(random() % 5)));
            break;
        }
        case 2:
            // `delivery.device` can index `devices` because the stores were made in the same order
            // as the devices.
            for (const auto& delivery : cloud->deliver()) {
                // Some notices are heard at once, the others reach the listening task on its own.
                if (random() % 2 == 0) blockOn(executor, devices[delivery.device].engine->deliver(delivery.change));
            }
            break;
        default: blockOn(executor, device.engine->waitForQueue());
        }
        // At most 2 seconds a step, so 300 steps take no more than 10 minutes. That is small
        // beside the skew, and a later edit may well carry an earlier stamp.
        time += std::uniform_int_distribution<std::int64_t>(0, 2000)(random);
    }
    // Quiet: every device takes in everything until the cloud has nothing new for anyone.
    for (int pass = 0; pass < 20; ++pass) {
        // The changes delivered below are not handed to the engines by the test; this full round
        // in the next pass reads them from the stores.
        for (auto& device : devices) blockOn(executor, device.engine->syncNow());
        // Read before `deliver()`, so the loop ends only when nothing was waiting beforehand and
        // nothing was delivered either.
        const bool uploaded = cloud->pendingUploads() == 0;
        if (cloud->deliver().empty() && uploaded) break;
    }
    // Fails if the twenty passes ran out with uploads still waiting, so that a cloud which never
    // settled is not mistaken for a merge that went wrong.
    EXPECT_EQ(cloud->pendingUploads(), 0u);
    for (std::size_t index = 1; index < devices.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(devices[index].target->values(), devices[0].target->values());
    }
    for (auto& device : devices) device.engine->stop();
}

}  // namespace velmo

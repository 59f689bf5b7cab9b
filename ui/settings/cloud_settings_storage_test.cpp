/*
 * Plays settings sync between simulated computers and checks what each one ends up storing. A
 * Computer puts a CloudSettingsStorage over an inner storage and a mirror of its own, and carry()
 * hands the documents one computer's round returns to the other's round, in place of a cloud.
 * Saves made through the storage take the settings model's path with its merge, while writes
 * straight to the inner storage change the record behind its back. Checks on stored settings read
 * the inner storage, because a load through the storage under test would move its merge base.
 * Streams are read on a local io_context, where poll() can show that nothing has arrived without
 * waiting for it.
 */
#include "ui/settings/cloud_settings_storage.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <asio/co_spawn.hpp>
#include <asio/detached.hpp>
#include <asio/io_context.hpp>
#include <asio/thread_pool.hpp>

#include <algorithm>
#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>

#include "core/settingssync/in_memory_key_value_store.hpp"
#include "core/settingssync/settings_sync.hpp"
#include "core/settingssync/settings_sync_key.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/task.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "ui/settings/in_memory_settings_storage.hpp"

namespace velmo {
namespace {

// Every round in these tests gets this one time, so an edit made later in a test has to win
// without the help of a later clock.
constexpr std::int64_t kCloudSettingsNow = 1'767'225'600'000;

// Both arguments are references, so they must outlive the read. `arrived` is written only once the
// read completes: it keeps its old value while the read is parked and becomes false if the stream
// ends.
asio::awaitable<void> cloudSettingsNext(AsyncStream<std::monostate>& stream, bool& arrived) {
    arrived = (co_await stream.next()).has_value();
}

// As above, but keeps the record. An empty result can mean that the read is still parked or that
// the stream ended.
asio::awaitable<void> cloudSettingsNextRecord(AsyncStream<SyncedSettings>& stream, std::optional<SyncedSettings>& arrived) {
    arrived = co_await stream.next();
}

asio::awaitable<std::vector<std::string>> noKnownAddresses() { co_return std::vector<std::string>{}; }

// The accounts both computers of these tests have signed in: a document of another address is
// not theirs to apply.
asio::awaitable<std::vector<std::string>> sharedAccounts() {
    co_return std::vector<std::string>{"ann@example.com", "Bob@Example.com", "cat@example.com"};
}

// The inner storage of a computer, which can be made to fail its saves and counts them.
class CountingSettingsStorage final : public SettingsStorage {
public:
    DeviceSettings loadDevice() override { return inner.loadDevice(); }
    void saveDevice(const DeviceSettings& settings) override { inner.saveDevice(settings); }
    SyncedSettings loadSynced() override { return inner.loadSynced(); }
    void saveSynced(const SyncedSettings& settings) override {
        // Counted before the inner save, so an attempt that throws counts as well.
        ++syncedSaves;
        inner.saveSynced(settings);
    }

    // Public so that a test can switch on failures or replace the record without raising the count
    // and without the storage above it taking part.
    InMemorySettingsStorage inner;
    int syncedSaves = 0;
};

// One computer: its settings storage over its own inner one and mirror.
struct Computer {
    // `inner` and `mirror` are used to build `storage`, which works only because they are declared
    // before it: members initialize in declaration order.
    explicit Computer(std::string name, CloudSettingsStorage::KnownAddresses known = sharedAccounts)
        : device(std::move(name)), storage(inner, mirror, std::move(known)) {}

    // Without arguments this is a round with no cloud changes, whose result is what this computer
    // has to push. It blocks until the round is done, and an exception from the round comes out of
    // this call.
    std::map<std::string, SyncDocument> round(std::map<std::string, SyncDocument> documents = {}, bool full = false) {
        return blockOn(AsyncRuntime::shared().workers(), storage.round(std::move(documents), full, kCloudSettingsNow, device, {}));
    }

    std::string device;
    std::shared_ptr<CountingSettingsStorage> inner = std::make_shared<CountingSettingsStorage>();
    // The storage gets a copy of these two functions, and both copies reach the same box, so a
    // test can read here what a round saved.
    CloudSettingsStorage::MirrorStorage mirror = CloudSettingsStorage::MirrorStorage::inMemory();
    CloudSettingsStorage storage;
};

// What `from` pushes after a local round reaches `to` as a cloud change.
void carry(Computer& from, Computer& to) { to.round(from.round()); }

// The read-receipt switch is not set here and keeps its default.
SyncedSettings settingsWith(std::map<std::string, std::string> signatures, std::map<std::string, std::string> names = {}) {
    return {.signatures = std::move(signatures), .accountNames = std::move(names)};
}

// Both computers hold the same signatures of ann and bob, merged once through the cloud.
class CloudSettingsMergeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Nothing was loaded through this storage yet, so the record is stored as given.
        a.storage.saveSynced(settingsWith({{"ann@example.com", "Ann"}, {"bob@example.com", "Bob"}}));
        carry(a, b);
        // A fatal failure in SetUp keeps the test body from running on computers that do not
        // agree. Reading through `inner` also leaves both storages without a merge base.
        ASSERT_EQ(b.inner->loadSynced(), a.inner->loadSynced());
    }

    Computer a{"mac-a"};
    Computer b{"mac-b"};
};

TEST_F(CloudSettingsMergeTest, KeepsAnotherComputersChangeBesideTheModelsEdit) {
    // This load fixes the merge base at Ann and Bob, so it must come before A's change is carried
    // over. Loaded afterwards, the base would already hold A's text and there would be nothing to
    // merge.
    SyncedSettings loaded = b.storage.loadSynced();
    SyncedSettings onA = a.inner->loadSynced();
    onA.signatures["ann@example.com"] = "Ann, from A";
    a.storage.saveSynced(onA);
    carry(a, b);

    loaded.signatures["bob@example.com"] = "Bob, from B";
    // For ann, the saved "Ann" equals the base, so the stored "Ann, from A" stays. For bob, the
    // saved text differs from the base "Bob", so it replaces the stored one.
    b.storage.saveSynced(loaded);

    EXPECT_EQ(b.inner->loadSynced().signatures,
              (std::map<std::string, std::string>{{"ann@example.com", "Ann, from A"}, {"bob@example.com", "Bob, from B"}}));
}

TEST_F(CloudSettingsMergeTest, TheModelsRemovalWinsOverAnotherComputersChange) {
    SyncedSettings loaded = b.storage.loadSynced();
    SyncedSettings onA = a.inner->loadSynced();
    onA.signatures["ann@example.com"] = "Ann, from A";
    a.storage.saveSynced(onA);
    carry(a, b);

    // A key that is in the base but missing from the saved map counts as the model's edit, so it
    // is removed even though the stored value has changed since the load.
    loaded.signatures.erase("ann@example.com");
    b.storage.saveSynced(loaded);
    EXPECT_FALSE(b.inner->loadSynced().signatures.contains("ann@example.com"));
}

TEST_F(CloudSettingsMergeTest, AnEntryRemovedElsewhereAndLeftAsLoadedStaysRemoved) {
    SyncedSettings loaded = b.storage.loadSynced();
    SyncedSettings onA = a.inner->loadSynced();
    onA.signatures.erase("bob@example.com");
    a.storage.saveSynced(onA);
    carry(a, b);
    ASSERT_FALSE(b.inner->loadSynced().signatures.contains("bob@example.com"));

    // The save still carries bob with "Bob", exactly as in the base, so it is no edit and the
    // stored absence stands. The new account name differs from the base and is taken, which shows
    // that both maps are merged.
    loaded.accountNames["ann@example.com"] = "Work";
    b.storage.saveSynced(loaded);
    EXPECT_EQ(b.inner->loadSynced(), settingsWith({{"ann@example.com", "Ann"}}, {{"ann@example.com", "Work"}}));
}

TEST_F(CloudSettingsMergeTest, TheReadReceiptSwitchIsSavedHereAndNeverTravels) {
    // Loaded through the storage, so that the base holds the switch as off and turning it on
    // counts as an edit.
    SyncedSettings onA = a.storage.loadSynced();
    onA.asksForReadReceipts = true;
    a.storage.saveSynced(onA);
    EXPECT_TRUE(a.inner->loadSynced().asksForReadReceipts);
    carry(a, b);
    EXPECT_FALSE(b.inner->loadSynced().asksForReadReceipts);

    // A switch the model left as loaded keeps what is stored now.
    a.inner->inner.saveSynced([&] {
        SyncedSettings stored = a.inner->loadSynced();
        stored.asksForReadReceipts = false;
        return stored;
    }());
    // The base now has the switch off. The write to the inner storage below turns it on
    // afterwards, so the save brings off against a base of off and a stored on: no edit, and on
    // stays.
    SyncedSettings again = a.storage.loadSynced();
    again.signatures["ann@example.com"] = "Ann again";
    a.inner->inner.saveSynced([&] {
        SyncedSettings stored = a.inner->loadSynced();
        stored.asksForReadReceipts = true;
        return stored;
    }());
    a.storage.saveSynced(again);
    EXPECT_TRUE(a.inner->loadSynced().asksForReadReceipts);
}

TEST_F(CloudSettingsMergeTest, ASaveBeforeAnyLoadStoresTheValueAsGiven) {
    Computer fresh("mac-c");
    // A's full round returns its documents, which give the new computer a stored record for the
    // save to replace.
    fresh.round(a.round({}, true), true);
    ASSERT_FALSE(fresh.inner->loadSynced().signatures.empty());

    const SyncedSettings given = settingsWith({{"cat@example.com", "Cat"}});
    fresh.storage.saveSynced(given);
    // Merging against an empty base would have kept ann and bob beside cat. Only cat may be left.
    EXPECT_EQ(fresh.inner->loadSynced(), given);
}

TEST_F(CloudSettingsMergeTest, AReconcileChangingNeitherMapTellsNobodyButSavesTheMirror) {
    auto changes = b.storage.syncedChanges();
    // SetUp has already caused saves here, so the test compares with this count instead of with
    // zero.
    const int saves = b.inner->syncedSaves;
    const SyncMirror before = b.mirror.load();
    // The same documents again, and a round of a device whose mirror is not new: nothing changes.
    b.round(a.round({}, true), true);
    // The settings save is skipped when the merge changes neither map, yet the mirror must still
    // be left bootstrapped with the same documents.
    EXPECT_EQ(b.inner->syncedSaves, saves);
    EXPECT_TRUE(b.mirror.load().isBootstrapped);
    EXPECT_EQ(b.mirror.load().documents, before.documents);

    // A change from A is told once, with the whole new record.
    SyncedSettings onA = a.inner->loadSynced();
    onA.accountNames["ann@example.com"] = "Private";
    a.storage.saveSynced(onA);
    carry(a, b);
    asio::io_context io;
    std::optional<SyncedSettings> told;
    asio::co_spawn(io, cloudSettingsNextRecord(changes, told), asio::detached);
    // poll() runs only what is ready. If no record was waiting, `told` stays empty and the
    // comparison fails instead of the test hanging.
    io.poll();
    EXPECT_EQ(told, b.inner->loadSynced());
    EXPECT_EQ(told->accountNames.at("ann@example.com"), "Private");
}

TEST(CloudSettingsStorage, SeveralSavesLeaveOneLocalChangeWaiting) {
    Computer a("mac-a");
    auto nudges = a.storage.nudges();
    // Nobody reads during the three saves, so their nudges have to wait in the stream.
    for (const char* text : {"One", "Two", "Three"}) a.storage.saveSynced(settingsWith({{"ann@example.com", text}}));

    // Tells whether an element was waiting, and takes it. If none was, the read is parked with a
    // reference to this call's `arrived`, so it is brought to its end before the locals go.
    auto waiting = [&nudges, &a] {
        asio::io_context io;
        bool arrived = false;
        asio::co_spawn(io, cloudSettingsNext(nudges, arrived), asio::detached);
        io.poll();
        if (arrived) return true;
        // Saving the unchanged record is enough, since a successful save nudges whether or not a
        // value differs.
        a.storage.saveSynced(a.inner->loadSynced());  // releases the parked read
        io.run();
        return false;
    };
    EXPECT_TRUE(waiting());
    // The first call took the one folded element. Had the three saves queued one each, this would
    // be true.
    EXPECT_FALSE(waiting());
}

// The end of a session: the settings model reads the storage's records on the main context, the
// engine's loop on a pool is the storage's last holder, and the main context goes while that loop
// is still in a round. The loop lets go of the storage on the pool afterwards, and the storage's end
// tells a reader that went with its context.
TEST(CloudSettingsStorage, OutlivingTheMainContextInTheEnginesLoopReachesNothingOfIt) {
    asio::thread_pool pool(1);
    auto [gate, opens] = AsyncStream<std::monostate>::make();
    // A std::function needs a copyable callable, so the lambda below holds the stream through a
    // shared pointer.
    auto held = std::make_shared<AsyncStream<std::monostate>>(std::move(gate));
    std::atomic<bool> entered = false;
    std::promise<void> inRound;
    const CloudSettingsStorage::KnownAddresses waitsAtTheGate = [held, &entered, &inRound]() -> asio::awaitable<std::vector<std::string>> {
        // A promise can be fulfilled once and a second set_value throws, so the exchange lets just
        // the first call report, should a further round ask for the addresses again.
        if (!entered.exchange(true)) inRound.set_value();
        // Parks the round until the gate is finished. The end of the stream resumes it, and the
        // empty result does not matter.
        static_cast<void>(co_await held->next());
        co_return std::vector<std::string>{};
    };
    auto storage = std::make_shared<CloudSettingsStorage>(std::make_shared<InMemorySettingsStorage>(),
                                                          CloudSettingsStorage::MirrorStorage::inMemory(), waitsAtTheGate);
    auto marker = std::make_shared<int>(0);
    const std::weak_ptr<int> reader = marker;
    {
        ManualMainExecutor main;
        auto changes = std::make_shared<AsyncStream<SyncedSettings>>(storage->syncedChanges());
        Task::spawn(main.executor(), [changes, marker]() -> asio::awaitable<void> {
            while (co_await changes->next()) ++*marker;
        });
        // From here the reader task alone owns the marker, so the weak pointer expires exactly
        // when that task's captures are destroyed.
        marker.reset();
        // Lets the reader reach its first next(), so that it is parked on the stream when its
        // context goes.
        main.runUntilIdle();
        auto engine = SettingsSync::make(pool.get_executor(), {.cloud = std::make_shared<InMemoryKeyValueStore>(),
                                                               .targets = {storage},
                                                               .device = "mac-a",
                                                               .now = [] { return kCloudSettingsNow; }});
        engine->start();
        // The test drops its own references to the storage and then to the engine, leaving the
        // loop on the pool as the last holder.
        storage.reset();
        engine.reset();
        // The context may go only once the loop is inside a round; otherwise the storage could end
        // before the main context and the case would not be reached.
        inRound.get_future().wait();
    }
    EXPECT_TRUE(reader.expired()) << "the reader outlived its context";
    // Resumes the parked round now that the reader is gone. The join then waits for the pool's
    // work, which also keeps `entered` and `inRound` alive for as long as the lambda can use them.
    opens.finish();
    pool.join();
}

TEST(CloudSettingsStorage, AFailedSaveKeepsEverythingAndSendsNoNudge) {
    Computer a("mac-a");
    a.storage.saveSynced(settingsWith({{"ann@example.com", "Ann"}}));
    // Made after the first save, so a nudge in this stream could only come from the failing one.
    auto nudges = a.storage.nudges();
    a.inner->inner.setFailsToSave(true);
    EXPECT_THROW(a.storage.saveSynced(settingsWith({{"ann@example.com", "Changed"}})), SettingsStorageError);
    EXPECT_EQ(a.inner->loadSynced(), settingsWith({{"ann@example.com", "Ann"}}));

    asio::io_context io;
    bool arrived = false;
    asio::co_spawn(io, cloudSettingsNext(nudges, arrived), asio::detached);
    io.poll();
    EXPECT_FALSE(arrived);
    a.inner->inner.setFailsToSave(false);
    // The counter-check: a save that succeeds reaches the same parked read, so the silence before
    // was not a dead stream. It also lets run() return.
    a.storage.saveSynced(a.inner->loadSynced());
    io.run();
    EXPECT_TRUE(arrived);
}

// A failed local save in a round leaves the old mirror, so the next round merges the same cloud
// values again instead of taking them as already applied.
TEST(CloudSettingsStorage, AFailedLocalSaveInARoundKeepsTheMirrorAndTheNextRoundRepeatsTheMerge) {
    Computer a("mac-a");
    Computer b("mac-b");
    a.storage.saveSynced(settingsWith({{"ann@example.com", "Ann"}}));
    // Kept in a variable because the same documents are delivered twice, first to a failing save
    // and then to a working one.
    const auto pushed = a.round();
    b.inner->inner.setFailsToSave(true);
    EXPECT_THROW(b.round(pushed), SettingsStorageError);
    // B had completed no round before, so its old mirror is the empty one.
    EXPECT_EQ(b.mirror.load(), SyncMirror{});
    EXPECT_EQ(b.inner->loadSynced(), SyncedSettings{});

    b.inner->inner.setFailsToSave(false);
    b.round(pushed);
    EXPECT_EQ(b.inner->loadSynced(), settingsWith({{"ann@example.com", "Ann"}}));
}

// The account signs in here after the other computer's document arrived: the change of the
// accounts nudges, and that round, with no cloud document, applies what waited.
TEST(CloudSettingsStorage, ADocumentOfAnAddressNotKnownHereWaitsUntilTheAccountSignsIn) {
    Computer a("mac-a");
    auto known = std::make_shared<std::vector<std::string>>();
    // Reads the shared vector at each call, so an address added later is seen by the next round.
    Computer later("mac-s", [known]() -> asio::awaitable<std::vector<std::string>> { co_return *known; });
    a.storage.saveSynced(settingsWith({{"dan@example.com", "Dan"}}));
    carry(a, later);
    EXPECT_EQ(later.inner->loadSynced(), SyncedSettings{});
    // The value was not applied, but the mirror remembers it as pending. That is what a later
    // round without cloud documents can work from.
    EXPECT_FALSE(later.mirror.load().pending.empty());

    auto nudges = later.storage.nudges();
    known->push_back("Dan@example.com");
    later.storage.addressesChanged();
    asio::io_context io;
    bool arrived = false;
    asio::co_spawn(io, cloudSettingsNext(nudges, arrived), asio::detached);
    io.run();
    EXPECT_TRUE(arrived);
    // Nothing to push: applying A's waiting value is not an edit of this computer.
    EXPECT_TRUE(later.round().empty());
    EXPECT_EQ(later.inner->loadSynced(), settingsWith({{"dan@example.com", "Dan"}}));
    EXPECT_TRUE(later.mirror.load().pending.empty());

    Computer stranger("mac-t", noKnownAddresses);
    carry(a, stranger);
    EXPECT_EQ(stranger.inner->loadSynced(), SyncedSettings{});
}

TEST(CloudSettingsStorage, OwnsOnlyTheAddressDocumentsUnderTheStandardPolicy) {
    Computer a("mac-a");
    // Ownership is a case-sensitive match of the prefix with its dot: "address." counts even with
    // no key after it, while "addresses" does not.
    for (const auto& [name, owned] : std::vector<std::pair<std::string, bool>>{
             {"address.0123", true}, {"address.", true}, {"Address.0123", false}, {"space.s1", false}, {"addresses", false}}) {
        EXPECT_EQ(a.storage.handles(name), owned) << name;
    }
    EXPECT_EQ(a.storage.policy("address.0123"), SyncDocumentPolicy::standard);
}

TEST(CloudSettingsStorage, KnownAddressesGetDocumentsAndAResetForgetsTheMirror) {
    auto inner = std::make_shared<InMemorySettingsStorage>();
    auto mirror = CloudSettingsStorage::MirrorStorage::inMemory();
    CloudSettingsStorage storage(inner, mirror, []() -> asio::awaitable<std::vector<std::string>> {
        co_return std::vector<std::string>{" Zed@Example.com\n"};
    });
    // The name is stored under the normalized address, while the known one has capitals, a space
    // and a line break around it. Both must end in the same document.
    inner->saveSynced(settingsWith({}, {{"zed@example.com", "Home"}}));
    const auto pushed =
        blockOn(AsyncRuntime::shared().workers(), storage.round({}, true, kCloudSettingsNow, "mac-a", {}));
    const std::string name = "address." + SettingsSyncKey::entryKey("zed@example.com");
    // Fatal, because at() in the next check would throw if the document were missing.
    ASSERT_TRUE(pushed.contains(name));
    EXPECT_EQ(pushed.at(name).entries.at("shortName").value, "Home");
    EXPECT_TRUE(mirror.load().isBootstrapped);

    blockOn(AsyncRuntime::shared().workers(), storage.reset());
    EXPECT_EQ(mirror.load(), SyncMirror{});
}

TEST(SettingsSide, NamesDocumentsByKeyAndAppliesOnlyItsTwoFields) {
    const std::vector<std::string> addresses{"ann@example.com", "bob@example.com", "cat@example.com", "dan@example.com"};
    // Ann comes from the maps alone and bob and dan from the known addresses alone, while cat is
    // given in two spellings: five spellings, four entries.
    SettingsSide side(settingsWith({{"ann@example.com", "Ann"}}, {{"ann@example.com", "Work"}}),
                      {"bob@example.com", " CAT@example.com ", "cat@example.com", "dan@example.com"});

    std::vector<std::string> expected;
    for (const auto& address : addresses) expected.push_back("address." + SettingsSyncKey::entryKey(address));
    // Documents are ordered by entry key, which need not follow the order of the addresses.
    std::ranges::sort(expected);
    EXPECT_EQ(side.documentNames(), expected);
    EXPECT_EQ(side.addresses().size(), 4u);

    const std::string ann = "address." + SettingsSyncKey::entryKey("ann@example.com");
    EXPECT_EQ(side.localValues(ann), (std::map<std::string, std::string>{{"signature", "Ann"}, {"shortName", "Work"}}));
    EXPECT_TRUE(side.localValues("address.unknown").empty());

    EXPECT_TRUE(side.apply(std::nullopt, "signature", ann));
    // An unknown field still returns true, since the result tells whether the address is known,
    // not whether anything changed.
    EXPECT_TRUE(side.apply("Private", "other", ann));
    EXPECT_FALSE(side.apply("Lost", "signature", "address.unknown"));
    EXPECT_FALSE(side.apply("Lost", "signature", "space.s1"));
    const std::string cat = "address." + SettingsSyncKey::entryKey("cat@example.com");
    EXPECT_TRUE(side.apply("Cat", "shortName", cat));
    // Ann has lost her signature but kept "Work", cat has gained a name, and neither "Private" nor
    // "Lost" has left a trace.
    EXPECT_EQ(side.synced(), settingsWith({}, {{"ann@example.com", "Work"}, {"cat@example.com", "Cat"}}));
}

TEST(CloudSettingsMirrorStorage, KeepsTheMirrorUnderItsKeyAndReadsAnythingElseAsEmpty) {
    auto defaults = std::make_shared<InMemoryUserDefaults>();
    // No key is passed, so the default applies; the check further down spells it out, which pins
    // the place where stored mirrors are found.
    const auto storage = CloudSettingsStorage::MirrorStorage::userDefaults(defaults);
    EXPECT_EQ(storage.load(), SyncMirror{});

    SyncMirror mirror;
    mirror.isBootstrapped = true;
    mirror.pending["address.0123"] = {"signature"};
    mirror.documents["address.0123"].entries.emplace("signature", SyncEntry{.stamp = 7, .device = "mac-a", .value = "Ann"});
    storage.save(mirror);
    EXPECT_EQ(storage.load(), mirror);
    EXPECT_TRUE(defaults->value("settings.syncMirror").has_value());

    // Three ways to be no mirror: a plain string, an object whose "documents" has the wrong type,
    // and an array. Each must load as empty rather than throw.
    for (const nlohmann::json& stored : {nlohmann::json("not a mirror"), nlohmann::json::object({{"documents", 3}}),
                                         nlohmann::json::array()}) {
        // Overwrites what was stored before, so the empty result comes from a value that cannot be
        // read and not from a missing one.
        defaults->setValue("settings.syncMirror", stored);
        EXPECT_EQ(storage.load(), SyncMirror{}) << stored.dump();
    }
}

}  // namespace
}  // namespace velmo

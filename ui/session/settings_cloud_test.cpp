// Which settings sync a run gets: its cloud, targets and device id.
#include "ui/session/settings_cloud.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <set>
#include <regex>

#include "core/settingssync/directory_key_value_store.hpp"
#include "core/settingssync/in_memory_key_value_store.hpp"
#include "core/settingssync/settings_sync.hpp"
#include "core/settingssync/settings_sync_key.hpp"
#include "core/settingssync/store_settings_sync.hpp"
#include "core/store/store.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/connection.hpp"
#include "ui/session/launch_options.hpp"
#include "ui/settings/cloud_settings_storage.hpp"
#include "ui/settings/defaults_settings_storage.hpp"

namespace velmo {
namespace {

// Each test has its own empty folder and defaults in memory, but the engines run on the shared
// runtime's real threads. A test therefore waits with blockOn before it looks at what a round
// wrote.
struct SettingsCloudTest : ::testing::Test {
    // Every call uses the same defaults, so a second call stands for the next run on the same
    // computer.
    SettingsCloud make(const LaunchOptions& options, const std::optional<Store>& store = std::nullopt) {
        return SettingsCloud::make(options, store,
                                   {.defaults = defaults,
                                    .engine = AsyncRuntime::shared().workers(),
                                    .files = AsyncRuntime::shared().blocking()});
    }
    // This only stores the name. The folder is opened when make() or followChosenFolder() next
    // reads it.
    void chooseFolder() { defaults->setValue("settings.syncFolder", folder.path().string()); }
    static LaunchOptions scripted() {
        LaunchOptions options;
        options.isScripted = true;
        return options;
    }

    TemporaryDirectory folder;
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
};

TEST_F(SettingsCloudTest, TheFirstOrdinaryRunWithAFolderKeepsTwelveHexDigitsForTheNext) {
    chooseFolder();
    // Shows that the id found below was made by this run and not there before.
    EXPECT_FALSE(defaults->value("VelmoSettingsSyncDevice").has_value());
    const SettingsCloud first = make(LaunchOptions{});
    ASSERT_NE(first.sync, nullptr);
    ASSERT_NE(first.settings, nullptr);
    // No store was passed, so the settings target alone was enough for an engine.
    EXPECT_EQ(first.store, nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<DirectoryKeyValueStore>(first.cloud), nullptr);
    EXPECT_TRUE(std::regex_match(first.device, std::regex("[0-9a-f]{12}"))) << first.device;
    EXPECT_EQ(defaults->value("VelmoSettingsSyncDevice"), nlohmann::json(first.device));

    // An id made anew would be random, so equal ids mean the second run read the stored one.
    EXPECT_EQ(make(LaunchOptions{}).device, first.device);
}

TEST_F(SettingsCloudTest, AnotherStoredDeviceIdIsUsedAsItIs) {
    chooseFolder();
    defaults->setValue("VelmoSettingsSyncDevice", "Studio-Laptop");
    // The capitals and the dash would not survive if the id were brought into the twelve-digit
    // form.
    EXPECT_EQ(make(LaunchOptions{}).device, "Studio-Laptop");
}

TEST_F(SettingsCloudTest, NoFolderMeansNoEngineAndTheSettingsStayInTheDefaults) {
    const SettingsCloud off = make(LaunchOptions{}, Store::inMemory());
    EXPECT_EQ(off.sync, nullptr);
    EXPECT_EQ(off.cloud, nullptr);
    EXPECT_FALSE(defaults->value("VelmoSettingsSyncDevice").has_value());
    // The targets are there for a folder chosen later; the settings are kept in the defaults.
    EXPECT_NE(off.store, nullptr);
    ASSERT_NE(off.settings, nullptr);
    (void)off.settings->loadSynced();
    off.settings->saveSynced({.signatures = {{"ann@example.com", "Ann"}}});
    // Read back through a separate storage over the same defaults, so the signature must have
    // reached them and not just the cloud storage's memory.
    EXPECT_EQ(DefaultsSettingsStorage(defaults).loadSynced().signatures.at("ann@example.com"), "Ann");

    // A folder the store refuses (a file) turns sync off as well.
    defaults->setValue("settings.syncFolder", folder.file("not-a-folder").string());
    // The file is written before make() runs, so the named path exists but is not a directory.
    std::ofstream(folder.file("not-a-folder")) << "x";
    EXPECT_EQ(make(LaunchOptions{}).sync, nullptr);
}

// A folder chosen while the run goes on is synced at once: the engine over the last folder stops
// and one over the new folder writes the settings there, then none once sync is stopped.
TEST_F(SettingsCloudTest, AFolderChosenLaterTakesOverWithoutARestart) {
    SettingsCloud cloud = make(LaunchOptions{});
    ASSERT_EQ(cloud.sync, nullptr);
    ASSERT_NE(cloud.settings, nullptr);
    (void)cloud.settings->loadSynced();
    // Saved while there is no engine, so the first one has to find this signature in its target
    // and not through a change it was told of.
    cloud.settings->saveSynced({.signatures = {{"ann@example.com", "Ann"}}});
    // A key is a directory, and each device writes its own file in it. The device id is read at
    // each call through the reference, since it is empty until a folder has been followed.
    const auto written = [&](const std::filesystem::path& root, const std::string& address) {
        const std::string key = SettingsSyncKey::key("address." + SettingsSyncKey::entryKey(address));
        return std::filesystem::exists(root / "velmo-cloud" / "v1" / "kv" / key / (cloud.device + ".json"));
    };
    // A full round after the engine's first: what the settings hold is in its folder then.
    const auto synced = [&cloud] { blockOn(AsyncRuntime::shared().workers(), cloud.sync->syncNow()); };

    chooseFolder();
    cloud.followChosenFolder();
    ASSERT_NE(std::dynamic_pointer_cast<DirectoryKeyValueStore>(cloud.cloud), nullptr);
    ASSERT_NE(cloud.sync, nullptr);
    // The helper holds the session by reference and so runs a round on whichever engine is
    // current, here the first and later the second.
    synced();
    EXPECT_TRUE(written(folder.path(), "ann@example.com"));

    TemporaryDirectory second;
    defaults->setValue("settings.syncFolder", second.path().string());
    // Holding the first engine keeps its address from being reused, so the comparison below means
    // something, and lets the test wait for its queue further down.
    const auto first = cloud.sync;
    cloud.followChosenFolder();
    ASSERT_NE(cloud.sync, nullptr);
    EXPECT_NE(cloud.sync, first);
    synced();
    // Nothing was edited since the switch, so the new engine wrote out what the settings already
    // held.
    EXPECT_TRUE(written(second.path(), "ann@example.com"));
    // Later edits go to the new folder alone.
    (void)cloud.settings->loadSynced();
    cloud.settings->saveSynced({.signatures = {{"ann@example.com", "Ann"}, {"bo@example.com", "Bo"}}});
    synced();
    EXPECT_TRUE(written(second.path(), "bo@example.com"));
    // The old engine may still have had jobs queued when it was stopped. Waiting for them first
    // means that the missing file is not just one still to come.
    blockOn(AsyncRuntime::shared().workers(), first->waitForQueue());
    EXPECT_FALSE(written(folder.path(), "bo@example.com"));

    defaults->removeValue("settings.syncFolder");
    // With no folder named, the call still has to drop the engine and the cloud of the second
    // folder.
    cloud.followChosenFolder();
    EXPECT_EQ(cloud.sync, nullptr);
    EXPECT_EQ(cloud.cloud, nullptr);
}

// What this computer writes to the folder it reads first when it opens the folder again, wherever
// the folder's own order puts those keys among another device's.
TEST_F(SettingsCloudTest, KnowsEveryKeyItsTargetsWrite) {
    Store store = Store::inMemory();
    blockOn(AsyncRuntime::shared().workers(), store.write([](Connection& db) {
        // The address is stored in mixed case while the keys below are made from lower case, so
        // the test also needs the two spellings to lead to the same key.
        db.execute("INSERT INTO account (id, email, sync_state) VALUES ('a1', 'Ann@Example.com', 'idle')");
    }));
    chooseFolder();
    SettingsCloud cloud = make(LaunchOptions{}, store);
    ASSERT_NE(cloud.sync, nullptr);
    ASSERT_NE(cloud.settings, nullptr);
    (void)cloud.settings->loadSynced();
    cloud.settings->saveSynced({.signatures = {{"ann@example.com", "Ann"}}});
    blockOn(AsyncRuntime::shared().workers(), cloud.sync->syncNow());

    std::set<std::string> written;
    // Directory names are the keys; only those holding this device's own file count as written by
    // it.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path() / "velmo-cloud" / "v1" / "kv")) {
        if (std::filesystem::exists(entry.path() / (cloud.device + ".json"))) written.insert(entry.path().filename());
    }
    // Without this the loop below would pass on an empty set.
    EXPECT_TRUE(written.contains(SettingsSyncKey::key("address." + SettingsSyncKey::entryKey("ann@example.com"))));
    const auto known = cloud.knownKeys();
    // Checked in one direction only, as the known keys may include documents that were not
    // written.
    for (const auto& key : written) EXPECT_NE(std::find(known.begin(), known.end(), key), known.end()) << key;
    // An account's documents are known before it has written any.
    const std::string labels = SettingsSyncKey::key("labels." + SettingsSyncKey::entryKey("ann@example.com"));
    EXPECT_NE(std::find(known.begin(), known.end(), labels), known.end());
}

TEST_F(SettingsCloudTest, AScriptedRunSyncsInItsOwnCloudAndNeverTouchesTheMirrorKey) {
    // A folder is named on purpose: the cloud in memory below shows that a scripted run passes it
    // over.
    chooseFolder();
    const SettingsCloud cloud = make(scripted(), Store::inMemory());
    ASSERT_NE(cloud.sync, nullptr);
    ASSERT_NE(cloud.store, nullptr);
    ASSERT_NE(cloud.settings, nullptr);
    // The pattern is a version 4 UUID in capitals: its third group starts with 4, its fourth with
    // 8, 9, A or B.
    EXPECT_TRUE(std::regex_match(cloud.device, std::regex("scripted-[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}")))
        << cloud.device;
    const auto memory = std::dynamic_pointer_cast<InMemoryKeyValueStore>(cloud.cloud);
    ASSERT_NE(memory, nullptr);
    // Both runs share the defaults, so differing ids show that a scripted id is not kept for the
    // next run.
    EXPECT_NE(make(scripted()).device, cloud.device);

    (void)cloud.settings->loadSynced();
    cloud.settings->saveSynced({.signatures = {{"ann@example.com", "Ann"}}});
    blockOn(AsyncRuntime::shared().workers(), cloud.sync->syncNow());
    EXPECT_TRUE(memory->data(SettingsSyncKey::key("address." + SettingsSyncKey::entryKey("ann@example.com"))).has_value());
    // Checked after a save and a full round, so that it covers those steps as well as make().
    EXPECT_FALSE(defaults->value("settings.syncMirror").has_value());
    EXPECT_FALSE(defaults->value("VelmoSettingsSyncDevice").has_value());
}

TEST_F(SettingsCloudTest, AFixtureOrAForcedDensityGivesNoSettingsTarget) {
    chooseFolder();
    LaunchOptions fixture;
    fixture.settingsFixture = SettingsFixture::fresh;
    LaunchOptions dense;
    dense.density = Layout::RowDensity::compact;
    for (const LaunchOptions& options : {fixture, dense}) {
        // The mail database's target is enough for an engine by itself.
        const SettingsCloud withStore = make(options, Store::inMemory());
        EXPECT_NE(withStore.sync, nullptr);
        EXPECT_NE(withStore.store, nullptr);
        EXPECT_EQ(withStore.settings, nullptr);

        // With the settings target ruled out and no store there is no target left, so make() gives
        // up sync although a folder is chosen.
        const SettingsCloud without = make(options);
        EXPECT_EQ(without.sync, nullptr);
        EXPECT_EQ(without.cloud, nullptr);
    }
}

TEST_F(SettingsCloudTest, TheClockRoundsToTheNearestMillisecond) {
    using namespace std::chrono;
    // 1500 microseconds lie halfway and go up to 2, while 1499 go down to 1. The long value has
    // the same half at about 1.77 trillion milliseconds, where a double still resolves less than a
    // thousandth.
    for (const auto& [micros, millis] : std::vector<std::pair<std::int64_t, std::int64_t>>{
             {1'500, 2}, {1'499, 1}, {1'767'225'600'000'500, 1'767'225'600'001}, {0, 0}}) {
        EXPECT_EQ(SettingsCloud::milliseconds(WallTime(microseconds(micros))), millis) << micros;
    }
}

}  // namespace
}  // namespace velmo

/*
 * Runs the same typed tests on the in-memory storage and on the one over a defaults file, so both
 * keep one contract: defaults while empty, two independent records, and a change stream that ends
 * at once. The plain tests after them cover what belongs to one kind, such as stored keys,
 * unusable values and forced save failures. The record builders give equal values at every call,
 * so a loaded record can be compared with a freshly built one.
 */
#include "ui/settings/settings_storage.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <limits>
#include <memory>

#include "platform/async/manual_main_executor.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/files/temporary_directory.hpp"
#include "ui/settings/defaults_settings_storage.hpp"
#include "ui/settings/in_memory_settings_storage.hpp"

namespace velmo {
namespace {

DeviceSettings storedDeviceSettings() {
    DeviceSettings settings;
    settings.appIcon = AppIconSetting::daily;
    settings.hidesFromScreenSharing = true;
    settings.imageSenders = {"ann@example.com"};
    settings.sidebar = WindowLayout::Sidebar::compact;
    // The fraction in the list width makes a storage that rounds widths fail the comparison.
    settings.columns = {.sidebar = 220, .list = 360.5};
    settings.dictationLanguages = {{"composer", "de"}};
    settings.whatsNewSeenVersion = "3.1";
    return settings;
}

SyncedSettings storedSyncedSettings() {
    return {.signatures = {{"ann@example.com", "Ann"}}, .accountNames = {{"ann@example.com", "Work"}}, .asksForReadReceipts = true};
}

// Both types under test call their member `storage`, the one name the fixture template relies on.
struct InMemoryStorageUnderTest {
    InMemorySettingsStorage storage;
};

// Members stand in order of need: the file lies in the folder, and the storage works through the
// defaults. They are destroyed in reverse, so the folder goes last.
struct DefaultsFileStorageUnderTest {
    TemporaryDirectory folder;
    std::shared_ptr<DefaultsFile> defaults = std::make_shared<DefaultsFile>(folder.file("defaults.json"));
    DefaultsSettingsStorage storage{defaults};
};

template <class UnderTest>
class SettingsStorageContract : public ::testing::Test {
protected:
    // Handing out the base class keeps the typed tests to the interface that both kinds share.
    SettingsStorage& storage() { return made_.storage; }

private:
    // GoogleTest makes a new fixture for each test, so each one starts with nothing stored.
    UnderTest made_;
};

using Storages = ::testing::Types<InMemoryStorageUnderTest, DefaultsFileStorageUnderTest>;
TYPED_TEST_SUITE(SettingsStorageContract, Storages);

TYPED_TEST(SettingsStorageContract, LoadsTheDefaultsWhileNothingIsStored) {
    // The fixture is a dependent base class here, so its members are found only through `this->`.
    EXPECT_EQ(this->storage().loadDevice(), DeviceSettings());
    EXPECT_EQ(this->storage().loadSynced(), SyncedSettings());
}

TYPED_TEST(SettingsStorageContract, LoadsEachRecordAsLastSaved) {
    this->storage().saveDevice(storedDeviceSettings());
    this->storage().saveSynced(storedSyncedSettings());
    EXPECT_EQ(this->storage().loadDevice(), storedDeviceSettings());
    EXPECT_EQ(this->storage().loadSynced(), storedSyncedSettings());

    // Saving the defaults over a filled record shows that a save replaces it whole and does not
    // merge, and that the synced record is left alone.
    this->storage().saveDevice(DeviceSettings());
    EXPECT_EQ(this->storage().loadDevice(), DeviceSettings());
    EXPECT_EQ(this->storage().loadSynced(), storedSyncedSettings());
}

TYPED_TEST(SettingsStorageContract, HearsOfNoSyncedChangesAndEndsAtOnce) {
    ManualMainExecutor main;
    auto changes = this->storage().syncedChanges();
    EXPECT_EQ(main.run(changes.next()), std::nullopt);
}

TEST(DefaultsSettingsStorage, KeepsEachRecordAsAnObjectUnderItsKey) {
    auto defaults = std::make_shared<InMemoryUserDefaults>();
    DefaultsSettingsStorage storage(defaults);
    storage.saveDevice(storedDeviceSettings());
    storage.saveSynced(storedSyncedSettings());
    // Compares with the record's own JSON form, so this pins the key and the nesting, not the
    // field names.
    EXPECT_EQ(defaults->value("settings.device"), nlohmann::json(storedDeviceSettings()));
    EXPECT_EQ(defaults->value("settings.synced"), nlohmann::json(storedSyncedSettings()));
}

TEST(DefaultsSettingsStorage, AStoredValueThatIsNoObjectGivesTheDefaultsAndStaysUntilTheNextSave) {
    auto defaults = std::make_shared<InMemoryUserDefaults>();
    defaults->setValue("settings.device", "appearance=dark");
    // Like the string above, an array is valid JSON but no object, so neither value can be read as
    // a record.
    defaults->setValue("settings.synced", nlohmann::json::array({1, 2}));
    DefaultsSettingsStorage storage(defaults);

    EXPECT_EQ(storage.loadDevice(), DeviceSettings());
    EXPECT_EQ(storage.loadSynced(), SyncedSettings());
    // Loading must only read: falling back to the defaults may not remove or overwrite the value
    // it could not use.
    EXPECT_EQ(defaults->value("settings.device"), nlohmann::json("appearance=dark"));

    storage.saveDevice(storedDeviceSettings());
    EXPECT_EQ(storage.loadDevice(), storedDeviceSettings());
    // Saving one record replaces the value under its own key only; the unusable synced value is
    // still there.
    EXPECT_EQ(defaults->value("settings.synced"), nlohmann::json::array({1, 2}));
}

TEST(DefaultsSettingsStorage, RefusesAWidthThatIsNotFiniteAndKeepsWhatWasStored) {
    TemporaryDirectory folder;
    DefaultsSettingsStorage storage(std::make_shared<DefaultsFile>(folder.file("defaults.json")));
    storage.saveDevice(storedDeviceSettings());
    for (const double width : {std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(width);
        auto unwritable = DeviceSettings();
        unwritable.columns.list = width;
        // The JSON library writes a number that is not finite as null, which would lose the width
        // without an error. The save has to refuse before it replaces anything, so the record from
        // before the loop still loads.
        EXPECT_THROW(storage.saveDevice(unwritable), SettingsStorageError);
        EXPECT_EQ(storage.loadDevice(), storedDeviceSettings());
    }
}

TEST(InMemorySettingsStorage, WhileFailingToSaveKeepsItsValuesAndSavesAgainOnceCleared) {
    // The last argument makes saves fail from the start, while the two records passed in are still
    // what it loads.
    InMemorySettingsStorage storage(storedDeviceSettings(), storedSyncedSettings(), true);
    EXPECT_TRUE(storage.failsToSave());
    EXPECT_THROW(storage.saveDevice(DeviceSettings()), SettingsStorageError);
    EXPECT_THROW(storage.saveSynced(SyncedSettings()), SettingsStorageError);
    EXPECT_EQ(storage.loadDevice(), storedDeviceSettings());
    EXPECT_EQ(storage.loadSynced(), storedSyncedSettings());

    storage.setFailsToSave(false);
    storage.saveDevice(DeviceSettings());
    storage.saveSynced(SyncedSettings());
    EXPECT_EQ(storage.loadDevice(), DeviceSettings());
    EXPECT_EQ(storage.loadSynced(), SyncedSettings());
}

}  // namespace
}  // namespace velmo

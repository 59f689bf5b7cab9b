/*
 * Checks that a change to the device settings reaches the storage once, that a change without
 * effect does not reach it, and that a failed save leaves the old value in place. The model saves
 * into a counting wrapper, which forwards to an in-memory storage or, in one test, to one that
 * writes through user defaults. Tests therefore compare three things: the model's value, what the
 * inner storage loads back, and the number of saves. The user's languages come from a map that a
 * test can replace between two reads.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/async/manual_main_executor.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "ui/settings/defaults_settings_storage.hpp"
#include "ui/settings/in_memory_settings_storage.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {
namespace {

using DeviceFailure = SettingsModel::Failure;

// A storage that counts the saves it is asked for, whether they succeed or not.
class CountedSaves final : public SettingsStorage {
public:
    explicit CountedSaves(std::shared_ptr<SettingsStorage> inner) : inner(std::move(inner)) {}

    DeviceSettings loadDevice() override { return inner->loadDevice(); }
    void saveDevice(const DeviceSettings& settings) override {
        // Counted before forwarding, so a save that throws is counted too.
        ++deviceSaves;
        inner->saveDevice(settings);
    }
    SyncedSettings loadSynced() override { return inner->loadSynced(); }
    void saveSynced(const SyncedSettings& settings) override { inner->saveSynced(settings); }

    // Public so that a test can exchange the storage behind the model after the model was built;
    // the model was handed the wrapper, not this object.
    std::shared_ptr<SettingsStorage> inner;
    int deviceSaves = 0;
};

struct DeviceChangesTest : ::testing::Test {
    ManualMainExecutor main;
    std::shared_ptr<InMemorySettingsStorage> memory = std::make_shared<InMemorySettingsStorage>();
    std::shared_ptr<CountedSaves> storage = std::make_shared<CountedSaves>(memory);
    // The environment the model reads the user's languages from.
    std::map<std::string, std::string> environment;
    std::vector<std::string> spoken;
    // Declared last because its initializer uses storage and main, and members are initialized in
    // order of declaration. It is also destroyed first, while the environment and spoken that its
    // callbacks reach through this still exist.
    std::shared_ptr<SettingsModel> settings = SettingsModel::make({
        .storage = storage,
        .main = main.executor(),
        .preferredLanguages =
            [this] {
                // The lookup reads the map at the time of the call, so assigning a new environment
                // affects the next read without building another model.
                return preferredLanguages([this](const char* name) -> std::optional<std::string> {
                    const auto found = environment.find(name);
                    if (found == environment.end()) return std::nullopt;
                    return found->second;
                });
            },
    });

    DeviceChangesTest() {
        settings->setAnnounce([this](std::string text) { spoken.push_back(std::move(text)); });
    }
};

TEST_F(DeviceChangesTest, AFailedSaveKeepsTheOldValueUntilASaveSucceeds) {
    memory->setFailsToSave(true);
    settings->setPlaysSounds(false);
    // The new value is published only after a save succeeds, so the model still answers true.
    EXPECT_TRUE(settings->playsSounds());
    EXPECT_EQ(settings->failure().get(), DeviceFailure::save);
    settings->setPlaysSounds(false);
    // The value never became false, so the second call is a real change again and asks the storage
    // once more. The failure was already set, which is why the notice is spoken only once.
    EXPECT_EQ(storage->deviceSaves, 2);
    EXPECT_EQ(spoken, std::vector<std::string>{"Couldn’t save that change. Try again."});

    // The value it already has saves nothing and leaves the notice.
    settings->setPlaysSounds(true);
    EXPECT_EQ(storage->deviceSaves, 2);
    EXPECT_EQ(settings->failure().get(), DeviceFailure::save);

    memory->setFailsToSave(false);
    // The same change as before now goes through, and its success is what removes the notice.
    settings->setPlaysSounds(false);
    EXPECT_FALSE(settings->playsSounds());
    EXPECT_FALSE(memory->loadDevice().playsSounds);
    EXPECT_EQ(settings->failure().get(), std::nullopt);

    // Another failure that replaced the save failure stays after a successful save.
    settings->failure().set(DeviceFailure::memory);
    // This save succeeds while the failure holds another kind, so changeDevice must leave it
    // alone.
    settings->setPlaysHaptics(false);
    EXPECT_FALSE(memory->loadDevice().playsHaptics);
    EXPECT_EQ(settings->failure().get(), DeviceFailure::memory);
}

TEST_F(DeviceChangesTest, EachChangeSavesTheWholeRecordOnceAndReadsBackThroughTheDefaults) {
    // Through the JSON of user defaults, so each change also survives the next load.
    const auto stored = std::make_shared<DefaultsSettingsStorage>(std::make_shared<InMemoryUserDefaults>());
    // Saves still pass through the counter, but from here they land in the storage that can be
    // read back.
    storage->inner = stored;
    const struct {
        const char* name;
        std::function<void(SettingsModel&)> change;
        std::function<void(DeviceSettings&)> expected;
    } cases[] = {
        {"appearance", [](auto& s) { s.setAppearance(AppearanceSetting::dark); },
         [](auto& d) { d.appearance = AppearanceSetting::dark; }},
        {"app icon", [](auto& s) { s.setAppIcon(AppIconSetting::stampBlack); },
         [](auto& d) { d.appIcon = AppIconSetting::stampBlack; }},
        {"row density", [](auto& s) { s.setRowDensity(Layout::RowDensity::compact); },
         [](auto& d) { d.rowDensity = Layout::RowDensity::compact; }},
        {"list beside thread", [](auto& s) { s.setShowsListBesideThread(false); },
         [](auto& d) { d.showsListBesideThread = false; }},
        {"swipes", [](auto& s) { s.setSwipesOnRows(false); }, [](auto& d) { d.swipesOnRows = false; }},
        {"remote images", [](auto& s) { s.setLoadsRemoteImages(true); }, [](auto& d) { d.loadsRemoteImages = true; }},
        {"screen sharing keeps its default's mark", [](auto& s) { s.setHidesFromScreenSharing(true); },
         [](auto& d) { d.hidesFromScreenSharing = true; }},
        {"update checks", [](auto& s) { s.setChecksForUpdates(false); }, [](auto& d) { d.checksForUpdates = false; }},
        {"writing help", [](auto& s) { s.setWritingHelpEnabled(false); },
         [](auto& d) { d.isWritingHelpEnabled = false; }},
        {"what's new", [](auto& s) { s.setWhatsNewSeenVersion("1.4.2"); },
         [](auto& d) { d.whatsNewSeenVersion = "1.4.2"; }},
        {"the same sidebar with a new list width, in one save",
         [](auto& s) { s.setWindowLayout(std::nullopt, {std::nullopt, 420}); },
         [](auto& d) { d.columns = {std::nullopt, 420}; }},
        {"a disclosure key differing only in case", [](auto& s) { s.markWritingHelpDisclosed("Relay"); },
         [](auto& d) { d.writingHelpDisclosed = {"relay", "Relay"}; }},
    };
    // Each case pairs a model call with the same edit made directly on a record. Comparing whole
    // records also catches a setter that touches a field besides its own.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceSettings start;
        // One key is listed from the start, so the disclosure case shows that "Relay" is appended
        // after "relay" and does not replace it.
        start.writingHelpDisclosed = {"relay"};
        // Written to the inner storage, past the counter, and then set in the model. Both must
        // start from the same record, or a case would inherit the changes of the one before it.
        stored->saveDevice(start);
        settings->device().set(start);
        // Reset for each case, so that the expected count is 1 whatever ran earlier.
        storage->deviceSaves = 0;
        c.change(*settings);
        DeviceSettings expected = start;
        c.expected(expected);
        EXPECT_EQ(settings->device().get(), expected);
        // The loaded record must match as well; a field lost in storing would show here although
        // the model's own value is right.
        EXPECT_EQ(stored->loadDevice(), expected);
        EXPECT_EQ(storage->deviceSaves, 1);
        // The same change again saves nothing.
        c.change(*settings);
        EXPECT_EQ(storage->deviceSaves, 1);
    }
    EXPECT_TRUE(settings->hasDisclosedWritingHelp("Relay"));
    // Keys are compared exactly, so a spelling that was never marked does not count as disclosed.
    EXPECT_FALSE(settings->hasDisclosedWritingHelp("RELAY"));
    EXPECT_EQ(SettingsModel::screenSharingSelfNote, "Also hides Velmo from your own screenshots.");
}

TEST_F(DeviceChangesTest, ImageSendersAreKeptNormalizedAndOnce) {
    // Surrounding white space is dropped and the case lowered before the address is stored.
    settings->allowRemoteImages(" Ann@Example.COM\n");
    EXPECT_EQ(memory->loadDevice().imageSenders, std::vector<std::string>{"ann@example.com"});
    settings->allowRemoteImages("ann@example.com");
    settings->allowRemoteImages(" \t ");
    // Three calls, one save: the second address is already listed, and the third is only white
    // space and normalizes to empty.
    EXPECT_EQ(storage->deviceSaves, 1);
    settings->allowRemoteImages("bob@example.com");
    EXPECT_EQ(settings->device()->imageSenders, (std::vector<std::string>{"ann@example.com", "bob@example.com"}));
    EXPECT_EQ(settings->remoteImagePermissions(),
              RemoteImagePermissions({}, {"ann@example.com", "bob@example.com"}));

    const struct {
        const char* name;
        std::optional<std::string> sender;
        bool allows;
    } cases[] = {
        {"a listed sender in another case", "ANN@example.Com", true},
        {"a sender not listed", "cy@example.com", false},
        {"no sender", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The sender is handed on as written, so the first case shows that the permissions
        // themselves match without regard to case. The message ID stays the same, which leaves the
        // sender as the only difference.
        EXPECT_EQ(settings->allowsRemoteImages("m1", c.sender), c.allows);
    }

    settings->disallowRemoteImages("  ANN@EXAMPLE.COM ");
    EXPECT_EQ(memory->loadDevice().imageSenders, std::vector<std::string>{"bob@example.com"});
    settings->disallowRemoteImages("ann@example.com");
    // Adding Ann, adding Bob and removing Ann make three; removing Ann again finds nothing to
    // erase.
    EXPECT_EQ(storage->deviceSaves, 3);

    settings->setLoadsRemoteImages(true);
    EXPECT_TRUE(settings->allowsRemoteImages("m1", std::nullopt));
}

TEST_F(DeviceChangesTest, AnAccountsDictationLanguageWinsOverTheUsersLanguages) {
    environment = {{"LANGUAGE", "fr:de"}, {"LANG", "en_US.UTF-8"}};
    // LANGUAGE goes before LANG, and its "fr" is passed over for the next entry, "de".
    EXPECT_EQ(settings->dictationLanguage(std::nullopt), DictationLanguage::german);
    settings->setDictationLanguage(DictationLanguage::german, "1");
    // The map holds the language's raw code under the account's ID, not the enum value.
    EXPECT_EQ(memory->loadDevice().dictationLanguages, (std::map<std::string, std::string>{{"1", "de"}}));

    environment = {{"LANG", "C"}};
    // Account "1" keeps its stored choice although the environment no longer names German; "2" has
    // no entry and follows the environment.
    EXPECT_EQ(settings->dictationLanguage("1"), DictationLanguage::german);
    EXPECT_EQ(settings->dictationLanguage("2"), DictationLanguage::english);
    EXPECT_EQ(settings->dictationLanguage(std::nullopt), DictationLanguage::english);

    // An existing entry is replaced; without an account nothing is stored.
    settings->setDictationLanguage(DictationLanguage::english, "1");
    settings->setDictationLanguage(DictationLanguage::german, std::nullopt);
    EXPECT_EQ(memory->loadDevice().dictationLanguages, (std::map<std::string, std::string>{{"1", "en"}}));
    // German and then English for "1" are the two saves; the call without an account returns
    // before changeDevice.
    EXPECT_EQ(storage->deviceSaves, 2);

    // A code this build does not speak follows the user's languages.
    settings->device().edit([](DeviceSettings& device) { device.dictationLanguages["3"] = "fr"; });
    // The entry "fr" is found but does not convert to a language, so the read goes on to the
    // environment, where "de_CH" gives German despite its region.
    environment = {{"LC_MESSAGES", "de_CH"}};
    EXPECT_EQ(settings->dictationLanguage("3"), DictationLanguage::german);
}

}  // namespace
}  // namespace velmo

/*
 * Runs one set of typed tests against three kinds of NotificationStorage, then tests what is
 * particular to the in-memory and the defaults-backed storage. The typed tests get their storages
 * from a maker object held by the fixture, so a maker's folder outlives the storages a test makes
 * from it. The defaults tests also reach past the storage to the JSON under its keys, to check the
 * stored form or to plant damaged values before a load. Expected values come from chosenSettings
 * and keptState, which build an equal value on every call.
 */
#include "core/notifications/notification_storage.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/notifications/defaults_notification_storage.hpp"
#include "core/notifications/in_memory_notification_storage.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/log/log_capture.hpp"

namespace velmo {
namespace {

// Differs from the defaults in several fields and holds both a filled and an empty space entry, so
// a load that fell back to the defaults cannot pass for it.
NotificationSettings chosenSettings() {
    NotificationSettings settings;
    settings.showsContent = false;
    settings.playsSound = true;
    settings.badge = NotificationSettings::Badge::none;
    settings.spaces["work"] = {.stacks = {Stack::mustSee, Stack::fyi}};
    settings.spaces["quiet"] = {};
    settings.notifiesFollowUp = false;
    return settings;
}

// Puts an entry in floors, decided, posted and summaries and moves both permission fields off
// their initial values, so a part lost in storing shows up as an inequality.
NotificationState keptState() {
    NotificationState state;
    // The times rise in steps of 100'000: the floor, then the decided time and the equal lastDate,
    // then postedAt. Swapping the floor or postedAt with another of them would break the
    // comparison.
    state.ledger.floors["a"] = Timestamp{1'768'464'000'000};
    state.ledger.decided[{"a", "t1"}] = Timestamp{1'768'464'100'000};
    state.ledger.posted[{"a", "t1"}] = {.lastDate = Timestamp{1'768'464'100'000},
                                        .postedAt = Timestamp{1'768'464'200'000},
                                        .withSummary = true};
    state.ledger.summaries["space/s"] = {
        .space = NotificationSpace{"s", "Work"}, .threads = {{"a", "t2"}, {"b", "t3"}}, .postedAt = Timestamp{7}};
    state.permission = {.answer = NotificationPermission::Answer::declinedInSystem, .saidWhereToTurnOn = true};
    return state;
}

// Each makes storages that share nothing with one another.
struct InMemoryStorages {
    std::unique_ptr<NotificationStorage> make() { return std::make_unique<InMemoryNotificationStorage>(); }
};

struct DefaultsFileStorages {
    TemporaryDirectory folder;
    int made = 0;
    std::unique_ptr<NotificationStorage> make() {
        // The counter gives every storage its own file: the first call uses defaults-1.json, the
        // second defaults-2.json. With one name for both, the storages would see each other's
        // saves.
        const auto path = folder.file("defaults-" + std::to_string(++made) + ".json");
        return std::make_unique<DefaultsNotificationStorage>(std::make_shared<DefaultsFile>(path));
    }
};

struct InMemoryDefaultsStorages {
    std::unique_ptr<NotificationStorage> make() {
        // The values live in the defaults object, so each storage needs a new one to stay
        // separate.
        return std::make_unique<DefaultsNotificationStorage>(std::make_shared<InMemoryUserDefaults>());
    }
};

template <class Storages>
class NotificationStorageContract : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so the maker and its file counter start afresh
    // every time.
    Storages storages;
};

using NotificationStorageKinds = ::testing::Types<InMemoryStorages, DefaultsFileStorages, InMemoryDefaultsStorages>;
// Each TYPED_TEST below runs once per listed type. A further implementation joins by adding a
// default-constructible type with a make() like those above.
TYPED_TEST_SUITE(NotificationStorageContract, NotificationStorageKinds);

TYPED_TEST(NotificationStorageContract, LoadsTheDefaultsAndTheInitialStateWhileNothingIsStored) {
    // The this-> is required: storages sits in a base class that depends on the template
    // parameter, where a plain name is not looked up.
    const auto storage = this->storages.make();
    EXPECT_EQ(storage->loadSettings(), NotificationSettings());
    EXPECT_EQ(storage->loadState(), NotificationState());
    // Spelled out field by field, because the comparison above would still hold if the default
    // permission itself changed.
    EXPECT_EQ(storage->loadState().permission,
              (NotificationPermission{.answer = NotificationPermission::Answer::notAsked, .saidWhereToTurnOn = false}));
}

TYPED_TEST(NotificationStorageContract, LoadsEachValueAsLastSaved) {
    const auto storage = this->storages.make();
    storage->saveSettings(chosenSettings());
    storage->saveState(keptState());
    EXPECT_EQ(storage->loadSettings(), chosenSettings());
    EXPECT_EQ(storage->loadState(), keptState());

    // This state has an empty ledger, so it also shows that a save replaces the whole earlier
    // value instead of merging into it. The settings saved before must stay untouched.
    storage->saveState(NotificationState{.permission = {.answer = NotificationPermission::Answer::offered}});
    EXPECT_EQ(storage->loadState(),
              NotificationState{.permission = {.answer = NotificationPermission::Answer::offered}});
    EXPECT_EQ(storage->loadSettings(), chosenSettings());
}

TYPED_TEST(NotificationStorageContract, TwoStoragesShareNothing) {
    const auto first = this->storages.make();
    const auto second = this->storages.make();
    first->saveSettings(chosenSettings());
    first->saveState(keptState());
    EXPECT_EQ(second->loadSettings(), NotificationSettings());
    EXPECT_EQ(second->loadState(), NotificationState());
    // The reverse direction: saving defaults into the second storage must not reset the first.
    second->saveSettings(NotificationSettings());
    EXPECT_EQ(first->loadSettings(), chosenSettings());
}

TYPED_TEST(NotificationStorageContract, EachLoadWhileOthersSaveGivesOneWholeSavedValue) {
    const auto storage = this->storages.make();
    // The saving lambda captures this reference, so the storage has to outlive both threads; the
    // joins below see to that.
    NotificationStorage& shared = *storage;
    NotificationSettings quiet;
    quiet.isEnabled = false;
    quiet.spaces["s"] = {.stacks = {Stack::low}};
    const NotificationState accepted{.permission = {.answer = NotificationPermission::Answer::accepted}};
    constexpr int kSaves = 40;
    const auto saving = [&shared](const NotificationSettings& settings, const NotificationState& state) {
        for (int i = 0; i < kSaves; ++i) {
            shared.saveSettings(settings);
            shared.saveState(state);
        }
    };
    // std::thread copies its arguments, so each thread saves from values of its own and the
    // storage is the only object they both change.
    std::thread first(saving, chosenSettings(), keptState());
    std::thread second(saving, quiet, accepted);
    // Mismatches are counted and judged after the joins. Leaving the test body earlier would
    // destroy joinable threads, which terminates the program.
    int torn = 0;
    // Makes 80 loads against 40 saves of each value per thread. A load may come before the first
    // save, so the default values count as whole too.
    for (int i = 0; i < 2 * kSaves; ++i) {
        const NotificationSettings settings = shared.loadSettings();
        const NotificationState state = shared.loadState();
        // Settings and state are judged apart, since they are saved by separate calls: settings
        // from one thread beside a state from the other is allowed.
        if (settings != chosenSettings() && settings != quiet && settings != NotificationSettings()) ++torn;
        if (state != keptState() && state != accepted && state != NotificationState()) ++torn;
    }
    first.join();
    second.join();
    EXPECT_EQ(torn, 0);
    // Both threads have finished saving by now, so the defaults are no longer a valid result;
    // which thread saved last is open.
    const NotificationSettings last = shared.loadSettings();
    EXPECT_TRUE(last == chosenSettings() || last == quiet);
}

TEST(InMemoryNotificationStorage, GivesTheValuesItWasMadeWithUntilTheFirstSave) {
    InMemoryNotificationStorage storage(chosenSettings(), keptState());
    EXPECT_EQ(storage.loadSettings(), chosenSettings());
    EXPECT_EQ(storage.loadState(), keptState());
    // Only the settings are saved, so the state given at construction must still be there
    // afterwards.
    storage.saveSettings(NotificationSettings());
    EXPECT_EQ(storage.loadSettings(), NotificationSettings());
    EXPECT_EQ(storage.loadState(), keptState());
}

class DefaultsNotificationStorageTest : public ::testing::Test {
protected:
    TemporaryDirectory folder;
    // The order of these members matters, as they are initialised in declaration order: the path
    // needs folder, and storage needs defaults. Tests use this pointer to read and replace the
    // JSON behind the storage.
    std::shared_ptr<DefaultsFile> defaults = std::make_shared<DefaultsFile>(folder.file("defaults.json"));
    DefaultsNotificationStorage storage{defaults};
};

TEST_F(DefaultsNotificationStorageTest, KeepsEachValueAsAnObjectUnderItsKey) {
    storage.saveSettings(chosenSettings());
    storage.saveState(keptState());
    EXPECT_EQ(defaults->value("notifications.settings"), nlohmann::json(chosenSettings()));
    EXPECT_EQ(defaults->value("notifications.state"), nlohmann::json(keptState()));
    // The two checks above build their expectation with the same to_json as the storage's types,
    // so a renamed key would pass them. This literal pins the stored key names and the answer's
    // raw text.
    EXPECT_EQ(defaults->value("notifications.state")->at("permission"),
              nlohmann::json::parse(R"({"answer": "declinedInSystem", "saidWhereToTurnOn": true})"));
}

TEST_F(DefaultsNotificationStorageTest, WritesTheSettingsKeysInTheOrderTheyAreDeclared) {
    storage.saveSettings(chosenSettings());
    // Reads the file's text itself, because parsing it into nlohmann::json would sort the keys and
    // hide their order.
    std::ifstream file(folder.file("defaults.json"), std::ios::binary);
    const std::string written{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    const std::size_t line = written.find("\"notifications.settings\": ");
    ASSERT_NE(line, std::string::npos) << written;
    // Every search starts at the settings entry, so an equal key name earlier in the file cannot
    // match. Each key must then stand after the one before it.
    std::size_t previous = line;
    for (const char* key : {"isEnabled", "showsContent", "playsSound", "badge", "spaces", "notifiesScheduledSend",
                            "notifiesSendFailure", "notifiesFollowUp", "notifiesTodos"}) {
        const std::size_t at = written.find("\"" + std::string(key) + "\":", line);
        EXPECT_GT(at, previous) << key << " in " << written;
        previous = at;
    }
    EXPECT_EQ(storage.loadSettings(), chosenSettings());
}

TEST_F(DefaultsNotificationStorageTest, AStateThatDoesNotReadWholeLoadsAsTheInitialState) {
    const struct {
        const char* name;
        std::function<void(nlohmann::json&)> damage;
    } cases[] = {
        {"no saidWhereToTurnOn", [](nlohmann::json& s) { s["permission"].erase("saidWhereToTurnOn"); }},
        {"an answer that names no case", [](nlohmann::json& s) { s["permission"]["answer"] = "maybe"; }},
        {"an answer in another letter case", [](nlohmann::json& s) { s["permission"]["answer"] = "Offered"; }},
        {"saidWhereToTurnOn as a number", [](nlohmann::json& s) { s["permission"]["saidWhereToTurnOn"] = 1; }},
        {"a ledger without its posted key", [](nlohmann::json& s) { s["ledger"].erase("posted"); }},
        {"no ledger", [](nlohmann::json& s) { s.erase("ledger"); }},
        {"a null permission", [](nlohmann::json& s) { s["permission"] = nullptr; }},
        {"a number", [](nlohmann::json& s) { s = 42; }},
        {"a text holding the state", [](nlohmann::json& s) { s = s.dump(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts from a state that reads well, so the one change made by the row is the sole cause
        // of the fallback.
        nlohmann::json stored = keptState();
        c.damage(stored);
        defaults->setValue("notifications.state", stored);
        EXPECT_EQ(storage.loadState(), NotificationState());
        // Loading must leave the stored value as it is, even when it cannot be read.
        EXPECT_EQ(defaults->value("notifications.state"), stored);
    }
}

TEST_F(DefaultsNotificationStorageTest, SettingsThatAreNoObjectLoadAsTheDefaults) {
    // The second value is a string that holds valid settings as JSON text. It still loads as the
    // defaults: a stored string is not parsed again.
    for (const nlohmann::json& stored : {nlohmann::json(7), nlohmann::json(nlohmann::json(chosenSettings()).dump()),
                                         nlohmann::json::array({false})}) {
        SCOPED_TRACE(stored.dump());
        defaults->setValue("notifications.settings", stored);
        EXPECT_EQ(storage.loadSettings(), NotificationSettings());
        EXPECT_EQ(defaults->value("notifications.settings"), stored);
    }
}

// Decoding NotificationSettings directly fails as a whole on one bad field, but the storage saves
// what it can. In the first row, showsContent stays false beside the damaged space "x"; falling
// back to all defaults would turn content on again.
TEST_F(DefaultsNotificationStorageTest, SettingsThatDoNotReadWholeKeepEveryFieldThatReads) {
    const struct {
        const char* name;
        const char* stored;
        std::function<void(NotificationSettings&)> expected;
        // The settings the log must name, with a space entry written as a path such as "spaces.b".
        std::vector<std::string> unreadable;
    } cases[] = {
        {"hidden content beside a damaged space", R"({"isEnabled": false, "showsContent": false, "spaces": {"x": {}}})",
         [](NotificationSettings& s) {
             s.isEnabled = false;
             s.showsContent = false;
         },
         {"spaces.x"}},
        {"spaces beside damaged ones",
         R"({"spaces": {"a": {"stacks": ["fyi"]}, "b": {"stacks": ["nope"]}, "c": {"stacks": []}, "d": 3}})",
         [](NotificationSettings& s) {
             // "b" names no known stack and "d" is a number, so both are dropped, while "a" and
             // "c" stay. A dropped space has no entry and so gets the default stacks again; "c"
             // keeps its empty set and stays mute.
             s.spaces["a"] = {.stacks = {Stack::fyi}};
             s.spaces["c"] = {};
         },
         {"spaces.b", "spaces.d"}},
        {"spaces that are no object", R"({"spaces": ["a"], "playsSound": true})",
         [](NotificationSettings& s) { s.playsSound = true; }, {"spaces"}},
        {"an unknown badge", R"({"badge": "x", "playsSound": true, "spaces": {"w": {"stacks": ["low"]}}})",
         [](NotificationSettings& s) {
             s.playsSound = true;
             s.spaces["w"] = {.stacks = {Stack::low}};
         },
         {"badge"}},
        {"switches of the wrong kind", R"({"isEnabled": "no", "notifiesTodos": false, "notifiesSendFailure": 0})",
         [](NotificationSettings& s) { s.notifiesTodos = false; }, {"isEnabled", "notifiesSendFailure"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        defaults->setValue("notifications.settings", nlohmann::json::parse(c.stored));
        // A new capture for each row keeps the messages of earlier rows out of the count below.
        LogCapture log;
        NotificationSettings expected;
        c.expected(expected);
        EXPECT_EQ(storage.loadSettings(), expected);
        const auto messages = log.messages();
        for (const std::string& key : c.unreadable) {
            EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [&](const std::string& message) {
                return message.find("setting " + key + " could not be read") != std::string::npos;
            })) << key;
        }
        // Together with the search above, this allows one message for each unreadable setting and
        // none for those that were read.
        EXPECT_EQ(messages.size(), c.unreadable.size());
    }
}

TEST_F(DefaultsNotificationStorageTest, KeepsWhatWasStoredWhenAValueCannotBeWrittenAsText) {
    storage.saveSettings(chosenSettings());
    storage.saveState(keptState());

    NotificationSettings unwritable = chosenSettings();
    // These bytes are not valid UTF-8, and nlohmann's dump throws on such text by default.
    // saveSettings is noexcept, so the error has to be handled inside it; let out, it would end
    // the program.
    unwritable.spaces["\xff\xfe"] = {};
    storage.saveSettings(unwritable);
    NotificationState unwritableState = keptState();
    // The byte c3 opens a two-byte UTF-8 sequence that has no second byte here, so this state
    // cannot be written as text either.
    unwritableState.ledger.decided[{"a", "\xc3"}] = Timestamp{1};
    storage.saveState(unwritableState);

    // A save that fails is dropped whole: both loads give the values of the first saves, not
    // defaults and not a part of the later ones.
    EXPECT_EQ(storage.loadSettings(), chosenSettings());
    EXPECT_EQ(storage.loadState(), keptState());
}

}  // namespace
}  // namespace velmo

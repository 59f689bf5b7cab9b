/*
 * Checks how the onboarding state survives being written to a defaults file and read back, and
 * what happens when the stored value is damaged. The fixture gives each test its own folder and
 * file, and the tests either save through a storage or put altered JSON straight into the
 * defaults. Reading is all or nothing: one bad member makes the whole state load as none. The last
 * tests cover reading from raw text and the storage that keeps nothing.
 */
#include "ui/onboarding/onboarding_storage.hpp"

#include <memory>
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/defaults/user_defaults.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/log/log_capture.hpp"
#include "ui/onboarding/defaults_onboarding_storage.hpp"
#include "ui/onboarding/transient_onboarding_storage.hpp"

namespace velmo {
namespace {

// A run that reached the tour: answers given, the plan edited and accepted, labels offered.
OnboardingState stateInTheTour() {
    OnboardingState state;
    state.step = OnboardingStep::tour;
    state.answers = OnboardingAnswers{.purposes = {MailPurpose::work, MailPurpose::personal},
                                      .addresses = AddressCount::few,
                                      .habit = InboxHabit::emptyIt,
                                      .categories = {OnboardingMailCategory::newsletters},
                                      .notifications = NotificationLevel::everything,
                                      .writingHelp = false};
    // Must be set before the plan is built, because the plan's constructor is given
    // `*state.labels`.
    state.labels = std::vector<GmailLabelOffer>{{.name = "Clients/Acme", .recentCount = 12, .threadCount = 40},
                                                {.name = "Receipts", .recentCount = 3, .threadCount = 90}};
    OnboardingPlan plan(state.answers, *state.labels);
    plan.spaces.front().name = "Day job";
    // The edited plan is copied before the two resets below, so those resets reach the accepted
    // plan only. The new name of the first space, set earlier, is in both.
    state.editedPlan = plan;
    state.editedFor = state.answers;
    plan.more.reset();
    plan.ticks.reset();
    state.acceptedPlan = plan;
    state.account = AccountOutcome::connected;
    state.tour.leaveOut(TourStep::space);
    state.tour.record(TourEvent::movedSelection);
    state.tour.advance();
    // A fresh state has the sound on, so false here shows that the stored value is read and not a
    // default.
    state.isSoundOn = false;
    return state;
}

class DefaultsOnboardingStorageTest : public ::testing::Test {
protected:
    // A storage over the defaults file, read afresh by a storage of its own each time.
    [[nodiscard]] DefaultsOnboardingStorage storage() const { return DefaultsOnboardingStorage(defaults); }

    // The fresh state's stored form with one member replaced, or removed when `value` is absent.
    void storeFreshWith(const std::string& key, const std::optional<nlohmann::json>& value) {
        // Starts from a valid stored form and changes one member, so a failed load can be put down
        // to that member alone.
        nlohmann::json stored = *OnboardingState().encodedObject();
        if (value) {
            stored[key] = *value;
        } else {
            stored.erase(key);
        }
        // Written straight to the defaults and not through save(), which takes a whole state and
        // could not produce a missing or mistyped member.
        defaults->setValue("onboarding.state", stored);
    }

    // Declared before `defaults`, whose initialiser asks it for a path; members are initialised in
    // order of declaration. Destruction runs the other way, so the fixture lets go of the defaults
    // before the folder.
    TemporaryDirectory folder;
    std::shared_ptr<UserDefaults> defaults = std::make_shared<DefaultsFile>(folder.file("defaults.json"));
};

TEST_F(DefaultsOnboardingStorageTest, StatesReadBackEqualFromTheDefaultsFile) {
    EXPECT_EQ(storage().load(), std::nullopt);
    // The second save goes over the first, so the loop also shows that a save replaces the earlier
    // state.
    for (const OnboardingState& state : {OnboardingState(), stateInTheTour()}) {
        storage().save(state);
        EXPECT_EQ(storage().load(), state);
    }
    // Kept as an object under the key, in the file itself.
    const auto stored = DefaultsFile(folder.file("defaults.json")).value("onboarding.state");
    // Ends the test here if nothing was stored, since the lines below dereference `stored`.
    ASSERT_TRUE(stored && stored->is_object());
    EXPECT_EQ(stored->at("step"), nlohmann::json::parse(R"({"tour":{}})"));
    EXPECT_EQ(stored->at("account"), "connected");

    storage().clear();
    EXPECT_EQ(storage().load(), std::nullopt);
    // The key itself must be gone; a value left behind that merely fails to load would pass the
    // check above but not this one.
    EXPECT_EQ(defaults->value("onboarding.state"), std::nullopt);
}

TEST_F(DefaultsOnboardingStorageTest, AFreshStateWritesOnlyItsRequiredKeys) {
    // Members without a value, such as the labels and both plans, are left out and not written as
    // null. The JSON values are compared, so the order of the keys does not matter.
    EXPECT_EQ(*OnboardingState().encodedObject(), nlohmann::json::parse(R"({
        "version": 1, "step": {"intro": {}}, "answers": {"purposes": [], "categories": []}, "account": "none",
        "tour": {"completed": [], "current": "move"}, "isComplete": false, "isSoundOn": true})"));
    const auto text = OnboardingState().encoded();
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(OnboardingState::fromData(*text), OnboardingState());
    EXPECT_EQ(OnboardingState::fromData(*stateInTheTour().encoded()), stateInTheTour());
}

TEST_F(DefaultsOnboardingStorageTest, ReadsVersionsUpToOneAsTheyStand) {
    // Version 2 is refused. Lower numbers load, even 0 and -3, and keep their number instead of
    // being raised to 1.
    storeFreshWith("version", 2);
    EXPECT_EQ(storage().load(), std::nullopt);
    storeFreshWith("version", 0);
    ASSERT_TRUE(storage().load().has_value());
    EXPECT_EQ(storage().load()->version, 0);
    storeFreshWith("version", -3);
    EXPECT_EQ(storage().load()->version, -3);
}

TEST_F(DefaultsOnboardingStorageTest, RequiredKeysMustHoldAValueAndOptionalOnesMayBeMissingOrNull) {
    // An absent value removes the key, while nullptr stores a JSON null; a required member fails
    // on both. Values are not converted either: 1 is not taken for true, and "Connected" is not
    // "connected".
    const struct {
        const char* name;
        const char* key;
        std::optional<nlohmann::json> value;
    } unreadable[] = {
        {"no isSoundOn", "isSoundOn", std::nullopt},
        {"isSoundOn null", "isSoundOn", nullptr},
        {"isSoundOn a number", "isSoundOn", 1},
        {"no tour", "tour", std::nullopt},
        {"no answers", "answers", std::nullopt},
        {"account capitalised", "account", "Connected"},
        {"account unknown", "account", "pending"},
        {"step with two cases", "step", nlohmann::json::parse(R"({"intro":{},"done":{}})")},
        {"labels not an array", "labels", "Receipts"},
        {"editedPlan not a plan", "editedPlan", nlohmann::json::object()},
    };
    // The last two rows use optional members. These may be missing, but a value of the wrong shape
    // still makes the whole state unreadable.
    for (const auto& c : unreadable) {
        SCOPED_TRACE(c.name);
        storeFreshWith(c.key, c.value);
        EXPECT_EQ(storage().load(), std::nullopt);
    }

    // The fresh form has no "labels", so the erase finds nothing to remove and the form is stored
    // as it is.
    storeFreshWith("labels", std::nullopt);
    EXPECT_EQ(storage().load()->labels, std::nullopt);
    storeFreshWith("labels", nlohmann::json::array());
    // An empty array reads as an empty list, which is not the same as no labels at all.
    EXPECT_EQ(storage().load()->labels, std::vector<GmailLabelOffer>{});
    storeFreshWith("acceptedPlan", nullptr);
    EXPECT_EQ(storage().load(), OnboardingState());
    // A member the state does not know is ignored and does not spoil the load.
    storeFreshWith("coachSeen", true);
    EXPECT_EQ(storage().load(), OnboardingState());
}

TEST_F(DefaultsOnboardingStorageTest, AValueThatIsNoObjectLoadsAsNoneAndStaysStored) {
    // The first value is a complete state, but stored as a string of JSON text. It must still load
    // as none, because only an object is accepted.
    for (const nlohmann::json& value : {nlohmann::json(*OnboardingState().encoded()), nlohmann::json::array(),
                                        nlohmann::json(7), nlohmann::json(nullptr)}) {
        SCOPED_TRACE(value.dump());
        defaults->setValue("onboarding.state", value);
        EXPECT_EQ(storage().load(), std::nullopt);
    }
    defaults->setValue("onboarding.state", "not a state");
    (void)storage().load();
    // Loading neither removes nor replaces a value it cannot use; "not a state" is still there
    // afterwards.
    EXPECT_EQ(defaults->value("onboarding.state"), nlohmann::json("not a state"));
}

TEST_F(DefaultsOnboardingStorageTest, AStateThatCannotBeEncodedKeepsTheSavedOne) {
    const OnboardingState saved = stateInTheTour();
    storage().save(saved);

    OnboardingState unwritable = saved;
    // The byte 0xe9 at the end of the name is not valid UTF-8 by itself, and the JSON library
    // refuses to write such text. One bad label name is enough to make both encodings give none.
    unwritable.labels->push_back({.name = "Caf\xe9", .recentCount = 1, .threadCount = 1});
    EXPECT_EQ(unwritable.encoded(), std::nullopt);
    EXPECT_EQ(unwritable.encodedObject(), std::nullopt);

    // Capturing starts after the good save and covers the failed save and the load. Exactly one
    // message is expected, so a message from the load would fail the test too.
    LogCapture log;
    storage().save(unwritable);
    EXPECT_EQ(storage().load(), saved);
    EXPECT_THAT(log.messages(), testing::ElementsAre(testing::HasSubstr("onboarding state could not be encoded")));
}

TEST_F(DefaultsOnboardingStorageTest, KeepsTheStateUnderItsOwnKey) {
    // Both storages share one defaults object and differ only in the key. Each must leave the
    // other's state alone when it saves, and clearing this one must not touch the default key.
    DefaultsOnboardingStorage suite(defaults, "onboarding.other");
    suite.save(stateInTheTour());
    EXPECT_EQ(storage().load(), std::nullopt);
    EXPECT_EQ(suite.load(), stateInTheTour());
    storage().save(OnboardingState());
    suite.clear();
    EXPECT_EQ(storage().load(), OnboardingState());
}

TEST(OnboardingStateData, TextThatIsNoStateReadsAsNone) {
    // Some of these are not JSON at all, others are JSON of the wrong kind. The object with only a
    // version parses but lacks the other required members.
    for (const char* data : {"", "{", "null", "[]", R"({"version":1})", "\xff"}) {
        EXPECT_EQ(OnboardingState::fromData(data), std::nullopt) << data;
    }
}

TEST(TransientOnboardingStorage, KeepsNothing) {
    TransientOnboardingStorage storage;
    // The save is accepted without an error, yet the next load gives none, just as it does after a
    // clear.
    storage.save(stateInTheTour());
    EXPECT_EQ(storage.load(), std::nullopt);
    storage.clear();
    EXPECT_EQ(storage.load(), std::nullopt);
}

}  // namespace
}  // namespace velmo

/*
 * Runs the settings model against a recording control and checks what reaches that control and
 * what the model shows afterwards. Each test drives the model's coroutines to their end on a
 * manually run main executor, then compares the recorded settings, the request counter and the
 * model's own answers. The model has to read the control's state first; until then its changes are
 * dropped, which the first test relies on.
 */
#include <gtest/gtest.h>

#include "platform/async/manual_main_executor.hpp"
#include "ui/settings/in_memory_settings_storage.hpp"
#include "ui/settings/notification_controlling.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {
namespace {

// A control that keeps what it is given and answers the permission question as it is told.
class RecordingNotificationControl final : public NotificationControlling {
public:
    asio::awaitable<NotificationSettings> settings() override { co_return stored; }
    // The copy is recorded before the move, so the last element of `applied` and `stored` hold the
    // same value after each call.
    asio::awaitable<void> apply(NotificationSettings settings) override {
        applied.push_back(settings);
        stored = std::move(settings);
        co_return;
    }
    asio::awaitable<NotificationAuthorization> authorization() override { co_return access; }
    // The answer is kept in `access`, so the `authorization()` call that the model makes next
    // agrees with it.
    asio::awaitable<bool> requestAuthorization() override {
        ++requests;
        access = grants ? NotificationAuthorization::authorized(true) : NotificationAuthorization::denied();
        co_return grants;
    }
    asio::awaitable<void> openSystemSettings() override {
        ++opened;
        co_return;
    }

    NotificationSettings stored{.isEnabled = false};
    NotificationAuthorization access = NotificationAuthorization::undetermined();
    bool grants = true;
    std::vector<NotificationSettings> applied;
    int requests = 0;
    int opened = 0;
};

// Members are built in the order they are declared: the executor and the control must stand before
// the model that is made from them, and they outlive it on destruction.
struct SettingsNotificationsTest : ::testing::Test {
    ManualMainExecutor main;
    std::shared_ptr<RecordingNotificationControl> control = std::make_shared<RecordingNotificationControl>();
    std::shared_ptr<SettingsModel> settings = SettingsModel::make(
        {.storage = std::make_shared<InMemorySettingsStorage>(), .notificationControl = control, .main = main.executor()});

    // Loads the control's stored settings and permission into the model. A test that presets
    // `control` must do so before this call.
    void read() { main.run(settings->refreshNotifications()); }
    // Runs leftover work while the members still exist, since the destructor's body comes before
    // their destruction.
    ~SettingsNotificationsTest() override { main.runUntilNoWork(); }
};

TEST_F(SettingsNotificationsTest, NothingIsReadOrChangedBeforeTheSettingsAreKnown) {
    EXPECT_TRUE(settings->hasNotificationControl());
    EXPECT_FALSE(settings->notifies(Stack::mustSee, "s"));
    main.run(settings->setNotificationsEnabled(true));
    main.run(settings->setSpaceNotifies(true, Stack::fyi, "s"));
    EXPECT_EQ(control->requests, 0);
    EXPECT_TRUE(control->applied.empty());

    // A model made without a control: its notification calls must return quietly instead of
    // reaching for a null pointer.
    auto without = SettingsModel::make({.storage = std::make_shared<InMemorySettingsStorage>(), .main = main.executor()});
    EXPECT_FALSE(without->hasNotificationControl());
    main.run(without->refreshNotifications());
    main.run(without->setNotificationsEnabled(true));
    main.run(without->openNotificationSettings());
    EXPECT_FALSE(without->notificationsAreOn());
    EXPECT_EQ(control->opened, 0);
}

TEST_F(SettingsNotificationsTest, ASpacesStacksAreStoredOnlyWhereTheyDifferFromMustSee) {
    read();
    EXPECT_TRUE(settings->notifies(Stack::mustSee, "s"));
    EXPECT_FALSE(settings->notifies(Stack::fyi, "s"));
    EXPECT_FALSE(settings->notifies(Stack::low, "s"));

    main.run(settings->setSpaceNotifies(true, Stack::fyi, "s"));
    ASSERT_EQ(control->applied.size(), 1u);
    // The stored set contains the default as well as the addition, because the edit starts from
    // the stacks in force and not from an empty set.
    EXPECT_EQ(control->applied.back().spaces.at("s").stacks, (std::set<Stack>{Stack::mustSee, Stack::fyi}));
    EXPECT_TRUE(settings->notifies(Stack::fyi, "s"));

    main.run(settings->setSpaceNotifies(false, Stack::fyi, "s"));
    ASSERT_EQ(control->applied.size(), 2u);
    EXPECT_FALSE(control->applied.back().spaces.contains("s"));

    // Must see is already what a space without an entry notifies for.
    main.run(settings->setSpaceNotifies(true, Stack::mustSee, "s"));
    EXPECT_EQ(control->applied.size(), 2u);

    // Taking away the default leaves an empty set that must be stored: with no entry, the space
    // would notify for must see again.
    main.run(settings->setSpaceNotifies(false, Stack::mustSee, "s"));
    ASSERT_EQ(control->applied.size(), 3u);
    EXPECT_EQ(control->applied.back().spaces.at("s").stacks, std::set<Stack>{});
    EXPECT_FALSE(settings->notifies(Stack::mustSee, "s"));
}

// A refusal is followed by a second attempt here, and the model asks again because denied is not
// authorized; hence two requests in all.
TEST_F(SettingsNotificationsTest, SwitchingOnAsksOnceWhileUndeterminedAndARefusalSavesNothing) {
    control->grants = false;
    read();
    main.run(settings->setNotificationsEnabled(true));
    EXPECT_EQ(control->requests, 1);
    EXPECT_TRUE(control->applied.empty());
    // The switch was never set, so there is nothing to take back after the refusal.
    EXPECT_FALSE(settings->notifications().get()->isEnabled);
    EXPECT_TRUE(settings->notificationsDenied());
    EXPECT_FALSE(settings->notificationsAreOn());

    control->grants = true;
    main.run(settings->setNotificationsEnabled(true));
    EXPECT_EQ(control->requests, 2);
    ASSERT_EQ(control->applied.size(), 1u);
    EXPECT_TRUE(control->applied.back().isEnabled);
    EXPECT_EQ(settings->notificationAccess().get(), NotificationAuthorization::authorized(true));
    EXPECT_TRUE(settings->notificationsAreOn());

    // Allowed now: switching off, and on again, asks nothing; the current value still applies once.
    main.run(settings->setNotificationsEnabled(true));
    main.run(settings->setNotificationsEnabled(false));
    EXPECT_EQ(control->requests, 2);
    // The three entries are the grant, the repeated switching on and the switching off. The repeat
    // is recorded although it changed nothing.
    ASSERT_EQ(control->applied.size(), 3u);
    EXPECT_TRUE(control->applied[1].isEnabled);
    EXPECT_FALSE(control->applied[2].isEnabled);
    EXPECT_FALSE(settings->notificationsAreOn());
}

TEST_F(SettingsNotificationsTest, OtherChangesApplyOnlyWhatAltersTheSettings) {
    control->access = NotificationAuthorization::denied();
    // The stored switch is on while the system denies access, so the two disagree and the model
    // must report off.
    control->stored.isEnabled = true;
    read();
    EXPECT_FALSE(settings->notificationsAreOn());
    // `playsSound` is already false in these settings, so the edited copy equals the current one
    // and nothing is applied.
    main.run(settings->updateNotifications([](NotificationSettings& next) { next.playsSound = false; }));
    EXPECT_TRUE(control->applied.empty());
    // This edit does alter a value, and it is applied although access is denied: the permission
    // matters only for switching on.
    main.run(settings->updateNotifications([](NotificationSettings& next) { next.notifiesTodos = false; }));
    ASSERT_EQ(control->applied.size(), 1u);
    EXPECT_FALSE(control->applied.back().notifiesTodos);
    EXPECT_FALSE(settings->notifications().get()->notifiesTodos);

    main.run(settings->openNotificationSettings());
    EXPECT_EQ(control->opened, 1);
}

}  // namespace
}  // namespace velmo

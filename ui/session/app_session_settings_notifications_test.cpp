// The settings' notification switches over the session's own control and engine.
#include <gtest/gtest.h>

#include "core/notifications/scripted_notification_presenter.hpp"
#include "ui/notifications/mail_notifications.hpp"
#include "ui/session/app_session_fixture.hpp"
#include "ui/session/session_notification_control.hpp"
#include "ui/settings/settings_model.hpp"

namespace velmo {
namespace {

struct SessionSettingsNotificationsTest : AppSessionTest {
    std::shared_ptr<ScriptedNotificationPresenter> presenter = std::make_shared<ScriptedNotificationPresenter>();
    std::shared_ptr<AppSession> session;

    ~SessionSettingsNotificationsTest() override {
        if (session) {
            if (const auto& shown = session->notifications.get()) main.run(shown->stop());
        }
        session.reset();
    }

    void startPractice() {
        AppSession::Environment given = environment(noStack());
        given.notificationDesktop.makePresenter = [this](std::shared_ptr<UserDefaults>,
                                                         AppSession::NotificationDesktop::Respond) {
            return std::static_pointer_cast<NotificationPresenting>(presenter);
        };
        LaunchOptions options;
        options.scenario = InboxScenario::small;
        options.keepsOffUserData = true;
        session = make(options, std::move(given));
        ASSERT_NE(session->notifications.get(), nullptr);
    }
};

TEST_F(SessionSettingsNotificationsTest, TheSwitchesReachTheSessionsNotificationsWithoutAQuestion) {
    startPractice();
    const std::shared_ptr<SettingsModel>& settings = session->settings();
    ASSERT_TRUE(settings->hasNotificationControl());
    main.run(settings->refreshNotifications());
    // The desktop allows notifications from the start: switching on asks nothing.
    EXPECT_TRUE(settings->notificationsAreOn());

    main.run(settings->setSpaceNotifies(true, Stack::fyi, "s1"));
    main.run(settings->setNotificationsEnabled(false));
    const NotificationSettings stored = main.run(session->notificationControl()->settings());
    EXPECT_FALSE(stored.isEnabled);
    EXPECT_EQ(stored.stacks("s1"), (std::set<Stack>{Stack::mustSee, Stack::fyi}));
    EXPECT_FALSE(settings->notificationsAreOn());

    main.run(settings->setNotificationsEnabled(true));
    EXPECT_TRUE(main.run(session->notificationControl()->settings()).isEnabled);
    for (const ScriptedNotificationPresenter::Call& call : presenter->calls()) {
        EXPECT_FALSE(std::holds_alternative<ScriptedNotificationPresenter::AuthorizationRequested>(call));
    }
}

}  // namespace
}  // namespace velmo

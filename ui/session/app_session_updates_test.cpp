#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "ui/inbox/inbox_model.hpp"
#include "ui/palette/command_registry.hpp"
#include "ui/session/app_session.hpp"
#include "ui/session/app_session_fixture.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/update/app_updater.hpp"
#include "ui/update/scripted_update_framework.hpp"
#include "core/store/velmo_core.hpp"
#include "ui/whatsnew/whats_new_model.hpp"

namespace velmo {
namespace {

std::vector<std::string> updateCommandIDs(AppSession& session) {
    std::vector<std::string> ids;
    for (const auto& command : session.updateCommands()) ids.push_back(command.id);
    return ids;
}

struct AppSessionUpdatesTest : AppSessionTest {
    // A session whose stored seen version is `seen`, over defaults that outlive it.
    std::shared_ptr<AppSession> withStoredSeen(const std::string& seen) {
        {
            const auto first = make(LaunchOptions{}, sharedEnvironment());
            first->settings()->setWhatsNewSeenVersion(seen);
        }
        return make(LaunchOptions{}, sharedEnvironment());
    }
    AppSession::Environment sharedEnvironment() {
        auto given = environment(realStack(0, ""));
        given.defaults = defaults;
        return given;
    }
    // A session whose update engine is the scripted twin, as a test harness's feed override gives.
    std::shared_ptr<AppSession> withEngine(LaunchOptions options = {}) {
        options.isTestHarness = true;
        options.updateFeed = "https://127.0.0.1:9/feed.json";
        options.isScripted = true;
        auto given = sharedEnvironment();
        given.makeUpdateFramework = ScriptedUpdateFramework::factory(engine);
        return make(std::move(options), std::move(given));
    }

    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    std::shared_ptr<ScriptedUpdateFramework*> engine = std::make_shared<ScriptedUpdateFramework*>(nullptr);
};

const std::string kRunning = AppVersion::parse(VelmoCore::version()).value().description();

TEST_F(AppSessionUpdatesTest, AnOlderStoredSeenVersionOffersTheNewsAndStoresTheRunningOne) {
    const auto session = withStoredSeen("0.0.1");
    ASSERT_NE(*session->whatsNew, nullptr);
    EXPECT_FALSE(session->whatsNew.get()->lines->empty());
    EXPECT_TRUE(*session->whatsNew.get()->showsLine);
    EXPECT_EQ(session->settings()->whatsNewSeenVersion(), kRunning);
    // The next start has nothing new to offer.
    const auto next = make(LaunchOptions{}, sharedEnvironment());
    EXPECT_TRUE(next->whatsNew.get()->lines->empty());
    EXPECT_FALSE(*next->whatsNew.get()->showsLine);
}

TEST_F(AppSessionUpdatesTest, TheSeenOptionOffersTheNewsAndStoresNothing) {
    LaunchOptions options;
    options.whatsNewSeen = "0.0.1";
    options.keepsOffUserData = true;
    options.isScripted = true;
    const auto session = make(options, sharedEnvironment());
    EXPECT_TRUE(*session->whatsNew.get()->showsLine);
    EXPECT_EQ(session->settings()->whatsNewSeenVersion(), std::nullopt);
}

TEST_F(AppSessionUpdatesTest, TheShowOptionOpensTheTrayOnlyWhenAsked) {
    for (const char* asked : {"show", "line"}) {
        LaunchOptions options;
        options.whatsNew = asked;
        const auto session = make(options, sharedEnvironment());
        // Nothing is new, yet the option offers the running version's own notes.
        EXPECT_TRUE(*session->whatsNew.get()->showsLine) << asked;
        const auto& inbox = *session->model;
        inbox->whatsNew.set(session->whatsNew.get());
        session->openWhatsNewIfAsked();
        EXPECT_EQ(inbox->trays.tray->has_value(), std::string(asked) == "show") << asked;
    }
}

TEST_F(AppSessionUpdatesTest, CommandsFollowThePhaseTheStateAndTheNotes) {
    {
        // Updates off: no check, yet the running version's notes.
        const auto session = make(LaunchOptions{}, sharedEnvironment());
        EXPECT_EQ(updateCommandIDs(*session), (std::vector<std::string>{"updates.whatsNew"}));
        const auto commands = session->commandRegistry()->commands(CommandContext{});
        const auto news = std::ranges::find(commands, std::string("updates.whatsNew"), &PaletteCommand::id);
        ASSERT_NE(news, commands.end());
        EXPECT_EQ(news->title, "What\u2019s new");
        EXPECT_EQ(news->detail, AppVersion::parse(kRunning)->displayString());
        news->run();
        EXPECT_EQ(*session->model.get()->trays.tray, std::nullopt);  // the inbox has no model yet
        session->model.get()->whatsNew.set(session->whatsNew.get());
        news->run();
        EXPECT_EQ(*session->model.get()->trays.tray, InboxTray{InboxTray::WhatsNew{}});
    }
    {
        LaunchOptions options;
        options.updateSwitch = "ready";
        options.isScripted = true;
        const auto session = make(options, sharedEnvironment());
        EXPECT_EQ(updateCommandIDs(*session), (std::vector<std::string>{"updates.restart", "updates.whatsNew"}));
    }
    {
        const auto session = withEngine();
        ASSERT_NE(*engine, nullptr);
        EXPECT_EQ(updateCommandIDs(*session), (std::vector<std::string>{"updates.whatsNew"}));  // cannot check yet
        (*engine)->setCanCheck(true);
        EXPECT_EQ(updateCommandIDs(*session), (std::vector<std::string>{"updates.check", "updates.whatsNew"}));
        session->updateCommands().front().run();
        EXPECT_EQ((*engine)->record().checks, 1);
        session->updater()->handle(UpdateEvent{UpdateEvent::Checking{}});
        EXPECT_EQ(session->updater()->phase->kind, AppUpdater::Phase::Kind::checking);
        EXPECT_EQ(updateCommandIDs(*session).front(), "updates.check");
        (*engine)->setCanCheck(false);
        EXPECT_EQ(updateCommandIDs(*session), (std::vector<std::string>{"updates.whatsNew"}));
    }
}

TEST_F(AppSessionUpdatesTest, TheEnginesAutomaticChecksFollowTheUsersSetting) {
    const auto session = withEngine();
    ASSERT_NE(*engine, nullptr);
    EXPECT_TRUE((*engine)->automaticallyChecksForUpdates());
    session->settings()->setChecksForUpdates(false);
    main.runUntilIdle();
    EXPECT_FALSE((*engine)->automaticallyChecksForUpdates());
    session->settings()->setChecksForUpdates(true);
    main.runUntilIdle();
    EXPECT_TRUE((*engine)->automaticallyChecksForUpdates());
}

TEST_F(AppSessionUpdatesTest, AFakedFailureShowsTheFailedLineWhoseRetryResetsToIdle) {
    LaunchOptions options;
    options.updateSwitch = "failed";
    options.isScripted = true;
    const auto session = make(options, sharedEnvironment());
    EXPECT_TRUE(*session->settings()->lastUpdateCheckFailed());
    EXPECT_EQ(updateCommandIDs(*session), (std::vector<std::string>{"updates.whatsNew"}));
    ASSERT_TRUE(session->settings()->retryUpdateCheck());
    session->settings()->retryUpdateCheck()();
    main.runUntilIdle();
    EXPECT_EQ(session->updater()->phase->kind, AppUpdater::Phase::Kind::idle);
    EXPECT_FALSE(*session->settings()->lastUpdateCheckFailed());
}

TEST_F(AppSessionUpdatesTest, UpdatesOffLeaveNoRetry) {
    const auto session = make(LaunchOptions{}, sharedEnvironment());
    EXPECT_EQ(session->updater()->state(), AppUpdater::State::offWithoutPublicKey);
    EXPECT_FALSE(session->settings()->retryUpdateCheck());
}

}  // namespace
}  // namespace velmo

/*
 * Follows an accepted onboarding plan through a session: into the settings, the practice inbox,
 * the notification engine, the staged practice mailbox and, where there is an account stack, the
 * accounts' store. The fixture makes sessions with a scripted notification presenter and owns them
 * until teardown. Much of the work runs as tasks on the test's main loop, so a test acts first and
 * then runs the loop until the effect shows or a time limit passes. The first-run tests instead
 * prepare the defaults before making a session, and check which plan and scenario it opens with.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "core/notifications/notification_engine.hpp"
#include "core/notifications/scripted_notification_presenter.hpp"
#include "core/queries/planned_space_record.hpp"
#include "core/queries/planned_space_store.hpp"
#include "core/store/space_definition.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/labels/gmail_labels_model.hpp"
#include "ui/notifications/mail_notifications.hpp"
#include "ui/onboarding/defaults_onboarding_storage.hpp"
#include "ui/onboarding/onboarding_model.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/session/app_session_fixture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

struct AppSessionOnboardingTest : AppSessionTest {
    // Holds the sessions from practice() and those a test pushes itself. A session left out of
    // this list does not have its notifications stopped by the destructor.
    std::vector<std::shared_ptr<AppSession>> sessions;

    // This body runs before the base fixture's members are destroyed, so the main loop can still
    // carry each stop to its end.
    ~AppSessionOnboardingTest() override {
        for (const auto& session : sessions) {
            // A session without notifications holds null here and is skipped.
            if (const auto& shown = session->notifications.get()) main.run(shown->stop());
        }
        // Releases the sessions only after the last stop has finished, so none goes while the loop
        // is still being run for another.
        sessions.clear();
    }

    // A session whose practice mailbox has notifications, through a scripted desktop.
    std::shared_ptr<AppSession> practice(LaunchOptions options = {}, std::shared_ptr<AccountsController> accounts = {}) {
        // Without accounts the session gets noStack(), so by default there is nowhere to keep an
        // accepted plan.
        AppSession::Environment given = environment(accounts ? accounts : noStack());
        given.notificationDesktop.makePresenter = [](std::shared_ptr<UserDefaults>, AppSession::NotificationDesktop::Respond) {
            return std::static_pointer_cast<NotificationPresenting>(std::make_shared<ScriptedNotificationPresenter>());
        };
        // The list and the caller share ownership, so the session outlives the test's own pointer
        // and is still there at teardown.
        sessions.push_back(make(std::move(options), std::move(given)));
        return sessions.back();
    }

    // Runs the loop until the engine has answered. The session must have notifications, as the
    // pointer is used unchecked.
    NotificationSettings settingsOf(AppSession& session) {
        return main.run(session.notifications.get()->engine()->currentSettings());
    }

    // Waits until the plan work queued so far has ended.
    void finishPlanWork(AppSession& session) {
        // With no plan work there is nothing to join. The loop runs until idle in both cases, so
        // work queued behind the plan gets its turn as well.
        if (session.planWork()) main.run(session.planWork()->join(WaitErrors::dropped));
        main.runUntilIdle();
    }
};

// Ids count from one in the order of the names: {"Work", "Home"} gives custom-1 for Work and
// custom-2 for Home, the ids the notification test looks up. No names give a plan without spaces.
// Row density, images and folds stay unset, so a test sets just the ones it is about.
OnboardingPlan acceptedPlanOf(std::vector<std::string> names, NotificationLevel level = NotificationLevel::mustSee) {
    std::vector<PlannedSpace> spaces;
    for (std::size_t index = 0; index < names.size(); ++index) {
        spaces.push_back(PlannedSpace::make("custom-" + std::to_string(index + 1), names[index], Icon::label,
                                            PlannedSpace::Custom{}));
    }
    PlannedDefaults defaults;
    defaults.notifications = level;
    return OnboardingPlan(std::move(spaces), defaults, {});
}

// Goes through the launch argument parser, so a test can set options read from flags against a
// LaunchOptions whose fields it fills by hand.
LaunchOptions withArguments(std::vector<std::string> arguments) {
    return LaunchOptions::read(parseLaunchArguments(arguments));
}

TEST_F(AppSessionOnboardingTest, ApplyAdoptsThePlanInTheSettingsAndThePracticeInbox) {
    const auto session = practice();
    // Both settings start as the opposite of what is expected after the apply, so the checks fail
    // if unset plan values leave them alone.
    session->settings()->setLoadsRemoteImages(true);
    session->settings()->setWritingHelpEnabled(false);
    const int before = session->generation.get();
    OnboardingPlan accepted = acceptedPlanOf({"Work"});
    accepted.defaults.setRowDensity(Layout::RowDensity::compact);
    session->apply(accepted);
    EXPECT_EQ(session->plan.get(), accepted);
    EXPECT_EQ(session->scenario.get(), InboxScenario::small);
    EXPECT_EQ(session->generation.get(), before + 1);
    EXPECT_EQ(session->settings()->rowDensity(), Layout::RowDensity::compact);
    // Unset images and writing help: pictures off, writing help on.
    EXPECT_FALSE(session->settings()->loadsRemoteImages());
    EXPECT_TRUE(session->settings()->isWritingHelpEnabled());
    // The same plan again still counts: the generation goes from before + 1 to before + 2, one
    // step for each apply and not for each change of plan.
    session->apply(accepted);
    EXPECT_EQ(session->generation.get(), before + 2);
    // No account stack: nothing is kept, the rest applies.
    EXPECT_EQ(session->keptPlan(), std::nullopt);
}

TEST_F(AppSessionOnboardingTest, AForcedRowDensityStaysAndTheScenarioFollowsTheDiagnosticRun) {
    const auto forced = practice(withArguments({"--rows=twoLine"}));
    OnboardingPlan accepted = acceptedPlanOf({"Work"});
    accepted.defaults.setRowDensity(Layout::RowDensity::compact);
    // Images are set beside the density to show that the forced rows hold back the density alone,
    // while the rest of the plan still applies.
    accepted.defaults.setLoadsImages(true);
    forced->apply(accepted);
    EXPECT_NE(forced->settings()->rowDensity(), Layout::RowDensity::compact);
    EXPECT_TRUE(forced->settings()->loadsRemoteImages());

    struct Case {
        std::vector<std::string> arguments;
        InboxScenario shown;
    };
    // Of these three flags just offline survives the apply. The error and firstSync runs both end
    // on small.
    for (const Case& c : {Case{{"--scenario=offline"}, InboxScenario::offline}, Case{{"--scenario=error"}, InboxScenario::small},
                          Case{{"--scenario=firstSync"}, InboxScenario::small}}) {
        const auto session = practice(withArguments(c.arguments));
        session->apply(accepted);
        EXPECT_EQ(session->scenario.get(), c.shown) << c.arguments.front();
    }
    // Without diagnostic options the launch scenario is not the practice's.
    LaunchOptions plain;
    // Offline is the scenario that carried over from a flag above, so the different result here
    // comes from how the options were made.
    plain.scenario = InboxScenario::offline;
    EXPECT_EQ(practice(plain)->practiceScenario(), InboxScenario::small);
}

TEST_F(AppSessionOnboardingTest, TheNotificationLevelReachesThePlannedSpacesOnly) {
    struct Case {
        NotificationLevel level;
        bool enabled;
        std::set<Stack> stacks;
    };
    // The nothing level clears the overall switch but still gives the planned spaces mustSee, the
    // same set as the mustSee level.
    const Case cases[] = {
        {NotificationLevel::everything, true, {Stack::mustSee, Stack::fyi, Stack::low}},
        {NotificationLevel::mustSee, true, {Stack::mustSee}},
        {NotificationLevel::nothing, false, {Stack::mustSee}},
    };
    for (const Case& c : cases) {
        const auto session = practice();
        ASSERT_NE(session->notifications.get(), nullptr);
        const auto engine = session->notifications.get()->engine();
        NotificationSettings start = settingsOf(*session);
        start.playsSound = true;
        start.notifiesTodos = false;
        start.spaces["other"] = SpaceNotificationSettings{.stacks = {Stack::low}};
        // The space "other" is not in the plan and must keep its low stack, while custom-1 must
        // lose fyi to the level's stacks. custom-2 is left out on purpose of this setup: its
        // appearance is the sign that the level has been written.
        start.spaces["custom-1"] = SpaceNotificationSettings{.stacks = {Stack::fyi}};
        main.run(engine->updateSettings(start));

        session->apply(acceptedPlanOf({"Work", "Home"}, c.level));
        // The level is written by a task of its own, through the engine's executor.
        ASSERT_TRUE(main.runUntil([&] { return settingsOf(*session).spaces.contains("custom-2"); },
                                  std::chrono::seconds(5)));
        const NotificationSettings after = settingsOf(*session);
        EXPECT_EQ(after.isEnabled, c.enabled);
        EXPECT_EQ(after.spaces.at("custom-1").stacks, c.stacks);
        EXPECT_EQ(after.spaces.at("custom-2").stacks, c.stacks);
        EXPECT_EQ(after.spaces.at("other").stacks, std::set<Stack>{Stack::low});
        EXPECT_TRUE(after.playsSound);
        EXPECT_FALSE(after.notifiesTodos);
    }
    // A plan without spaces still switches notifications by its level.
    const auto session = practice();
    // A plan without spaces adds no id to wait for, so this part waits for the overall switch and
    // compares the spaces with this earlier copy.
    const auto spacesBefore = settingsOf(*session).spaces;
    session->apply(acceptedPlanOf({}, NotificationLevel::nothing));
    ASSERT_TRUE(main.runUntil([&] { return !settingsOf(*session).isEnabled; }, std::chrono::seconds(5)));
    EXPECT_EQ(settingsOf(*session).spaces, spacesBefore);
}

TEST_F(AppSessionOnboardingTest, StagingBuildsAgainOnlyForOtherSpacesOrFolds) {
    const auto session = practice();
    const OnboardingPlan planned = acceptedPlanOf({"Work", "Home"});
    main.run(session->stagePractice(planned));
    ASSERT_TRUE(session->stagedPractice());
    // Holding the pointer keeps the first model alive, so a later model cannot reuse its address
    // and the comparisons below tell the two apart.
    const auto first = session->stagedPractice()->model;
    ASSERT_TRUE(main.runUntil([&] { return first->phase.get().has_value(); }, std::chrono::seconds(5)));
    EXPECT_TRUE(session->hasStagedPractice(planned));

    // Row density and notification level do not count towards a match, so staging this plan keeps
    // the same model.
    OnboardingPlan other = planned;
    other.defaults.setRowDensity(Layout::RowDensity::compact);
    other.defaults.notifications = NotificationLevel::everything;
    EXPECT_TRUE(session->hasStagedPractice(other));
    main.run(session->stagePractice(other));
    EXPECT_EQ(session->stagedPractice()->model, first);

    OnboardingPlan icon = planned;
    // The icon alone makes the second space, Home, differ, though its id and name are unchanged.
    icon.spaces[1].iconName = "star";
    EXPECT_FALSE(session->hasStagedPractice(icon));
    OnboardingPlan folded = planned;
    folded.defaults.setFoldedStacks({StackKind::fyi});
    EXPECT_FALSE(session->hasStagedPractice(folded));
    // The staged practice no longer matches, so staging replaces it with a new model.
    main.run(session->stagePractice(icon));
    EXPECT_NE(session->stagedPractice()->model, first);

    // Taken without reuse, a matching practice is cleared all the same.
    EXPECT_EQ(session->takeStagedPractice(icon, InboxScenario::small, false), std::nullopt);
    EXPECT_EQ(session->stagedPractice(), std::nullopt);
}

TEST_F(AppSessionOnboardingTest, AStagedPracticeWithoutAListIsNotStagedAndTheRebuildTakesAShownOne) {
    const auto session = practice();
    const OnboardingPlan planned = acceptedPlanOf({"Work"});
    // rebuildPractice asks for the staged practice only while there is a plan and onboarding is
    // active. Without this line the apply below would build a new mailbox and the model comparison
    // would fail.
    session->setOnboardingActive(true);
    // Made directly and never run on the loop, so it has shown no list yet. matches() looks at
    // plan and scenario and can be true all the same.
    AppSession::StagedPractice fresh = session->makeStagedPractice(planned, InboxScenario::small);
    EXPECT_FALSE(fresh.hasShownList());
    EXPECT_TRUE(fresh.matches(planned, InboxScenario::small));
    EXPECT_FALSE(fresh.matches(planned, InboxScenario::offline));

    main.run(session->stagePractice(planned));
    const auto staged = session->stagedPractice()->model;
    ASSERT_TRUE(main.runUntil([&] { return staged->phase.get().has_value(); }, std::chrono::seconds(5)));
    // The apply moves the staged model into the session and leaves the staged slot empty, so one
    // practice cannot be taken twice.
    session->apply(planned);
    EXPECT_EQ(session->model.get(), staged);
    EXPECT_EQ(session->stagedPractice(), std::nullopt);
}

TEST_F(AppSessionOnboardingTest, TheKeptPlanBecomesPlannedSpacesInTheAccountsStore) {
    // A stack with zero accounts is enough for the plan to be kept.
    const auto accounts = realStack(0, "");
    const auto session = practice({}, accounts);
    Store store = accounts->mail()->store();
    EXPECT_EQ(main.run(AppSession::planStateLines(store)),
              (std::vector<std::string>{"stored spaces: none", "planned spaces: none"}));

    const OnboardingPlan accepted = acceptedPlanOf({"Work"});
    session->apply(accepted);
    // The kept plan can be read right after the apply, but its planned spaces are written by
    // queued work, which must end before the store is read.
    EXPECT_EQ(session->keptPlan(), accepted);
    finishPlanWork(*session);
    const auto lines = main.run(AppSession::planStateLines(store));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "planned spaces: Work -> waiting");

    // Writes a space without rules straight into the store, to pin how a stored space is printed:
    // name, then id, icon, thread count and rules.
    main.run(store.write([](Connection& db) {
        SpaceDefinition(MailSpace{.id = "s1", .name = "Bare", .icon = "folder"}, std::vector<SpaceRule>{}).save(db);
    }));
    EXPECT_EQ(main.run(AppSession::planStateLines(store))[0], "stored spaces: Bare [s1, folder, 0 threads, rules: none]");
}

TEST_F(AppSessionOnboardingTest, TheFirstRunStartsAtTheFilmOverTheFirstSyncAndReadsNoStoredOptions) {
    AppSession::Environment given = environment(noStack());
    given.showsOnboarding = true;
    // Set before the session is made, so the value is there to be read; canSignIn is still
    // expected to be false.
    given.defaults->setValue("VelmoOnboardingAccount", "connected");
    const auto session = make(LaunchOptions{}, std::move(given));
    // Added by hand because this session does not come from practice(), so that teardown stops its
    // notifications too.
    sessions.push_back(session);
    ASSERT_NE(session->onboarding(), nullptr);
    EXPECT_TRUE(session->onboardingIsActive());
    EXPECT_EQ(session->scenario.get(), InboxScenario::firstSync);
    EXPECT_FALSE(session->onboarding()->canSignIn());
    EXPECT_EQ(session->plan.get(), std::nullopt);

    // Without a host the first run never starts.
    const auto hostless = practice();
    EXPECT_FALSE(hostless->onboardingIsActive());
    // Default launch options gave firstSync above, where onboarding was shown, and give standard
    // here.
    EXPECT_EQ(hostless->scenario.get(), InboxScenario::standard);
}

TEST_F(AppSessionOnboardingTest, APracticeFirstRunDoneKeepsItsPlannedSpacesOnTheNextStart) {
    AppSession::Environment given = environment(noStack());
    given.showsOnboarding = true;
    OnboardingState done;
    done.step = OnboardingStep::done;
    done.isComplete = true;
    done.account = AccountOutcome::practice;
    done.acceptedPlan = acceptedPlanOf({"Work", "Clients"});
    // Saved into the same defaults the environment carries, and before the environment is moved
    // into make, so the session finds a finished first run when it starts.
    DefaultsOnboardingStorage(given.defaults).save(done);
    const auto session = make(LaunchOptions{}, std::move(given));
    sessions.push_back(session);
    EXPECT_FALSE(session->onboardingIsActive());
    EXPECT_EQ(session->plan.get(), done.acceptedPlan);
    // Reads the session's current model at each call, so the wait below sees the sidebar as it
    // fills.
    const auto spaceNames = [&] {
        std::vector<std::string> names;
        for (const SpaceSummary& space : session->model.get()->sidebar.get().spaces) names.push_back(space.name);
        return names;
    };
    session->model.get()->start();
    ASSERT_TRUE(main.runUntil([&] { return !spaceNames().empty(); }, 20s));
    EXPECT_EQ(spaceNames(), (std::vector<std::string>{"Work", "Clients"}));
}

TEST_F(AppSessionOnboardingTest, RefreshingTheLabelAccountsWatchesEveryStoredAccount) {
    // Without an account runtime nothing happens.
    practice()->refreshLabelAccounts();
    const auto accounts = realStack(2, kSessionClientID);
    const auto session = practice({}, accounts);
    session->refreshLabelAccounts();
    // Labels are keyed by account id, so two accounts give two entries, a0 and a1.
    ASSERT_TRUE(main.runUntil([&] { return session->gmailLabels()->labels.get().size() == 2; }, std::chrono::seconds(5)));
    EXPECT_TRUE(session->gmailLabels()->labels.get().contains("a0"));
    EXPECT_TRUE(session->gmailLabels()->labels.get().contains("a1"));
}

}  // namespace
}  // namespace velmo

/*
 * Drives a session through the switch from the practice mailbox to the stored one and checks what
 * hangs on it: the source and database shown, the rebuilt models, the palette's account commands,
 * the first run's spaces, the settings and the writing note. A test builds its session over an
 * environment with no account stack, a real one or a fake one, and writes rows straight into that
 * stack's store through the shared workers. Work the session spawns on its main executor needs the
 * test to run that executor, so tests run main until a condition holds and then read the session's
 * values. The generation tells whether a switch took place: 0 at the start, 1 after the first
 * adoption.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <asio/post.hpp>
#include <asio/use_awaitable.hpp>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/assist/store_workspace_memory.hpp"
#include "core/queries/planned_space_record.hpp"
#include "core/queries/planned_space_store.hpp"
#include "platform/log/log_capture.hpp"
#include "ui/accounts/accounts_controller.hpp"
#include "ui/accounts/practice_account_manager.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/inbox/account_quick_switch.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/labels/gmail_labels_model.hpp"
#include "ui/palette/command_registry.hpp"
#include "ui/practice/synthetic_inbox_source.hpp"
#include "ui/session/app_session.hpp"
#include "ui/session/app_session_fixture.hpp"
#include "ui/settings/defaults_settings_storage.hpp"
#include "ui/settings/device_settings.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/mailbox/compose_values.hpp"
#include "ui/sources/store_inbox_source.hpp"
#include "core/store/velmo_core.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

void addAccountRow(Store store, const std::string& id) {
    auto add = [id](Connection& db) {
        db.execute("INSERT INTO account (id, email, sync_state) VALUES (:id, :email, 'idle')",
                   {{":id", id}, {":email", id + "@example.com"}});
    };
    // The write runs on the shared workers because this call blocks the test's own thread, the one
    // that runs main.
    blockOn(AsyncRuntime::shared().workers(), store.write(add));
}

// Stores spaces that are planned but not yet made, the state createFirstRunSpaces looks for.
// "Family" becomes the record planned-Family with one domain rule for Family.example.com. Names
// must differ within a test, since the id is derived from the name alone.
void savePlan(Store store, std::vector<std::string> names) {
    std::vector<PlannedSpaceRecord> records;
    for (const std::string& name : names) {
        records.push_back(PlannedSpaceRecord{
            .id = "planned-" + name,
            .name = name,
            .rules = {SpaceRule::Content{SpaceRuleKind::domain, name + ".example.com"}},
        });
    }
    blockOn(AsyncRuntime::shared().workers(), savePlannedSpaces(store, std::move(records)));
}

// Keeps the lines of the plan work's log category only, so that what the rest of the session logs
// cannot upset an exact comparison of messages.
std::vector<std::string> onboardingMessages(const LogCapture& capture) {
    std::vector<std::string> messages;
    for (const LogLine& line : capture.lines()) {
        if (line.category == "onboarding") messages.push_back(line.message);
    }
    return messages;
}

struct AppSessionAccountsTest : AppSessionTest {
    // Runs the main executor until every piece of plan work queued so far has ended.
    void finishPlanWork(AppSession& session) {
        bool done = false;
        // This last piece serves as a marker: runPlanWorkAfter joins the piece queued before it,
        // even one that threw, so done can turn true only after the earlier ones are over.
        session.enqueuePlanWork([&done]() -> asio::awaitable<void> {
            done = true;
            co_return;
        });
        // ASSERT returns from this helper only, so after a timeout the calling test is marked as
        // failed but still goes on to its next line.
        ASSERT_TRUE(main.runUntil([&] { return done; }, 10s));
    }
};

TEST_F(AppSessionAccountsTest, TheUsersStackMakesTheDataFolderAndEveryFolderOfItsFilesTheUsersAlone) {
    // An earlier run's folders, made open to others under the usual umask.
    const std::filesystem::path message = supportFolder() / "attachments" / "a0" / "m1" / "files";
    // Under umask 022 new folders come out as 0755, so the owner-only check below passes only if
    // building the stack tightens folders that already exist. The umask belongs to the whole
    // process, hence the old one is put back at once.
    const mode_t previous = ::umask(022);
    std::filesystem::create_directories(message);
    ::umask(previous);
    const auto accounts = realStack(0, "");
    // Each level is checked, as a closed inner folder says nothing about its parents. The
    // mail-drafts folder is not among those made above, so the stack has to make it as well.
    for (const auto& folder : {supportFolder(), supportFolder() / "attachments", supportFolder() / "attachments" / "a0",
                               supportFolder() / "attachments" / "a0" / "m1", message, supportFolder() / "mail-drafts"}) {
        EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms::owner_all) << folder;
    }
    // With the folder gone the stack must create it instead of correcting it, again under a umask
    // that would leave it readable by others.
    std::filesystem::remove_all(supportFolder());
    const mode_t usual = ::umask(022);
    const auto fresh = realStack(0, "");
    ::umask(usual);
    EXPECT_EQ(std::filesystem::status(supportFolder()).permissions(), std::filesystem::perms::owner_all)
        << "a new data folder too";
}

TEST_F(AppSessionAccountsTest, AdoptingTheLiveStoreRebuildsOncePerStack) {
    LaunchOptions options;
    // A scenario other than the standard one, so that the adoption's reset to standard shows in
    // the check below.
    options.scenario = InboxScenario::small;
    const auto accounts = realStack(0, "");  // no account and no sign-in: the practice mailbox
    const auto session = make(options, environment(accounts));
    ASSERT_NE(std::dynamic_pointer_cast<SyntheticInboxSource>(session->source.get()), nullptr);
    // These are owning copies: the old objects stay alive through the switch, so a new one cannot
    // land at the same address and be mistaken for the old.
    const auto firstModel = session->model.get();
    const auto firstSwitch = session->quickSwitch.get();

    // The first call sets the database to the stack's store. The second finds sameDatabase true
    // and returns before touching anything, so the generation ends at 1 and not 2.
    session->adoptLiveStore();
    session->adoptLiveStore();

    EXPECT_EQ(session->generation.get(), 1);
    EXPECT_EQ(session->scenario.get(), InboxScenario::standard);
    EXPECT_EQ(session->source.get(), accounts->source());
    ASSERT_TRUE(session->database.get().has_value());
    EXPECT_TRUE(AppSession::sameDatabase(*session->database.get(), accounts->mail()->store()));
    EXPECT_NE(session->model.get(), firstModel);
    EXPECT_NE(session->quickSwitch.get(), firstSwitch);
    EXPECT_TRUE(session->composer.get()->canCompose());
}

TEST_F(AppSessionAccountsTest, AFakeAccountRunOpensOnPracticeAndShowsTheFakeMailboxOnceItsAccountsRun) {
    const auto accounts = fakeStack("two");
    LaunchOptions options;
    options.fakeAccount = "two";
    options.keepsOffUserData = true;
    const auto session = make(options, environment(accounts));
    ASSERT_NE(std::dynamic_pointer_cast<SyntheticInboxSource>(session->source.get()), nullptr);
    EXPECT_EQ(session->generation.get(), 0);

    // The test asks for no adoption itself. While main runs, the controller's change callback
    // reaches accountsDidChange, which calls adoptLiveStore once the stack has accounts.
    ASSERT_TRUE(main.runUntil([&] { return session->generation.get() == 1; }, 20s));
    EXPECT_EQ(session->source.get(), accounts->source());
    const auto& model = session->model.get();
    // The model is taken and started only after the switch, because the adoption replaces the one
    // the session opened with.
    model->start();
    const auto listed = [&] {
        std::vector<std::string> emails;
        for (const auto& account : model->sidebar.get().accounts) emails.push_back(account.email);
        return emails;
    };
    ASSERT_TRUE(main.runUntil([&] { return listed().size() == 2; }, 20s));
    const auto signedIn = blockOn(AsyncRuntime::shared().workers(), accounts->mail()->accounts());
    ASSERT_EQ(signedIn.size(), 2u);
    // Compared as ordered lists: the sidebar must show the accounts in the order in which the
    // stack returns them.
    EXPECT_EQ(listed(), (std::vector<std::string>{signedIn[0].email, signedIn[1].email}));
    // Starting the model and listing both accounts must not cause a second switch, since the
    // database shown is already the stack's.
    EXPECT_EQ(session->generation.get(), 1);
}

TEST_F(AppSessionAccountsTest, TheLabelsManagerReadsTheAccountStacksStoreAndAPracticeRunHasNone) {
    const auto accounts = fakeStack("two");
    LaunchOptions options;
    options.fakeAccount = "two";
    options.keepsOffUserData = true;
    AppSession::Environment given = environment(accounts);
    // Copied out first, because the environment is moved into the session on the next line and can
    // no longer be read from afterwards.
    const auto defaults = given.defaults;
    const auto session = make(options, std::move(given));
    const auto& labels = session->gmailLabels();
    // The labels are tied to the account stack and not to the mailbox on show, so they have a
    // source already while the practice mailbox is still up.
    ASSERT_TRUE(labels->hasSource());
    // A run that keeps off the user's data keeps its label sort to itself.
    labels->sort.set(LabelSort::name);
    EXPECT_EQ(defaults->value("labels.sort"), std::nullopt);
    // The practice mailbox shows first: its inbox offers no labels review.
    EXPECT_FALSE(session->model.get()->onChooseInboxLabels);

    const auto signedIn = blockOn(AsyncRuntime::shared().workers(), accounts->mail()->accounts());
    ASSERT_EQ(signedIn.size(), 2u);
    ASSERT_TRUE(main.runUntil([&] { return labels->labels->size() == 2; }, 20s));
    for (const auto& account : signedIn) EXPECT_TRUE(labels->labels->contains(account.id)) << account.email;

    // On the stored mailbox the inbox's offer puts the first account's labels up for review.
    ASSERT_TRUE(main.runUntil([&] { return session->generation.get() == 1; }, 20s));
    // Read again from the session: the model checked above, which had no such hook, was replaced
    // by the switch.
    const auto& chooseLabels = session->model.get()->onChooseInboxLabels;
    ASSERT_TRUE(chooseLabels);
    chooseLabels();
    ASSERT_TRUE(main.runUntil([&] { return labels->reviewAccountID.get() == signedIn[0].id; }, 20s));
    labels->stop();

    const auto practice = make(LaunchOptions{}, environment(noStack()));
    // Without a stack there is no store to read labels from, so neither the manager's source nor
    // the inbox's offer exists.
    EXPECT_FALSE(practice->gmailLabels()->hasSource());
    EXPECT_FALSE(practice->model.get()->onChooseInboxLabels);
}

TEST_F(AppSessionAccountsTest, AnAccountChangeSwitchesOnlyWithAStackAndOutsideTheFirstRun) {
    {
        const auto session = make(LaunchOptions{}, environment(noStack()));
        // With no stack accounts_->mail() is null, and accountsDidChange returns before it asks
        // about accounts or sign-in.
        session->accountsDidChange();
        EXPECT_EQ(session->generation.get(), 0) << "no account stack";
    }
    const auto accounts = realStack(0, "");
    const auto session = make(LaunchOptions{}, environment(accounts));
    addAccountRow(accounts->mail()->store(), "a1");
    // Must come before the refresh: the refresh reports the new account, and accountsDidChange
    // reads the first run's state at that moment. Set later, the session would already have
    // switched.
    session->setOnboardingActive(true);
    main.run(accounts->refreshHasAccounts());
    ASSERT_TRUE(accounts->hasAccounts());
    EXPECT_EQ(session->generation.get(), 0) << "the first run shows";
    EXPECT_FALSE(session->database.get().has_value());

    session->setOnboardingActive(false);
    // accountsDidChange drops a change that comes during the first run and keeps no note of it.
    // firstRunDidComplete therefore asks again, and the flag has to be down by then or the second
    // call would return early too.
    session->firstRunDidComplete();
    EXPECT_EQ(session->generation.get(), 1);
    EXPECT_EQ(session->source.get(), accounts->source());
    // Later changes of the same stack switch nothing more.
    main.run(accounts->refreshHasAccounts());
    EXPECT_EQ(session->generation.get(), 1);
}

TEST_F(AppSessionAccountsTest, TheSettingsManagePracticeAccountsUntilTheStoredMailboxShows) {
    const auto accounts = realStack(0, "");
    const auto session = make(LaunchOptions{}, environment(accounts));
    // settingsAccountManager passes on the current source cast to the practice type. The cast
    // succeeds here, so the manager is the practice one, wrapping the window's own manager as
    // real(). After the adoption the cast gives null and the window's manager comes back
    // unwrapped.
    const auto practice = std::dynamic_pointer_cast<PracticeAccountManager>(session->settingsAccountManager());
    ASSERT_NE(practice, nullptr);
    EXPECT_EQ(practice->practice(), std::dynamic_pointer_cast<SyntheticInboxSource>(session->source.get()));
    EXPECT_NE(std::dynamic_pointer_cast<WindowAccountManager>(practice->real()), nullptr);

    session->adoptLiveStore();
    EXPECT_NE(std::dynamic_pointer_cast<WindowAccountManager>(session->settingsAccountManager()), nullptr);
    // No stack means no manager at all, even though a practice mailbox is on show.
    EXPECT_EQ(make(LaunchOptions{}, environment(noStack()))->settingsAccountManager(), nullptr);
}

TEST_F(AppSessionAccountsTest, ThePalettesAccountCommandsAreTheControllersForTheListedAccounts) {
    EXPECT_TRUE(make(LaunchOptions{}, environment(noStack()))->accountCommands().empty()) << "nothing can sign in";
    // The client id makes signing in possible with no account stored, which is what lets
    // "account.add" be offered.
    const auto session = make(LaunchOptions{}, environment(realStack(0, kSessionClientID)));
    const auto& model = session->model.get();
    // accountCommands reads the accounts from the current model's sidebar, so setting that value
    // is enough and no store row is needed. The one account, in need of a new sign-in, adds
    // "account.signIn.a1" after "account.add".
    SidebarSnapshot listed = model->sidebar.get();
    listed.accounts.push_back(AccountSummary{.id = "a1", .email = "ann@example.com",
                                             .syncState = AccountSyncState::needsReauth});
    model->sidebar.set(listed);
    std::vector<std::string> ids;
    for (const PaletteCommand& command : session->accountCommands()) ids.push_back(command.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"account.add", "account.signIn.a1"}));
}

TEST_F(AppSessionAccountsTest, TheRegistrysAccountsProviderOffersSignInAgainForTheAccountThatNeedsIt) {
    const auto accounts = fakeStack("two");
    LaunchOptions options;
    options.fakeAccount = "two";
    options.keepsOffUserData = true;
    auto session = make(options, environment(accounts));
    // Held by the test in its own right, so that the registry outlives the session when it is
    // reset at the end.
    const std::shared_ptr<CommandRegistry> registry = session->commandRegistry();
    ASSERT_TRUE(main.runUntil([&] { return session->generation.get() == 1; }, 20s));
    session->model.get()->start();
    ASSERT_TRUE(main.runUntil([&] { return session->model.get()->sidebar.get().accounts.size() == 2; }, 20s));
    const std::string needing = session->model.get()->sidebar.get().accounts.back().id;
    auto markNeedsSignIn = [needing](Connection& db) {
        db.execute("UPDATE account SET sync_state = 'needsReauth' WHERE id = :id", {{":id", needing}});
    };
    Store store = accounts->mail()->store();
    blockOn(AsyncRuntime::shared().workers(), store.write(markNeedsSignIn));

    // The inbox's commands are collected too; the accounts' own are those of their group that
    // open no place.
    const auto ids = [&] {
        std::vector<std::string> collected;
        for (const PaletteCommand& command : registry->commands({})) {
            if (command.group == PaletteGroup::accounts && !command.place) collected.push_back(command.id);
        }
        return collected;
    };
    const std::vector<std::string> expected{"account.add", "account.signIn." + needing};
    // The new state travels from the store to the model's sidebar and from there to the commands
    // while main runs, so the ids are collected afresh on each check until they match.
    ASSERT_TRUE(main.runUntil([&] { return ids() == expected; }, 20s)) << ::testing::PrintToString(ids());

    // The providers registered by wireAccounts hold the session weakly. Once it is gone their lock
    // fails and they return empty lists, where a strong hold would have kept the session alive
    // inside its own registry.
    session.reset();
    EXPECT_TRUE(registry->commands({}).empty()) << "the session is gone";
}

TEST_F(AppSessionAccountsTest, PlanWorkRunsInQueueOrderOnePieceAtATime) {
    const auto session = make(LaunchOptions{}, environment(noStack()));
    std::vector<std::string> events;
    const auto piece = [&events, executor = main.executor()](std::string name, bool fails) {
        // A coroutine lambda reads its captures from the lambda object and not from its own frame,
        // so that object must outlive each suspension. runPlanWorkAfter sees to this by taking the
        // work by value and keeping it until the await is over.
        return [&events, executor, name, fails]() -> asio::awaitable<void> {
            events.push_back(name + " starts");
            // Each piece yields the main executor a few times: a piece after it must still wait.
            for (int i = 0; i < 3; ++i) co_await asio::post(executor, asio::use_awaitable);
            // Thrown before the closing event is recorded, so a failed piece leaves only its
            // "starts" entry.
            if (fails) throw std::runtime_error("failed");
            events.push_back(name + " ends");
        };
    };
    session->enqueuePlanWork(piece("first", false));
    session->enqueuePlanWork(piece("second", true));
    session->enqueuePlanWork(piece("third", false));
    finishPlanWork(*session);
    // The second piece throws after "second starts"; the third piece's join rethrows that,
    // runPlanWorkAfter swallows it, and the third runs in full. Interleaved pieces would put
    // "second starts" before "first ends".
    EXPECT_EQ(events, (std::vector<std::string>{"first starts", "first ends", "second starts", "third starts",
                                                "third ends"}));
}

TEST_F(AppSessionAccountsTest, CreatesTheFirstRunsSpacesOnlyOnTheStoredMailbox) {
    // Captures from before the session exists, so that plan messages logged during its start are
    // counted too.
    LogCapture capture;
    // One account in the stack lets the session show the stored mailbox without a call to
    // adoptLiveStore. createFirstRunSpaces depends on that, as it compares the shown database with
    // the stack's.
    const auto accounts = realStack(1, "");
    const auto session = make(LaunchOptions{}, environment(accounts));
    // Lets plan work queued by the session's start end while nothing is planned. Left pending, it
    // could pick up the spaces saved below before the explicit call does.
    finishPlanWork(*session);
    EXPECT_TRUE(onboardingMessages(capture).empty()) << "nothing planned: nothing logged";

    savePlan(accounts->mail()->store(), {"Family", "Travel"});
    session->createFirstRunSpaces();
    finishPlanWork(*session);
    EXPECT_EQ(onboardingMessages(capture), std::vector<std::string>{"Spaces from the first run: 2"});
    // A planned row gets its space_id when its space is made, so no null left over means that both
    // were created and linked.
    EXPECT_EQ(sessionCount(accounts->mail()->store(), "SELECT COUNT(*) FROM planned_space WHERE space_id IS NULL"), 0);

    // While the practice mailbox shows nothing is created.
    session->rebuildPractice(InboxScenario::small);
    savePlan(accounts->mail()->store(), {"School"});
    // "School" was saved in the stack's store while the practice mailbox is shown. The two
    // databases differ, so the call returns before it queues anything: the message count stays at
    // 1 and the one new row keeps its null space_id.
    session->createFirstRunSpaces();
    finishPlanWork(*session);
    EXPECT_EQ(onboardingMessages(capture).size(), 1u);
    EXPECT_EQ(sessionCount(accounts->mail()->store(), "SELECT COUNT(*) FROM planned_space WHERE space_id IS NULL"), 1);
}

TEST_F(AppSessionAccountsTest, AFailingStoreIsLoggedAndLaterPlanWorkStillRuns) {
    const auto accounts = realStack(1, "");
    const auto session = make(LaunchOptions{}, environment(accounts));
    // The start's own plan work has to be over before the table goes, or it could fail as well and
    // blur which call logged the error.
    finishPlanWork(*session);
    auto drop = [](Connection& db) { db.execute("DROP TABLE planned_space"); };
    Store store = accounts->mail()->store();
    blockOn(AsyncRuntime::shared().workers(), store.write(drop));

    LogCapture capture;
    session->createFirstRunSpaces();
    // createPlannedSpacesIn catches the error, logs it and returns, so to the queue the piece
    // ended normally. That the marker piece then runs shows that the failure blocks nothing after
    // it.
    finishPlanWork(*session);
    const auto messages = onboardingMessages(capture);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].starts_with("Creating the first run's spaces failed: ")) << messages[0];
    // Longer than the fixed opening, so the exception's own text did reach the log line.
    EXPECT_GT(messages[0].size(), std::string("Creating the first run's spaces failed: ").size());
    const auto errors = capture.lines();
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const LogLine& line) {
        return line.category == "onboarding" && line.level == LogLevel::error;
    }));
}

TEST_F(AppSessionAccountsTest, TheAppearanceIsTheLaunchsElseTheSettingsAndIsAppliedAtEveryWrite) {
    using Appearance = LaunchOptions::Appearance;
    // A launch value wins whenever there is one, even against the opposite setting. Without one
    // the setting decides, and "system" comes out as nullopt, which forces neither look.
    const struct {
        const char* name;
        std::optional<Appearance> launch;
        AppearanceSetting setting;
        std::optional<Appearance> expected;
    } cases[] = {
        {"launch dark", Appearance::dark, AppearanceSetting::light, Appearance::dark},
        {"launch light", Appearance::light, AppearanceSetting::dark, Appearance::light},
        {"setting dark", std::nullopt, AppearanceSetting::dark, Appearance::dark},
        {"setting light", std::nullopt, AppearanceSetting::light, Appearance::light},
        {"setting system follows the desktop", std::nullopt, AppearanceSetting::system, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto given = environment(noStack());
        // Stored before the session is made, because the appearance is first applied during its
        // construction.
        DeviceSettings settings;
        settings.appearance = c.setting;
        DefaultsSettingsStorage(given.defaults).saveDevice(settings);
        std::vector<std::optional<Appearance>> applied;
        // The list is declared before the session and so destroyed after it, which keeps the
        // reference valid for as long as the session can call back.
        given.applyAppearance = [&applied](std::optional<Appearance> forced) { applied.push_back(forced); };
        LaunchOptions options;
        options.appearance = c.launch;
        const auto session = make(options, std::move(given));
        EXPECT_EQ(applied, std::vector<std::optional<Appearance>>{c.expected}) << "applied at construction";
        // A write counts even when the value stays the same, so the list grows from one entry to
        // two.
        session->appearance.set(c.launch);
        EXPECT_EQ(applied.size(), 2u) << "the same value is applied again";
        // In the rows without a launch value this shows that a later forced choice also overrides
        // the setting, light included.
        session->appearance.set(Appearance::dark);
        EXPECT_EQ(applied.back(), Appearance::dark);
    }
}

}  // namespace
}  // namespace velmo

namespace velmo {
namespace {

TEST_F(AppSessionAccountsTest, AFixtureAForcedDensityOrARunOffTheUsersDataKeepsTheSettingsInMemory) {
    DeviceSettings stored;
    stored.appearance = AppearanceSetting::dark;
    stored.sidebar = WindowLayout::Sidebar::compact;
    stored.columns = {300, std::nullopt};
    // The saves field says whether a changed display name can be read back within the session. It
    // does not mean that the change reaches the defaults, which no row here allows.
    const struct {
        const char* name;
        std::optional<SettingsFixture> fixture;
        std::optional<Layout::RowDensity> density;
        DeviceSettings expected;
        bool saves;
        bool keepsOffUserData = false;
    } cases[] = {
        {"a run off the user's data shows what is stored in the standard layout", std::nullopt, std::nullopt,
         [stored] {
             // Only the sidebar and the column widths return to unset; the stored dark appearance
             // is still expected.
             DeviceSettings standard = stored;
             standard.sidebar.reset();
             standard.columns = {};
             return standard;
         }(),
         true, true},
        {"a fixture starts from the defaults", SettingsFixture::fresh, std::nullopt, DeviceSettings{}, true},
        {"the failing fixture saves nothing", SettingsFixture::failing, std::nullopt, DeviceSettings{}, false},
        {"a forced density starts from what is stored", std::nullopt, Layout::RowDensity::compact,
         [stored] {
             DeviceSettings forced = stored;
             forced.rowDensity = Layout::RowDensity::compact;
             return forced;
         }(),
         true},
    };
    const AccountSummary ann{.id = "1", .email = "ann@example.com"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto given = environment(noStack());
        const std::shared_ptr<UserDefaults> defaults = given.defaults;
        DefaultsSettingsStorage(defaults).saveDevice(stored);
        LaunchOptions options;
        options.settingsFixture = c.fixture;
        options.density = c.density;
        options.keepsOffUserData = c.keepsOffUserData;
        const auto session = make(options, std::move(given));
        const auto& settings = session->settings();
        // A start marks the running version's news as seen, unless the run keeps off the user's data
        // or the settings cannot be saved.
        DeviceSettings expected = c.expected;
        // Of the four rows, the fresh fixture and the forced density expect the running version
        // here. The first row keeps off the user's data and the failing fixture cannot save, so
        // both keep the field as it was.
        if (!c.keepsOffUserData && c.saves) expected.whatsNewSeenVersion = std::string(VelmoCore::version());
        EXPECT_EQ(settings->device().get(), expected);
        settings->setDisplayName("Home", ann);
        // Where saving fails the name is not kept in memory either: it reads back as empty and not
        // as "Home".
        EXPECT_EQ(settings->displayName(ann), c.saves ? "Home" : "");
        settings->setWindowLayout(WindowLayout::Sidebar::full, {250, std::nullopt});
        // Both a synced value and a device value were just changed, yet the synced key was never
        // written and the device record still equals the one saved before the start.
        EXPECT_EQ(defaults->value(std::string(DefaultsSettingsStorage::syncedKey)), std::nullopt);
        EXPECT_EQ(DefaultsSettingsStorage(defaults).loadDevice(), stored);
    }
    // Without either, the settings are the stored ones and changes are stored.
    auto given = environment(noStack());
    const std::shared_ptr<UserDefaults> defaults = given.defaults;
    DefaultsSettingsStorage(defaults).saveDevice(stored);
    const auto session = make(LaunchOptions{}, std::move(given));
    DeviceSettings seen = stored;
    seen.whatsNewSeenVersion = std::string(VelmoCore::version());
    EXPECT_EQ(session->settings()->device().get(), seen);
    session->settings()->setDisplayName("Home", ann);
    // Names are stored under the account's address, so the lookup uses the email and not the id
    // "1".
    EXPECT_EQ(DefaultsSettingsStorage(defaults).loadSynced().accountNames.at("ann@example.com"), "Home");
}

TEST_F(AppSessionAccountsTest, ThePracticeComposersNextMailCarriesTheSignatureSetInTheSettings) {
    const auto session = make(LaunchOptions{}, environment(noStack()));
    const auto practice = std::dynamic_pointer_cast<SyntheticInboxSource>(session->source.get());
    ASSERT_NE(practice, nullptr);
    const auto& model = session->model.get();
    model->start();
    ASSERT_TRUE(main.runUntil([&] { return !model->sidebar.get().accounts.empty(); }, 20s));
    // A copy, since the rebuild further down replaces the model whose sidebar lists these
    // accounts.
    const std::vector<AccountSummary> accounts = model->sidebar.get().accounts;
    const auto& settings = session->settings();
    settings->update(accounts, {});
    settings->synced().edit([&](SyncedSettings& synced) {
        // Signatures are keyed by the normalized address; a raw address with other capitals, say,
        // might not be found.
        synced.signatures[normalizedAddress(accounts[0].email)] = "-- \nSent from practice";
    });

    const auto draft = main.run(practice->draft(ComposeIntent::new_(accounts[0].id)));
    ASSERT_TRUE(draft.has_value());
    EXPECT_NE(draft->body.find("-- \nSent from practice"), std::string::npos) << draft->body;

    // A rebuilt practice mailbox is handed the same settings again.
    session->rebuildPractice(InboxScenario::small);
    const auto rebuilt = std::dynamic_pointer_cast<SyntheticInboxSource>(session->source.get());
    ASSERT_NE(rebuilt, nullptr);
    // Changed only after the rebuild. The object that hands out signatures holds the settings and
    // not a copy of the text, so the next draft has to carry "Changed" and not the earlier
    // signature.
    settings->synced().edit([&](SyncedSettings& synced) {
        synced.signatures[normalizedAddress(accounts[0].email)] = "Changed";
    });
    const auto again = main.run(rebuilt->draft(ComposeIntent::new_(accounts[0].id)));
    ASSERT_TRUE(again.has_value());
    EXPECT_NE(again->body.find("Changed"), std::string::npos) << again->body;
}

TEST_F(AppSessionAccountsTest, TheSettingsKeepTheWritingNoteInTheShownDatabaseElseInThePracticeMails) {
    const auto accounts = realStack(0, "");  // no account and no sign-in: the practice mailbox
    const auto session = make(LaunchOptions{}, environment(accounts));
    ASSERT_NE(std::dynamic_pointer_cast<SyntheticInboxSource>(session->source.get()), nullptr);
    const auto& settings = session->settings();
    const auto practice = std::dynamic_pointer_cast<StoreWorkspaceMemory>(settings->memoryStore().get());
    ASSERT_NE(practice, nullptr);
    ASSERT_TRUE(session->store().has_value());
    // While practice shows, the session's database value is empty but store() still gives the
    // practice mail's own, and the note must be kept there.
    EXPECT_TRUE(AppSession::sameDatabase(practice->store(), *session->store()));

    session->adoptLiveStore();
    // The adoption runs wireSettings again, which connects a new memory store over the adopted
    // database. The pointer taken earlier still leads to the practice one, so the settings are
    // asked afresh.
    const auto shown = std::dynamic_pointer_cast<StoreWorkspaceMemory>(settings->memoryStore().get());
    ASSERT_NE(shown, nullptr);
    EXPECT_TRUE(AppSession::sameDatabase(shown->store(), accounts->mail()->store()));

    // A note typed in the settings replaces the row's brief and keeps its tags and tone.
    Store store = accounts->mail()->store();
    addAccountRow(store, "a0");
    auto seed = [](Connection& db) {
        db.execute(R"sql(INSERT INTO assist_workspace_memory (account_id, body, updated_at, tags, tone)
                         VALUES ('a0', 'Old.', 1, '["team"]', 'warm'))sql");
    };
    blockOn(AsyncRuntime::shared().workers(), store.write(seed));
    // The account row was inserted directly in the store, so the settings are told of the account
    // here.
    settings->update({AccountSummary{.id = "a0", .email = "a0@example.com"}}, {});
    settings->setMemory("Sign as Ann.", "a0");
    // Runs the save to its end, so the count below reads a finished write and does not depend on
    // when the settings would save by themselves.
    main.run(settings->saveMemoryNow("a0"));
    // One query tests all three columns at once: a brief that was not replaced, lost tags or a
    // reset tone would each bring the count to 0.
    EXPECT_EQ(sessionCount(store, "SELECT COUNT(*) FROM assist_workspace_memory WHERE account_id = 'a0' "
                                  "AND body = 'Sign as Ann.' AND tags = '[\"team\"]' AND tone = 'warm'"),
              1);
}

}  // namespace
}  // namespace velmo

namespace velmo {
namespace {

struct AppSessionQuickSwitchTest : AppSessionTest {};

TEST_F(AppSessionQuickSwitchTest, GoesBackOnlyToAnAccountAmongTheRecentPlaces) {
    const auto session = make(LaunchOptions{}, environment(noStack()));
    const auto& model = session->model.get();
    // Goes through the registry instead of calling quickSwitchCommands, so the provider's
    // registration is covered too.
    const auto backCommands = [&] {
        std::vector<PaletteCommand> found;
        for (PaletteCommand& command : session->commandRegistry()->commands({})) {
            if (command.id == "account.back") found.push_back(std::move(command));
        }
        return found;
    };
    SidebarSnapshot listed = model->sidebar.get();
    listed.accounts = {AccountSummary{.id = "a1", .email = "ann@example.com"}};
    model->sidebar.set(listed);
    model->showPlace(Place::account("a1"));
    // With a single account and no earlier place shown there is nothing to go back to.
    EXPECT_TRUE(backCommands().empty()) << "one account";

    listed.accounts.push_back(AccountSummary{.id = "a2", .email = "bob@example.com"});
    model->sidebar.set(listed);
    model->showPlace(Place::all());
    model->showPlace(Place::account("a2"));
    // The quick target is the place shown before, all accounts; never recorded as such here, it
    // is offered once it was shown.
    const auto target = session->quickSwitch.get()->quickTarget();
    ASSERT_TRUE(target);
    const auto offered = backCommands();
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0].title, "Back to " + target->title);
    EXPECT_EQ(offered[0].detail, "Last used");
    EXPECT_EQ(offered[0].keywords, std::vector<std::string>{"Quick switch"});
    EXPECT_EQ(offered[0].key, "Ctrl+Tab");
    EXPECT_EQ(offered[0].group, PaletteGroup::goTo);
    EXPECT_FALSE(offered[0].place);
    EXPECT_FALSE(offered[0].isCurrent);

    // The command holds the account switch weakly, so it acts here because the session still owns
    // that switch; after a rebuild of the models an old command would do nothing once its switch
    // is gone.
    offered[0].run();
    EXPECT_EQ(model->currentPlace(), target->place);
}

TEST_F(AppSessionQuickSwitchTest, APreviousAccountNeverShownIsNoWayBack) {
    const auto session = make(LaunchOptions{}, environment(noStack()));
    const auto& model = session->model.get();
    SidebarSnapshot listed = model->sidebar.get();
    listed.accounts = {AccountSummary{.id = "a1", .email = "ann@example.com"},
                       AccountSummary{.id = "a2", .email = "bob@example.com"}};
    model->sidebar.set(listed);
    ASSERT_TRUE(session->quickSwitch.get()->quickTarget());
    // The switch does name a target, but no place was shown in this test and the recents do not
    // hold it. The check above proves that it is the recents' filter, and not a missing target,
    // that leaves the list empty.
    EXPECT_TRUE(session->quickSwitchCommands().empty());
}

}  // namespace
}  // namespace velmo

#include "ui/session/app_session.hpp"
#include "ui/session/app_session_fixture.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

#include "core/accounts/mail_accounts.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/clipboard/in_memory_clipboard.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/keychain/in_memory_keychain.hpp"
#include "platform/sqlite/connection.hpp"
#include "ui/composer/composer_model.hpp"
#include "ui/inbox/account_quick_switch.hpp"
#include "ui/inbox/inbox_model.hpp"
#include "ui/inbox/inbox_model_fixture.hpp"
#include "ui/palette/palette_recents.hpp"
#include "ui/practice/synthetic_inbox_source.hpp"
#include "ui/reading/address_copy.hpp"
#include "ui/session/application_locale.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/sources/store_inbox_source.hpp"
#include "ui/update/app_updater.hpp"
#include "ui/update/scripted_update_framework.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

TEST(InboxSourceChoice, TakesTheFirstRuleThatApplies) {
    const struct {
        const char* name;
        InboxSourceFacts facts;
        InboxSourceKind expected;
    } cases[] = {
        {"accounts", {.hasRealStack = true, .hasAccounts = true}, InboxSourceKind::accounts},
        {"no account, no sign-in", {.hasRealStack = true}, InboxSourceKind::synthetic},
        {"no account, sign-in possible", {.hasRealStack = true, .canSignIn = true}, InboxSourceKind::accounts},
        {"first run showing", {.hasRealStack = true, .onboardingIsActive = true, .hasAccounts = true},
         InboxSourceKind::synthetic},
        {"accounts win over a store path", {.hasRealStack = true, .hasAccounts = true, .storePath = "x.sqlite"},
         InboxSourceKind::accounts},
        {"store path alone", {.storePath = "x.sqlite"}, InboxSourceKind::storePath},
        {"store path when no account can sign in", {.hasRealStack = true, .storePath = "x.sqlite"},
         InboxSourceKind::storePath},
        {"fake account ignores the path", {.hasFakeAccount = true, .storePath = "x.sqlite"}, InboxSourceKind::synthetic},
        {"nothing", {}, InboxSourceKind::synthetic},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(chooseInboxSource(c.facts), c.expected);
    }
}

TEST_F(AppSessionTest, ShowsTheAccountsSourceWhenTheyHaveAccountsOrCanSignIn) {
    {
        const auto accounts = realStack(1, "");
        const auto session = make(LaunchOptions{}, environment(accounts));
        EXPECT_EQ(session->source.get(), accounts->source());
        ASSERT_TRUE(session->database.get().has_value());
        EXPECT_EQ(sessionCount(*session->database.get(), "SELECT COUNT(*) FROM account"), 1);
    }
    std::filesystem::remove_all(supportFolder());
    {
        const auto accounts = realStack(0, kSessionClientID);
        const auto session = make(LaunchOptions{}, environment(accounts));
        EXPECT_EQ(session->source.get(), accounts->source()) << "an empty mailbox that can sign in";
        EXPECT_TRUE(session->database.get().has_value());
        ASSERT_NE(session->model.get(), nullptr);
        EXPECT_TRUE(static_cast<bool>(session->model.get()->onAddAccount));
    }
}

TEST_F(AppSessionTest, WithNoAccountAndNoClientShowsTheStandardPracticeMailbox) {
    const auto session = make(LaunchOptions{}, environment(realStack(0, "")));
    EXPECT_NE(std::dynamic_pointer_cast<SyntheticInboxSource>(session->source.get()), nullptr);
    EXPECT_EQ(session->scenario.get(), InboxScenario::standard);
    EXPECT_FALSE(session->database.get().has_value());
    EXPECT_TRUE(session->store().has_value());
    EXPECT_FALSE(static_cast<bool>(session->model.get()->onAddAccount)) << "nothing can sign in";
    EXPECT_EQ(session->generation.get(), 0);
}

TEST_F(AppSessionTest, AStorePathOpensAStoreSourceOverItAndSeedsItWithoutTheMainThread) {
    // The main executor never runs while the session is made: the seeding must not need it.
    auto session = make(storeRun("box.sqlite", 6), environment(noStack()));

    const auto store = std::dynamic_pointer_cast<StoreInboxSource>(session->source.get());
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(session->database.get().has_value());
    EXPECT_TRUE(std::filesystem::exists(supportFolder() / "box.sqlite"));
    EXPECT_EQ(sessionCount(*session->database.get(), "SELECT COUNT(*) FROM account"), 2);
    EXPECT_EQ(sessionCount(*session->database.get(), "SELECT COUNT(*) FROM thread"), 6);
    // The new source's start reaches its engine. The session's to-do list watches the store for as
    // long as the session lasts, so the session goes first.
    session.reset();
    main.runUntilNoWork();
}

TEST_F(AppSessionTest, AStorePathThatIsRefusedOrFailsShowsThePracticeMailbox) {
    std::filesystem::create_directories(home.path() / "folder.sqlite");
    const struct {
        const char* name;
        std::string path;
    } cases[] = {
        {"leaves the folder", "../elsewhere.sqlite"},
        {"leaves it after a step in", "a/../../elsewhere.sqlite"},
        {"a folder cannot open", (home.path() / "folder.sqlite").string()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LaunchOptions options;
        options.storePath = c.path;
        options.keepsOffUserData = true;
        const auto session = make(options, environment(noStack()));
        EXPECT_NE(std::dynamic_pointer_cast<SyntheticInboxSource>(session->source.get()), nullptr);
        EXPECT_FALSE(session->database.get().has_value());
    }
    EXPECT_FALSE(std::filesystem::exists(home.path() / "data" / "elsewhere.sqlite"));
}

TEST_F(AppSessionTest, NeverSeedsTheAccountsDatabaseWhateverItIsCalled) {
    // The user's database from an earlier run, with their one account.
    {
        const auto accounts = realStack(1, "");
        blockOn(AsyncRuntime::shared().workers(), accounts->mail()->stop());
    }
    std::filesystem::create_symlink(supportFolder() / "mail.sqlite", supportFolder() / "alias.sqlite");
    for (const char* path : {"mail.sqlite", "alias.sqlite", "x/../mail.sqlite"}) {
        SCOPED_TRACE(path);
        LaunchOptions options;
        options.storePath = path;
        options.storeFixture = 6;
        options.keepsOffUserData = true;
        const auto session = make(options, environment(noStack()));
        EXPECT_NE(std::dynamic_pointer_cast<SyntheticInboxSource>(session->source.get()), nullptr);
        EXPECT_FALSE(session->database.get().has_value());
    }
    Store user((supportFolder() / "mail.sqlite").string());
    EXPECT_EQ(sessionCount(user, "SELECT COUNT(*) FROM account"), 1);
    EXPECT_EQ(sessionCount(user, "SELECT COUNT(*) FROM thread"), 0);
}

TEST_F(AppSessionTest, AUsersDamagedDatabaseIsRepairedAtStartAndShowsTheirAccountsNeverThePracticeMailbox) {
    // An earlier run's database with an account, a draft and mail, cut to half its size.
    const std::filesystem::path file = supportFolder() / "mail.sqlite";
    std::filesystem::create_directories(supportFolder());
    {
        Store user(file.string());
        auto fill = [](Connection& db) {
            db.execute("INSERT INTO account (id, email, sync_state) VALUES ('a0', 'ann@example.com', 'delta')");
            db.execute("INSERT INTO draft (id, account_id, subject, updated_at) VALUES ('d1', 'a0', 'Tiles', 1)");
            for (int i = 0; i < 400; ++i) {
                db.execute("INSERT INTO message_body (account_id, message_id, text) VALUES ('a0', :id, :text)",
                           {{":id", std::to_string(i)}, {":text", std::string(2000, 'x')}});
            }
        };
        blockOn(AsyncRuntime::shared().workers(), user.write(fill));
        blockOn(AsyncRuntime::shared().workers(), user.checkpointLog());
    }
    std::filesystem::resize_file(file, std::filesystem::file_size(file) / 2);

    auto stack = AccountsController::makeRealAccountStack(accountsEnvironment(""));
    ASSERT_TRUE(stack.has_value()) << "a damaged database leaves the user's stack in place";
    ASSERT_TRUE(stack->databaseRepair.has_value());
    EXPECT_TRUE(stack->databaseRepair->keptAside.filename().string().starts_with("mail.sqlite.damaged-"));
    EXPECT_TRUE(std::filesystem::is_regular_file(stack->databaseRepair->keptAside));
    controllers.push_back(AccountsController::make(std::move(stack), accountsEnvironment("")));
    const auto controller = controllers.back();
    int relaunches = 0;
    auto given = environment(controller);
    given.relaunch = [&relaunches] { ++relaunches; };
    const auto session = make(LaunchOptions{}, std::move(given));

    EXPECT_EQ(session->source.get(), controller->source());
    EXPECT_EQ(sessionCount(*session->database.get(), "SELECT COUNT(*) FROM account WHERE history_id IS NULL"), 1);
    EXPECT_EQ(sessionCount(*session->database.get(), "SELECT COUNT(*) FROM draft WHERE subject = 'Tiles'"), 1);
    const auto& model = session->model.get();
    EXPECT_EQ(model->storeDamage.get(), StoreDamage::repaired);
    EXPECT_EQ(model->status.liveStatusLine.get(), std::string(InboxStatus::kRepairedLine));

    // A read of the running window finds the fresh file damaged too: its repair is asked for and
    // Velmo starts again to make it.
    model->storeDamage.set(StoreDamage::found);
    model->phase.set(ListPhase::failed());
    model->retryList();
    EXPECT_EQ(relaunches, 1);
    EXPECT_TRUE(std::filesystem::exists(supportFolder() / "mail.sqlite.repair"));
}

TEST_F(AppSessionTest, AFakeAccountRunIgnoresTheStorePath) {
    // The fixture stack stands in with an empty controller: the option alone decides.
    LaunchOptions options;
    options.fakeAccount = "one";
    options.storePath = "fixture.sqlite";
    options.keepsOffUserData = true;
    const auto session = make(options, environment(noStack()));
    EXPECT_NE(std::dynamic_pointer_cast<SyntheticInboxSource>(session->source.get()), nullptr);
    EXPECT_FALSE(std::filesystem::exists(supportFolder() / "fixture.sqlite"));
}

TEST_F(AppSessionTest, APracticeDatabaseThatFailsLeavesThePracticeSourceWithoutOne) {
    auto given = environment(noStack());
    given.openPracticeStore = []() -> Store { throw std::runtime_error("no memory"); };
    LaunchOptions options;
    options.scenario = InboxScenario::small;
    options.keepsOffUserData = true;
    const auto session = make(options, std::move(given));
    EXPECT_FALSE(session->store().has_value());
    EXPECT_NE(std::dynamic_pointer_cast<SyntheticInboxSource>(session->source.get()), nullptr);
    EXPECT_EQ(session->scenario.get(), InboxScenario::small);
}

TEST_F(AppSessionTest, ASourceThatCannotComposeGivesNoPaneActionsAndNoSendAgain) {
    const auto session = make(LaunchOptions{}, environment(noStack()));
    // The practice mailbox composes.
    EXPECT_TRUE(session->composer.get()->canCompose());
    EXPECT_NE(session->model.get()->threadPane->actions, nullptr);
    EXPECT_TRUE(static_cast<bool>(session->model.get()->onSendAgain));

    const auto plain = std::make_shared<ScriptedInboxSource>();
    const auto composer = session->makeComposer(plain);
    EXPECT_FALSE(composer->canCompose());
    const auto model = session->makeInboxModel(InboxScenario::standard, plain, composer, std::nullopt, std::nullopt);
    EXPECT_EQ(model->threadPane->actions, nullptr);
    EXPECT_FALSE(static_cast<bool>(model->onSendAgain));
}

TEST_F(AppSessionTest, ASettingsSectionInTheLaunchOptionsOpensTheSettingsThere) {
    const auto closed = make(LaunchOptions{}, environment(noStack()));
    EXPECT_FALSE(closed->settings()->isOpen().get());
    LaunchOptions options;
    options.settingsSection = SettingsSection::notifications;
    const auto session = make(options, environment(noStack()));
    EXPECT_TRUE(session->settings()->isOpen().get());
    EXPECT_EQ(session->settings()->section().get(), SettingsModel::Section::notifications);
}

TEST_F(AppSessionTest, WithoutAWindowForDraftsThePaneOffersOnlyTheReadReceipt) {
    auto given = environment(noStack());
    given.draftsHaveAWindow = false;
    const auto session = make(LaunchOptions{}, std::move(given));
    ASSERT_TRUE(session->composer.get()->canCompose());
    const auto& actions = session->model.get()->threadPane->actions;
    ASSERT_NE(actions, nullptr);
    EXPECT_EQ(actions->supportedActions(), std::set<ThreadPaneAction>{ThreadPaneAction::sendReadReceipt});
}

TEST_F(AppSessionTest, FoldsLowUnlessTheListEndsOrAPlanSaysOtherwise) {
    const auto session = make(LaunchOptions{}, environment(noStack()));
    const auto stacks = [](std::initializer_list<StackKind> kinds) {
        std::unordered_set<ThreadSection::ID> sections;
        for (const auto kind : kinds) sections.insert(ThreadSection::ID::stack(kind));
        return sections;
    };
    const struct {
        const char* name;
        InboxScenario scenario;
        std::optional<std::set<StackKind>> planned;
        std::unordered_set<ThreadSection::ID> expected;
    } cases[] = {
        {"standard", InboxScenario::standard, std::nullopt, stacks({StackKind::low})},
        {"end of list", InboxScenario::endOfList, std::nullopt, {}},
        {"end of list with a plan", InboxScenario::endOfList, std::set{StackKind::fyi}, {}},
        {"a plan", InboxScenario::standard, std::set{StackKind::mustSee, StackKind::fyi},
         stacks({StackKind::mustSee, StackKind::fyi})},
    };
    const auto plain = std::make_shared<ScriptedInboxSource>();
    const auto composer = session->makeComposer(plain);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto model = session->makeInboxModel(c.scenario, plain, composer, c.planned, std::nullopt);
        EXPECT_EQ(model->collapsed.get(), c.expected);
    }
    EXPECT_EQ(session->makeInboxModel(InboxScenario::partial, plain, composer, std::nullopt, std::nullopt)
                  ->opensThreadAt.get(),
              0);
    EXPECT_EQ(session->makeInboxModel(InboxScenario::partial, plain, composer, std::nullopt, 4)->opensThreadAt.get(), 4);
}

TEST_F(AppSessionTest, HandsOutOneClipboardThatScriptedRunsKeepPrivate) {
    auto given = environment(noStack());
    const auto desktop = given.desktopClipboard;
    const auto plain = make(LaunchOptions{}, std::move(given));
    EXPECT_EQ(plain->clipboard(), desktop);
    EXPECT_EQ(AddressCopy::clipboard(), desktop) << "copies of addresses go there too";
    EXPECT_NE(plain->recentPlacesDefaults(), nullptr);

    LaunchOptions scripted;
    scripted.scenario = InboxScenario::small;
    scripted.script = "open";
    scripted.keepsOffUserData = true;
    const auto session = make(scripted, environment(noStack()));
    const auto privateOne = InMemoryClipboard::named(AddressCopy::scriptedClipboardName);
    EXPECT_EQ(session->clipboard(), privateOne);
    EXPECT_EQ(AddressCopy::clipboard(), privateOne);
    AddressCopy::copy("ann@example.com");
    EXPECT_EQ(privateOne->text(), "ann@example.com");
    EXPECT_EQ(std::static_pointer_cast<InMemoryClipboard>(desktop)->text(), std::nullopt);
    EXPECT_EQ(session->recentPlacesDefaults(), nullptr) << "a script keeps the recent places out of the defaults";
}

TEST_F(AppSessionTest, TheQuickSwitchRecordsTheModelsPlacesIntoTheStoredRecents) {
    auto given = environment(noStack());
    const auto defaults = given.defaults;
    const auto session = make(LaunchOptions{}, std::move(given));
    ASSERT_NE(session->quickSwitch.get(), nullptr);
    ASSERT_NE(session->recents(), nullptr);
    const auto& model = session->model.get();
    // Only a place the sidebar lists is entered.
    SidebarSnapshot listed = model->sidebar.get();
    listed.spaces.push_back(SpaceSummary{.id = "s1", .name = "Job"});
    model->sidebar.set(listed);
    const Place left = model->currentPlace();
    model->showPlace(Place::space("s1"));
    // The place left is recorded first, then the place entered.
    EXPECT_EQ(session->recents()->places(), (std::vector<Place>{Place::space("s1"), left}));
    // A later run reads them back from the same defaults.
    const PaletteRecents reread(defaults, AppSession::kRecentPlacesKey, AppSession::kRecentPlacesLimit);
    EXPECT_EQ(reread.places(), session->recents()->places());
}

TEST(ApplicationLocale, IsEnglishInTheUsersRegion) {
    const struct {
        const char* name;
        std::optional<std::string> all, messages, lang;
        const char* expected;
    } cases[] = {
        {"German region", std::nullopt, std::nullopt, "de_DE.UTF-8", "en_DE"},
        {"C locale", std::nullopt, std::nullopt, "C", "en_US"},
        {"no region", std::nullopt, std::nullopt, "fr", "en_US"},
        {"nothing set", std::nullopt, std::nullopt, std::nullopt, "en_US"},
        {"LC_ALL first", "pt_BR.UTF-8", std::nullopt, "de_DE.UTF-8", "en_BR"},
        {"then LC_MESSAGES", std::nullopt, "en_GB.UTF-8", "de_DE.UTF-8", "en_GB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SessionVariable all("LC_ALL", c.all);
        SessionVariable messages("LC_MESSAGES", c.messages);
        SessionVariable lang("LANG", c.lang);
        EXPECT_EQ(ApplicationLocale::forUser(ApplicationLocale::fromEnvironment()).identifier(), c.expected);
    }
}

}  // namespace
}  // namespace velmo

namespace velmo {

TEST_F(AppSessionTest, MakesTheOneUpdaterFromTheLaunchOptionsAndTheBuild) {
    {
        // The development tree's build names no update key: a user's run of it has updates off.
        const auto session = make(LaunchOptions{}, environment(realStack(0, "")));
        ASSERT_NE(session->updater(), nullptr);
        EXPECT_EQ(session->updater()->state(), AppUpdater::State::offWithoutPublicKey);
    }
    {
        LaunchOptions options;
        options.updateSwitch = "ready";
        options.isScripted = true;
        const auto session = make(options, environment(realStack(0, "")));
        EXPECT_EQ(session->updater()->state(), AppUpdater::State::faked);
        EXPECT_EQ(session->updater()->phase.get(), AppUpdater::Phase::ready("0.2"));
    }
    {
        // An override reaches the engine the session makes, which is given the run's quit.
        auto made = std::make_shared<ScriptedUpdateFramework*>(nullptr);
        LaunchOptions options;
        options.isTestHarness = true;
        options.updateFeed = "https://127.0.0.1:9/feed.json";
        options.isScripted = true;
        auto given = environment(realStack(0, ""));
        given.makeUpdateFramework = ScriptedUpdateFramework::factory(made);
        const auto session = make(options, std::move(given));
        EXPECT_EQ(session->updater()->state(), AppUpdater::State::on);
        EXPECT_TRUE(session->updater()->isScripted());
        ASSERT_NE(*made, nullptr);
        EXPECT_EQ((*made)->delegate.feedURLString(), "https://127.0.0.1:9/feed.json");
    }
}

}  // namespace velmo

/*
 * Drives AccountsController through real launches, fixture launches and hand-built stacks, and
 * checks what its callers see: failures, palette commands, account counts, log lines and files on
 * disk. The test fixture points both XDG folders into a temporary home, so code that resolves the
 * user's data folder lands there. The controller's work sits on a ManualMainExecutor and moves
 * only when a test pumps it with run, runUntil or runUntilIdle, while MailAccounts is asked
 * through blockOn on the shared workers. Controllers are also kept in `made`, so teardown can stop
 * their accounts before it drops them and drains the executor.
 */
#include "ui/accounts/accounts_controller.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "core/accounts/account_sign_in_error.hpp"
#include "core/accounts/mail_accounts.hpp"
#include "core/actions/recording_unsubscribe_transport.hpp"
#include "core/auth/in_memory_google_sign_in.hpp"
#include "core/auth/in_memory_token_store.hpp"
#include "core/auth/keychain_token_store.hpp"
#include "core/gmail/gmail_client.hpp"
#include "core/sending/draft_files.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/keychain/in_memory_keychain.hpp"
#include "platform/keychain/system_keychain.hpp"
#include "platform/log/log_capture.hpp"
#include "platform/sqlite/connection.hpp"
#include "platform/url/url.hpp"
#include "tools/action-kill/action_kill_rounds.hpp"
#include "tools/fake-gmail/fake_gmail_server.hpp"
#include "ui/accounts/application_activity.hpp"
#include "ui/accounts/fake_accounts.hpp"
#include "ui/accounts/mail_accounts_source.hpp"
#include "ui/sources/space_icon_settings.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// The address of the account that the word "one" signs in at launch; the retry test expects it
// back as the login hint.
const std::string kControllerPrimary(FakeMailboxes::addresses[0]);
const std::string kControllerValidID = "123-abc.apps.googleusercontent.com";

// Points an XDG variable at a folder for one test.
class ScopedVariable {
public:
    // Keeps `name` as a bare pointer for the destructor, so it has to outlive the object; the
    // callers here pass literals.
    ScopedVariable(const char* name, const std::string& value) : name_(name) {
        // The old value is copied into a string before setenv, which may invalidate the pointer
        // getenv returned. An unset variable stays nullopt, so the destructor can tell it from one
        // set to an empty string.
        if (const char* old = std::getenv(name)) previous_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    // Scopes nest: a test's own ScopedVariable for the same name ends with the test body and puts
    // back the fixture's value, and the fixture's ends later and puts back the process's.
    ~ScopedVariable() {
        if (previous_) {
            ::setenv(name_, previous_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    // A copy would restore the variable a second time, possibly after another scope had set it.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> previous_;
};

struct AccountsControllerTest : ::testing::Test {
    // Has to stay the first member. The two variables below read its path as they are built, and
    // since members are destroyed in reverse order they are restored before the folder is deleted.
    TemporaryDirectory home;
    ScopedVariable data{"XDG_DATA_HOME", (home.path() / "data").string()};
    ScopedVariable config{"XDG_CONFIG_HOME", (home.path() / "config").string()};
    ManualMainExecutor main;
    std::shared_ptr<ApplicationActivity> activity = std::make_shared<ApplicationActivity>();
    // Holds the controllers a test makes until teardown. Declared after `main` and `activity`,
    // which the controllers use and which therefore outlive them.
    std::vector<std::shared_ptr<AccountsController>> made;

    // The order matters: first the accounts stop, which blocks until they have, then the
    // controllers go, and last the main executor runs what is still queued for it, while it still
    // exists. Controllers of runs without accounts have a null mail and nothing to stop.
    ~AccountsControllerTest() override {
        for (const auto& controller : made) {
            if (controller->mail()) blockOn(AsyncRuntime::shared().workers(), controller->mail()->stop());
        }
        made.clear();
        main.runUntilNoWork();
    }

    // Defaults and keychain are fresh on each call, so two launches in one test share only the
    // executor, the activity and the folders under `home`. An empty client ID still fills in the
    // OAuth settings and gives the missing-ID case; nullopt leaves them as the environment has
    // them.
    AccountsController::Environment environment(std::optional<std::string> clientID = kControllerValidID) {
        AccountsController::Environment environment{.main = main.executor(), .activity = activity};
        if (clientID) environment.oauthClient = OAuthClientSettings{*clientID, std::nullopt};
        environment.defaults = std::make_shared<InMemoryUserDefaults>();
        environment.keychain = std::make_shared<InMemoryKeychain>();
        return environment;
    }

    // Pumps the main executor until `make` has finished, so work that `make` awaits, such as the
    // fixture's launch sign-in, is done when this returns. The controller is registered for
    // teardown before the test sees it.
    std::shared_ptr<AccountsController> launch(AccountsController::Launch options,
                                               std::optional<std::string> clientID = kControllerValidID) {
        made.push_back(main.run(AccountsController::make(std::move(options), environment(std::move(clientID)))));
        return made.back();
    }

    // A practice run with fixture accounts in memory; "one" signs the first in at launch.
    std::shared_ptr<AccountsController> fixture(std::string words) {
        // An empty `words` still counts as a fixture option, because the optional is set: the run
        // gets the fixture stack but no account, as the palette test relies on when it counts one
        // account after one add.
        AccountsController::Launch options;
        options.fakeAccount = std::move(words);
        options.fakeThreads = 2;
        options.keepsOffUserData = true;
        return launch(std::move(options));
    }

    // Needs a controller with a mail. The question runs on the workers and not through `main`, so
    // tests use settle first when an attempt is still under way.
    std::vector<SignedInAccount> accountsOf(const AccountsController& controller) {
        return blockOn(AsyncRuntime::shared().workers(), controller.mail()->accounts());
    }

    // Until the running attempt has ended.
    void settle(const AccountsController& controller) {
        // The first pump lets a task that is only queued start; without it the wait could see the
        // "not signing in" from before the attempt and return at once. The last pump runs what the
        // end of the attempt queued, such as change handlers.
        main.runUntilIdle();
        // ASSERT_TRUE returns from this helper only. After a time-out of 20 seconds the failure is
        // recorded, but the calling test goes on with its next line.
        ASSERT_TRUE(main.runUntil([&] { return !controller.isSigningIn(); }, 20s));
        main.runUntilIdle();
    }
};

// A control word's stand-in for the controller: the words used here start no attempt.
class NoAttempts final : public FakeAccountController {
public:
    // Words such as "deny" and "cancel" only steer how the fake Google answers the next sign-in.
    // The tests apply them with this class and then start the attempt themselves.
    [[nodiscard]] bool isSigningIn() const override { return false; }
    void clearFailure() override {}
    asio::awaitable<void> connect(std::optional<std::string>) override { co_return; }
};

TEST_F(AccountsControllerTest, AFixtureOptionTakesTheFixtureStackEvenWhenUserDataIsKeptOff) {
    const auto controller = fixture("one");
    ASSERT_NE(controller->mail(), nullptr);
    EXPECT_NE(controller->fake(), nullptr);
    EXPECT_NE(controller->source(), nullptr);
    EXPECT_FALSE(controller->signInIsOff());
    // Checked without settle: the account has to be stored and counted by the time `make` returns.
    EXPECT_TRUE(controller->hasAccounts()) << "the launch sign-in stored an account";
    EXPECT_FALSE(std::filesystem::exists(home.path() / "data" / "velmo")) << "the user's folder stays untouched";
}

TEST_F(AccountsControllerTest, KeepingUserDataOffAloneLeavesNothingToSignInWith) {
    AccountsController::Launch options;
    options.keepsOffUserData = true;
    const auto controller = launch(options);

    EXPECT_EQ(controller->mail(), nullptr);
    EXPECT_TRUE(controller->signInIsOff());
    EXPECT_FALSE(controller->hasAccounts());
    // The account passed in does need a new sign-in, so an empty list shows that the launch option
    // suppresses the sign-in commands as well as the add.
    EXPECT_TRUE(controller->paletteCommands({AccountSummary{.id = "a", .syncState = AccountSyncState::needsReauth}}).empty());
    EXPECT_EQ(controller->connector(), nullptr);
    EXPECT_EQ(controller->manager(), nullptr);
    EXPECT_EQ(main.run(controller->connect(std::nullopt)), AccountConnectionResult::unavailable());

    // `connect` only returns its result, while `signIn` also reports it as the failure, so both
    // paths are run. The expected Failure has no account, as this was an add.
    main.run(controller->signIn(std::nullopt));
    const AccountsController::Failure unavailable{"This build cannot sign in.", "It was built without a Google client ID."};
    EXPECT_EQ(controller->failure().get(), unavailable);
    EXPECT_FALSE(std::filesystem::exists(home.path() / "data" / "velmo"));
}

TEST_F(AccountsControllerTest, TheRealStackMakesItsDatabaseAndFoldersInTheDataFolder) {
    // With mask 022, folders made with default modes would come out as 0755 and files as 0644, so
    // the owner-only checks below pass only if the stack sets the modes itself. The mask belongs
    // to the whole process, so it is put back before the first assertion that could leave the test
    // early.
    const mode_t previousMask = ::umask(022);
    const auto controller = launch(AccountsController::Launch{});
    ::umask(previousMask);
    ASSERT_NE(controller->mail(), nullptr);
    EXPECT_EQ(controller->fake(), nullptr);
    EXPECT_FALSE(controller->signInIsOff());
    EXPECT_FALSE(controller->hasAccounts());
    const auto folder = home.path() / "data" / "velmo";
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "mail.sqlite"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "attachments"));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "mail-drafts"));
    // The mail and its files are the user's alone, whatever the umask; a drafts' folder others
    // could read is refused when a file is attached.
    for (const char* name : {"attachments", "mail-drafts"}) {
        EXPECT_EQ(std::filesystem::status(folder / name).permissions(), std::filesystem::perms::owner_all) << name;
    }
    // The write-ahead log holds pages of the database, so its mode matters as much as that of the
    // main file. SQLite normally removes both side files when the last connection closes, so they
    // are checked while the controller still has the database open.
    for (const char* name : {"mail.sqlite", "mail.sqlite-wal", "mail.sqlite-shm"}) {
        EXPECT_EQ(std::filesystem::status(folder / name).permissions(),
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write)
            << name;
    }
    // With a valid client ID the accounts can both add and sign in again; no accounts are passed
    // to the palette, so its one command is the add.
    EXPECT_EQ(controller->mail()->capabilities(), AccountCapabilities::add() | AccountCapabilities::reauthorize());
    EXPECT_EQ(controller->paletteCommands({}).size(), 1u);
}

TEST_F(AccountsControllerTest, FoldersAndFilesAnEarlierRunLeftOpenToOthersAreNarrowed) {
    using std::filesystem::perms;
    const auto folder = home.path() / "data" / "velmo";
    // These are modes 0755 and 0644, set explicitly so that the starting point does not depend on
    // the umask of the test process.
    const perms openFolder = perms::owner_all | perms::group_read | perms::group_exec | perms::others_read | perms::others_exec;
    const perms openFile = perms::owner_read | perms::owner_write | perms::group_read | perms::others_read;
    for (const char* name : {"attachments", "mail-drafts"}) {
        std::filesystem::create_directories(folder / name);
        std::filesystem::permissions(folder / name, openFolder);
    }
    {
        // A database an earlier run left with its log, both readable by others.
        Store earlier((folder / "mail.sqlite").string());
    }
    // Closing the Store above may have removed the log, so opening for append creates it again if
    // needed. Append mode also leaves the database's content alone, where a plain ofstream would
    // truncate it. The shared-memory file is not prepared here and is only checked after the
    // launch.
    for (const char* name : {"mail.sqlite", "mail.sqlite-wal"}) {
        std::ofstream(folder / name, std::ios::app).flush();
        std::filesystem::permissions(folder / name, openFile);
    }
    const auto controller = launch(AccountsController::Launch{});
    ASSERT_NE(controller->mail(), nullptr);
    for (const char* name : {"attachments", "mail-drafts"}) {
        EXPECT_EQ(std::filesystem::status(folder / name).permissions(), perms::owner_all) << name;
    }
    for (const char* name : {"mail.sqlite", "mail.sqlite-wal", "mail.sqlite-shm"}) {
        EXPECT_EQ(std::filesystem::status(folder / name).permissions(), perms::owner_read | perms::owner_write) << name;
    }
}

TEST_F(AccountsControllerTest, AFolderThatCannotBeOpenedLeavesTheRunWithoutAccounts) {
    // A regular file stands where the data folder should be, so no folder can be made below it,
    // whatever rights the test runs with. Taking away permissions would not stop a run as root.
    std::ofstream(home.path() / "file") << "not a folder";
    ScopedVariable blocked("XDG_DATA_HOME", (home.path() / "file").string());
    const LogCapture log;

    const auto controller = launch(AccountsController::Launch{});

    EXPECT_EQ(controller->mail(), nullptr);
    // `signInIsOff` reflects what the launch asked for, not whether a stack could be made. Here it
    // stays false although there is no mail, and an attempt still ends as unavailable.
    EXPECT_FALSE(controller->signInIsOff());
    bool logged = false;
    for (const LogLine& line : log.lines()) {
        logged |= line.message == "The mail database could not be opened." && line.level == LogLevel::error;
    }
    EXPECT_TRUE(logged);
    EXPECT_EQ(main.run(controller->connect(std::nullopt)), AccountConnectionResult::unavailable());
}

TEST_F(AccountsControllerTest, OnlyAGoogleClientIDConfiguresSignIn) {
    constexpr const char* kNotGoogle = "The OAuth client ID of this build is not a Google client ID. Sign-in is unavailable.";
    constexpr const char* kMissing = "This build has no OAuth client ID. Sign-in is unavailable.";
    // `accepted` is the client ID the configuration ends up with, or none when it is refused. A
    // null `line` means that nothing may be logged, and `level` is then not looked at. Whitespace
    // around an ID is trimmed, so the first case yields the plain valid ID, while a space inside
    // one refuses it.
    const struct {
        const char* name;
        std::string clientID;
        std::optional<std::string> accepted;
        const char* line;
        LogLevel level;
    } cases[] = {
        {"spaces around", " \t" + kControllerValidID + " \n", kControllerValidID, nullptr, LogLevel::debug},
        {"placeholder", "YOUR_CLIENT_ID.apps.googleusercontent.com", std::nullopt, kNotGoogle, LogLevel::error},
        {"inner space", "123 abc.apps.googleusercontent.com", std::nullopt, kNotGoogle, LogLevel::error},
        {"bare suffix", ".apps.googleusercontent.com", std::nullopt, kNotGoogle, LogLevel::error},
        {"none", "", std::nullopt, kMissing, LogLevel::notice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so the count of exactly one line below is not raised by the
        // lines of earlier cases.
        const LogCapture log;
        const auto configuration = AccountsController::loadOAuthClientConfiguration({c.clientID, std::nullopt});
        EXPECT_EQ(configuration ? std::optional(configuration->clientID) : std::nullopt, c.accepted);
        // Only the accounts' lines: a sync an earlier test left running logs beside it.
        std::vector<LogLine> lines = log.lines();
        std::erase_if(lines, [](const LogLine& line) { return line.category != "accounts"; });
        if (!c.line) {
            EXPECT_TRUE(lines.empty());
            continue;
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].message, c.line);
        EXPECT_EQ(lines[0].level, c.level);
    }

    // Without a client the stack still opens the mail, only sign-in is off.
    const auto controller = launch(AccountsController::Launch{}, "");
    ASSERT_NE(controller->mail(), nullptr);
    EXPECT_TRUE(controller->mail()->capabilities().isEmpty());
    EXPECT_TRUE(controller->paletteCommands({}).empty());
    // The connector exists but is not available, unlike in a run that keeps off the user's data,
    // where `connector` returns null. Callers have to handle both.
    EXPECT_FALSE(controller->connector()->isAvailable());
    EXPECT_EQ(controller->signInSetup(), SignInSetup::noClientID);
    EXPECT_EQ(launch(AccountsController::Launch{}, "123.apps.example.com")->signInSetup(),
              SignInSetup::notGoogleClientID);
    EXPECT_EQ(launch(AccountsController::Launch{})->signInSetup(), SignInSetup::ready);
    // This launch has a valid client ID by default, so the result shows that the launch option
    // decides before the ID does.
    AccountsController::Launch keptOff;
    keptOff.keepsOffUserData = true;
    EXPECT_EQ(launch(keptOff)->signInSetup(), SignInSetup::offInLaunch);
}

TEST_F(AccountsControllerTest, EachOutcomeShowsItsOwnFailureAndACancelledAttemptClearsAnOlderOne) {
    const auto controller = fixture("");
    // `report` only copies this ID into the failure, so no such account has to exist in the
    // fixture, which has none.
    const std::optional<std::string> account = "acct-1";
    const struct {
        const char* name;
        AccountConnectionResult result;
        std::optional<AccountsController::Failure> shown;
    } cases[] = {
        {"failed without a reason", AccountConnectionResult::failed(),
         AccountsController::Failure{"Couldn’t sign in.", "Google did not answer as expected. Nothing was changed.", account}},
        {"failed with one", AccountConnectionResult::failed("No such account."),
         AccountsController::Failure{"Couldn’t sign in.", "No such account.", account}},
        {"offline", AccountConnectionResult::offline(),
         AccountsController::Failure{"This computer is offline.", "Signing in needs a connection. Try again when it is back.",
                                     account}},
        {"unavailable", AccountConnectionResult::unavailable(),
         AccountsController::Failure{"This build cannot sign in.", "It was built without a Google client ID.", std::nullopt}},
        {"cancelled", AccountConnectionResult::cancelled(), std::nullopt},
        {"connected", AccountConnectionResult::connected("a@example.com"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Plants a failure first, so the cases expecting none prove that `report` clears an older
        // one. Without it, "cancelled" and "connected" would pass even if `report` did nothing.
        controller->report(AccountConnectionResult::offline(), "older");
        controller->report(c.result, account);
        EXPECT_EQ(controller->failure().get(), c.shown);
    }

    // A real cancelled attempt: the fake Google's page is closed.
    controller->report(AccountConnectionResult::offline(), std::nullopt);
    NoAttempts none;
    // The word makes the coming sign-in end as if the user had closed the page; the attempt itself
    // is the `signIn` below.
    controller->fake()->apply("cancel", none);
    main.run(controller->signIn(std::nullopt));
    EXPECT_EQ(controller->failure().get(), std::nullopt);
}

TEST_F(AccountsControllerTest, TryAgainSignsTheSameAccountInAgainOrAddsAnewAfterAFailedAdd) {
    const auto controller = fixture("one");
    const InMemoryGoogleSignIn& google = controller->fake()->google();
    // `at` throws when the launch sign-in stored nothing, which fails the test cleanly instead of
    // reading past the end.
    const std::string primaryID = accountsOf(*controller).at(0).id;

    // A failed add: Google refuses.
    NoAttempts none;
    // The word refuses one sign-in only: the retry further down succeeds without another word
    // being applied.
    controller->fake()->apply("deny", none);
    controller->beginSignIn(std::nullopt);
    settle(*controller);
    ASSERT_TRUE(controller->failure().get());
    EXPECT_EQ(controller->failure().get()->detail, "Google did not grant access (access_denied).");
    EXPECT_EQ(controller->failure().get()->accountID, std::nullopt);

    controller->retryFailure();
    // Nothing has been pumped since `retryFailure`, so the notice has to go away in the call
    // itself and not when the new attempt starts or ends.
    EXPECT_EQ(controller->failure().get(), std::nullopt) << "cleared at once";
    settle(*controller);
    EXPECT_EQ(controller->failure().get(), std::nullopt);
    EXPECT_EQ(accountsOf(*controller).size(), 2u) << "the retry added the next account";
    // An add sends Google no address hint, whereas signing a known account in again sends that
    // account's address.
    EXPECT_EQ(google.loginHints().back(), std::nullopt);

    // The practice run's control word adds the next free address through the same attempt.
    controller->fake()->apply("add", controller->fakeControl());
    settle(*controller);
    EXPECT_EQ(accountsOf(*controller).size(), 3u);

    // An account's own failure: the retry signs that account in, with its address as the hint.
    controller->report(AccountConnectionResult::offline(), primaryID);
    controller->retryFailure();
    settle(*controller);
    EXPECT_EQ(controller->failure().get(), std::nullopt);
    EXPECT_EQ(google.loginHints().back(), kControllerPrimary);
    EXPECT_EQ(accountsOf(*controller).size(), 3u);
}

TEST_F(AccountsControllerTest, TwoQuickAddsMakeOneAttemptAndStartingTwiceObservesOnce) {
    const auto controller = fixture("one");
    int changes = 0;
    // Set after the launch, so the launch sign-in is not counted and the single add gives exactly
    // 1.
    controller->setOnChange([&] { ++changes; });

    controller->beginSignIn(std::nullopt);
    // Called before the executor has run anything for the first call, which is how two quick
    // clicks arrive. Two hints in total, one from the launch and one from an add, show that Google
    // was asked only once.
    controller->beginSignIn(std::nullopt);
    settle(*controller);
    EXPECT_EQ(controller->fake()->google().loginHints().size(), 2u) << "the launch sign-in and one add";
    EXPECT_EQ(accountsOf(*controller).size(), 2u);
    EXPECT_EQ(controller->failure().get(), std::nullopt) << "the second attempt's cancel shows nothing";
    EXPECT_EQ(changes, 1);

    controller->start();
    controller->start();
    EXPECT_EQ(activity->observerCount(), 1u);
    // Turns the application inactive so that the one observer left by the two starts is really
    // called.
    activity->set(false);
    main.runUntilIdle();
}

TEST_F(AccountsControllerTest, TheManagerThrowsWhatAnAttemptGaveAndRemovingTheLastAccountIsTold) {
    const auto controller = fixture("one");
    const std::shared_ptr<AccountManaging> manager = controller->manager();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->capabilities(), AccountCapabilities::add() | AccountCapabilities::reauthorize());
    int changes = 0;
    controller->setOnChange([&] { ++changes; });

    NoAttempts none;
    controller->fake()->apply("deny", none);
    // EXPECT_THROW checks only the type of an exception. The inner catch compares its content and
    // then rethrows it so that the outer check sees it too.
    EXPECT_THROW(
        {
            try {
                main.run(manager->addAccount());
            } catch (const AccountSignInError& error) {
                EXPECT_EQ(error, AccountSignInError::failed("Google did not grant access (access_denied)."));
                throw;
            }
        },
        AccountSignInError);
    EXPECT_EQ(controller->failure().get(), std::nullopt) << "the settings show their own errors";

    // The refused add left the launch's account as the only one, so removing it leaves none.
    const std::string id = accountsOf(*controller).at(0).id;
    main.run(manager->remove(id));
    EXPECT_FALSE(controller->hasAccounts());
    // One change and not two: the handler was already set during the refused add, which changed no
    // list and so told nobody.
    EXPECT_EQ(changes, 1);
}

TEST_F(AccountsControllerTest, ThePaletteOffersAnAddThenASignInPerAccountThatNeedsOne) {
    auto controller = fixture("");
    // The commands are built from these summaries alone; none of the accounts exists in the
    // fixture. Two of the three need a new sign-in, so 1 add + 2 sign-ins = 3 commands, with "b"
    // left out and the order kept.
    const std::vector<AccountSummary> accounts = {
        {.id = "a", .email = "a@example.com", .syncState = AccountSyncState::needsReauth},
        {.id = "b", .email = "b@example.com", .syncState = AccountSyncState::idle},
        {.id = "c", .email = "c@example.com", .syncState = AccountSyncState::needsReauth},
    };
    const std::vector<PaletteCommand> commands = controller->paletteCommands(accounts);
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].id, "account.add");
    EXPECT_EQ(commands[0].title, "Add account…");
    EXPECT_EQ(commands[0].detail, std::nullopt);
    EXPECT_EQ(commands[0].keywords, (std::vector<std::string>{"Sign in", "Google", "Gmail", "Connect", "Mailbox",
                                                              "New account", "Accounts"}));
    const struct {
        std::string id;
        std::string detail;
    } signIns[] = {{"account.signIn.a", "a@example.com"}, {"account.signIn.c", "c@example.com"}};
    // Offset by one, because the add command is at index 0.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(commands[i + 1].id, signIns[i].id);
        EXPECT_EQ(commands[i + 1].title, "Sign in again");
        EXPECT_EQ(commands[i + 1].detail, signIns[i].detail);
        EXPECT_EQ(commands[i + 1].keywords, (std::vector<std::string>{"Google", "Gmail", "Reconnect", "Accounts"}));
    }
    for (const PaletteCommand& command : commands) {
        EXPECT_EQ(command.group, (PaletteGroup{"accounts", "Accounts", 20}));
        EXPECT_EQ(command.scope, PaletteCommand::Scope::general);
        EXPECT_EQ(command.key, std::nullopt);
        EXPECT_EQ(command.place, std::nullopt);
        EXPECT_FALSE(command.isCurrent);
    }

    commands[0].run();
    settle(*controller);
    EXPECT_EQ(accountsOf(*controller).size(), 1u) << "the add command signed an account in";

    // A command outliving its controller does nothing.
    const std::vector<PaletteCommand> orphaned = controller->paletteCommands(accounts);
    // The accounts are stopped by hand because clearing `made` takes the controller away from the
    // teardown that would otherwise do it. Both references, the one in `made` and the local one,
    // have to go before the controller is destroyed.
    blockOn(AsyncRuntime::shared().workers(), controller->mail()->stop());
    made.clear();
    controller.reset();
    orphaned[0].run();
    // No work ran, so the orphaned command queued no attempt. The commands must not own the
    // controller, or it would still be alive here.
    EXPECT_EQ(main.runUntilIdle(), 0u);
}

TEST_F(AccountsControllerTest, AddingAnAccountOverTheLoopbackGmailConnectsAndSyncsIt) {
    FakeGmailServer server;
    // Three unread inbox threads, the number the last check of this test waits for in the
    // database.
    for (int index = 0; index < 3; ++index) addActionKillThread(server.mailbox(), index, {"INBOX", "UNREAD"});
    InMemoryGoogleSignIn google;
    // Kept as a named variable so that the test can query the same database the stack writes to.
    Store store((home.path() / "mail.sqlite").string());
    MailAccounts::Configuration configuration{
        .sync = SyncConfiguration::standard(home.path() / "attachments"),
        .backgroundInterval = 60s,
        .retry = ActionRetryPolicy::standard(),
        .unsubscriber = std::make_shared<RecordingUnsubscribeTransport>(),
    };
    // Uses the real GmailClient with its shipped configuration and replaces only the base URL, so
    // requests go over HTTP to the loopback server. The URL is captured by value, so the factory
    // does not refer back to `server`.
    auto makeGmail = [baseUrl = server.baseUrl()](const SignedInAccount&, std::shared_ptr<GmailTokenProvider> tokens) {
        GmailClientConfiguration client = GmailClientConfiguration::shipped();
        client.baseURL = *Url::parse(baseUrl);
        return std::shared_ptr<GmailAPI>(std::make_shared<GmailClient>(std::move(tokens), std::move(client)));
    };
    AccountsController::Stack stack;
    stack.mail = MailAccounts::make(store, std::make_shared<InMemoryTokenStore>(), google.configuration(),
                                    std::make_shared<InMemoryGoogleSignIn::SheetStandIn>(google.userAgent()),
                                    google.session(), nullptr, std::move(configuration), std::move(makeGmail));
    stack.source = makeMailAccountsSource(stack.mail, SpaceIconSettings::none(), DraftFiles(home.path() / "drafts"));
    made.push_back(AccountsController::make(std::move(stack), environment()));
    const auto controller = made.back();
    EXPECT_FALSE(controller->hasAccounts());
    controller->start();

    // Queued before the command runs, so that the sign-in finds an account to answer with.
    google.enqueue({InMemoryGoogleSignIn::Account{std::string(ActionKillNames::kEmail)}});
    const std::vector<PaletteCommand> commands = controller->paletteCommands({});
    commands.at(0).run();
    settle(*controller);
    EXPECT_EQ(controller->failure().get(), std::nullopt);
    EXPECT_TRUE(controller->hasAccounts());

    const auto storedThreads = [&] {
        return store.readSync([](Connection& db) { return db.fetchInt64("SELECT count(*) FROM thread").value_or(0); });
    };
    // The attempt ends before the new account's mail is all stored, so the count is polled while
    // the executor is pumped instead of being checked once.
    EXPECT_TRUE(main.runUntil([&] { return storedThreads() == 3; }, 30s)) << "the new account's sync stored its inbox";
}

// A session bus of its own on which no service runs and none can be started (no service folders):
// no keyring. One per test process, since GLib keeps its first bus connection and ends the process
// when that bus goes away; the bus ends after the process, when the shell's input closes.
class BusWithoutKeyring {
public:
    // The bus is built on the first call and shared by later ones. That first call has to come
    // before anything in the process connects to the session bus, or GLib would keep the
    // connection it already has.
    static BusWithoutKeyring& shared() {
        static BusWithoutKeyring bus;
        return bus;
    }

    [[nodiscard]] const std::string& address() const noexcept { return address_; }
    [[nodiscard]] const std::string& problem() const noexcept { return problem_; }

private:
    BusWithoutKeyring() {
        const auto configFile = folder_.path() / "bus.conf";
        const auto printed = folder_.path() / "printed";
        std::ofstream(configFile) << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                     " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                     "<busconfig><type>session</type><listen>unix:path="
                                  << (folder_.path() / "bus").string()
                                  << "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                     "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                     "<allow own=\"*\"/></policy></busconfig>\n";
        // The pid is read before the wait: the folder is gone by the time the process has ended.
        const std::string script = "dbus-daemon --fork --print-address=1 --print-pid=1 --config-file='" +
                                   configFile.string() + "' >'" + printed.string() + "' 2>&1; pid=$(sed -n 2p '" +
                                   printed.string() + "'); read _; kill \"$pid\"";
        // The shell waits in `read` on the pipe this stream holds open. When the test process
        // ends, the pipe closes, `read` returns and the shell kills the daemon, so no bus is left
        // behind even after a crash.
        session_ = ::popen(script.c_str(), "w");  // never closed: its end ends the bus
        if (!session_) {
            problem_ = "the shell did not start";
            return;
        }
        // Polls for at most 1000 × 10 ms = 10 seconds. The file may be read half-written, so the
        // address on line one is used only once the pid on line two is there as well.
        for (int wait = 0; wait < 1000; ++wait) {
            std::ifstream file(printed);
            std::string address;
            std::string pid;
            if (std::getline(file, address) && std::getline(file, pid) && !pid.empty()) {
                // The variable set next stays set for the rest of the process, like the bus it
                // points to.
                address_ = address;
                ::setenv("DBUS_SESSION_BUS_ADDRESS", address_.c_str(), 1);
                return;
            }
            std::this_thread::sleep_for(10ms);
        }
        // The script sends the daemon's error output to the same file, so the problem text quotes
        // why it did not start.
        std::ifstream file(printed);
        problem_ = "dbus-daemon did not start: " + std::string(std::istreambuf_iterator<char>(file), {});
    }

    TemporaryDirectory folder_;
    FILE* session_ = nullptr;
    std::string address_;
    std::string problem_;
};

TEST_F(AccountsControllerTest, WithoutAKeyringSignInFailsAndNoFileHoldsTheTokens) {
    // Comes first, so the bus address is in the environment before SystemKeychain is made. An
    // empty problem means that the bus is running.
    ASSERT_EQ(BusWithoutKeyring::shared().problem(), "");
    const std::filesystem::path folder = home.path() / "data" / "velmo";
    // This stack is put together by hand, so nothing else has made the folder, and SQLite does not
    // create missing folders for a database.
    std::filesystem::create_directories(folder);

    // The real stack's token store over the desktop keyring, and Google in memory.
    InMemoryGoogleSignIn google;
    // The token store takes the keychain by reference. The deleter of the store's pointer captures
    // this shared pointer, so the keychain lives at least as long as the store.
    auto keychain = std::make_shared<SystemKeychain>();
    AccountsController::Stack stack;
    stack.mail = MailAccounts::make(
        Store((folder / "mail.sqlite").string()),
        std::shared_ptr<TokenStore>(new KeychainTokenStore(*keychain), [keychain](TokenStore* tokens) { delete tokens; }),
        google.configuration(), std::make_shared<InMemoryGoogleSignIn::SheetStandIn>(google.userAgent()),
        google.session(), nullptr,
        MailAccounts::Configuration{.sync = SyncConfiguration::standard(folder / "attachments"),
                                    .backgroundInterval = 60s,
                                    .retry = ActionRetryPolicy::standard(),
                                    .unsubscriber = std::make_shared<RecordingUnsubscribeTransport>()},
        FakeMailboxes::makeGmail(std::make_shared<FakeMailboxes>()));
    made.push_back(AccountsController::make(std::move(stack), environment()));
    const auto controller = made.back();

    // Google grants this sign-in, so the failure below can only come from the step after it,
    // keeping the tokens.
    google.enqueue({InMemoryGoogleSignIn::Account{kControllerPrimary}});
    controller->beginSignIn(std::nullopt);
    settle(*controller);

    const AccountsController::Failure noKeyring{"Couldn’t sign in.", "This computer has no keyring to keep the sign-in in."};
    EXPECT_EQ(controller->failure().get(), noKeyring);
    EXPECT_FALSE(controller->hasAccounts());
    EXPECT_TRUE(accountsOf(*controller).empty());

    const std::string refreshToken = InMemoryGoogleSignIn::expiredTokens(kControllerPrimary).refreshToken;
    // Searches the raw bytes of the files and not the tables, because a database or its log can
    // still hold a value that no query returns any more.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(home.path())) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        // The extra parentheses around the first iterator keep the line from being parsed as a
        // function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find(refreshToken), std::string::npos) << entry.path();
    }
}

}  // namespace
}  // namespace velmo

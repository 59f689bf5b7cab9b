// A real Google sign-in without Google: the settings add an account through the window's account
// manager and the real account stack, whose consent page is the loopback fake Google opened by the
// browser stand-in on PATH, whose tokens go to a private gnome-keyring, and whose mail comes from
// the loopback fake Gmail.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "core/accounts/mail_accounts.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/keychain/private_keyring_fixture.hpp"
#include "platform/keychain/system_keychain.hpp"
#include "platform/sqlite/connection.hpp"
#include "tools/fake-gmail/fake_gmail_server.hpp"
#include "tools/fake-google/fake_google_server.hpp"
#include "ui/accounts/account_row_state.hpp"
#include "ui/accounts/accounts_controller.hpp"
#include "ui/settings/in_memory_settings_storage.hpp"
#include "ui/settings/settings_model.hpp"
#include "ui/sources/store_inbox_source.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

constexpr const char* kGoogleTestClientID = "4242-loopback.apps.googleusercontent.com";

// Sets an environment variable for one test.
class SignInVariable {
public:
    SignInVariable(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) previous_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~SignInVariable() {
        if (previous_) ::setenv(name_, previous_->c_str(), 1);
        else ::unsetenv(name_);
    }
    SignInVariable(const SignInVariable&) = delete;
    SignInVariable& operator=(const SignInVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> previous_;
};

std::string pathWithFakeBrowser() {
    const char* path = std::getenv("PATH");
    return fakeBrowserFolder() + ":" + (path != nullptr ? path : "/usr/bin:/bin");
}

// One round of the test, in a process of its own (below): the keyring's library keeps the first
// session bus it meets for the whole process, and another test of this program gives it one
// without a keyring.
struct GoogleSignInRound {
    GoogleSignInRound() {
        gmail.mailbox().addSample();
        gmail.requireToken("access-1");
        google.setAccessToken("access-1");
    }
    ~GoogleSignInRound() {
        if (controller && controller->mail()) main.run(controller->mail()->stop());
        sidebar.reset();
        settings.reset();
        controller.reset();
        main.runUntilNoWork();
    }

    AccountsController::Environment environment() {
        AccountsController::Environment made{.main = main.executor()};
        OAuthClientSettings client{kGoogleTestClientID, std::nullopt};
        client.authorizationURL = Url::parse(google.authorizationUrl());
        client.tokenURL = Url::parse(google.tokenUrl());
        client.revocationURL = Url::parse(google.revocationUrl());
        client.gmailBaseURL = Url::parse(gmail.baseUrl());
        made.oauthClient = client;
        made.defaults = std::make_shared<InMemoryUserDefaults>();
        made.keychain = std::make_shared<SystemKeychain>();
        return made;
    }

    // Adds an account through the settings, loses its grant, mends it, and removes it.
    void run();

    void start() {
        auto stack = AccountsController::makeRealAccountStack(environment());
        if (!stack) {
            ADD_FAILURE() << "the real account stack was not made";
            return;
        }
        controller = AccountsController::make(std::move(stack), environment());
        controller->start();
        settings = SettingsModel::make({.storage = std::make_shared<InMemorySettingsStorage>(), .main = main.executor()});
        settings->connect(controller->manager(), nullptr, nullptr);
        sidebar.emplace(controller->source()->sidebar(std::nullopt));
    }

    // The next sidebar snapshot whose accounts pass the check; they go to the settings as the main
    // window hands them.
    std::vector<AccountSummary> accountsWhen(const std::function<bool(const std::vector<AccountSummary>&)>& wanted) {
        for (;;) {
            std::optional<SidebarSnapshot> shown = main.run(sidebar->next());
            if (!shown) {
                ADD_FAILURE() << "the sidebar stream ended";
                return {};
            }
            settings->update(shown->accounts, shown->spaces);
            if (wanted(shown->accounts)) return shown->accounts;
        }
    }

    std::int64_t count(const std::string& sql) {
        Store store = controller->mail()->store();
        return store.readSync([&](Connection& db) { return db.fetchInt64(sql).value_or(-1); });
    }

    // What the keyring's own tool finds for the account: empty when it holds nothing.
    std::string keyringItems(const std::string& accountID) {
        const auto tool = keyringProgramOnPath("secret-tool");
        if (!tool) return "secret-tool is missing";
        const char* bus = std::getenv("DBUS_SESSION_BUS_ADDRESS");
        KeyringChildProcess search({*tool, "search", "--all", "account", accountID},
                                   {"DBUS_SESSION_BUS_ADDRESS=" + std::string(bus ? bus : ""),
                                    "PATH=" + std::string(std::getenv("PATH"))},
                                   home.path() / "secret-tool-errors.txt");
        std::string found = search.readAll();
        (void)search.finish();
        return found;
    }

    TemporaryDirectory home;
    SignInVariable data{"XDG_DATA_HOME", (home.path() / "data").string()};
    SignInVariable config{"XDG_CONFIG_HOME", (home.path() / "config").string()};
    SignInVariable path{"PATH", pathWithFakeBrowser()};
    SignInVariable browserLog{"VELMO_FAKE_BROWSER_LOG", (home.path() / "browser.txt").string()};
    FakeGoogleServer google{kGoogleTestClientID};
    FakeGmailServer gmail;
    ManualMainExecutor main;
    std::shared_ptr<AccountsController> controller;
    std::shared_ptr<SettingsModel> settings;
    std::optional<InboxStream<SidebarSnapshot>> sidebar;
};

void GoogleSignInRound::run() {
    start();
    ASSERT_TRUE(controller);
    ASSERT_EQ(settings->accountCapabilities().get(), AccountCapabilities::add() | AccountCapabilities::reauthorize());

    main.run(settings->addAccount());
    EXPECT_EQ(settings->failure().get(), std::nullopt) << keyringFileText(home.path() / "browser.txt");
    ASSERT_EQ(google.consents(), 1);
    const std::string consent = google.consentQueries().front();
    EXPECT_NE(consent.find("code_challenge_method=S256"), std::string::npos) << consent;
    EXPECT_NE(consent.find("redirect_uri=http%3A%2F%2F127.0.0.1%3A"), std::string::npos) << consent;
    EXPECT_EQ(google.exchanges(), 1);

    const std::vector<AccountSummary> added = accountsWhen([](const auto& accounts) {
        return accounts.size() == 1 && accounts[0].email == "ann@example.com";
    });
    ASSERT_EQ(added.size(), 1u);
    const std::string id = added[0].id;
    ASSERT_TRUE(main.runUntil([&] { return count("SELECT count(*) FROM account WHERE inbox_synced_at IS NOT NULL") == 1; },
                              20s));
    EXPECT_GT(count("SELECT count(*) FROM thread WHERE account_id = '" + id + "'"), 0);
    EXPECT_FALSE(keyringItems(id).empty()) << "the tokens are in the keyring";

    // Access revoked at Google: Gmail refuses the old token and the refresh is refused for good.
    google.revokeAccount("ann@example.com");
    gmail.requireToken("access-2");
    main.run(controller->syncAll());
    accountsWhen([](const auto& accounts) {
        return accounts.size() == 1 && accounts[0].syncState == AccountSyncState::needsReauth;
    });
    EXPECT_GE(google.refreshes(), 1);
    EXPECT_TRUE(accountRowState(settings->accounts().get()[0], std::nullopt, settings->accountCapabilities().get())
                    .showsSignIn);

    // A denial at the consent page is the sign-in's failure, and changes nothing.
    google.denyNextConsent();
    main.run(settings->reauthorize(id));
    EXPECT_EQ(settings->failure().get(), SettingsModel::Failure::signIn);
    EXPECT_EQ(google.exchanges(), 1);

    // One more consent mends it.
    google.setAccessToken("access-2");
    main.run(settings->reauthorize(id));
    EXPECT_EQ(settings->failure().get(), std::nullopt);
    EXPECT_EQ(google.consents(), 3);
    main.run(controller->syncAll());
    accountsWhen([&](const auto& accounts) {
        return accounts.size() == 1 && accounts[0].id == id && accounts[0].syncState != AccountSyncState::needsReauth;
    });

    main.run(settings->removeAccount(id));
    EXPECT_EQ(settings->failure().get(), std::nullopt);
    EXPECT_TRUE(settings->accounts().get().empty());
    EXPECT_EQ(keyringItems(id), "");
    for (const char* table : {"thread", "message", "label"}) {
        EXPECT_EQ(count(std::string("SELECT count(*) FROM ") + table + " WHERE account_id = '" + id + "'"), 0) << table;
    }
    EXPECT_EQ(count("SELECT count(*) FROM account"), 0);
}

TEST(GoogleSignInEndToEnd, AnAccountIsAddedSignedInAgainAndRemovedOverRealHttp) {
    for (const char* program : {"dbus-run-session", "gnome-keyring-daemon", "secret-tool", "curl"}) {
        if (!keyringProgramOnPath(program)) GTEST_SKIP() << program << " is missing (scripts/setup installs it)";
    }
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const PrivateKeyring& keyring = PrivateKeyring::shared();
            if (!keyring.problem().empty()) {
                std::fprintf(stderr, "%s\n", keyring.problem().c_str());
                std::exit(2);
            }
            {
                GoogleSignInRound round;
                round.run();
            }
            std::exit(::testing::Test::HasFailure() ? 1 : 0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace velmo

#pragma once
// Test fixture: sessions over a temporary home, with the account stacks a run may have.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <string_view>
#include <vector>

#include "platform/calendar/time_changes.hpp"
#include "core/accounts/mail_accounts.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/clipboard/in_memory_clipboard.hpp"
#include "platform/defaults/user_defaults.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/keychain/in_memory_keychain.hpp"
#include "platform/sqlite/connection.hpp"
#include "ui/accounts/accounts_controller.hpp"
#include "ui/reading/address_copy.hpp"
#include "ui/session/app_session.hpp"

namespace velmo {

// A client id that lets the accounts sign in.
inline const std::string kSessionClientID = "123-abc.apps.googleusercontent.com";

// Sets an environment variable for one scope, or unsets it with none.
class SessionVariable {
public:
    SessionVariable(const char* name, const std::optional<std::string>& value) : name_(name) {
        if (const char* old = std::getenv(name)) previous_ = old;
        if (value) ::setenv(name, value->c_str(), 1);
        else ::unsetenv(name);
    }
    ~SessionVariable() {
        if (previous_) ::setenv(name_, previous_->c_str(), 1);
        else ::unsetenv(name_);
    }
    SessionVariable(const SessionVariable&) = delete;
    SessionVariable& operator=(const SessionVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> previous_;
};

inline std::int64_t sessionCount(Store store, std::string_view sql) {
    return store.readSync([sql](Connection& db) { return db.fetchInt64(sql).value_or(-1); });
}

// Sessions over a fresh data and config folder, a hand-run main executor, and account stacks
// that the teardown stops.
struct AppSessionTest : ::testing::Test {
    TemporaryDirectory home;
    SessionVariable data{"XDG_DATA_HOME", (home.path() / "data").string()};
    SessionVariable config{"XDG_CONFIG_HOME", (home.path() / "config").string()};
    ManualMainExecutor main;
    std::vector<std::shared_ptr<AccountsController>> controllers;
    // The sessions' day, zone and clock changes, which a test reports itself.
    std::shared_ptr<ScriptedTimeChanges> timeChanges = std::make_shared<ScriptedTimeChanges>();

    ~AppSessionTest() override {
        for (const auto& controller : controllers) {
            // The stop runs on the main executor, which keeps handling what the session still posts
            // there (a labels stream's cancelled feed hands its end back to it) while it waits.
            if (controller->mail()) main.run(controller->mail()->stop());
        }
        controllers.clear();
        // Work the sessions started on the main executor ends before the executor does.
        main.runUntilNoWork();
        AddressCopy::setClipboard(nullptr);
    }

    [[nodiscard]] std::filesystem::path supportFolder() const { return home.path() / "data" / "velmo"; }

    AccountsController::Environment accountsEnvironment(const std::string& clientID) {
        AccountsController::Environment environment{.main = main.executor()};
        environment.oauthClient = OAuthClientSettings{clientID, std::nullopt};
        environment.defaults = std::make_shared<InMemoryUserDefaults>();
        environment.keychain = std::make_shared<InMemoryKeychain>();
        return environment;
    }

    // The user's own account stack over "mail.sqlite" in the data folder, holding `accounts`
    // stored accounts; sign-in is possible only with a client id.
    std::shared_ptr<AccountsController> realStack(int accounts, const std::string& clientID) {
        auto stack = AccountsController::makeRealAccountStack(accountsEnvironment(clientID));
        EXPECT_TRUE(stack.has_value());
        for (int i = 0; i < accounts; ++i) {
            auto add = [i](Connection& db) {
                db.execute("INSERT INTO account (id, email, sync_state) VALUES (:id, :email, 'idle')",
                           {{":id", "a" + std::to_string(i)}, {":email", "ann" + std::to_string(i) + "@example.com"}});
            };
            Store store = stack->mail->store();
            blockOn(AsyncRuntime::shared().workers(), store.write(add));
        }
        controllers.push_back(AccountsController::make(std::move(stack), accountsEnvironment(clientID)));
        return controllers.back();
    }

    // The fixture accounts of a practice run, in memory, signed in as `words` ask.
    std::shared_ptr<AccountsController> fakeStack(std::string words) {
        AccountsController::Launch options;
        options.fakeAccount = std::move(words);
        options.fakeThreads = 2;
        options.keepsOffUserData = true;
        controllers.push_back(main.run(AccountsController::make(std::move(options), accountsEnvironment(""))));
        return controllers.back();
    }

    // What a run that keeps off the user's data has: no account stack at all.
    std::shared_ptr<AccountsController> noStack() {
        controllers.push_back(AccountsController::make(std::nullopt, accountsEnvironment("")));
        return controllers.back();
    }

    AppSession::Environment environment(std::shared_ptr<AccountsController> accounts) {
        return AppSession::Environment{
            .main = main.executor(),
            .accounts = std::move(accounts),
            .desktopClipboard = std::make_shared<InMemoryClipboard>(),
            .defaults = std::make_shared<InMemoryUserDefaults>(),
            .home = home.path(),
            .timeChanges = timeChanges,
        };
    }

    // A run of the store file `path` in the support folder, seeded with `threads` threads, that keeps
    // off the user's data.
    static LaunchOptions storeRun(std::string path, long threads) {
        LaunchOptions options;
        options.storePath = std::move(path);
        options.storeFixture = threads;
        options.keepsOffUserData = true;
        return options;
    }
    std::shared_ptr<AppSession> make(LaunchOptions options, AppSession::Environment given) {
        return AppSession::make(std::move(options), std::move(given));
    }
};

}  // namespace velmo

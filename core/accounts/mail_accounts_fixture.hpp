#pragma once
// The accounts over a real store, the in-memory Google sign-in and two loopback Gmail fakes, with
// the keyrings and consent pages the tests hold or break. Include only from tests.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/accounts/mail_accounts.hpp"
#include "core/actions/http_unsubscribe_transport.hpp"
#include "core/auth/auth_error.hpp"
#include "core/auth/in_memory_google_sign_in.hpp"
#include "core/auth/in_memory_token_store.hpp"
#include "core/auth/store_account_registry.hpp"
#include "core/gmail/gmail_client.hpp"
#include "core/sync/sync_engine.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/sqlite/connection.hpp"
#include "tools/fake-gmail/fake_gmail_server.hpp"

namespace velmo {

using MailAccountsResult = AccountConnectionResult;

// A base64url JSON Web Token whose only claim is an expiry far ahead; nothing checks signatures.
inline std::string accountsTestIDToken(const std::string& subject) {
    // {"exp":4102444800} and {"alg":"none"}, each in unpadded base64url.
    return "eyJhbGciOiJub25lIn0.eyJleHAiOjQxMDI0NDQ4MDB9." + subject;
}

inline OAuthTokens accountsTestTokens(std::optional<std::string> idToken) {
    return OAuthTokens{.accessToken = "stored-access",
                       .refreshToken = "stored-refresh",
                       .expiresAt = std::chrono::system_clock::now() + std::chrono::hours{1},
                       .scope = "openid email https://www.googleapis.com/auth/gmail.modify",
                       .idToken = std::move(idToken)};
}

// A keyring that reads and stores but cannot delete.
class MailAccountsUndeletableTokens final : public TokenStore {
public:
    std::optional<OAuthTokens> tokens(const std::string& accountID) override { return inner_.tokens(accountID); }
    void save(const OAuthTokens& tokens, const std::string& accountID) override { inner_.save(tokens, accountID); }
    void removeTokens(const std::string&) override { throw AuthError::keychain(-25293); }

private:
    InMemoryTokenStore inner_;
};

// A keyring whose deletion waits until the test lets it go, so that work can run while a removal
// waits on it.
class MailAccountsHeldTokenDeletion final : public TokenStore {
public:
    std::optional<OAuthTokens> tokens(const std::string& accountID) override { return inner_.tokens(accountID); }
    void save(const OAuthTokens& tokens, const std::string& accountID) override { inner_.save(tokens, accountID); }
    void removeTokens(const std::string& accountID) override {
        entered.set_value();
        released.wait();
        inner_.removeTokens(accountID);
    }

    std::promise<void> entered;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();

private:
    InMemoryTokenStore inner_;
};

// The consent page of the in-memory sign-in, held open until the test lets it answer.
class MailAccountsHeldSession final : public AuthorizationSession {
public:
    MailAccountsHeldSession(std::unique_ptr<AuthorizationSession> inner, std::shared_ptr<std::promise<void>> shown,
                     std::shared_ptr<CoalescingSignal> release)
        : inner_(std::move(inner)), shown_(std::move(shown)), release_(std::move(release)) {}

    const std::string& redirectURI() const override { return inner_->redirectURI(); }
    asio::awaitable<Url> authorize(Url url, std::string state) override {
        shown_->set_value();
        co_await release_->wait();
        co_return co_await inner_->authorize(std::move(url), std::move(state));
    }

private:
    std::unique_ptr<AuthorizationSession> inner_;
    std::shared_ptr<std::promise<void>> shown_;
    std::shared_ptr<CoalescingSignal> release_;
};

class MailAccountsHeldSheet final : public AuthorizationUserAgent {
public:
    explicit MailAccountsHeldSheet(InMemoryGoogleSignIn::SheetStandIn sheet) : sheet_(std::move(sheet)) {}

    std::unique_ptr<AuthorizationSession> begin(const OAuthClientConfiguration& configuration) override {
        return std::make_unique<MailAccountsHeldSession>(sheet_.begin(configuration), shown, release);
    }

    std::shared_ptr<std::promise<void>> shown = std::make_shared<std::promise<void>>();
    std::shared_ptr<CoalescingSignal> release = std::make_shared<CoalescingSignal>();

private:
    InMemoryGoogleSignIn::SheetStandIn sheet_;
};

// The requests a fake Gmail receives from now on, as "METHOD path", for a test to count and wait for.
// The server may still be calling its observer as the log goes, so the observer holds what it writes.
class AccountsRequestLog {
public:
    explicit AccountsRequestLog(FakeGmailServer& server) : server_(server) {
        server.observeRequests([seen = seen_](const FakeRequest& request) {
            std::lock_guard lock(seen->mutex);
            seen->lines.push_back(request.method + " " + request.path);
            seen->changed.notify_all();
        });
    }
    ~AccountsRequestLog() { server_.observeRequests({}); }
    AccountsRequestLog(const AccountsRequestLog&) = delete;
    AccountsRequestLog& operator=(const AccountsRequestLog&) = delete;

    // Requests with this method whose path ends so.
    int count(const std::string& method, const std::string& pathEnd) {
        std::lock_guard lock(seen_->mutex);
        return countLocked(method, pathEnd);
    }
    // The wait only guards against a hang.
    bool waitFor(const std::string& method, const std::string& pathEnd, int wanted) {
        std::unique_lock lock(seen_->mutex);
        return seen_->changed.wait_for(lock, std::chrono::seconds{30}, [&] { return countLocked(method, pathEnd) >= wanted; });
    }

private:
    struct Seen {
        std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::string> lines;
    };

    int countLocked(const std::string& method, const std::string& pathEnd) const {
        int matching = 0;
        for (const std::string& line : seen_->lines) {
            if (line.starts_with(method + " ") && line.ends_with(pathEnd)) ++matching;
        }
        return matching;
    }

    FakeGmailServer& server_;
    std::shared_ptr<Seen> seen_ = std::make_shared<Seen>();
};

class MailAccountsFixture : public ::testing::Test {
protected:
    MailAccountsFixture() {
        annGmail.mailbox().addSample();  // t3, t2 and t1 in the inbox
    }
    ~MailAccountsFixture() override {
        if (accounts) main.run(accounts->stop());
        accounts.reset();
        main.runUntilNoWork();
    }
    // What a test builds over the accounts once they are made, before they start.
    virtual void afterMake() {}

    MailAccounts::Configuration configuration() {
        MailAccounts::Configuration made{
            .sync = SyncConfiguration::standard(attachments),
            .activeInterval = activeInterval,
            .backgroundInterval = std::chrono::seconds{60},
            .retry = ActionRetryPolicy::standard(),
            .unsubscriber = std::make_shared<HttpUnsubscribeTransport>(),
        };
        made.retry.jitter = [] { return 0.0; };
        return made;
    }

    // Each account's Gmail is its own loopback fake: "bob..." the second, everyone else the first.
    MailAccounts::MakeGmail loopbackGmail() {
        return [this](const SignedInAccount& account, std::shared_ptr<GmailTokenProvider> tokens) {
            FakeGmailServer& server = account.email.starts_with("bob") ? bobGmail : annGmail;
            GmailClientConfiguration client = GmailClientConfiguration::shipped();
            client.baseURL = *Url::parse(server.baseUrl());
            client.retry.jitter = [] { return 0.0; };
            client.retry.maxAttempts = 1;
            return std::shared_ptr<GmailAPI>(std::make_shared<GmailClient>(std::move(tokens), client));
        };
    }

    void make(bool withSignIn = true, std::optional<OAuthClientConfiguration> oauth = std::nullopt,
              std::shared_ptr<AuthorizationUserAgent> agent = nullptr, std::optional<asio::any_io_executor> executor = {}) {
        if (withSignIn && !oauth) oauth = google.configuration();
        if (withSignIn && !agent) agent = std::make_shared<InMemoryGoogleSignIn::SheetStandIn>(google.userAgent());
        accounts = MailAccounts::make(store, tokens, std::move(oauth), std::move(agent), google.session(), connectivity,
                                      configuration(), useShippedGmail ? MailAccounts::MakeGmail{} : loopbackGmail(),
                                      executor.value_or(main.executor()));
        afterMake();
    }

    // An account stored as an earlier sign-in left it, with usable tokens.
    SignedInAccount storeAccount(const std::string& id, const std::string& email,
                                 SignedInAccount::AuthState state = SignedInAccount::AuthState::active,
                                 std::optional<std::string> idToken = std::nullopt) {
        SignedInAccount account{.id = id, .email = email, .authState = state};
        StoreAccountRegistry registry(store);
        main.run(registry.save(account));
        tokenStore().save(accountsTestTokens(std::move(idToken)), id);
        return account;
    }

    // Waits until this many accounts have had their first pass, through an observation of the
    // account table, and then for the end of each running pass: only a new request syncs again.
    void waitForFirstPasses(std::int64_t accountCount) {
        waitForInboxStamps(accountCount);
        for (const AccountRuntime& runtime : accounts->runtimes()->all()) (void)main.run(runtime.engine->sync());
    }
    void waitForInboxStamps(std::int64_t accountCount) {
        waitForAccounts("SELECT count(*) FROM account WHERE inbox_synced_at IS NOT NULL", accountCount);
    }
    // Waits, through an observation of the account table, until the count reaches `wanted`.
    void waitForAccounts(const std::string& countSQL, std::int64_t wanted) {
        auto counted = store.observe<std::int64_t>({"account"}, [countSQL](Connection& db) {
            return db.fetchInt64(countSQL).value_or(0);
        });
        for (;;) {
            const std::optional<std::int64_t> seen = main.run(counted.next());
            ASSERT_TRUE(seen) << "the observation ended";
            if (*seen >= wanted) return;
        }
    }

    TokenStore& tokenStore() { return *tokens; }
    std::int64_t count(const std::string& sql) {
        return store.readSync([&](Connection& db) { return db.fetchInt64(sql).value_or(-1); });
    }
    bool isRunning(const std::string& accountID) { return main.run(accounts->engine(accountID)->isRunning()); }
    Duration interval(const std::string& accountID) { return main.run(accounts->engine(accountID)->pollInterval()); }

    TemporaryDirectory folder;
    std::filesystem::path attachments = folder.path() / "attachments";
    Store store{(folder.path() / "mail.sqlite").string()};
    InMemoryGoogleSignIn google;
    std::shared_ptr<TokenStore> tokens = std::make_shared<InMemoryTokenStore>();
    std::shared_ptr<GmailConnectivity> connectivity{};
    std::optional<Duration> activeInterval{};
    bool useShippedGmail = false;
    FakeGmailServer annGmail;
    FakeGmailServer bobGmail{FakeGmailServer::Security::plain, "bob@example.com"};
    ManualMainExecutor main;
    std::shared_ptr<MailAccounts> accounts;
};

}  // namespace velmo

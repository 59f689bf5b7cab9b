#include "core/accounts/mail_accounts.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/accounts/account_content_loader.hpp"
#include "core/accounts/mail_accounts_fixture.hpp"
#include "core/accounts/account_sign_in_error.hpp"
#include "core/accounts/mail_action_engine.hpp"
#include "core/actions/action_queue.hpp"
#include "core/actions/http_unsubscribe_transport.hpp"
#include "core/auth/auth_error.hpp"
#include "core/auth/in_memory_google_sign_in.hpp"
#include "core/auth/in_memory_token_store.hpp"
#include "core/auth/store_account_registry.hpp"
#include "core/gmail/gmail_client.hpp"
#include "core/gmail/gmail_quota.hpp"
#include "core/gmail/gmail_system_connectivity.hpp"
#include "core/sync/sync_engine.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/async_semaphore.hpp"
#include "platform/async/cancellation.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/files/temporary_directory.hpp"
#include "platform/log/log_capture.hpp"
#include "platform/net/scripted_path_monitor.hpp"
#include "platform/net/url_error.hpp"
#include "platform/sqlite/connection.hpp"
#include "tools/fake-gmail/fake_gmail_server.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

class MailAccountsTest : public MailAccountsFixture {};

TEST(MailAccountsErrors, MapsEveryFailureToItsResult) {
    const auto urlError = [](UrlError::Code code) { return std::make_exception_ptr(UrlError(code)); };
    const struct {
        const char* name;
        std::exception_ptr error;
        MailAccountsResult expected;
    } cases[] = {
        {"closed sheet", std::make_exception_ptr(AuthError::cancelled()), MailAccountsResult::cancelled()},
        {"task cancellation", cancellationError(), MailAccountsResult::cancelled()},
        {"no client id", std::make_exception_ptr(AuthError::missingClientID()), MailAccountsResult::unavailable()},
        {"foreign client id", std::make_exception_ptr(AuthError::invalidClientID()), MailAccountsResult::unavailable()},
        {"not connected", urlError(UrlError::Code::notConnectedToInternet), MailAccountsResult::offline()},
        {"connection lost", urlError(UrlError::Code::networkConnectionLost), MailAccountsResult::offline()},
        {"host not found", urlError(UrlError::Code::cannotFindHost), MailAccountsResult::offline()},
        {"host refused", urlError(UrlError::Code::cannotConnectToHost), MailAccountsResult::offline()},
        {"lookup failed", urlError(UrlError::Code::dnsLookupFailed), MailAccountsResult::offline()},
        {"timed out", urlError(UrlError::Code::timedOut), MailAccountsResult::offline()},
        {"roaming off", urlError(UrlError::Code::internationalRoamingOff), MailAccountsResult::offline()},
        {"data not allowed", urlError(UrlError::Code::dataNotAllowed), MailAccountsResult::offline()},
        {"other transport failure", urlError(UrlError::Code::badServerResponse), MailAccountsResult::failed()},
        {"refused grant", std::make_exception_ptr(AuthError::invalidGrant()),
         MailAccountsResult::failed(std::string(AuthError::invalidGrant().what()))},
        {"denied consent", std::make_exception_ptr(AuthError::authorizationDenied("access_denied")),
         MailAccountsResult::failed("Google did not grant access (access_denied).")},
        {"anything else", std::make_exception_ptr(std::runtime_error("disk full")), MailAccountsResult::failed()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MailAccounts::connectionResult(c.error), c.expected);
    }
}

TEST(MailAccountsErrors, ThrowsWhatEachResultMeans) {
    const struct {
        const char* name;
        MailAccountsResult result;
        std::optional<AccountSignInError> expected;  // none: returns, or (cancelled) the cancellation
    } cases[] = {
        {"connected", MailAccountsResult::connected("ann@example.com"), std::nullopt},
        {"failed with reason", MailAccountsResult::failed("No such account."), AccountSignInError::failed("No such account.")},
        {"failed without reason", MailAccountsResult::failed(), AccountSignInError::failed(std::nullopt)},
        {"offline", MailAccountsResult::offline(), AccountSignInError::offline()},
        {"unavailable", MailAccountsResult::unavailable(), AccountSignInError::unavailable()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            MailAccounts::signInError(c.result);
            EXPECT_FALSE(c.expected);
        } catch (const AccountSignInError& error) {
            ASSERT_TRUE(c.expected);
            EXPECT_EQ(error, *c.expected);
        }
    }
    EXPECT_FALSE(AccountSignInError::failed("a") == AccountSignInError::failed(std::nullopt));
    try {
        MailAccounts::signInError(MailAccountsResult::cancelled());
        ADD_FAILURE() << "a closed sign-in returned";
    } catch (const std::exception& error) {
        EXPECT_TRUE(isCancellation(error));
    }
}

// Texts an older program stored are read again at the start, with sign-in or without.
TEST_F(MailAccountsTest, StartingReadsTheStoredTextsListedForReviewAgain) {
    storeAccount("a1", "ann@example.com");
    main.run(store.write([](Connection& db) {
        db.execute(R"sql(
            INSERT INTO message_body (account_id, message_id, html, text)
                VALUES ('a1', 'm1', '<p>&aacute;rbol</p>', '&aacute;rbol');
            INSERT INTO body_text_review (account_id, message_id) VALUES ('a1', 'm1');
        )sql");
    }));
    make(false);
    main.run(accounts->start());
    EXPECT_EQ(store.readSync([](Connection& db) { return db.fetchText("SELECT text FROM message_body"); }),
              "\u00E1rbol");
    EXPECT_EQ(count("SELECT count(*) FROM body_text_review"), 0);
}

TEST_F(MailAccountsTest, StartsOnceAndRestartsTheSameEnginesWhileAnAccountAwaitingSignInOnlySyncsOnRequest) {
    const SignedInAccount ann = storeAccount("a1", "ann@example.com");
    const SignedInAccount bob = storeAccount("b2", "bob@example.com", SignedInAccount::AuthState::needsReauth);
    make();
    EXPECT_EQ(accounts->capabilities().rawValue, 3);
    main.run(accounts->start());
    const auto annEngine = accounts->engine(ann.id);
    const auto bobEngine = accounts->engine(bob.id);
    ASSERT_NE(annEngine, nullptr);
    ASSERT_NE(bobEngine, nullptr);
    EXPECT_TRUE(isRunning(ann.id));
    EXPECT_FALSE(isRunning(bob.id));
    EXPECT_NE(accounts->gmail(ann.id), nullptr);
    EXPECT_NE(accounts->actionProvider(ann.id), nullptr);
    EXPECT_NE(accounts->signatureReader(ann.id), nullptr);
    EXPECT_EQ(accounts->signatureReader("nobody"), nullptr);

    main.run(accounts->start());
    main.run(accounts->stop());
    EXPECT_FALSE(isRunning(ann.id));
    main.run(accounts->start());
    EXPECT_EQ(accounts->engine(ann.id), annEngine);
    EXPECT_EQ(accounts->engine(bob.id), bobEngine);
    EXPECT_TRUE(isRunning(ann.id));
    EXPECT_FALSE(isRunning(bob.id));

    // A request syncs the account once (its engine notes the missing sign-in on the account row)
    // but starts no loop for it; an id not stored does nothing.
    const std::string bobStopped = "SELECT count(*) FROM account WHERE id = 'b2' AND sync_error IS NOT NULL";
    EXPECT_EQ(count(bobStopped), 0);
    main.run(accounts->syncNow(bob.id));
    waitForAccounts(bobStopped, 1);
    main.run(accounts->syncNow(std::string("nobody")));
    EXPECT_FALSE(isRunning(bob.id));
    EXPECT_EQ(accounts->engine("nobody"), nullptr);
    EXPECT_EQ(accounts->runtimes()->all().size(), 2U);
}

TEST_F(MailAccountsTest, WithoutAFactoryEveryAccountGetsAGmailClientOfTheShippedConfiguration) {
    // An account waiting for a new sign-in gets its runtime without its engine reaching the network.
    const SignedInAccount ann = storeAccount("a1", "ann@example.com", SignedInAccount::AuthState::needsReauth);
    useShippedGmail = true;
    make();
    main.run(accounts->startRuntime(ann));
    const auto client = std::dynamic_pointer_cast<GmailClient>(accounts->gmail(ann.id));
    ASSERT_NE(client, nullptr);
    // The shipped configuration's values are the Gmail client's own tests' business.
    const GmailClientConfiguration& used = client->configuration();
    const GmailClientConfiguration shipped = GmailClientConfiguration::shipped();
    EXPECT_EQ(used.baseURL, shipped.baseURL);
    EXPECT_EQ(used.batchPath, shipped.batchPath);
    EXPECT_EQ(used.userAgent, shipped.userAgent);
    EXPECT_EQ(used.quota, GmailQuota::standard());
    EXPECT_EQ(used.retry.maxAttempts, shipped.retry.maxAttempts);
    EXPECT_EQ(used.retry.maxRetryAfter, shipped.retry.maxRetryAfter);
    EXPECT_FALSE(isRunning(ann.id));
}

TEST_F(MailAccountsTest, ActiveStateMovesEveryEngineBetweenTheActiveAndBackgroundIntervals) {
    const SignedInAccount ann = storeAccount("a1", "ann@example.com");
    make();
    main.run(accounts->start());
    EXPECT_EQ(interval(ann.id), 4s);

    main.run(accounts->setActive(false));
    EXPECT_EQ(interval(ann.id), 60s);
    // A runtime built while inactive starts with the background interval; a second false changes nothing.
    const SignedInAccount bob = storeAccount("b2", "bob@example.com");
    main.run(accounts->syncNow(bob.id));
    main.run(accounts->setActive(false));
    EXPECT_EQ(interval(bob.id), 60s);
    EXPECT_EQ(interval(ann.id), 60s);

    main.run(accounts->setActive(true));
    EXPECT_EQ(interval(ann.id), 4s);
    EXPECT_EQ(interval(bob.id), 4s);
}

TEST_F(MailAccountsTest, ASecondSignInIsRefusedWhileTheFirstGoesOn) {
    auto sheet = std::make_shared<MailAccountsHeldSheet>(google.userAgent());
    // On the shared workers, so the first sign-in goes on while this thread waits.
    make(true, std::nullopt, sheet, AsyncRuntime::shared().workers());
    google.enqueue({InMemoryGoogleSignIn::Account{"ann@example.com"}});
    auto first = std::make_shared<std::promise<SignedInAccount>>();
    auto signingIn = first->get_future();
    auto firstSignIn = [accounts = accounts, first]() -> asio::awaitable<void> {
        try {
            first->set_value(co_await accounts->signIn(std::nullopt));
        } catch (...) {
            first->set_exception(std::current_exception());
        }
    };
    (void)Task::spawn(AsyncRuntime::shared().workers(), firstSignIn);
    sheet->shown->get_future().wait();

    try {
        (void)blockOn(AsyncRuntime::shared().workers(), accounts->signIn(std::string("bob@example.com")));
        ADD_FAILURE() << "a second sign-in ran";
    } catch (const AuthError& error) {
        EXPECT_EQ(error.which(), AuthError::Case::cancelled);
    }
    sheet->release->notify();
    EXPECT_EQ(signingIn.get().email, "ann@example.com");
    EXPECT_EQ(google.loginHints(), (std::vector<std::optional<std::string>>{std::nullopt}));
}

TEST_F(MailAccountsTest, IdentityTokenComesFromAnActiveAccountAndNeverReachesTheLog) {
    const std::string waiting = accountsTestIDToken("waiting");
    const std::string usable = accountsTestIDToken("usable");
    storeAccount("a1", "ann@example.com", SignedInAccount::AuthState::needsReauth, waiting);
    storeAccount("b2", "bob@example.com", SignedInAccount::AuthState::active, usable);
    LogCapture log;
    make();
    EXPECT_EQ(main.run(accounts->identityToken(std::string("a1"))), usable);
    EXPECT_EQ(main.run(accounts->identityToken(std::nullopt)), usable);
    for (const std::string& line : log.messages()) {
        EXPECT_EQ(line.find("usable"), std::string::npos) << line;
        EXPECT_EQ(line.find("waiting"), std::string::npos) << line;
    }

    // A token endpoint without TLS hands out nothing.
    OAuthClientConfiguration plain = google.configuration();
    plain.endpoints.token = *Url::parse("http://" + google.host() + "/token");
    make(true, plain);
    EXPECT_EQ(main.run(accounts->identityToken(std::nullopt)), std::nullopt);

    // Without an active account there is none.
    main.run(StoreAccountRegistry(store).setAuthState(SignedInAccount::AuthState::needsReauth, "b2"));
    make();
    EXPECT_EQ(main.run(accounts->identityToken(std::string("b2"))), std::nullopt);
}

}  // namespace
}  // namespace velmo

/*
 * Runs the provider against a scripted token endpoint, a token store and registry held in memory,
 * and a clock that moves only when a test moves it. start() turns a request into a task on the
 * manual loop and runs it until it ends or waits for time; the result lands in a Call that the
 * test holds. The test then advances the clock, through outcome() or by hand, and reads the value
 * or the error. Replacing the endpoint or the store means building the provider anew. The test
 * about threads alone brings real pools and a provider of its own.
 */
#include "core/auth/access_token_provider.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <mutex>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/auth/account_token_provider.hpp"
#include "core/auth/auth_error.hpp"
#include "core/auth/in_memory_account_registry.hpp"
#include "core/auth/in_memory_token_store.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/manual_main_executor.hpp"
#include "platform/async/task.hpp"
#include "platform/async/virtual_clock.hpp"
#include "platform/encoding/base64.hpp"
#include "platform/http/scripted_transport.hpp"
#include "platform/log/log_capture.hpp"

namespace velmo {
namespace {

using namespace std::chrono_literals;

// The one account the fixture's registry knows; a request for another id can get a stored token
// but no refresh.
const std::string kAccessTokenProviderAccount = "6F9619FF-8B86-D011-B42D-00C04FC964FF";
const std::string kTokenURL = OAuthEndpoints::google().token.text();

// Google's token endpoint, every answer taking one virtual second, so that callers pile up behind
// a refresh the way they do behind a real one.
class SlowTokenEndpoint final : public HttpTransport {
public:
    explicit SlowTokenEndpoint(Sleep sleep) : sleep_(std::move(sleep)) {}

    asio::awaitable<HttpStreamedResponse> stream(HttpRequest request, HttpProgress progress) override {
        // Counted before the wait, so a test can see that a refresh is under way while no virtual
        // time has passed yet.
        ++arrived_;
        co_await sleep_(1s);
        // The script is consulted only after the wait, so an answer may still be added while the
        // request is sleeping.
        co_return co_await script.stream(std::move(request), std::move(progress));
    }

    void answer(int status, std::string body) {
        script.append({.method = "POST", .url = kTokenURL, .status = status,
                       .headers = {{"Content-Type", "application/json"}}, .pieces = {std::move(body)}});
    }
    // A new access token, and an ID token when given.
    void grant(const std::string& accessToken, std::optional<std::int64_t> expiresIn = 3600,
               std::optional<std::string> idToken = std::nullopt) {
        nlohmann::json body{{"access_token", accessToken}, {"token_type", "Bearer"}};
        // Without a lifetime the key is left out altogether, not written as null.
        if (expiresIn) body["expires_in"] = *expiresIn;
        if (idToken) body["id_token"] = *idToken;
        answer(200, body.dump());
    }

    // Requests that have arrived, answered or not.
    [[nodiscard]] std::size_t requestCount() const { return arrived_; }

    ScriptedTransport script;

private:
    Sleep sleep_;
    std::size_t arrived_ = 0;
};

// A keyring that refuses every read, as a locked one does.
class LockedTokenStore final : public TokenStore {
public:
    // All three operations throw the same error, so a test can tell an error passed on from one
    // the provider has replaced.
    std::optional<OAuthTokens> tokens(const std::string&) override { throw AuthError::keychain(-128); }
    void save(const OAuthTokens&, const std::string&) override { throw AuthError::keychain(-128); }
    void removeTokens(const std::string&) override { throw AuthError::keychain(-128); }
};

// A token store that notes the thread of every call.
class ThreadNotingTokenStore final : public TokenStore {
public:
    std::optional<OAuthTokens> tokens(const std::string& accountID) override {
        note();
        return inner.tokens(accountID);
    }
    void save(const OAuthTokens& tokens, const std::string& accountID) override {
        note();
        inner.save(tokens, accountID);
    }
    void removeTokens(const std::string& accountID) override {
        note();
        inner.removeTokens(accountID);
    }
    [[nodiscard]] std::vector<std::thread::id> threads() const {
        // The store is called on a pool thread while the test reads from its own, hence the lock;
        // the list is returned as a copy made under it.
        std::lock_guard lock(mutex_);
        return threads_;
    }

    // Open to the tests, so that they can put tokens in place without the test's own thread being
    // noted.
    InMemoryTokenStore inner;

private:
    void note() {
        std::lock_guard lock(mutex_);
        threads_.push_back(std::this_thread::get_id());
    }
    mutable std::mutex mutex_;
    std::vector<std::thread::id> threads_;
};

// Builds three dot-separated parts in the shape of a JWT, of which only the claims in the middle
// depend on the expiry. The expiry is cut to whole seconds: with the clock at 10.5 s, a token for
// 61 s ahead gets 71 and so has 60.5 s left, still more than a minute.
std::string idTokenExpiringAt(WallTime expiry) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(expiry.time_since_epoch()).count();
    const std::string claims = R"({"sub":"1","exp":)" + std::to_string(seconds) + "}";
    // A JWT part is base64url without padding; the standard alphabet or a trailing "=" would not
    // be valid there.
    return "eyJhbGciOiJSUzI1NiJ9." + Base64::encode(claims, Base64::Alphabet::url, Base64::Filling::unpadded) + ".c2ln";
}

// What became of one request, shared by the task that fills it and the test that reads it. Once
// `done` is true, either `value` or `error` is set. For an ID token T is itself an optional: an
// empty `value` means the call failed or still waits, while a `value` holding nullopt means it
// ended well without an ID token.
template <class T>
struct Call {
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
};

class AccessTokenProviderTest : public ::testing::Test {
protected:
    AccessTokenProviderTest() { makeProvider(store); }
    // The provider goes first, then the loop runs once more so that coroutines it left behind can
    // finish while the store, the registry and the endpoint still exist.
    ~AccessTokenProviderTest() override {
        provider.reset();
        main.runUntilIdle();
    }

    // Stored tokens whose access token has `left` before it expires.
    OAuthTokens tokensWith(Duration left, std::optional<std::string> idToken = std::nullopt) {
        // The expiry counts from the virtual time of this call, so the same `left` gives different
        // tokens once the clock has moved.
        return OAuthTokens{.accessToken = "stored-access",
                           .refreshToken = "stored-refresh",
                           .expiresAt = clock.now() + std::chrono::duration_cast<WallTime::duration>(left),
                           .scope = "openid email https://www.googleapis.com/auth/gmail.modify",
                           .idToken = std::move(idToken)};
    }

    // Starts a request as a task of its own and runs it as far as it goes without time passing.
    template <class T>
    std::shared_ptr<Call<T>> start(std::function<asio::awaitable<T>()> work) {
        auto call = std::make_shared<Call<T>>();
        // A coroutine lambda reads its captures from the closure, not from its own frame. The
        // closure must therefore live as long as the coroutine, and is moved into the spawned task
        // instead of being called here as a local.
        auto body = [work, call]() -> asio::awaitable<void> {
            try {
                call->value = co_await work();
            } catch (...) {
                // The error is kept for the test to read and does not leave the task.
                call->error = std::current_exception();
            }
            // Set last on both paths, so whoever sees it true finds the value or the error already
            // in place.
            call->done = true;
        };
        tasks.push_back(Task::spawn(main.executor(), std::move(body)));
        // On return the call has either ended, as with a fresh stored token, or is waiting for the
        // clock, as behind the endpoint's one-second sleep.
        main.runUntilIdle();
        return call;
    }
    std::shared_ptr<Call<std::string>> askAccess(std::optional<std::string> rejecting = std::nullopt) {
        return start<std::string>([this, rejecting] {
            return rejecting ? provider->accessToken(kAccessTokenProviderAccount, *rejecting) : provider->accessToken(kAccessTokenProviderAccount);
        });
    }
    std::shared_ptr<Call<std::optional<std::string>>> askID() {
        return start<std::optional<std::string>>([this] { return provider->idToken(kAccessTokenProviderAccount); });
    }

    // Lets virtual time pass until the call has ended; its value, or its error thrown.
    template <class T>
    T outcome(const std::shared_ptr<Call<T>>& call) {
        // Steps a second at a time and stops as soon as the call has ended: a finished call costs
        // no time, a refresh costs one second. The bound turns a call that never ends into a
        // failed test instead of a hang.
        for (int second = 0; second < 10 && !call->done; ++second) clock.advance(1s);
        if (!call->done) throw std::logic_error("the call is still waiting");
        if (call->error) std::rethrow_exception(call->error);
        return *call->value;
    }
    std::string access(std::optional<std::string> rejecting = std::nullopt) { return outcome(askAccess(rejecting)); }
    std::optional<std::string> id() { return outcome(askID()); }

    // Does not move the clock, so the call must have ended before. One that is still waiting or
    // succeeded gives the logic_error; an error of another type passes through uncaught. Either
    // way the test fails.
    template <class T>
    static AuthError authErrorOf(const std::shared_ptr<Call<T>>& call) {
        try {
            if (call->error) std::rethrow_exception(call->error);
        } catch (const AuthError& error) {
            return error;
        }
        throw std::logic_error("the call did not fail with an AuthError");
    }

    // The client takes `endpoint` as it is at this moment. A test that assigns a new endpoint has
    // to call this again, or requests keep going to the old one.
    void makeProvider(TokenStore& tokenStore) {
        provider.reset();
        OAuthTokenClient client(OAuthClientConfiguration::google("1-x.apps.googleusercontent.com"), endpoint,
                                clock.clock());
        // The store's calls on the test's own loop too, so that runUntilIdle() runs them.
        provider.emplace(main.executor(), std::move(client), tokenStore, registry, clock.clock(), main.executor());
    }

    // The order of these members matters: the clock needs the loop's context, the endpoint needs
    // the clock, and the provider refers to the store and the registry. Destruction runs the other
    // way, so the tasks and the provider go before what they use.
    ManualMainExecutor main;
    VirtualClock clock{main.context()};
    std::shared_ptr<SlowTokenEndpoint> endpoint = std::make_shared<SlowTokenEndpoint>(clock.sleep());
    InMemoryTokenStore store;
    InMemoryAccountRegistry registry{{SignedInAccount{kAccessTokenProviderAccount, "ann@example.com"}}};
    std::optional<AccessTokenProvider> provider;
    std::vector<Task> tasks;
};

TEST_F(AccessTokenProviderTest, RefreshesATokenWithAMinuteLeftAndHandsOutOneWithMore) {
    struct Case {
        Duration left;
        std::string expected;
        std::size_t refreshes;
    };
    // The first two cases sit on either side of the leeway: 61 s is more than 60 and the stored
    // token is handed out, 60 s is not and a refresh follows. The third token has already expired.
    for (const Case& c : {Case{61s, "stored-access", 0}, Case{60s, "new-1", 1}, Case{-5min, "new-1", 1}}) {
        SCOPED_TRACE(std::chrono::duration_cast<std::chrono::seconds>(c.left).count());
        // A fresh endpoint for each case starts the count at zero and drops an answer nobody
        // fetched: the 61 s case leaves its "new-1" in the script.
        endpoint = std::make_shared<SlowTokenEndpoint>(clock.sleep());
        makeProvider(store);
        store.save(tokensWith(c.left), kAccessTokenProviderAccount);
        endpoint->grant("new-1");

        EXPECT_EQ(access(), c.expected);
        EXPECT_EQ(endpoint->requestCount(), c.refreshes);
    }
    const auto saved = store.tokens(kAccessTokenProviderAccount);
    EXPECT_EQ(saved->accessToken, "new-1");
    EXPECT_EQ(saved->refreshToken, "stored-refresh") << "the answer brought none, so the stored one stays";
    // outcome() stopped the clock in the very second the answer came, so the new lifetime counts
    // from the present time.
    EXPECT_EQ(saved->expiresAt, clock.now() + 3600s);
}

TEST_F(AccessTokenProviderTest, ConcurrentCallersShareOneRefresh) {
    // Half the leeway, so every caller below needs a refresh.
    store.save(tokensWith(30s), kAccessTokenProviderAccount);
    endpoint->grant("new-1");

    const auto first = askAccess();
    const auto second = askAccess();
    // Refused a token before the refresh began: still gets what the running refresh brings.
    const auto rejecting = askAccess("an-older-token");
    // No ID token is stored, so this request needs a refresh too and joins the one the access
    // token callers wait for.
    const auto forID = askID();
    EXPECT_EQ(endpoint->requestCount(), 1u);

    // This first outcome() passes the one second the refresh takes; the three calls after it are
    // already done and cost no time.
    EXPECT_EQ(outcome(first), "new-1");
    EXPECT_EQ(outcome(second), "new-1");
    EXPECT_EQ(outcome(rejecting), "new-1");
    EXPECT_EQ(outcome(forID), std::nullopt);
    EXPECT_EQ(endpoint->requestCount(), 1u);

    // Over: the next caller reads the store again and finds the new token fresh.
    EXPECT_EQ(access(), "new-1");
    EXPECT_EQ(endpoint->requestCount(), 1u);
}

TEST_F(AccessTokenProviderTest, EveryWaiterGetsTheFailureOfTheSharedRefreshAndTheNextCallTriesAgain) {
    store.save(tokensWith(10s), kAccessTokenProviderAccount);
    // The body is not JSON, so there is no error code to read from it and the HTTP status is what
    // the error reports.
    endpoint->answer(503, "<html>Service Unavailable</html>");
    endpoint->grant("new-2");

    std::vector<std::shared_ptr<Call<std::string>>> waiters;
    for (int i = 0; i < 5; ++i) waiters.push_back(askAccess());
    // One second is enough for all five, since they wait for a single request.
    clock.advance(1s);

    for (const auto& waiter : waiters) {
        ASSERT_TRUE(waiter->done);
        EXPECT_EQ(authErrorOf(waiter), AuthError::http(503));
    }
    EXPECT_EQ(endpoint->requestCount(), 1u);
    // Traced through: the tokens were saved with 10 s left and one second has passed, so
    // tokensWith(9s) names the same expiry.
    EXPECT_EQ(store.tokens(kAccessTokenProviderAccount), tokensWith(9s)) << "the stored tokens are untouched";
    EXPECT_EQ(access(), "new-2");
    EXPECT_EQ(endpoint->requestCount(), 2u);
}

TEST_F(AccessTokenProviderTest, ARefusedTokenIsReplacedOnlyWhileTheStoreStillHoldsIt) {
    store.save(tokensWith(10min), kAccessTokenProviderAccount);
    endpoint->grant("new-1");

    EXPECT_EQ(access("an-older-token"), "stored-access") << "the store already holds a newer token";
    EXPECT_EQ(endpoint->requestCount(), 0u);

    EXPECT_EQ(access("stored-access"), "new-1") << "refreshed although ten minutes were left";
    EXPECT_EQ(endpoint->requestCount(), 1u);
}

TEST_F(AccessTokenProviderTest, ARefusedGrantMarksTheAccountAndLaterRefreshesStayAwayFromGoogle) {
    LogCapture log;
    // Nothing is left of the token, so both calls below have to refresh.
    store.save(tokensWith(0s), kAccessTokenProviderAccount);
    endpoint->answer(400, R"({"error":"invalid_grant","error_description":"Token has been expired or revoked."})");

    const auto first = askAccess();
    const auto second = askAccess();
    clock.advance(1s);
    EXPECT_EQ(authErrorOf(first), AuthError::needsReauth(kAccessTokenProviderAccount));
    EXPECT_EQ(authErrorOf(second), AuthError::needsReauth(kAccessTokenProviderAccount));
    EXPECT_EQ(main.run(registry.account(kAccessTokenProviderAccount))->authState, SignedInAccount::AuthState::needsReauth);

    // No time is passed here, yet the call has ended: the mark in the registry is found before a
    // request goes out.
    EXPECT_EQ(authErrorOf(askAccess()), AuthError::needsReauth(kAccessTokenProviderAccount));
    EXPECT_EQ(authErrorOf(askID()), AuthError::needsReauth(kAccessTokenProviderAccount));
    EXPECT_EQ(endpoint->requestCount(), 1u);

    // A token saved since (by a sign-in elsewhere, say) is still handed out while it is fresh.
    store.save(tokensWith(10min), kAccessTokenProviderAccount);
    EXPECT_EQ(access(), "stored-access");

    // "stored-" begins both the access token and the refresh token of the fixture, so one search
    // covers the two.
    for (const auto& line : log.messages()) {
        EXPECT_EQ(line.find("stored-"), std::string::npos) << line;
        EXPECT_EQ(line.find("ann@example.com"), std::string::npos) << line;
    }
}

TEST_F(AccessTokenProviderTest, AnAccountTheRegistryDoesNotKnowGetsItsFreshTokenButNoRefresh) {
    const std::string stranger = "00000000-0000-0000-0000-000000000000";
    store.save(tokensWith(10min), stranger);
    EXPECT_EQ(outcome(start<std::string>([&] { return provider->accessToken(stranger); })), "stored-access");

    // Exactly the leeway, hence too little: the provider needs a refresh and asks the registry for
    // the account.
    store.save(tokensWith(1min), stranger);
    EXPECT_EQ(authErrorOf(start<std::string>([&] { return provider->accessToken(stranger); })),
              AuthError::unknownAccount());
    EXPECT_EQ(endpoint->requestCount(), 0u);
}

TEST_F(AccessTokenProviderTest, ATokenWithoutALifetimeIsHandedOutOnceAndRefreshedNextTime) {
    store.save(tokensWith(0s), kAccessTokenProviderAccount);
    // The answer names no lifetime. Callers waiting for the refresh still get the token, but as
    // stored it counts as stale at once, so the second request takes the second answer.
    endpoint->grant("short-1", std::nullopt);
    endpoint->grant("short-2", std::nullopt);

    EXPECT_EQ(access(), "short-1");
    EXPECT_EQ(access(), "short-2");
    EXPECT_EQ(endpoint->requestCount(), 2u);
}

TEST_F(AccessTokenProviderTest, MissingOrUnreadableTokensMeanANewSignIn) {
    EXPECT_EQ(authErrorOf(askAccess()), AuthError::missingTokens(kAccessTokenProviderAccount));
    EXPECT_EQ(authErrorOf(askID()), AuthError::missingTokens(kAccessTokenProviderAccount));

    LockedTokenStore locked;
    makeProvider(locked);
    // The access token calls, with and without a refused token, turn the store's error into
    // missingTokens.
    EXPECT_EQ(authErrorOf(askAccess()), AuthError::missingTokens(kAccessTokenProviderAccount));
    EXPECT_EQ(authErrorOf(askAccess("stale")), AuthError::missingTokens(kAccessTokenProviderAccount));
    EXPECT_EQ(authErrorOf(askID()), AuthError::keychain(-128)) << "the ID token passes the store's error on";
    EXPECT_EQ(endpoint->requestCount(), 0u);
}

TEST_F(AccessTokenProviderTest, CallsTheTokenStoreOnTheBlockingPoolOnly) {
    AsyncRuntime runtime(1, 1);
    // The comparison below needs a blocking pool of a single thread; with several, this id might
    // not be the one that serves the store.
    const auto blockingThread =
        blockOn(runtime.blocking(), []() -> asio::awaitable<std::thread::id> { co_return std::this_thread::get_id(); }());
    ThreadNotingTokenStore noting;
    // Goes in through `inner`, so this save is not among the threads noted.
    noting.inner.save(tokensWith(-1min), kAccessTokenProviderAccount);
    // Answers without the virtual second of SlowTokenEndpoint: main.run() waits for the result,
    // and nothing would move the clock meanwhile.
    auto tokenEndpoint = std::make_shared<ScriptedTransport>();
    tokenEndpoint->append({.method = "POST", .url = kTokenURL, .status = 200,
                           .headers = {{"Content-Type", "application/json"}},
                           .pieces = {R"({"access_token":"new-1","token_type":"Bearer","expires_in":3600})"}});
    OAuthTokenClient client(OAuthClientConfiguration::google("1-x.apps.googleusercontent.com"), tokenEndpoint,
                            clock.clock());
    // Declared after the store and the runtime, so it is destroyed before both.
    AccessTokenProvider onPools(main.executor(), std::move(client), noting, registry, clock.clock(), runtime.blocking());

    EXPECT_EQ(main.run(onPools.accessToken(kAccessTokenProviderAccount)), "new-1");
    EXPECT_EQ(noting.threads(), (std::vector<std::thread::id>{blockingThread, blockingThread})) << "read, then save";
}

TEST_F(AccessTokenProviderTest, AccountTokenProviderTurnsANeededSignInIntoReauthRequired) {
    AccountTokenProvider bound(*provider, kAccessTokenProviderAccount);
    // True only for an ended call that failed with exactly this error; a success, a call still
    // waiting and any other error give false.
    const auto reauthRequired = [](const auto& call) {
        try {
            if (call->error) std::rethrow_exception(call->error);
        } catch (const GmailTokenProviderError& error) {
            return error == GmailTokenProviderError::reauthRequired();
        } catch (...) {
            // Any other error is simply not the one this matcher looks for.
        }
        return false;
    };

    EXPECT_TRUE(reauthRequired(start<std::string>([&] { return bound.accessToken(); }))) << "no tokens stored";

    store.save(tokensWith(10min), kAccessTokenProviderAccount);
    EXPECT_EQ(outcome(start<std::string>([&] { return bound.accessToken(); })), "stored-access");
    endpoint->answer(500, R"({"error":"server_error"})");
    // The stored token has ten minutes left, so it is the refusal that forces the request.
    const auto failed = start<std::string>([&] { return bound.refreshAccessToken("stored-access"); });
    clock.advance(1s);
    EXPECT_EQ(authErrorOf(failed), AuthError::tokenEndpoint("server_error", std::nullopt)) << "passed on unchanged";

    endpoint->answer(400, R"({"error":"invalid_grant"})");
    // The failed refresh left "stored-access" in the store, so refusing it once more leads to a
    // second request.
    const auto refused = start<std::string>([&] { return bound.refreshAccessToken("stored-access"); });
    clock.advance(1s);
    EXPECT_TRUE(reauthRequired(refused));

    // With the account gone from the registry its mark is gone too, and the expired token brings
    // out unknownAccount, which is not turned into reauthRequired.
    main.run(registry.remove(kAccessTokenProviderAccount));
    store.save(tokensWith(0s), kAccessTokenProviderAccount);
    EXPECT_EQ(authErrorOf(start<std::string>([&] { return bound.accessToken(); })), AuthError::unknownAccount());
}

TEST_F(AccessTokenProviderTest, HandsOutAUsableIDTokenAndRefreshesForAStaleOne) {
    // One second above the leeway, so the stored ID token is still good; the 60 s one below is
    // not.
    const std::string current = idTokenExpiringAt(clock.now() + 61s);
    store.save(tokensWith(10min, current), kAccessTokenProviderAccount);
    EXPECT_EQ(id(), current);
    EXPECT_EQ(endpoint->requestCount(), 0u);

    const std::string next = idTokenExpiringAt(clock.now() + 1h);
    store.save(tokensWith(10min, idTokenExpiringAt(clock.now() + 60s)), kAccessTokenProviderAccount);
    endpoint->grant("new-1", 3600, next);
    EXPECT_EQ(id(), next) << "refreshed although the access token was fresh";
    EXPECT_EQ(store.tokens(kAccessTokenProviderAccount)->idToken, next);
}

TEST_F(AccessTokenProviderTest, AGrantWithoutIDTokensIsAskedOnlyOncePerSuccessfulRefresh) {
    store.save(tokensWith(10min), kAccessTokenProviderAccount);
    endpoint->grant("new-1");

    // The first request refreshes and gets no ID token; the other two are answered from what the
    // provider remembers of that.
    for (int ask = 0; ask < 3; ++ask) EXPECT_EQ(id(), std::nullopt);
    EXPECT_EQ(endpoint->requestCount(), 1u);

    // A later refresh that brings one clears the memory: the ID token is handed out, and once it
    // has expired the next request refreshes again.
    endpoint->grant("new-2", 3600, idTokenExpiringAt(clock.now() + 30min));
    // The store holds "new-1", so refusing it forces a refresh although nearly an hour of it is
    // left.
    EXPECT_EQ(access("new-1"), "new-2");
    EXPECT_TRUE(id().has_value());
    EXPECT_EQ(endpoint->requestCount(), 2u);

    // With the grant scripted at T, its answer came at T + 1 s and the clock now stands at T +
    // 1801 s. The ID token ended at T + 1800 s, while the access token has half an hour left, so
    // only the ID token asks for a refresh.
    clock.advance(30min);
    endpoint->grant("new-3");
    EXPECT_EQ(id(), std::nullopt);
    EXPECT_EQ(id(), std::nullopt);
    EXPECT_EQ(endpoint->requestCount(), 3u);

    // Tokens a new sign-in saves with an ID token count at once.
    const std::string signedIn = idTokenExpiringAt(clock.now() + 1h);
    // The last refresh brought no ID token and the provider remembers it; that memory must not
    // hide one found in the store.
    store.save(tokensWith(1h, signedIn), kAccessTokenProviderAccount);
    EXPECT_EQ(id(), signedIn);
    EXPECT_EQ(endpoint->requestCount(), 3u);
}

}  // namespace
}  // namespace velmo

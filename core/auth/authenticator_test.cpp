/*
 * Tests sign-in and sign-out from end to end, with scripted consent outcomes queued on the
 * imitation of Google before each attempt. Each call to the fixture's authenticator() builds a new
 * object over the same agent, token store and registry, so what one sign-in stored is there for
 * the next. Coroutines are mostly run through wait(), which hands results and exceptions to the
 * test's thread. The cancellation test instead spawns its own task, because it must act while the
 * sign-in is still pending.
 */
#include "core/auth/authenticator.hpp"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/auth/auth_error.hpp"
#include "core/auth/detail/loopback_browser.hpp"
#include "core/auth/form_encoding.hpp"
#include "core/auth/in_memory_google_sign_in.hpp"
#include "core/auth/in_memory_token_store.hpp"
#include "core/auth/store_account_registry.hpp"
#include "core/auth/web_authentication_session_agent.hpp"
#include "core/store/store.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/task.hpp"
#include "platform/http/http_transport.hpp"
#include "platform/http/scripted_transport.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/recording_log_sink.hpp"
#include "platform/net/url_error.hpp"

namespace velmo {
namespace {

using AuthState = SignedInAccount::AuthState;
using AuthenticatorAccount = InMemoryGoogleSignIn::Account;
using detail::isLoopbackRedirect;

// A random UUID's canonical text in upper case: 8-4-4-4-12 hexadecimal digits, version 4.
bool isUpperCaseUUID(const std::string& text) {
    // Index 14 opens the third group, where a UUID carries its version digit. The length is
    // checked first, so the indexing stays in range.
    if (text.size() != 36 || text[14] != '4') return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        // Positions 8, 13, 18 and 23 must hold a hyphen, and the others an upper-case hexadecimal
        // digit; a lower-case "a" fails.
        if (hyphen ? text[i] != '-' : std::string_view("0123456789ABCDEF").find(text[i]) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

// The imitation of Google, except that its profile endpoint refuses every token.
class RefusingProfile final : public HttpTransport {
public:
    RefusingProfile(std::shared_ptr<HttpTransport> google, std::string profileURL) : google_(std::move(google)) {
        refusals_.append({.method = "GET", .url = std::move(profileURL), .status = 401,
                          .pieces = {R"({"error":{"code":401,"message":"Invalid credentials"}})"}});
    }
    asio::awaitable<HttpStreamedResponse> stream(HttpRequest request, HttpProgress progress) override {
        // Only the profile request is diverted, so the code exchange still succeeds and the
        // sign-in fails with tokens already in hand. The carrier is chosen before the request is
        // moved from.
        auto& carrier = request.url.ends_with("/profile") ? static_cast<HttpTransport&>(refusals_) : *google_;
        co_return co_await carrier.stream(std::move(request), std::move(progress));
    }

private:
    std::shared_ptr<HttpTransport> google_;
    ScriptedTransport refusals_;
};

// The whole road of a sign-in: the live agent opens the "browser", which plays Google's consent
// page and follows the redirect to the agent's loopback listener over TCP; the code is exchanged
// with the imitation of Google's endpoints, and the account lands in a real database.
class AuthenticatorTest : public ::testing::Test {
protected:
    // A null session means the imitation's own transport. The result points into the fixture and
    // must not outlive it.
    Authenticator authenticator(OAuthClientConfiguration configuration,
                                std::shared_ptr<HttpTransport> session = nullptr) {
        return Authenticator(std::move(configuration), agent, tokens, registry, session ? session : google.session(),
                             systemClock());
    }
    Authenticator authenticator() { return authenticator(google.configuration()); }

    // Blocks the test's thread until the coroutine has ended. An exception it throws comes out of
    // this call, which authErrorOf and the UrlError checks depend on.
    template <class T>
    T wait(asio::awaitable<T> work) {
        return blockOn(runtime.workers(), std::move(work));
    }
    std::vector<SignedInAccount> accounts() { return wait(registry.accounts()); }

    // Returns the AuthError that the work throws. Work that ends normally raises logic_error, so a
    // missing failure cannot pass as a match; other exceptions, such as UrlError, travel on to the
    // test.
    template <class F>
    static AuthError authErrorOf(F work) {
        try {
            work();
        } catch (const AuthError& error) {
            return error;
        }
        throw std::logic_error("no AuthError");
    }

    // The order of these members matters: the agent and the registry use the runtime, and the
    // browser's callback uses google, consentShown and firstConsent. Each is declared after what
    // it uses and so is destroyed before it.
    AsyncRuntime runtime{2, 2};
    InMemoryGoogleSignIn google;
    std::promise<void> consentShown;
    // A promise can be fulfilled only once, and a second set_value would throw. Tests that sign in
    // more than once show several consent pages, so only the first one fulfils it.
    std::once_flag firstConsent;
    detail::LoopbackBrowser browser{[this](const Url& consent) {
        std::call_once(firstConsent, [this] { consentShown.set_value(); });
        return std::vector<std::string>{google.consent(consent.text())};
    }};
    WebAuthenticationSessionAgent agent{runtime.workers(), browser.opener()};
    InMemoryTokenStore tokens;
    StoreAccountRegistry registry{Store::inMemory(runtime)};
};

TEST_F(AuthenticatorTest, SignsInThroughTheBrowserAndTheLoopbackRedirect) {
    // The log as it is kept: private values (the address, say) stay hidden, so nothing secret
    // may appear in the clear.
    RecordingLogSink log;
    ScopedLogSink capture(log);
    // Remembers the setting before changing it, because the member's initialiser runs ahead of the
    // constructor's body. The destructor puts it back even when an ASSERT leaves the test early.
    struct Hidden {
        bool before = Logger::revealsPrivate();
        Hidden() { Logger::setRevealsPrivate(false); }
        ~Hidden() { Logger::setRevealsPrivate(before); }
    } hidden;
    // The queued spelling differs from the hint below, so the checks can tell the address read
    // from the profile from the one that was passed in.
    google.enqueue({AuthenticatorAccount{"Ann.Example@Gmail.com"}});

    const SignedInAccount account = wait(authenticator().signIn("ann.example@gmail.com"));

    EXPECT_TRUE(isUpperCaseUUID(account.id)) << account.id;
    EXPECT_EQ(account.email, "Ann.Example@Gmail.com") << "as the profile gives it";
    EXPECT_EQ(account.authState, AuthState::active);
    EXPECT_EQ(accounts(), std::vector<SignedInAccount>{account});
    const auto stored = tokens.tokens(account.id);
    ASSERT_TRUE(stored.has_value());
    // The number in the imitation's access token tells the sign-ins apart: "access1" here,
    // "access2" after a second sign-in.
    EXPECT_EQ(stored->accessToken.substr(0, 7), "access1");
    EXPECT_FALSE(stored->refreshToken.empty());

    // The consent page named the attempt's loopback listener, not the configured address.
    ASSERT_EQ(browser.opener().opened().size(), 1u);
    const auto consent = parseForm(browser.opener().opened()[0].percentEncodedQuery());
    EXPECT_TRUE(isLoopbackRedirect(consent.at("redirect_uri"))) << consent.at("redirect_uri");
    EXPECT_EQ(consent.at("login_hint"), "ann.example@gmail.com");
    EXPECT_EQ(google.loginHints(), std::vector<std::optional<std::string>>{"ann.example@gmail.com"});
    const auto answers = browser.answers();
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].status, 200);

    // Both spellings of the address are listed because find is case-sensitive: "Ann.Example" from
    // the profile and "ann.example" from the hint.
    const std::string secrets[] = {stored->accessToken, stored->refreshToken, consent.at("state"),
                                   consent.at("code_challenge"), "Ann.Example", "ann.example"};
    for (const auto& line : log.messages()) {
        for (const auto& secret : secrets) EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

TEST_F(AuthenticatorTest, SigningInAgainKeepsTheIdentifierAndMakesTheAccountActive) {
    // Two sign-ins of one mailbox, whose profile address differs only in letter case the second
    // time.
    google.enqueue({AuthenticatorAccount{"ann@example.com"}, AuthenticatorAccount{"ANN@example.com"}});
    const auto first = wait(authenticator().signIn(std::nullopt));
    // Put into needsReauth first, so that the active state expected below can only come from the
    // second sign-in.
    wait(registry.setAuthState(AuthState::needsReauth, first.id));

    const auto again = wait(authenticator().signIn("ann@example.com"));

    EXPECT_EQ(again.id, first.id);
    // Comparing the whole list also shows that no second account was added, and that the newer
    // spelling replaced the older.
    EXPECT_EQ(accounts(), (std::vector<SignedInAccount>{{first.id, "ANN@example.com", AuthState::active}}));
    EXPECT_EQ(tokens.tokens(first.id)->accessToken.substr(0, 7), "access2") << "the new tokens replace the old";
}

TEST_F(AuthenticatorTest, AGrantWithoutEveryRequiredScopeLeavesNothingBehind) {
    auto configuration = google.configuration();
    // The queued account's grant does not include this additional scope, so the check after the
    // code exchange must fail.
    configuration.scopes.push_back("https://www.googleapis.com/auth/calendar");
    // The authenticator gets a copy of the configuration, so changing the scopes further down does
    // not affect it.
    auto signIn = authenticator(configuration);
    EXPECT_EQ(signIn.requiredScopes(),
              (std::vector<std::string>{"https://www.googleapis.com/auth/gmail.modify",
                                        "https://www.googleapis.com/auth/calendar"}));
    google.enqueue({AuthenticatorAccount{"ann@example.com"}});

    EXPECT_EQ(authErrorOf([&] { wait(signIn.signIn(std::nullopt)); }), AuthError::scopeNotGranted());

    EXPECT_TRUE(accounts().empty());
    EXPECT_EQ(google.revocations(), 0) << "dropped, not revoked";

    // With identity scopes alone nothing is required, and the same kind of account signs in.
    configuration.scopes = {"openid", "email", "profile"};
    EXPECT_TRUE(authenticator(configuration).requiredScopes().empty());
    google.enqueue({AuthenticatorAccount{"ann@example.com"}});
    EXPECT_EQ(wait(authenticator(configuration).signIn(std::nullopt)).email, "ann@example.com");
}

TEST_F(AuthenticatorTest, FailuresBeforeTheTokensAreStoredPassOnAndLeaveNoTrace) {
    // Three failures at successive depths: consent refused, so no code arrives; the profile
    // refused after a successful exchange; and no network. The empty account list at the end
    // covers all three.
    google.enqueue({InMemoryGoogleSignIn::Deny{"access_denied"}});
    EXPECT_EQ(authErrorOf([&] { wait(authenticator().signIn(std::nullopt)); }),
              AuthError::authorizationDenied("access_denied"));

    google.enqueue({AuthenticatorAccount{"ann@example.com"}});
    const std::string profileURL = google.configuration().endpoints.profile.text();
    auto refusingProfile = std::make_shared<RefusingProfile>(google.session(), profileURL);
    EXPECT_EQ(authErrorOf([&] { wait(authenticator(google.configuration(), refusingProfile).signIn(std::nullopt)); }),
              AuthError::http(401));

    google.enqueue({AuthenticatorAccount{"ann@example.com"}});
    // The authenticator's first request through the transport is the code exchange, so that is
    // where being offline shows. The error must arrive as UrlError, not wrapped in an AuthError.
    google.setOffline(true);
    try {
        wait(authenticator().signIn(std::nullopt));
        ADD_FAILURE() << "signed in while offline";
    } catch (const UrlError& error) {
        EXPECT_EQ(error.code(), UrlError::Code::notConnectedToInternet);
    }

    EXPECT_TRUE(accounts().empty());
    EXPECT_EQ(google.revocations(), 0);
}

TEST_F(AuthenticatorTest, CancellingASignInWhoseBrowserWasClosedEndsItCancelled) {
    google.enqueue({InMemoryGoogleSignIn::Cancel{}});
    // Kept in a variable because the spawned coroutine refers to it; it has to live until the
    // outcome is known.
    auto signIn = authenticator();
    // Shared with the coroutine, so the promise exists for as long as either side needs it.
    auto outcome = std::make_shared<std::promise<SignedInAccount>>();
    auto result = outcome->get_future();
    auto body = [&signIn, outcome]() -> asio::awaitable<void> {
        try {
            outcome->set_value(co_await signIn.signIn(std::nullopt));
        } catch (...) {
            // Carries the exception across threads; result.get() below throws it again on the
            // test's thread.
            outcome->set_exception(std::current_exception());
        }
    };
    const Task task = Task::spawn(runtime.workers(), std::move(body));
    // Without this wait the cancellation could come before the sign-in had reached the consent
    // page, and a different case would be tested.
    consentShown.get_future().wait();
    browser.finish();  // the user has closed the page; nothing of that can be seen from here
    // A wait of zero seconds only polls: timeout means that the sign-in is still pending after the
    // page was closed.
    EXPECT_EQ(result.wait_for(std::chrono::seconds(0)), std::future_status::timeout);

    task.cancel();

    EXPECT_EQ(authErrorOf([&] { result.get(); }), AuthError::cancelled());
    EXPECT_TRUE(accounts().empty());
}

TEST_F(AuthenticatorTest, SignOutRevokesWhenAskedAndForgetsTheAccount) {
    google.enqueue({AuthenticatorAccount{"ann@example.com"}, AuthenticatorAccount{"bob@example.com"}});
    const auto ann = wait(authenticator().signIn(std::nullopt));
    const auto bob = wait(authenticator().signIn(std::nullopt));

    // Tokens under an identifier the registry does not know: sign-out must go by the registry, not
    // the token store, and leave these tokens alone.
    tokens.save(*tokens.tokens(ann.id), "not-registered");
    EXPECT_EQ(authErrorOf([&] { wait(authenticator().signOut("not-registered", true)); }), AuthError::unknownAccount());
    EXPECT_TRUE(tokens.tokens("not-registered").has_value());

    // The revocation is the step that needs the network. It fails before anything is deleted,
    // which lets the same sign-out succeed once the network is back.
    google.setOffline(true);
    EXPECT_THROW(wait(authenticator().signOut(ann.id, true)), UrlError);
    EXPECT_EQ(accounts().size(), 2u) << "a failed revocation deletes nothing";
    EXPECT_TRUE(tokens.tokens(ann.id).has_value());
    google.setOffline(false);

    wait(authenticator().signOut(ann.id, true));
    EXPECT_EQ(google.revocations(), 1);
    EXPECT_FALSE(tokens.tokens(ann.id).has_value());
    EXPECT_EQ(accounts(), std::vector<SignedInAccount>{bob});

    // Without stored tokens a sign-out that asks for revocation skips it and still forgets the
    // account, so the count stays at 1.
    tokens.removeTokens(bob.id);
    wait(authenticator().signOut(bob.id, true));
    EXPECT_EQ(google.revocations(), 1) << "nothing stored, nothing to revoke";
    EXPECT_TRUE(accounts().empty());
}

}  // namespace
}  // namespace velmo

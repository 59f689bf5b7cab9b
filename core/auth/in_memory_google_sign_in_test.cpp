#include "core/auth/in_memory_google_sign_in.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "core/auth/account_profile_client.hpp"
#include "core/auth/auth_error.hpp"
#include "core/auth/detail/auth_test_support.hpp"
#include "core/auth/authorization_request.hpp"
#include "core/auth/oauth_token_client.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/http/http_transport.hpp"
#include "platform/net/url_error.hpp"

namespace velmo {
namespace {

using detail::run;
using detail::thrownAuthError;

using namespace std::chrono_literals;
using Google = InMemoryGoogleSignIn;

std::optional<UrlError::Code> urlErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const UrlError& error) {
        return error.code();
    }
    return std::nullopt;
}

const OAuthTokens::Time kInMemoryGoogleSignInNow = OAuthTokens::Time(1'767'225'600s);

// The real token and profile clients, pointed at one imitation.
class InMemoryGoogleSignInTest : public ::testing::Test {
protected:
    // A whole consent and code exchange for a scripted answer.
    OAuthTokens signIn(Google::Answer answer, std::optional<std::string> hint = std::nullopt) {
        google.enqueue({std::move(answer)});
        const AuthorizationRequest request(google.configuration(), hint);
        const std::string code = request.code(google.consent(request.url.text()));
        return run(tokens.exchange(code, request.pkce.verifier, request.redirectURI));
    }

    HttpResponse post(const std::string& path, std::string body) {
        HttpRequest request{.method = "POST", .url = "https://" + google.host() + path, .body = std::move(body)};
        return run(google.session()->send(std::move(request)));
    }

    Google google;
    OAuthTokenClient tokens{google.configuration(), google.session(), [] { return kInMemoryGoogleSignInNow; }};
    AccountProfileClient profiles{google.configuration().endpoints.profile, google.session()};
};

TEST_F(InMemoryGoogleSignInTest, PointsItsConfigurationAtItsOwnHost) {
    const auto& configuration = google.configuration();
    EXPECT_TRUE(google.host().ends_with(".invalid"));
    EXPECT_NE(google.host(), Google().host());
    EXPECT_EQ(configuration.clientID, "in-memory.apps.googleusercontent.com");
    EXPECT_EQ(configuration.clientSecret, std::nullopt);
    EXPECT_EQ(configuration.redirectURI, "com.googleusercontent.apps.in-memory:/oauth2redirect");
    EXPECT_EQ(configuration.scopes, OAuthClientConfiguration::defaultScopes());
    EXPECT_EQ(configuration.endpoints.token.text(), "https://" + google.host() + "/token");
    EXPECT_EQ(configuration.endpoints.profile.text(), "https://" + google.host() + "/profile");
}

TEST_F(InMemoryGoogleSignInTest, AnExchangeIssuesTheFirstTokensAndARefreshTheNext) {
    const auto first = signIn(Google::Account{"Ann@Example.com"});
    EXPECT_TRUE(first.accessToken.starts_with("access1.")) << first.accessToken;
    EXPECT_FALSE(first.refreshToken.empty());
    EXPECT_EQ(first.expiresAt, kInMemoryGoogleSignInNow + 3600s);
    EXPECT_EQ(first.scope, google.configuration().joinedScopes());
    EXPECT_EQ(run(profiles.emailAddress(first.accessToken)), "Ann@Example.com");

    const auto second = run(tokens.refresh(first));
    EXPECT_TRUE(second.accessToken.starts_with("access2.")) << second.accessToken;
    EXPECT_EQ(second.refreshToken, first.refreshToken) << "a refresh brings no refresh token";
    EXPECT_EQ(run(profiles.emailAddress(second.accessToken)), "Ann@Example.com");
}

TEST_F(InMemoryGoogleSignInTest, ARevokedAddressIsRefusedUntilItConsentsAgain) {
    const auto granted = signIn(Google::Account{"ann@example.com"});
    google.revoke("ANN@example.com");

    EXPECT_EQ(thrownAuthError([&] { run(tokens.refresh(granted)); }), AuthError::invalidGrant());
    const auto answer = post("/token", "grant_type=refresh_token&refresh_token=" + granted.refreshToken);
    EXPECT_EQ(answer.head.status, 400);
    EXPECT_EQ(answer.body, R"({"error":"invalid_grant","error_description":"Token has been expired or revoked."})");

    const auto again = signIn(Google::Account{"Ann@Example.COM"});
    EXPECT_NO_THROW(run(tokens.refresh(again)));
    EXPECT_NO_THROW(run(tokens.refresh(granted))) << "the grant of the address is back";
}

TEST_F(InMemoryGoogleSignInTest, ExpiredTokensAreRefreshedOnFirstUse) {
    const auto expired = Google::expiredTokens("cyd@example.com");
    EXPECT_FALSE(expired.isFresh(kInMemoryGoogleSignInNow, 0s));
    EXPECT_EQ(expired.idToken, std::nullopt);
    EXPECT_EQ(run(profiles.emailAddress(expired.accessToken)), "cyd@example.com");
    const auto refreshed = run(tokens.refresh(expired));
    EXPECT_TRUE(refreshed.isFresh(kInMemoryGoogleSignInNow, 60s));
}

TEST_F(InMemoryGoogleSignInTest, ConsentWithoutAScriptFollowsTheHintOrCancels) {
    const AuthorizationRequest hinted(google.configuration(), "bob@example.com");
    EXPECT_NO_THROW(run(tokens.exchange(hinted.code(google.consent(hinted.url.text())), hinted.pkce.verifier,
                                        hinted.redirectURI)));
    const AuthorizationRequest plain(google.configuration(), std::nullopt);
    EXPECT_EQ(thrownAuthError([&] { (void)google.consent(plain.url.text()); }), AuthError::cancelled());

    google.enqueue({Google::Cancel{}});
    EXPECT_EQ(thrownAuthError([&] { (void)google.consent(hinted.url.text()); }), AuthError::cancelled())
        << "a scripted answer comes before the hint";
    EXPECT_EQ(google.loginHints(), (std::vector<std::optional<std::string>>{"bob@example.com", std::nullopt,
                                                                            "bob@example.com"}));
}

TEST_F(InMemoryGoogleSignInTest, RedirectsToTheRequestsOwnAddressWithTheStateEncoded) {
    const std::string consentPage = google.configuration().endpoints.authorization.text();
    google.enqueue({Google::Deny{"access_denied"}, Google::Account{"ann@example.com"}});
    EXPECT_EQ(google.consent(consentPage + "?redirect_uri=http%3A%2F%2F127.0.0.1%3A9%2Fcb&state=a%26b%3Dc%20d"),
              "http://127.0.0.1:9/cb?error=access_denied&state=a%26b%3Dc%20d");
    const std::string redirect =
        google.consent(consentPage + "?redirect_uri=http%3A%2F%2F127.0.0.1%3A9%2Fcb&state=s~1");
    EXPECT_TRUE(redirect.starts_with("http://127.0.0.1:9/cb?code=code.")) << redirect;
    EXPECT_TRUE(redirect.ends_with("&state=s~1")) << redirect;

    google.enqueue({Google::Account{"ann@example.com"}});
    EXPECT_EQ(thrownAuthError([&] { (void)google.consent(consentPage + "?redirect_uri=not%20a%20url&state=s"); }),
              AuthError::invalidCallback());
}

TEST_F(InMemoryGoogleSignInTest, AnswersBadCredentialsAndUnknownPathsAsGoogleWould) {
    const struct {
        const char* name;
        std::string path;
        std::string body;
        int status;
        std::string answer;
    } cases[] = {
        {"a code that is no code", "/token", "grant_type=authorization_code&code=code.bm90LWFuLWFkZHJlc3M", 400,
         R"({"error":"invalid_request"})"},
        {"no code", "/token", "grant_type=authorization_code", 400, R"({"error":"invalid_request"})"},
        {"a refresh without its token", "/token", "grant_type=refresh_token&code=code.YW5uQGV4YW1wbGUuY29t", 400,
         R"({"error":"invalid_request"})"},
        {"a revocation", "/revoke", "token=anything", 200, "{}"},
        {"the consent page", "/auth", "", 404, "{}"},
        {"anything else", "/userinfo", "", 404, "{}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = post(c.path, c.body);
        EXPECT_EQ(answer.head.status, c.status);
        EXPECT_EQ(answer.head.headers, (HttpHeaders{{"Content-Type", "application/json"}}));
        EXPECT_EQ(answer.body, c.answer);
    }
    EXPECT_EQ(google.revocations(), 1);

    for (const char* token : {"access1.bm90LWFuLWFkZHJlc3M", "access1.%%%", ""}) {
        SCOPED_TRACE(token);
        EXPECT_EQ(thrownAuthError([&] { run(profiles.emailAddress(token)); }), AuthError::http(401));
    }
}

TEST_F(InMemoryGoogleSignInTest, RevocationIsCountedAndChangesNoGrant) {
    const auto granted = signIn(Google::Account{"ann@example.com"});
    run(tokens.revoke(granted.refreshToken));
    run(tokens.revoke("whatever"));
    EXPECT_EQ(google.revocations(), 2);
    EXPECT_NO_THROW(run(tokens.refresh(granted)));
}

TEST_F(InMemoryGoogleSignInTest, OfflineFailsEveryEndpointButNotTheConsentPage) {
    const auto granted = signIn(Google::Account{"ann@example.com"});
    google.setOffline(true);
    EXPECT_EQ(urlErrorOf([&] { run(tokens.refresh(granted)); }), UrlError::Code::notConnectedToInternet);
    EXPECT_EQ(urlErrorOf([&] { run(profiles.emailAddress(granted.accessToken)); }),
              UrlError::Code::notConnectedToInternet);
    EXPECT_EQ(urlErrorOf([&] { run(tokens.revoke(granted.refreshToken)); }), UrlError::Code::notConnectedToInternet);
    EXPECT_EQ(google.revocations(), 0);

    google.enqueue({Google::Account{"ann@example.com"}});
    const AuthorizationRequest request(google.configuration(), std::nullopt);
    EXPECT_NO_THROW((void)request.code(google.consent(request.url.text())));
    google.setOffline(false);
    EXPECT_NO_THROW(run(tokens.refresh(granted)));
}

TEST(InMemoryGoogleSignIn, ServesOnlyItsOwnHostAndOnlyWhileItLives) {
    auto google = std::make_unique<Google>();
    const auto session = google->session();
    const OAuthTokenClient tokens(google->configuration(), session);
    const Google other;
    const OAuthTokenClient elsewhere(other.configuration(), session);

    const auto expired = Google::expiredTokens("ann@example.com");
    EXPECT_NO_THROW(run(tokens.refresh(expired)));
    EXPECT_EQ(urlErrorOf([&] { run(elsewhere.refresh(expired)); }), UrlError::Code::cannotFindHost);
    google.reset();
    EXPECT_EQ(urlErrorOf([&] { run(tokens.refresh(expired)); }), UrlError::Code::cannotFindHost);
}

TEST(InMemoryGoogleSignIn, TheStandInRunsTheConsentForTheSignInFlow) {
    Google google;
    auto agent = google.userAgent();
    google.enqueue({Google::Account{"ann@example.com"}});

    const auto session = agent.begin(google.configuration());
    EXPECT_EQ(session->redirectURI(), google.configuration().redirectURI);
    const AuthorizationRequest request(google.configuration(), session->redirectURI(), "ann@example.com");
    const Url callback = run(session->authorize(request.url, request.state));
    const std::string code = request.code(callback);

    const OAuthTokenClient tokens(google.configuration(), google.session());
    const auto granted = run(tokens.exchange(code, request.pkce.verifier, request.redirectURI));
    const AccountProfileClient profiles(google.configuration().endpoints.profile, google.session());
    EXPECT_EQ(run(profiles.emailAddress(granted.accessToken)), "ann@example.com");

    const auto closing = agent.begin(google.configuration());
    const AuthorizationRequest unanswered(google.configuration(), closing->redirectURI(), std::nullopt);
    EXPECT_EQ(thrownAuthError([&] { run(closing->authorize(unanswered.url, unanswered.state)); }),
              AuthError::cancelled());
}

}  // namespace
}  // namespace velmo

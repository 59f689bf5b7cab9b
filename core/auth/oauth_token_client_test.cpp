#include "core/auth/oauth_token_client.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "core/auth/account_profile_client.hpp"
#include "core/auth/auth_error.hpp"
#include "core/auth/detail/auth_test_support.hpp"
#include "core/auth/oauth_http.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/http/curl_transport.hpp"
#include "platform/http/scripted_transport.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/recording_log_sink.hpp"
#include "platform/net/url_error.hpp"
#include "tools/fake-gmail/fake_gmail_server.hpp"

namespace velmo {
namespace {

using detail::run;
using detail::thrownAuthError;

using namespace std::chrono_literals;

constexpr const char* kOauthTokenClientClientID = "1234-abc.apps.googleusercontent.com";
constexpr const char* kLoopbackRedirect = "http://127.0.0.1:53682/oauth2redirect";
constexpr const char* kEncodedRedirect = "http%3A%2F%2F127.0.0.1%3A53682%2Foauth2redirect";
constexpr const char* kGrantedScopes = "openid email https://www.googleapis.com/auth/gmail.modify";
const OAuthTokens::Time kAnsweredAt = OAuthTokens::Time(1'767'225'600s);

// The token client over libcurl, against the loopback fake answering as the token, revocation
// and profile endpoints.
class OAuthTokenClientTest : public ::testing::Test {
protected:
    OAuthClientConfiguration configuration(std::optional<std::string> secret = std::nullopt) const {
        auto configuration = OAuthClientConfiguration::google(kOauthTokenClientClientID);
        configuration.clientSecret = std::move(secret);
        const auto endpoint = [&](const char* path) { return *Url::parse(server.baseUrl() + path); };
        configuration.endpoints = {endpoint("/auth"), endpoint("/token"), endpoint("/revoke"), endpoint("/profile")};
        return configuration;
    }

    OAuthTokenClient client(std::optional<std::string> secret = std::nullopt) {
        // The clock notes how many requests had arrived when it was read.
        Clock clock = [this] {
            clockReadAfter.push_back(server.requests().size());
            return kAnsweredAt;
        };
        return OAuthTokenClient(configuration(std::move(secret)), transport, clock);
    }

    void answer(int status, std::string body, std::string contentType = "application/json") {
        server.enqueue(FakeAnswer{.status = status, .body = std::move(body), .contentType = std::move(contentType)});
    }

    FakeGmailServer server;
    std::shared_ptr<HttpTransport> transport = std::make_shared<CurlTransport>();
    std::vector<std::size_t> clockReadAfter;
};

const OAuthTokens kStored{
    .accessToken = "ya29.old",
    .refreshToken = "1//refresh-old",
    .expiresAt = kAnsweredAt - 1h,
    .scope = kGrantedScopes,
    .idToken = "id.old.token",
};

TEST_F(OAuthTokenClientTest, ExchangesACodeWithItsVerifierAndReadsTheClockAfterTheAnswer) {
    answer(200, R"({"access_token": "ya29.new", "expires_in": 3599, "refresh_token": "1//refresh-new",
                    "scope": "openid https://www.googleapis.com/auth/gmail.modify", "id_token": "id.new.token",
                    "token_type": "Bearer"})");

    const auto tokens = run(client("GOCSPX-secret").exchange("4/0Ab&c", "verifier-43", kLoopbackRedirect));

    EXPECT_EQ(tokens, (OAuthTokens{.accessToken = "ya29.new",
                                   .refreshToken = "1//refresh-new",
                                   .expiresAt = kAnsweredAt + 3599s,
                                   .scope = "openid https://www.googleapis.com/auth/gmail.modify",
                                   .idToken = "id.new.token"}));
    EXPECT_EQ(clockReadAfter, std::vector<std::size_t>{1});
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/token");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].header("Accept"), "application/json");
    EXPECT_EQ(requests[0].body,
              std::string("grant_type=authorization_code&code=4%2F0Ab%26c&code_verifier=verifier-43") +
                  "&client_id=" + kOauthTokenClientClientID + "&redirect_uri=" + kEncodedRedirect + "&client_secret=GOCSPX-secret");
}

TEST_F(OAuthTokenClientTest, ReadsEachShapeOfExchangeAnswer) {
    const struct {
        const char* name;
        const char* body;
        std::optional<OAuthTokens> expected;  // absent: the error below
        AuthError::Case error = AuthError::Case::invalidResponse;
    } cases[] = {
        {"without scope the requested scopes count as granted; without expiry it is due at once",
         R"({"access_token": "a", "refresh_token": "r", "id_token": ""})",
         OAuthTokens{"a", "r", kAnsweredAt, kGrantedScopes, std::nullopt}},
        {"an empty scope is kept", R"({"access_token": "a", "refresh_token": "r", "scope": "", "expires_in": 60.0})",
         OAuthTokens{"a", "r", kAnsweredAt + 60s, "", std::nullopt}},
        {"no refresh token", R"({"access_token": "a", "expires_in": 3600})", std::nullopt,
         AuthError::Case::missingRefreshToken},
        {"an empty refresh token", R"({"access_token": "a", "refresh_token": ""})", std::nullopt,
         AuthError::Case::missingRefreshToken},
        {"an empty access token", R"({"access_token": "", "refresh_token": "r"})", std::nullopt},
        {"no access token", R"({"refresh_token": "r"})", std::nullopt},
        {"expiry as text", R"({"access_token": "a", "refresh_token": "r", "expires_in": "3600"})", std::nullopt},
        {"not JSON", "<html>ok</html>", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer(200, c.body);
        if (c.expected) {
            EXPECT_EQ(run(client().exchange("code", "verifier", kLoopbackRedirect)), *c.expected);
        } else {
            const auto error = thrownAuthError([&] { run(client().exchange("code", "verifier", kLoopbackRedirect)); });
            EXPECT_TRUE(error && error->which() == c.error) << (error ? error->what() : "no AuthError");
        }
    }
}

TEST_F(OAuthTokenClientTest, ARefreshKeepsWhatTheAnswerDoesNotBring) {
    const struct {
        const char* name;
        const char* body;
        OAuthTokens expected;
    } cases[] = {
        {"only an access token", R"({"access_token": "ya29.new", "expires_in": 3600})",
         OAuthTokens{"ya29.new", kStored.refreshToken, kAnsweredAt + 3600s, kStored.scope, kStored.idToken}},
        {"empty refresh and ID tokens count as none",
         R"({"access_token": "ya29.new", "refresh_token": "", "id_token": "", "scope": ""})",
         OAuthTokens{"ya29.new", kStored.refreshToken, kAnsweredAt, "", kStored.idToken}},
        {"everything new", R"({"access_token": "n", "refresh_token": "r2", "id_token": "i2", "scope": "openid"})",
         OAuthTokens{"n", "r2", kAnsweredAt, "openid", "i2"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        answer(200, c.body);
        EXPECT_EQ(run(client("").refresh(kStored)), c.expected);
    }
    const auto requests = server.requests();
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].body, std::string("grant_type=refresh_token&refresh_token=1%2F%2Frefresh-old&client_id=") +
                                    kOauthTokenClientClientID)
        << "an empty secret is not sent";
}

TEST_F(OAuthTokenClientTest, RevokesWithTheTokenAloneAndOnlyTwoHundredIsSuccess) {
    answer(200, "{}");
    run(client("GOCSPX-secret").revoke("1//refresh-old"));
    const auto request = server.requests().at(0);
    EXPECT_EQ(request.path, "/revoke");
    EXPECT_EQ(request.body, "token=1%2F%2Frefresh-old");
    EXPECT_NE(request.header("Accept"), "application/json");

    answer(204, "", "text/plain");
    EXPECT_EQ(thrownAuthError([&] { run(client().revoke("1//refresh-old")); }), AuthError::http(204));
}

TEST_F(OAuthTokenClientTest, MapsUnsuccessfulAnswersOfEveryEndpoint) {
    const struct {
        const char* name;
        int status;
        const char* body;
        const char* contentType;
        AuthError expected;
    } cases[] = {
        {"a refused grant drops its description", 400,
         R"({"error": "invalid_grant", "error_description": "Token has been expired or revoked."})",
         "application/json", AuthError::invalidGrant()},
        {"another OAuth error keeps code and description", 400,
         R"({"error": "invalid_client", "error_description": "The OAuth client was not found."})", "application/json",
         AuthError::tokenEndpoint("invalid_client", "The OAuth client was not found.")},
        {"an OAuth error without description", 401, R"({"error": "unauthorized_client"})", "application/json",
         AuthError::tokenEndpoint("unauthorized_client", std::nullopt)},
        {"a server page", 500, "<html><body>Server Error</body></html>", "text/html", AuthError::http(500)},
        {"a Gmail API error object", 401, R"({"error": {"code": 401, "message": "Invalid Credentials"}})",
         "application/json", AuthError::http(401)},
        {"another success status", 201, R"({"access_token": "a", "refresh_token": "r"})", "application/json",
         AuthError::http(201)},
    };
    AccountProfileClient profiles(configuration().endpoints.profile, transport);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::function<void()> calls[] = {
            [&] { run(client().exchange("code", "verifier", kLoopbackRedirect)); },
            [&] { run(client().refresh(kStored)); },
            [&] { run(client().revoke("token")); },
            [&] { run(profiles.emailAddress("ya29.token")); },
        };
        for (const auto& call : calls) {
            answer(c.status, c.body, c.contentType);
            EXPECT_EQ(thrownAuthError(call), c.expected);
        }
    }
}

TEST_F(OAuthTokenClientTest, ReadsTheMailboxAddressAsGoogleGivesIt) {
    AccountProfileClient profiles(configuration().endpoints.profile, transport);
    answer(200, R"({"emailAddress": "Ann.Example@Gmail.com", "messagesTotal": 12, "historyId": "99"})");
    EXPECT_EQ(run(profiles.emailAddress("ya29.token")), "Ann.Example@Gmail.com");
    const auto request = server.requests().at(0);
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.path, "/profile");
    EXPECT_EQ(request.header("Authorization"), "Bearer ya29.token");
    EXPECT_EQ(request.header("Accept"), "application/json");

    for (const char* body : {R"({"emailAddress": ""})", R"({"historyId": "99"})", "[]"}) {
        SCOPED_TRACE(body);
        answer(200, body);
        EXPECT_EQ(thrownAuthError([&] { run(profiles.emailAddress("ya29.token")); }), AuthError::invalidResponse());
    }
}

TEST_F(OAuthTokenClientTest, NothingSecretReachesTheLogInTheClear) {
    RecordingLogSink sink;
    const ScopedLogSink scope(sink);
    const bool revealed = Logger::revealsPrivate();
    Logger::setRevealsPrivate(false);

    answer(200, R"({"access_token": "ya29.SECRET-ACCESS", "refresh_token": "1//SECRET-REFRESH",
                    "id_token": "SECRET.ID.TOKEN"})");
    run(client("GOCSPX-SECRET").exchange("4/SECRET-CODE", "SECRET-VERIFIER", kLoopbackRedirect));
    answer(200, R"({"access_token": "ya29.SECRET-ACCESS-2"})");
    run(client("GOCSPX-SECRET").refresh(kStored));
    answer(400, R"({"error": "invalid_grant", "error_description": "SECRET-DESCRIPTION"})");
    EXPECT_ANY_THROW(run(client("GOCSPX-SECRET").refresh(kStored)));
    answer(200, R"({"emailAddress": "secret.person@example.com"})");
    run(AccountProfileClient(configuration().endpoints.profile, transport).emailAddress("ya29.SECRET-ACCESS"));
    Logger::setRevealsPrivate(revealed);

    const auto messages = sink.messages();
    EXPECT_GE(messages.size(), 4u);
    for (const auto& message : messages) {
        SCOPED_TRACE(message);
        for (const char* secret : {"SECRET", "secret.person", "old", "1//"}) {
            EXPECT_EQ(message.find(secret), std::string::npos);
        }
    }
}

TEST(OAuthTokenClient, GivesEveryRequestTheTimeOutAndPassesTransportFailuresOn) {
    const auto configuration = OAuthClientConfiguration::google(kOauthTokenClientClientID);
    auto transport = std::make_shared<ScriptedTransport>();
    transport->append(
        {.method = "POST", .url = configuration.endpoints.token.text(), .failure = UrlError::Code::timedOut});
    transport->append({.method = "POST",
                       .url = configuration.endpoints.revocation.text(),
                       .failure = UrlError::Code::notConnectedToInternet});
    const OAuthTokenClient client(configuration, transport);

    try {
        run(client.refresh(kStored));
        FAIL() << "the refresh succeeded";
    } catch (const UrlError& error) {
        EXPECT_EQ(error.code(), UrlError::Code::timedOut);
    }
    EXPECT_THROW(run(client.revoke("token")), UrlError);
    const auto requests = transport->requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& request : requests) EXPECT_EQ(request.idleTimeout, 60s);
    EXPECT_EQ(requests[1].headers, (HttpHeaders{{"Content-Type", "application/x-www-form-urlencoded"}}))
        << "a revocation asks for no answer format";
}

TEST(OAuthHTTP, TellsAnOAuthErrorBodyFromAnyOtherBody) {
    const struct {
        const char* name;
        const char* body;
        AuthError expected;
    } cases[] = {
        {"invalid_grant", R"({"error": "invalid_grant", "error_description": "Bad Request"})",
         AuthError::invalidGrant()},
        {"a null description is none", R"({"error": "slow_down", "error_description": null})",
         AuthError::tokenEndpoint("slow_down", std::nullopt)},
        {"an empty description is kept", R"({"error": "slow_down", "error_description": ""})",
         AuthError::tokenEndpoint("slow_down", "")},
        {"a description that is no text", R"({"error": "slow_down", "error_description": 7})", AuthError::http(418)},
        {"an error that is no text", R"({"error": 7})", AuthError::http(418)},
        {"no error", R"({"error_description": "x"})", AuthError::http(418)},
        {"an empty body", "", AuthError::http(418)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OAuthHTTP::error(c.body, 418), c.expected);
    }
}

}  // namespace
}  // namespace velmo

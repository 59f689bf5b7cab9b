#include "core/auth/oauth_tokens.hpp"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <nlohmann/json.hpp>
#include <sstream>

namespace velmo {
namespace {

using namespace std::chrono_literals;
using Time = OAuthTokens::Time;

const Time kReferenceDate = Time(978'307'200s);  // 2001-01-01T00:00:00Z
const Time kOauthTokensNow = Time(1'767'225'600s);          // 2026-01-01T00:00:00Z

OAuthTokens oauthTokensSampleTokens() {
    return OAuthTokens{
        .accessToken = "ya29.access-secret",
        .refreshToken = "1//refresh-secret",
        .expiresAt = kReferenceDate + 788'918'400s + 250'125us,
        .scope = "openid email https://www.googleapis.com/auth/gmail.modify",
        .idToken = "header.payload.signature",
    };
}

std::string base64url(std::string_view bytes) {
    std::string text(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(text.data()),
                                       reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    text.resize(static_cast<std::size_t>(length));
    while (!text.empty() && text.back() == '=') text.pop_back();
    for (char& c : text) {
        if (c == '+') c = '-';
        else if (c == '/') c = '_';
    }
    return text;
}

std::string idTokenWithClaims(std::string_view claims) { return "eyJhbGciOiJSUzI1NiJ9." + base64url(claims) + ".c2ln"; }

TEST(OAuthTokens, PersistedFormReadsBackEqual) {
    OAuthTokens withoutIDToken = oauthTokensSampleTokens();
    withoutIDToken.idToken.reset();
    for (const OAuthTokens& tokens : {oauthTokensSampleTokens(), withoutIDToken}) {
        SCOPED_TRACE(tokens.idToken ? "with ID token" : "without ID token");
        EXPECT_EQ(OAuthTokens::fromPersistedForm(tokens.persistedForm()), tokens);
    }
}

TEST(OAuthTokens, PersistedFormIsCompactJSONWithExpiryFromTwoThousandOne) {
    OAuthTokens tokens = oauthTokensSampleTokens();
    tokens.idToken.reset();
    tokens.expiresAt = kReferenceDate + 1500ms;
    tokens.scope = "openid";

    const std::string text = tokens.persistedForm();

    EXPECT_EQ(text.find_first_of(" \n"), std::string::npos) << text;
    const auto json = nlohmann::json::parse(text);
    EXPECT_EQ(json, (nlohmann::json{{"accessToken", "ya29.access-secret"},
                                    {"refreshToken", "1//refresh-secret"},
                                    {"expiresAt", 1.5},
                                    {"scope", tokens.scope}}));
}

TEST(OAuthTokens, ReadsEachStoredObject) {
    const struct {
        const char* name;
        const char* text;
        std::optional<Time> expiresAt;  // nothing: the object is not readable
        std::optional<std::string> idToken = std::nullopt;
    } cases[] = {
        {"expiry 0 is 2001, not 1970", R"({"accessToken":"a","refreshToken":"r","expiresAt":0,"scope":"s"})", kReferenceDate},
        {"fraction kept", R"({"accessToken":"a","refreshToken":"r","expiresAt":-0.25,"scope":"s"})", kReferenceDate - 250ms},
        {"null ID token is absent",
         R"({"accessToken":"a","refreshToken":"r","expiresAt":1,"scope":"s","idToken":null})", kReferenceDate + 1s},
        {"ID token and unknown keys",
         R"({"z":[1],"idToken":"i","scope":"s","expiresAt":1,"refreshToken":"r","accessToken":"a"})", kReferenceDate + 1s,
         "i"},
        {"expiry beyond the clock's range is far ahead",
         R"({"accessToken":"a","refreshToken":"r","expiresAt":1e300,"scope":"s"})", Time(9'200'000'000'000'000us)},
        {"scope missing", R"({"accessToken":"a","refreshToken":"r","expiresAt":1})", std::nullopt},
        {"expiry as text", R"({"accessToken":"a","refreshToken":"r","expiresAt":"1","scope":"s"})", std::nullopt},
        {"expiry as boolean", R"({"accessToken":"a","refreshToken":"r","expiresAt":true,"scope":"s"})", std::nullopt},
        {"access token as number", R"({"accessToken":1,"refreshToken":"r","expiresAt":1,"scope":"s"})", std::nullopt},
        {"ID token as number", R"({"accessToken":"a","refreshToken":"r","expiresAt":1,"scope":"s","idToken":5})",
         std::nullopt},
        {"array", R"([{"accessToken":"a"}])", std::nullopt},
        {"not JSON", "accessToken=a", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto tokens = OAuthTokens::fromPersistedForm(c.text);
        ASSERT_EQ(tokens.has_value(), c.expiresAt.has_value());
        if (!tokens) continue;
        EXPECT_EQ(tokens->expiresAt, *c.expiresAt);
        EXPECT_EQ(tokens->idToken, c.idToken);
        EXPECT_EQ(tokens->accessToken, "a");
    }
}

TEST(OAuthTokens, GrantedScopesAreTheNamesBetweenBlanks) {
    const struct {
        const char* scope;
        std::set<std::string> names;
    } cases[] = {
        {"openid  email", {"openid", "email"}},
        {" openid email ", {"openid", "email"}},
        {"email email", {"email"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scope);
        OAuthTokens tokens;
        tokens.scope = c.scope;
        EXPECT_EQ(tokens.grantedScopes(), c.names);
    }
}

TEST(OAuthTokens, IsFreshOnlyStrictlyBeyondTheLeeway) {
    OAuthTokens tokens = oauthTokensSampleTokens();
    tokens.expiresAt = kOauthTokensNow + 60s;
    EXPECT_FALSE(tokens.isFresh(kOauthTokensNow, 60s));
    tokens.expiresAt = kOauthTokensNow + 60s + 1ms;
    EXPECT_TRUE(tokens.isFresh(kOauthTokensNow, 60s));
    tokens.expiresAt = kOauthTokensNow;
    EXPECT_FALSE(tokens.isFresh(kOauthTokensNow, 0s));
}

TEST(OAuthTokens, ReadsTheExpiryOfAnIDToken) {
    const std::string expiresAtNow = idTokenWithClaims(R"({"exp":1767225600})");
    const struct {
        const char* name;
        std::string token;
        std::optional<Time> expiry;
    } cases[] = {
        {"integer", expiresAtNow, kOauthTokensNow},
        {"fraction", idTokenWithClaims(R"({"exp":1767225600.5})"), kOauthTokensNow + 500ms},
        // ">?>" encodes to "Pj8-", so the payload needs the URL-safe alphabet turned back.
        {"URL-safe alphabet", idTokenWithClaims(R"({"k":">?>","exp":1767225600})"), kOauthTokensNow},
        {"payload with its own filling", "h." + base64url(R"({"exp":1767225600} )") + "=.s", kOauthTokensNow},
        {"two pieces", "eyJhbGciOiJSUzI1NiJ9." + base64url(R"({"exp":1767225600})"), std::nullopt},
        {"four pieces", expiresAtNow + ".extra", std::nullopt},
        {"empty payload", "h..s", std::nullopt},
        {"payload not base64", "h.e30!.s", std::nullopt},
        {"payload one character too long", "h." + base64url(R"({"exp":1767225600})") + "A.s", std::nullopt},
        {"payload not JSON", idTokenWithClaims("exp=1767225600"), std::nullopt},
        {"payload a JSON array", idTokenWithClaims(R"([{"exp":1767225600}])"), std::nullopt},
        {"exp as text", idTokenWithClaims(R"({"exp":"1767225600"})"), std::nullopt},
        {"exp missing", idTokenWithClaims(R"({"iat":1767225600})"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OAuthTokens::expiryOfIDToken(c.token), c.expiry);
    }
}

TEST(OAuthTokens, GivesTheIDTokenOnlyWhileItIsValidBeyondTheLeeway) {
    OAuthTokens tokens = oauthTokensSampleTokens();
    tokens.expiresAt = kOauthTokensNow + 3600s;
    const auto withExpiry = [&](const std::string& token) {
        OAuthTokens copy = tokens;
        copy.idToken = token;
        return copy;
    };

    const std::string valid = idTokenWithClaims(R"({"exp":1767225661})");
    EXPECT_EQ(withExpiry(valid).idTokenValidAt(kOauthTokensNow, 60s), valid);
    EXPECT_EQ(withExpiry(idTokenWithClaims(R"({"exp":1767225660})")).idTokenValidAt(kOauthTokensNow, 60s), std::nullopt);
    EXPECT_EQ(withExpiry(idTokenWithClaims(R"({"exp":"1767225661"})")).idTokenValidAt(kOauthTokensNow, 60s), std::nullopt)
        << "an unreadable expiry gives nothing though the access token is fresh";
    tokens.idToken.reset();
    EXPECT_EQ(tokens.idTokenValidAt(kOauthTokensNow, 60s), std::nullopt);
}

TEST(OAuthTokens, EveryTextOfTheRecordIsRedacted) {
    const OAuthTokens tokens = oauthTokensSampleTokens();
    std::ostringstream stream;
    stream << tokens;

    EXPECT_EQ(tokens.description(), "OAuthTokens(redacted)");
    EXPECT_EQ(stream.str(), "OAuthTokens(redacted)");
    EXPECT_EQ(::testing::PrintToString(tokens), "OAuthTokens(redacted)");
}

}  // namespace
}  // namespace velmo

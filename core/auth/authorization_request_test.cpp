/*
 * Checks both halves of an attempt without any network: the consent address that a request builds,
 * and its reading of redirects put together as plain text. Verifier and state are random, so
 * expected texts are assembled from the request under test instead of being fixed. Tables of cases
 * hold the variations, and SCOPED_TRACE names the case that failed. The last test captures the log
 * over a success and two failures.
 */
#include "core/auth/authorization_request.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "core/auth/auth_error.hpp"
#include "core/auth/detail/auth_test_support.hpp"
#include "core/auth/oauth_client_configuration.hpp"
#include "platform/log/logger.hpp"
#include "platform/log/recording_log_sink.hpp"

namespace velmo {
namespace {

using detail::run;
using detail::thrownAuthError;

constexpr const char* kAuthorizationRequestClientID = "1234-abc.apps.googleusercontent.com";
constexpr const char* kRedirect = "http://127.0.0.1:53682/oauth2redirect";

// True when no character falls outside the URL-safe Base64 alphabet, which has "-" and "_" and no
// padding. An empty text passes too, so callers check the length separately.
bool isBase64URLText(const std::string& text) {
    return text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_") ==
           std::string::npos;
}

TEST(PKCE, MatchesTheExampleOfRFC7636AppendixB) {
    // A fixed verifier in place of a random one makes the challenge predictable: it is the SHA-256
    // of the verifier's text in unpadded URL-safe Base64.
    const PKCE pkce("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk");
    EXPECT_EQ(pkce.challenge(), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
    EXPECT_EQ(PKCE::method, "S256");
}

TEST(AuthorizationRequest, EveryRequestDrawsItsOwnVerifierAndState) {
    const auto configuration = OAuthClientConfiguration::google(kAuthorizationRequestClientID);
    // One set for verifiers and states together: four requests give eight texts, and a state equal
    // to its own verifier would be caught as well.
    std::set<std::string> seen;
    for (int i = 0; i < 4; ++i) {
        const AuthorizationRequest request(configuration, kRedirect, std::nullopt);
        for (const auto& text : {request.pkce.verifier, request.state}) {
            EXPECT_EQ(text.size(), 43u);
            EXPECT_TRUE(isBase64URLText(text)) << text;
            EXPECT_TRUE(seen.insert(text).second) << "drawn twice: " << text;
        }
    }
}

TEST(AuthorizationRequest, AsksForConsentWithTheParametersInOrder) {
    auto configuration = OAuthClientConfiguration::google(kAuthorizationRequestClientID);
    // The address starts with a query and a fragment of its own, to show that "hl=en" is dropped
    // and "#top" stays behind the new query.
    configuration.endpoints.authorization = *Url::parse("https://accounts.example.com/o/oauth2/v2/auth?hl=en#top");
    // The field last is the parameter expected at the end of the query, the only part that the
    // hint changes. Blanks are written as %20, not as a plus.
    const struct {
        const char* name;
        std::optional<std::string> hint;
        std::string last;
    } cases[] = {
        {"a hint is sent as given", "Ann@Example.com", "login_hint=Ann%40Example.com"},
        {"blanks are a hint too", "  ", "login_hint=%20%20"},
        {"an empty hint is none", "", "prompt=select_account"},
        {"no hint", std::nullopt, "prompt=select_account"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const AuthorizationRequest request(configuration, kRedirect, c.hint);
        // Challenge and state are inserted as they are, because URL-safe Base64 has no character
        // that needs escaping. Comparing the full text pins the order of the parameters too.
        EXPECT_EQ(request.url.text(),
                  std::string("https://accounts.example.com/o/oauth2/v2/auth?client_id=") + kAuthorizationRequestClientID +
                      "&redirect_uri=http%3A%2F%2F127.0.0.1%3A53682%2Foauth2redirect&response_type=code"
                      "&scope=openid%20email%20https%3A%2F%2Fwww.googleapis.com%2Fauth%2Fgmail.modify"
                      "&code_challenge=" + request.pkce.challenge() + "&code_challenge_method=S256&state=" +
                      request.state + "&" + c.last + "#top");
        EXPECT_EQ(request.redirectURI, kRedirect);
    }
    // The constructor without an address falls back on the configured one.
    EXPECT_EQ(AuthorizationRequest(configuration, std::nullopt).redirectURI, configuration.redirectURI);
}

TEST(AuthorizationRequest, ReadsTheCodeOnlyFromARedirectOfThisAttempt) {
    const AuthorizationRequest request(OAuthClientConfiguration::google(kAuthorizationRequestClientID), kRedirect, std::nullopt);
    const std::string state = request.state;
    std::string encodedState;
    constexpr const char* kHex = "0123456789ABCDEF";
    // Escapes every character, even those that need no escaping: "z" is 0x7A, so its high half
    // gives 7, its low half A, and the text is "%7A". The state must match after decoding.
    for (const char c : state) encodedState += std::string{'%', kHex[c >> 4], kHex[c & 15]};
    // A string in expected is the code to be returned, and an AuthError is the failure to be
    // thrown. Most rows change one thing about a valid redirect, so a failing row points at one
    // rule: port 53683 instead of 53682, or one "X" added to the state.
    const struct {
        const char* name;
        std::string callback;
        std::variant<std::string, AuthError> expected;
    } cases[] = {
        {"the code", std::string(kRedirect) + "?code=4%2F0Ab&scope=email&state=" + state, "4/0Ab"},
        {"the address in other letter case", "HTTP://127.0.0.1:53682/OAuth2Redirect?code=c1&state=" + state, "c1"},
        {"parameters in the fragment", std::string(kRedirect) + "#code=c2&state=" + state, "c2"},
        {"the query wins over the fragment", std::string(kRedirect) + "?code=c3&state=" + state + "#code=c4", "c3"},
        {"a state that arrives percent-encoded", std::string(kRedirect) + "?code=c5&state=" + encodedState, "c5"},
        {"a plus is a blank", std::string(kRedirect) + "?code=c+6&state=" + state, "c 6"},
        {"Google's refusal", std::string(kRedirect) + "?error=access_denied&state=" + state,
         AuthError::authorizationDenied("access_denied")},
        {"a refusal with a code is a refusal", std::string(kRedirect) + "?code=c7&error=access_denied&state=" + state,
         AuthError::authorizationDenied("access_denied")},
        {"a refusal of another attempt", std::string(kRedirect) + "?error=access_denied&state=other",
         AuthError::invalidCallback()},
        {"no state", std::string(kRedirect) + "?code=c8", AuthError::invalidCallback()},
        {"another state", std::string(kRedirect) + "?code=c9&state=" + state + "X",
         AuthError::invalidCallback()},
        {"an empty code", std::string(kRedirect) + "?code=&state=" + state, AuthError::invalidCallback()},
        {"no code", std::string(kRedirect) + "?state=" + state, AuthError::invalidCallback()},
        {"no parameters", kRedirect, AuthError::invalidCallback()},
        {"another port", "http://127.0.0.1:53683/oauth2redirect?code=c10&state=" + state, AuthError::invalidCallback()},
        {"another path", "http://127.0.0.1:53682/oauth2redirect/x?code=c11&state=" + state,
         AuthError::invalidCallback()},
        {"not a URL", "http://127.0.0.1:53682/oauth2redirect?code=a b&state=" + state, AuthError::invalidCallback()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The variant's held type decides which check applies. The callback goes in as text, so
        // parsing it is part of what is tested, and "not a URL" fails there.
        if (const auto* code = std::get_if<std::string>(&c.expected)) {
            EXPECT_EQ(request.code(c.callback), *code);
        } else {
            EXPECT_EQ(thrownAuthError([&] { (void)request.code(c.callback); }), std::get<AuthError>(c.expected));
        }
    }
}

TEST(AuthorizationRequest, TheLogNeverShowsTheCodeOrTheState) {
    RecordingLogSink sink;
    const ScopedLogSink scope(sink);
    // Three redirects follow: one accepted, one with a foreign state and one refused. The accepted
    // and the refused one carry the real state, and the first two carry the marked code.
    const AuthorizationRequest request(OAuthClientConfiguration::google(kAuthorizationRequestClientID), kRedirect, std::nullopt);
    (void)request.code(std::string(kRedirect) + "?code=SECRET-CODE&state=" + request.state);
    (void)thrownAuthError([&] { (void)request.code(std::string(kRedirect) + "?code=SECRET-CODE&state=SECRET-STATE"); });
    (void)thrownAuthError([&] { (void)request.code(std::string(kRedirect) + "?error=denied&state=" + request.state); });
    // "SECRET" finds the code and the foreign state alike, since both begin with it; the real
    // state is random and has to be searched for by value.
    for (const auto& message : sink.messages()) {
        SCOPED_TRACE(message);
        EXPECT_EQ(message.find("SECRET"), std::string::npos);
        EXPECT_EQ(message.find(request.state), std::string::npos);
    }
}

}  // namespace
}  // namespace velmo

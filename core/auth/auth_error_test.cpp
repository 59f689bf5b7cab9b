#include "core/auth/auth_error.hpp"

#include <gtest/gtest.h>

namespace velmo {
namespace {

TEST(AuthError, EachCaseGivesItsText) {
    const struct {
        const char* name;
        AuthError error;
        const char* text;
    } cases[] = {
        {"denied", AuthError::authorizationDenied("access_denied"), "Google did not grant access (access_denied)."},
        {"denied without reason", AuthError::authorizationDenied(""), "Google did not grant access ()."},
        {"needs reauth", AuthError::needsReauth("acct-1"), "This account needs to sign in again. Nothing was deleted."},
        {"missing tokens", AuthError::missingTokens("acct-1"), "This account has no stored sign-in. Sign in again."},
        {"endpoint without description", AuthError::tokenEndpoint("invalid_client", std::nullopt),
         "Google refused the request (invalid_client)."},
        {"endpoint with description", AuthError::tokenEndpoint("invalid_client", "Unauthorized"),
         "Google refused the request (invalid_client: Unauthorized)."},
        {"endpoint with empty description", AuthError::tokenEndpoint("invalid_client", ""),
         "Google refused the request (invalid_client: )."},
        {"http", AuthError::http(503), "The request failed with status 503. Try again."},
        {"keyring, negative status", AuthError::keychain(-25300), "The keyring could not be used (status -25300)."},
        {"no keyring at all", AuthError::keychain(-25291), "This computer has no keyring to keep the sign-in in."},
        {"missing client id", AuthError::missingClientID(),
         "No OAuth client ID is set. Add VELMO_OAUTH_CLIENT_ID to velmo.conf."},
        {"invalid client id", AuthError::invalidClientID(),
         "The OAuth client ID is not a Google client ID. It ends in .apps.googleusercontent.com."},
        {"cancelled", AuthError::cancelled(), "Sign-in was closed before it finished."},
        {"invalid callback", AuthError::invalidCallback(),
         "The answer from Google did not match the sign-in request. Try again."},
        {"scope not granted", AuthError::scopeNotGranted(),
         "Mail access was not granted. Sign in again and allow access to Gmail."},
        {"missing refresh token", AuthError::missingRefreshToken(), "Google returned no refresh token. Try again."},
        {"invalid grant", AuthError::invalidGrant(), "The sign-in is no longer valid."},
        {"unknown account", AuthError::unknownAccount(), "No such account."},
        {"invalid response", AuthError::invalidResponse(), "The answer from Google could not be read. Try again."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(c.error.what(), c.text);
    }
}

TEST(AuthError, EqualWhenCaseAndEveryPayloadAreEqual) {
    EXPECT_EQ(AuthError::tokenEndpoint("invalid_client", "x"), AuthError::tokenEndpoint("invalid_client", "x"));
    EXPECT_NE(AuthError::tokenEndpoint("invalid_client", std::nullopt), AuthError::tokenEndpoint("invalid_client", "x"));
    EXPECT_NE(AuthError::tokenEndpoint("invalid_client", std::nullopt), AuthError::tokenEndpoint("invalid_client", ""));
    EXPECT_NE(AuthError::needsReauth("a"), AuthError::needsReauth("b"));
    EXPECT_NE(AuthError::needsReauth("a"), AuthError::missingTokens("a"));
    EXPECT_NE(AuthError::http(401), AuthError::keychain(401));
    EXPECT_EQ(AuthError::cancelled(), AuthError::cancelled());
}

TEST(AuthError, CarriesItsPayloadForCallers) {
    const auto endpoint = AuthError::tokenEndpoint("invalid_request", "Missing code");
    EXPECT_EQ(endpoint.which(), AuthError::Case::tokenEndpoint);
    EXPECT_EQ(endpoint.code(), "invalid_request");
    EXPECT_EQ(endpoint.description(), "Missing code");
    EXPECT_EQ(AuthError::missingTokens("acct-7").accountID(), "acct-7");
    EXPECT_EQ(AuthError::keychain(-25308).status(), -25308);
    EXPECT_EQ(AuthError::http(429).status(), 429);
}

}  // namespace
}  // namespace velmo

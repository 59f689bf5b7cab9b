/*
 * Tests how an identifier becomes a configuration: what is trimmed, what is refused with which
 * error, and how the redirect address is derived. The refusals run through one table, while the
 * accepted identifiers have tests of their own. The last test pins Google's endpoint addresses as
 * text.
 */
#include "core/auth/oauth_client_configuration.hpp"

#include <gtest/gtest.h>

#include "core/auth/auth_error.hpp"

namespace velmo {
namespace {

constexpr const char* kOauthClientConfigurationClientID = "1234-abc.apps.googleusercontent.com";

TEST(OAuthClientConfiguration, BuildsGooglesConfigurationFromATrimmedIdentifier) {
    // The no-break space takes two bytes in UTF-8 and the ideographic space three, so trimming
    // byte by byte would not get past them.
    const auto configuration = OAuthClientConfiguration::google(" \n\t\u00a0\u3000" + std::string(kOauthClientConfigurationClientID) + "\r\n ");

    // Comparing whole structures also covers the absent secret and the order of the scopes.
    EXPECT_EQ(configuration, (OAuthClientConfiguration{
                                 .clientID = kOauthClientConfigurationClientID,
                                 .clientSecret = std::nullopt,
                                 .redirectURI = "com.googleusercontent.apps.1234-abc:/oauth2redirect",
                                 .scopes = {"openid", "email", "https://www.googleapis.com/auth/gmail.modify"},
                                 .endpoints = OAuthEndpoints::google(),
                             }));
}

// The components are a, b, apps, googleusercontent and com. The empty one between the two dots
// leaves no trace in the reversed text.
TEST(OAuthClientConfiguration, RedirectAddressHasNoEmptyComponent) {
    EXPECT_EQ(OAuthClientConfiguration::google("a..b.apps.googleusercontent.com").redirectURI,
              "com.googleusercontent.apps.b.a:/oauth2redirect");
}

TEST(OAuthClientConfiguration, RefusesIdentifiersThatAreMissingOrNotGoogles) {
    // Text with nothing left after trimming expects missingClientID; the other rows have text left
    // and expect invalidClientID.
    const struct {
        const char* name;
        std::string clientID;
        AuthError error;
    } cases[] = {
        {"empty", "", AuthError::missingClientID()},
        {"blanks and line breaks only", " \n\t\r ", AuthError::missingClientID()},
        {"ideographic space only", "\u3000", AuthError::missingClientID()},
        {"the suffix alone", ".apps.googleusercontent.com", AuthError::invalidClientID()},
        {"another domain", "1234-abc.apps.example.com", AuthError::invalidClientID()},
        {"a blank inside", "1234 abc.apps.googleusercontent.com", AuthError::invalidClientID()},
        {"a line break inside", "1234\nabc.apps.googleusercontent.com", AuthError::invalidClientID()},
        {"a no-break space inside", "1234\u00a0abc.apps.googleusercontent.com", AuthError::invalidClientID()},
        {"the placeholder", "YOUR_CLIENT_ID.apps.googleusercontent.com", AuthError::invalidClientID()},
        {"the placeholder with more", "YOUR_CLIENT_ID-1234.apps.googleusercontent.com", AuthError::invalidClientID()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            (void)OAuthClientConfiguration::google(c.clientID);
            // Reached only when no exception was thrown. ADD_FAILURE records the failure without
            // leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const AuthError& error) {
            EXPECT_EQ(error, c.error);
        }
    }
}

TEST(OAuthEndpoints, GoogleEndpointsAreHTTPS) {
    const auto& google = OAuthEndpoints::google();
    EXPECT_EQ(google.authorization.text(), "https://accounts.google.com/o/oauth2/v2/auth");
    EXPECT_EQ(google.token.text(), "https://oauth2.googleapis.com/token");
    EXPECT_EQ(google.revocation.text(), "https://oauth2.googleapis.com/revoke");
    EXPECT_EQ(google.profile.text(), "https://gmail.googleapis.com/gmail/v1/users/me/profile");
}

}  // namespace
}  // namespace velmo

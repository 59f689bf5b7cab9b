#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/url/url.hpp"

namespace velmo {

// Where sign-in requests go.
struct OAuthEndpoints {
    Url authorization;  // the consent page the browser opens
    Url token;          // code exchange and refresh
    Url revocation;
    Url profile;        // the signed-in mailbox's address

    bool operator==(const OAuthEndpoints&) const = default;

    // Google's production endpoints, all HTTPS.
    [[nodiscard]] static const OAuthEndpoints& google();
};

// What sign-in needs to know about the OAuth client.
struct OAuthClientConfiguration {
    // Every Google OAuth client identifier ends in this domain.
    static constexpr std::string_view googleClientIDSuffix = ".apps.googleusercontent.com";
    static constexpr std::string_view gmailModifyScope = "https://www.googleapis.com/auth/gmail.modify";
    static constexpr std::array<std::string_view, 2> identityScopes = {"openid", "email"};
    // identityScopes, then gmailModifyScope.
    [[nodiscard]] static const std::vector<std::string>& defaultScopes();

    std::string clientID;  // trimmed
    // Sent only when present and not empty; the builder never sets one.
    std::optional<std::string> clientSecret;
    // Its text before the first ":" is the callback scheme.
    std::string redirectURI;
    std::vector<std::string> scopes;
    OAuthEndpoints endpoints;

    bool operator==(const OAuthClientConfiguration&) const = default;

    // The scopes joined with single blanks, as requests and grants write them.
    [[nodiscard]] std::string joinedScopes() const;

    // Checks a client identifier before anything goes to Google: surrounding whitespace and
    // line breaks (Unicode's) are trimmed; throws AuthError::missingClientID when nothing is
    // left, AuthError::invalidClientID when the rest is not a Google client identifier (no text
    // before the domain suffix, whitespace inside, or the "YOUR_CLIENT_ID" placeholder). The
    // redirect address is the identifier's dot-separated components in reverse order followed
    // by ":/oauth2redirect".
    [[nodiscard]] static OAuthClientConfiguration google(std::string_view clientID);
};

}  // namespace velmo

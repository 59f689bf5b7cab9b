#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/auth/pkce.hpp"
#include "platform/url/url.hpp"

namespace velmo {

struct OAuthClientConfiguration;

// One sign-in attempt: the consent-page address the browser opens, with the values that must
// come back (the state) or go on to the code exchange (the PKCE verifier and the redirect
// address). Every request draws its own verifier and state, so a redirect meant for an earlier
// attempt is refused. Nothing of it is stored.
struct AuthorizationRequest {
    Url url;
    // 43 characters, drawn like a verifier but separately; the redirect must echo it.
    std::string state;
    PKCE pkce;
    // Where the browser is sent back to: the loopback address of the attempt's listener
    // (RFC 8252 section 7.3), or the configuration's own for a client that has no listener.
    std::string redirectURI;

    // The consent query, in this order: client_id, redirect_uri, response_type=code, scope (the
    // configured scopes joined by blanks), code_challenge, code_challenge_method=S256, state, then
    // login_hint when a non-empty hint is given (sent as given) and prompt=select_account
    // otherwise. It replaces any query of the configured authorisation address.
    AuthorizationRequest(const OAuthClientConfiguration& configuration, std::string redirectURI,
                         const std::optional<std::string>& loginHint);
    // With the configuration's redirect address.
    AuthorizationRequest(const OAuthClientConfiguration& configuration, const std::optional<std::string>& loginHint);

    // The authorisation code of the redirect that ended the attempt (RFC 6749 section 4.1.2).
    // Throws AuthError::invalidCallback when the address before "?" or "#" is not redirectURI
    // (letter case aside), when the state is missing or not exactly this attempt's, or when there
    // is no non-empty code; AuthError::authorizationDenied with Google's "error" value. The
    // state is checked first, so an error redirect of another attempt is invalidCallback.
    // Parameters may come in the query or the fragment; the query's win.
    [[nodiscard]] std::string code(std::string_view callbackURL) const;
    [[nodiscard]] std::string code(const Url& callbackURL) const;
};

}  // namespace velmo

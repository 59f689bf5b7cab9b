#pragma once
#include <asio/awaitable.hpp>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/auth/account_profile_client.hpp"
#include "core/auth/oauth_client_configuration.hpp"
#include "core/auth/oauth_token_client.hpp"
#include "core/auth/signed_in_account.hpp"
#include "platform/async/clock.hpp"

namespace velmo {

class AccountRegistry;
class AuthorizationUserAgent;
class HttpTransport;
class TokenStore;

// Signs Google accounts in and out. A sign-in runs the consent page through the user agent,
// exchanges the code (with PKCE) for tokens, checks that Gmail access was granted, reads the
// mailbox's address, stores the tokens under the account's identifier and records the account
// as active; signing in an address the registry already holds (in any letter case) keeps its
// identifier, which is how an account that needs a new sign-in recovers. Holds no state of its
// own between calls; it does not guard against two sign-ins at once. The user agent, the token
// store and the registry must outlive it.
class Authenticator {
public:
    Authenticator(OAuthClientConfiguration configuration, AuthorizationUserAgent& userAgent, TokenStore& tokenStore,
                  AccountRegistry& registry, std::shared_ptr<HttpTransport> session, Clock now);

    [[nodiscard]] const OAuthClientConfiguration& configuration() const noexcept { return configuration_; }
    // The configured scopes Google must grant: all but "openid", "email" and "profile", which it
    // need not echo back.
    [[nodiscard]] std::vector<std::string> requiredScopes() const;

    // `loginHint` preselects an address on the consent page; the user may still choose another,
    // and the result is the account chosen. Every failure passes on unchanged (AuthError, the
    // transport's UrlError, the registry's storage error); before the tokens are stored it leaves
    // nothing behind: AuthError::scopeNotGranted drops the tokens unstored and unrevoked.
    [[nodiscard]] asio::awaitable<SignedInAccount> signIn(std::optional<std::string> loginHint);

    // Deletes the account's tokens and forgets it, revoking the grant at Google first when
    // `revoke` is set and tokens are stored. Throws AuthError::unknownAccount, changing nothing,
    // for an identifier the registry does not hold; a failed read or revocation deletes nothing.
    [[nodiscard]] asio::awaitable<void> signOut(std::string accountID, bool revoke);

private:
    OAuthClientConfiguration configuration_;
    AuthorizationUserAgent* userAgent_;
    TokenStore* tokenStore_;
    AccountRegistry* registry_;
    OAuthTokenClient tokenClient_;
    AccountProfileClient profileClient_;
};

}  // namespace velmo

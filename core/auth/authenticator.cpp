/*
 * Runs a sign-in as one chain of awaited steps, each feeding the next: the consent session yields
 * a callback, the request turns it into a code, the token client turns that into tokens, and the
 * profile client turns the access token into an address. Nothing is written until the granted
 * scopes and the address are known, and the tokens are then stored before the account is
 * registered. Sign-out goes the other way: registry check, optional revocation, then deletion. An
 * exception at any step skips the steps after it.
 */
#include "core/auth/authenticator.hpp"

#include <algorithm>
#include <cctype>
#include <set>
#include <utility>

#include "core/auth/account_registry.hpp"
#include "core/auth/auth_error.hpp"
#include "core/auth/authorization_request.hpp"
#include "core/auth/authorization_user_agent.hpp"
#include "core/auth/detail/auth_logger.hpp"
#include "core/auth/token_store.hpp"
#include "platform/log/logger.hpp"
#include "platform/random/random_uuid.hpp"

namespace velmo {
namespace {

// Google does not always repeat the identity scopes in what it granted.
bool isIdentityScope(const std::string& scope) { return scope == "openid" || scope == "email" || scope == "profile"; }


// The first eight characters, which for a UUID are its first group; a shorter identifier comes
// back whole.
std::string authenticatorLogName(const std::string& accountID) { return accountID.substr(0, 8); }

}  // namespace

// Both clients are built from the member configuration_, since the parameter has already been
// moved from. This relies on configuration_ being declared before them in the class. The transport
// is shared: copied for the first client, moved into the second.
Authenticator::Authenticator(OAuthClientConfiguration configuration, AuthorizationUserAgent& userAgent,
                             TokenStore& tokenStore, AccountRegistry& registry, std::shared_ptr<HttpTransport> session,
                             Clock now)
    : configuration_(std::move(configuration)),
      userAgent_(&userAgent),
      tokenStore_(&tokenStore),
      registry_(&registry),
      tokenClient_(configuration_, session, std::move(now)),
      profileClient_(configuration_.endpoints.profile, std::move(session)) {}

std::vector<std::string> Authenticator::requiredScopes() const {
    std::vector<std::string> required;
    for (const auto& scope : configuration_.scopes) {
        if (!isIdentityScope(scope)) required.push_back(scope);
    }
    return required;
}

asio::awaitable<SignedInAccount> Authenticator::signIn(std::optional<std::string> loginHint) {
    // The way back is ready before the request is made, because the request names its address.
    auto session = userAgent_->begin(configuration_);
    // Consent and exchange must name the same redirect address, so the request keeps the one taken
    // from this session.
    const AuthorizationRequest request(configuration_, session->redirectURI(), loginHint);
    const Url callback = co_await session->authorize(request.url, request.state);
    // The session has done its part once the callback is here, so it is not held during the
    // network requests below.
    session.reset();
    const std::string code = request.code(callback);

    OAuthTokens tokens = co_await tokenClient_.exchange(code, request.pkce.verifier, request.redirectURI);
    const auto granted = tokens.grantedScopes();
    // A missing "email" or "openid" is no obstacle here. With only identity scopes configured the
    // loop has nothing to check.
    for (const auto& scope : requiredScopes()) {
        if (!granted.contains(scope)) {
            detail::authLogger().notice("Sign-in ended: Gmail access was not granted");
            throw AuthError::scopeNotGranted();
        }
    }

    std::string email = co_await profileClient_.emailAddress(tokens.accessToken);
    const auto known = co_await registry_->accountMatchingEmail(email);
    const std::string id = known ? known->id : randomUpperCaseUUID();
    // Stored first, so that the account is not recorded as active before its tokens are in place.
    tokenStore_->save(tokens, id);
    SignedInAccount account{.id = id, .email = std::move(email), .authState = SignedInAccount::AuthState::active};
    co_await registry_->save(account);
    detail::authLogger().notice("Account %{public}s: signed in (%{public}s)", authenticatorLogName(id),
                                known ? "again" : "new account");
    co_return account;
}

asio::awaitable<void> Authenticator::signOut(std::string accountID, bool revoke) {
    if (!co_await registry_->account(accountID)) throw AuthError::unknownAccount();
    if (revoke) {
        // Revocation needs the stored refresh token, so it comes before the deletion. If it
        // throws, tokens and account both remain and the sign-out can be tried again.
        if (const auto tokens = tokenStore_->tokens(accountID)) co_await tokenClient_.revoke(tokens->refreshToken);
    }
    tokenStore_->removeTokens(accountID);
    co_await registry_->remove(accountID);
    detail::authLogger().notice("Account %{public}s: signed out", authenticatorLogName(accountID));
}

}  // namespace velmo

#pragma once
#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "core/auth/oauth_token_client.hpp"
#include "platform/async/actor.hpp"
#include "platform/async/async_runtime.hpp"
#include "platform/async/clock.hpp"

namespace velmo {

class AccountRegistry;
class TokenStore;
namespace detail {
struct AccessTokenProviderState;
}

// Hands out usable Google tokens for every signed-in account. A stored access token is reused
// while more than a minute of it is left; otherwise it is refreshed, at most once per account
// at a time: every caller for that account meanwhile waits for the same refresh and gets the
// same tokens or the same error. Google refusing the grant ("invalid_grant") marks the account
// `needsReauth` in the registry, after which no refresh of it reaches Google until a new
// sign-in. Tokens are read from the store on every request, so tokens saved elsewhere count at
// once; the provider keeps none. Refreshes run off the provider's strand, so a slow token
// endpoint holds up only the callers of that account.
//
// The token store and the registry must outlive the provider and every refresh it has started.
class AccessTokenProvider : public Actor {
public:
    // A token with this much time left or less is not handed out.
    static constexpr std::chrono::seconds leeway{60};

    // The token store is called on `blocking`: a keyring answers over D-Bus, synchronously.
    AccessTokenProvider(const asio::any_io_executor& executor, OAuthTokenClient tokenClient, TokenStore& tokenStore,
                        AccountRegistry& registry, Clock now,
                        const asio::any_io_executor& blocking = AsyncRuntime::shared().blocking());
    // Refreshes still running are cancelled.
    ~AccessTokenProvider();
    AccessTokenProvider(const AccessTokenProvider&) = delete;
    AccessTokenProvider& operator=(const AccessTokenProvider&) = delete;

    // A usable access token. Throws AuthError::missingTokens when the store has none or cannot
    // read them, AuthError::unknownAccount or needsReauth when a refresh is needed and the
    // registry does not know the account or has marked it, and whatever the refresh throws.
    [[nodiscard]] asio::awaitable<std::string> accessToken(std::string accountID);
    // After Gmail refused `rejecting` (HTTP 401): a token other than that one whenever the store
    // still holds it; a newer stored token is handed out if it is usable.
    [[nodiscard]] asio::awaitable<std::string> accessToken(std::string accountID, std::string rejecting);
    // The account's OpenID Connect ID token with more than a minute left, through the same shared
    // refresh when the stored one is not; nothing when even a refresh brings none. A refresh that
    // brought none is remembered until the next successful refresh of the account, so asking
    // again does not go back to Google each time. Failures of the store pass on unchanged.
    [[nodiscard]] asio::awaitable<std::optional<std::string>> idToken(std::string accountID);

private:
    std::shared_ptr<detail::AccessTokenProviderState> state_;
};

}  // namespace velmo

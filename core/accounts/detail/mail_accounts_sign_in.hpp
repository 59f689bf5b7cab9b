#pragma once
// The sign-in services of the account runtime, shared by its files and by every account's token
// provider, which keeps them alive as long as a Gmail client may ask for a token.
#include <memory>
#include <optional>

#include "core/auth/access_token_provider.hpp"
#include "core/auth/authenticator.hpp"
#include "core/auth/authorization_user_agent.hpp"
#include "core/auth/oauth_client_configuration.hpp"
#include "core/auth/store_account_registry.hpp"
#include "core/auth/token_store.hpp"

namespace velmo {
class Logger;
}

namespace velmo::detail {

// The account runtime's log: it names accounts by their id, never by address or token.
[[nodiscard]] const Logger& mailAccountsLogger();

// Members are destroyed last first: the token provider and the authenticator go before the
// registry, the user agent and the token store they point at.
struct MailAccountsSignIn {
    std::shared_ptr<TokenStore> tokenStore;
    StoreAccountRegistry registry;
    std::shared_ptr<AuthorizationUserAgent> userAgent{};
    std::optional<OAuthClientConfiguration> oauth{};  // only when sign-in is configured
    std::unique_ptr<Authenticator> authenticator{};
    std::unique_ptr<AccessTokenProvider> accessTokens{};
};

}  // namespace velmo::detail

#include "core/auth/account_token_provider.hpp"

#include <utility>

#include "core/auth/access_token_provider.hpp"
#include "core/auth/auth_error.hpp"

namespace velmo {
namespace {

bool needsSignIn(const AuthError& error) {
    return error.which() == AuthError::Case::needsReauth || error.which() == AuthError::Case::missingTokens;
}

}  // namespace

AccountTokenProvider::AccountTokenProvider(AccessTokenProvider& provider, std::string accountID)
    : provider_(&provider), accountID_(std::move(accountID)) {}

asio::awaitable<std::string> AccountTokenProvider::accessToken() {
    try {
        co_return co_await provider_->accessToken(accountID_);
    } catch (const AuthError& error) {
        if (!needsSignIn(error)) throw;
    }
    throw GmailTokenProviderError::reauthRequired();
}

asio::awaitable<std::string> AccountTokenProvider::refreshAccessToken(std::string rejecting) {
    try {
        co_return co_await provider_->accessToken(accountID_, std::move(rejecting));
    } catch (const AuthError& error) {
        if (!needsSignIn(error)) throw;
    }
    throw GmailTokenProviderError::reauthRequired();
}

}  // namespace velmo

#pragma once
#include <string>

#include "core/gmail/gmail_token_provider.hpp"

namespace velmo {

class AccessTokenProvider;

// The shared provider bound to one account: what that account's Gmail client holds. A sign-in
// that can no longer be used (the grant was refused, or no tokens are stored) reaches the client
// as GmailTokenProviderError::reauthRequired; every other failure passes on unchanged.
class AccountTokenProvider final : public GmailTokenProvider {
public:
    // `provider` must outlive this object.
    AccountTokenProvider(AccessTokenProvider& provider, std::string accountID);

    asio::awaitable<std::string> accessToken() override;
    asio::awaitable<std::string> refreshAccessToken(std::string rejecting) override;

    [[nodiscard]] const std::string& accountID() const noexcept { return accountID_; }

private:
    AccessTokenProvider* provider_;
    std::string accountID_;
};

}  // namespace velmo

#pragma once
#include <asio/awaitable.hpp>

#include "core/accounts/account_connection_result.hpp"

namespace velmo {

// How onboarding connects an account: whether it can at all here, and one attempt.
class AccountConnecting {
public:
    virtual ~AccountConnecting() = default;

    [[nodiscard]] virtual bool isAvailable() const = 0;
    // Never throws: every outcome is a result.
    [[nodiscard]] virtual asio::awaitable<AccountConnectionResult> connect() = 0;
};

}  // namespace velmo

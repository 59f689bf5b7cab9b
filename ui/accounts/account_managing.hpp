#pragma once
#include <asio/awaitable.hpp>

#include <memory>
#include <string>

#include "core/accounts/account_capabilities.hpp"

namespace velmo {

class GmailSignatureReading;

// How the settings and onboarding drive accounts. Failures of the three operations are thrown:
// AccountSignInError for a sign-in that did not happen, the cancellation error when the user
// closed the sign-in, the storage's own errors for a removal.
class AccountManaging {
public:
    virtual ~AccountManaging() = default;

    [[nodiscard]] virtual AccountCapabilities capabilities() const = 0;
    [[nodiscard]] virtual asio::awaitable<void> addAccount() = 0;
    [[nodiscard]] virtual asio::awaitable<void> signInAgain(std::string accountID) = 0;
    [[nodiscard]] virtual asio::awaitable<void> remove(std::string accountID) = 0;
    // The account's Gmail signatures for the settings' import; none when they cannot be read.
    [[nodiscard]] virtual std::shared_ptr<GmailSignatureReading> signatureReader(const std::string& accountID) const = 0;
};

}  // namespace velmo

#pragma once
#include <asio/awaitable.hpp>

#include <memory>
#include <string>

#include "ui/accounts/account_managing.hpp"

namespace velmo {

// The settings' account manager while the practice mailbox shows: a real account can still be
// added, but the accounts listed are the practice ones, so signing in again and removing go to
// the practice mailbox, and no signature is read from Gmail.
class PracticeAccountManager final : public AccountManaging {
public:
    PracticeAccountManager(std::shared_ptr<AccountManaging> real, std::shared_ptr<AccountManaging> practice)
        : real_(std::move(real)), practice_(std::move(practice)) {}

    [[nodiscard]] const std::shared_ptr<AccountManaging>& real() const noexcept { return real_; }
    [[nodiscard]] const std::shared_ptr<AccountManaging>& practice() const noexcept { return practice_; }

    // Only adding is offered, and only when the real accounts can add.
    [[nodiscard]] AccountCapabilities capabilities() const override;
    [[nodiscard]] asio::awaitable<void> addAccount() override;
    [[nodiscard]] asio::awaitable<void> signInAgain(std::string accountID) override;
    [[nodiscard]] asio::awaitable<void> remove(std::string accountID) override;
    [[nodiscard]] std::shared_ptr<GmailSignatureReading> signatureReader(const std::string& accountID) const override;

private:
    std::shared_ptr<AccountManaging> real_;
    std::shared_ptr<AccountManaging> practice_;
};

}  // namespace velmo

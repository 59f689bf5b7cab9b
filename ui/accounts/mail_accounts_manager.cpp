/*
 * Adapts the shared accounts object to the interface the settings and onboarding call. Calls pass
 * straight through, and the adapter holds nothing but its share of the accounts, so several
 * adapters over the same accounts behave alike. Signing in again is the one call that needs
 * translating, since the accounts answer it with a result.
 */
#include "ui/accounts/mail_accounts_manager.hpp"

#include <string>
#include <utility>

#include "core/accounts/mail_accounts.hpp"
#include "core/gmail/gmail_signature_reading.hpp"
#include "ui/accounts/account_managing.hpp"

namespace velmo {
namespace {

// The settings' account manager: the throwing forms over the accounts object.
class MailAccountsManager final : public AccountManaging {
public:
    explicit MailAccountsManager(std::shared_ptr<MailAccounts> accounts) : accounts_(std::move(accounts)) {}

    [[nodiscard]] AccountCapabilities capabilities() const override { return accounts_->capabilities(); }
    asio::awaitable<void> addAccount() override { return accounts_->addAccount(); }
    asio::awaitable<void> signInAgain(std::string accountID) override {
        // A cancelled, failed or offline result leaves here as an exception, while a connected one
        // returns normally.
        MailAccounts::signInError(co_await accounts_->signInAgain(std::move(accountID)));
    }
    asio::awaitable<void> remove(std::string accountID) override { return accounts_->remove(std::move(accountID)); }
    [[nodiscard]] std::shared_ptr<GmailSignatureReading> signatureReader(const std::string& accountID) const override {
        return accounts_->signatureReader(accountID);
    }

private:
    std::shared_ptr<MailAccounts> accounts_;
};

}  // namespace

std::shared_ptr<AccountManaging> accountManager(std::shared_ptr<MailAccounts> accounts) {
    return std::make_shared<MailAccountsManager>(std::move(accounts));
}

}  // namespace velmo

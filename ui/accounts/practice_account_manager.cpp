/*
 * Awaits the chosen manager inside each coroutine, so an exception thrown there reaches the
 * caller, and narrows the real manager's capabilities without asking the practice one.
 */
#include "ui/accounts/practice_account_manager.hpp"

#include <utility>

namespace velmo {

AccountCapabilities PracticeAccountManager::capabilities() const {
    return real_->capabilities() & AccountCapabilities::add();
}

asio::awaitable<void> PracticeAccountManager::addAccount() {
    // The copy lives in the coroutine frame, so the manager outlasts the await even if this object
    // is destroyed meanwhile.
    const std::shared_ptr<AccountManaging> real = real_;
    co_await real->addAccount();
}

asio::awaitable<void> PracticeAccountManager::signInAgain(std::string accountID) {
    const std::shared_ptr<AccountManaging> practice = practice_;
    co_await practice->signInAgain(std::move(accountID));
}

asio::awaitable<void> PracticeAccountManager::remove(std::string accountID) {
    const std::shared_ptr<AccountManaging> practice = practice_;
    co_await practice->remove(std::move(accountID));
}

std::shared_ptr<GmailSignatureReading> PracticeAccountManager::signatureReader(const std::string&) const {
    return nullptr;
}

}  // namespace velmo

#include "ui/accounts/scripted_account_manager.hpp"

namespace velmo {

asio::awaitable<void> ScriptedAccountManager::addAccount() {
    adds += 1;
    co_await pass();
}

asio::awaitable<void> ScriptedAccountManager::signInAgain(std::string accountID) {
    signIns.push_back(std::move(accountID));
    co_await pass();
}

asio::awaitable<void> ScriptedAccountManager::remove(std::string accountID) {
    removals.push_back(std::move(accountID));
    co_await pass();
}

std::shared_ptr<GmailSignatureReading> ScriptedAccountManager::signatureReader(const std::string&) const {
    return nullptr;
}

asio::awaitable<void> ScriptedAccountManager::pass() {
    if (gate) co_await gate();
    if (error) std::rethrow_exception(error);
}

}  // namespace velmo

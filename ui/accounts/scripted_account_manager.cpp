/*
 * Records each operation before handing over to one shared step that may wait or throw, so even a
 * failed call shows in the records.
 */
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

std::shared_ptr<GmailSignatureReading> ScriptedAccountManager::signatureReader(const std::string& accountID) const {
    const auto found = signatureReaders.find(accountID);
    return found == signatureReaders.end() ? nullptr : found->second;
}

asio::awaitable<void> ScriptedAccountManager::pass() {
    if (gate) co_await gate();
    // Checked after the gate, so an error set while an operation waits still fails it. It stays
    // set and fails later operations too.
    if (error) std::rethrow_exception(error);
}

}  // namespace velmo

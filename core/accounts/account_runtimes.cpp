/*
 * Guards the account table with one mutex and hands out copies of its entries. Each copy shares
 * ownership of the client, engine and actions, so they outlive a later removal.
 */
#include "core/accounts/account_runtimes.hpp"

namespace velmo {

std::optional<AccountRuntime> AccountRuntimes::find(const std::string& accountID) const {
    std::lock_guard lock(mutex_);
    const auto found = table_.find(accountID);
    if (found == table_.end()) return std::nullopt;
    return found->second;
}

AccountRuntime AccountRuntimes::findOrInsert(const std::string& accountID, const std::function<AccountRuntime()>& make) {
    std::lock_guard lock(mutex_);
    const auto found = table_.find(accountID);
    if (found != table_.end()) return found->second;
    // `make` runs before anything is inserted: if it throws, the table is unchanged and a later
    // call tries again.
    return table_.emplace(accountID, make()).first->second;
}

std::optional<AccountRuntime> AccountRuntimes::remove(const std::string& accountID) {
    std::lock_guard lock(mutex_);
    const auto found = table_.find(accountID);
    if (found == table_.end()) return std::nullopt;
    // Taken out before the erase, which destroys the entry.
    AccountRuntime removed = std::move(found->second);
    table_.erase(found);
    return removed;
}

// Callers walk this snapshot without the lock, so entries may come or go meanwhile.
std::vector<AccountRuntime> AccountRuntimes::all() const {
    std::lock_guard lock(mutex_);
    std::vector<AccountRuntime> runtimes;
    runtimes.reserve(table_.size());
    for (const auto& entry : table_) runtimes.push_back(entry.second);
    return runtimes;
}

}  // namespace velmo

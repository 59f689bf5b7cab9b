#include "core/auth/in_memory_account_registry.hpp"

#include <utility>

#include "core/auth/detail/account_list.hpp"

namespace velmo {

InMemoryAccountRegistry::InMemoryAccountRegistry(std::vector<SignedInAccount> accounts) : list_(std::move(accounts)) {}

asio::awaitable<std::vector<SignedInAccount>> InMemoryAccountRegistry::accounts() {
    std::lock_guard lock(mutex_);
    co_return list_;
}

asio::awaitable<void> InMemoryAccountRegistry::save(SignedInAccount account) {
    std::lock_guard lock(mutex_);
    detail::saveAccount(list_, std::move(account));
    co_return;
}

asio::awaitable<void> InMemoryAccountRegistry::setAuthState(SignedInAccount::AuthState state, std::string accountID) {
    std::lock_guard lock(mutex_);
    detail::setAuthState(list_, state, accountID);
    co_return;
}

asio::awaitable<void> InMemoryAccountRegistry::remove(std::string accountID) {
    std::lock_guard lock(mutex_);
    detail::removeAccount(list_, accountID);
    co_return;
}

}  // namespace velmo

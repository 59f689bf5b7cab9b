#pragma once
#include <mutex>
#include <vector>

#include "core/auth/account_registry.hpp"

namespace velmo {

// The registry as a list in memory, in insertion order; never fails but for unknownAccount.
// Shared by reference: it is neither copied nor moved.
class InMemoryAccountRegistry final : public AccountRegistry {
public:
    explicit InMemoryAccountRegistry(std::vector<SignedInAccount> accounts = {});
    InMemoryAccountRegistry(const InMemoryAccountRegistry&) = delete;
    InMemoryAccountRegistry& operator=(const InMemoryAccountRegistry&) = delete;

    asio::awaitable<std::vector<SignedInAccount>> accounts() override;
    asio::awaitable<void> save(SignedInAccount account) override;
    asio::awaitable<void> setAuthState(SignedInAccount::AuthState state, std::string accountID) override;
    // Removes every entry with the id, keeping the order of the others.
    asio::awaitable<void> remove(std::string accountID) override;

private:
    std::mutex mutex_;
    std::vector<SignedInAccount> list_;
};

}  // namespace velmo

#pragma once
#include "core/auth/account_registry.hpp"
#include "core/store/store.hpp"

namespace velmo {

// The registry over the mail database's `account` table, the application's one registry. An
// account is `needsReauth` exactly when its row's sync_state is "needsReauth", so the mark
// survives restarts and is the one the sync engine reads. Keeps no state of its own; copies share
// the store.
class StoreAccountRegistry final : public AccountRegistry {
public:
    explicit StoreAccountRegistry(Store store);

    [[nodiscard]] const Store& store() const noexcept { return store_; }

    // In the order the rows were inserted.
    asio::awaitable<std::vector<SignedInAccount>> accounts() override;
    // A new row starts "idle" (or "needsReauth") with no sync position. Over an existing row,
    // `active` turns a stored "needsReauth" into "idle" and keeps any other state. An address
    // that another row already holds fails with the store's constraint error, changing nothing.
    asio::awaitable<void> save(SignedInAccount account) override;
    asio::awaitable<void> setAuthState(SignedInAccount::AuthState state, std::string accountID) override;
    // Deletes the account's rows from every table with an "account_id" column (tables added by
    // later migrations included), then its account row, in one transaction.
    asio::awaitable<void> remove(std::string accountID) override;

private:
    Store store_;
};

}  // namespace velmo

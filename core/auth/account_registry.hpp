#pragma once
#include <asio/awaitable.hpp>

#include <optional>
#include <string>
#include <vector>

#include "core/auth/signed_in_account.hpp"

namespace velmo {

// The list of signed-in accounts. Each operation is indivisible for callers of the same registry
// object; failures are AuthError or the error of the registry's own storage.
class AccountRegistry {
public:
    virtual ~AccountRegistry() = default;

    // In the registry's order.
    [[nodiscard]] virtual asio::awaitable<std::vector<SignedInAccount>> accounts() = 0;
    // Replaces the account with the same id in place, or adds it at the end.
    virtual asio::awaitable<void> save(SignedInAccount account) = 0;
    // Throws AuthError::unknownAccount when no account has the id; nothing is written then.
    virtual asio::awaitable<void> setAuthState(SignedInAccount::AuthState state, std::string accountID) = 0;
    // Forgets the account; an unknown id is not an error.
    virtual asio::awaitable<void> remove(std::string accountID) = 0;

    // The first account whose id is exactly `id`; nothing when none is.
    [[nodiscard]] asio::awaitable<std::optional<SignedInAccount>> account(std::string id);
    // The first account whose address equals `email` once both are lower-cased (full Unicode).
    [[nodiscard]] asio::awaitable<std::optional<SignedInAccount>> accountMatchingEmail(std::string email);
};

}  // namespace velmo

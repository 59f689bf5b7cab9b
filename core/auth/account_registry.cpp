/*
 * Looks accounts up by scanning the list from the concrete registry's accounts(), so both lookups
 * work on a single reading of it.
 */
#include "core/auth/account_registry.hpp"

#include <utility>

#include "platform/text/utf8_text.hpp"

namespace velmo {

asio::awaitable<std::optional<SignedInAccount>> AccountRegistry::account(std::string id) {
    // The list is this coroutine's own, so the match can be moved out.
    for (auto& candidate : co_await accounts()) {
        if (candidate.id == id) co_return std::move(candidate);
    }
    co_return std::nullopt;
}

asio::awaitable<std::optional<SignedInAccount>> AccountRegistry::accountMatchingEmail(std::string email) {
    const std::string wanted = lowercased(email);
    for (auto& candidate : co_await accounts()) {
        if (lowercased(candidate.email) == wanted) co_return std::move(candidate);
    }
    co_return std::nullopt;
}

}  // namespace velmo

#pragma once
// What the settings sync is told of an account after its inbox labels changed: the account's
// address and its inbox labels by name, each with its stack.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <asio/awaitable.hpp>

#include "core/store/stack.hpp"

namespace velmo {

class Connection;
class Store;

struct InboxLabelHandOver {
    std::string email{};
    // Ascending by name in plain byte order. A name two labels share appears once, with the stack
    // of the row read first; a row whose stack text names no stack is left out.
    std::vector<std::pair<std::string, Stack>> labels{};

    // Read in the caller's transaction; none when no account has the id.
    [[nodiscard]] static std::optional<InboxLabelHandOver> read(Connection& db, std::string_view accountID);

    bool operator==(const InboxLabelHandOver&) const = default;
};

// InboxLabelHandOver::read in one read transaction of the store; throws the store's errors.
[[nodiscard]] asio::awaitable<std::optional<InboxLabelHandOver>> inboxLabelHandOver(Store& store, std::string accountID);

}  // namespace velmo

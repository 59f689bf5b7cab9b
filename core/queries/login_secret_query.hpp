#pragma once
// The store side of offering a sign-in code or link: the thread's newest message, when it is
// fresh, handed to the login-secret rule.
#include <asio/awaitable.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "core/content/login_secrets.hpp"

namespace velmo {

class Connection;
class Store;

namespace LoginSecretQuery {

// The secret of the thread's newest message when that message is at most 15 minutes old (or up
// to 5 minutes in the future); its body's text and HTML are searched, or the thread's snippet
// while the body is missing or empty. A thread without stored messages is judged by its own row.
// Throws the database's errors.
[[nodiscard]] std::optional<LoginSecret> secret(Connection& db, std::string_view accountID, std::string_view threadID,
                                                std::chrono::system_clock::time_point now);

// The same in one read of the store; any failure of the read gives absent, since a failed lookup
// only means that no secret is offered.
[[nodiscard]] asio::awaitable<std::optional<LoginSecret>> secret(Store& store, std::string accountID,
                                                                 std::string threadID,
                                                                 std::chrono::system_clock::time_point now);

}  // namespace LoginSecretQuery

}  // namespace velmo

#pragma once
#include <asio/awaitable.hpp>

#include <optional>
#include <string>

namespace velmo {

// The writing help's per-account workspace memory: the note the user keeps for each account.
// Failures of the store are thrown to the caller.
class WorkspaceMemoryStore {
public:
    virtual ~WorkspaceMemoryStore() = default;

    // The stored text of the account, or none when it has none.
    [[nodiscard]] virtual asio::awaitable<std::optional<std::string>> memory(std::string accountID) = 0;
    // Replaces the account's text; returning means it is stored.
    [[nodiscard]] virtual asio::awaitable<void> saveMemory(std::string text, std::string accountID) = 0;
    [[nodiscard]] virtual asio::awaitable<void> deleteMemory(std::string accountID) = 0;
};

}  // namespace velmo

#pragma once
#include <asio/awaitable.hpp>

#include <optional>
#include <string>

#include "core/assist/assist_note.hpp"

namespace velmo {

// The writing help's per-account workspace memory: one free text the user keeps for each account.
// A blank text is no memory. Failures of the store are thrown to the caller.
class WorkspaceMemoryStore {
public:
    virtual ~WorkspaceMemoryStore() = default;

    // The account's text with the time of its last change, or none when it has none.
    [[nodiscard]] virtual asio::awaitable<std::optional<AssistNote>> memory(std::string accountID) = 0;
    // Replaces the account's text; returning means it is stored.
    [[nodiscard]] virtual asio::awaitable<void> saveMemory(std::string text, std::string accountID) = 0;
    // An account without a memory is no error.
    [[nodiscard]] virtual asio::awaitable<void> deleteMemory(std::string accountID) = 0;
};

}  // namespace velmo

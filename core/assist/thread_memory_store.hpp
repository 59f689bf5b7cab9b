#pragma once
#include <asio/awaitable.hpp>

#include <optional>
#include <string>

#include "core/assist/assist_note.hpp"

namespace velmo {

// The writing help's per-thread memory: one free text for each thread of an account. A blank
// text is no memory. Failures of the store are thrown to the caller.
class ThreadMemoryStore {
public:
    virtual ~ThreadMemoryStore() = default;

    // The thread's text with the time of its last change, or none when it has none.
    [[nodiscard]] virtual asio::awaitable<std::optional<AssistNote>> memory(std::string accountID,
                                                                           std::string threadID) = 0;
    // Replaces the thread's text; returning means it is stored.
    [[nodiscard]] virtual asio::awaitable<void> saveMemory(std::string text, std::string accountID,
                                                           std::string threadID) = 0;
    // A thread without a memory is no error.
    [[nodiscard]] virtual asio::awaitable<void> deleteMemory(std::string accountID, std::string threadID) = 0;
};

}  // namespace velmo

/*
 * Keeps an account's workspace memory by naming the account as a writing-note level and passing
 * that level to the shared level-memory functions, the same way for reading, saving and deleting.
 */
#include "core/assist/store_workspace_memory.hpp"

#include <utility>

#include "core/assist/detail/level_memory.hpp"

namespace velmo {

StoreWorkspaceMemory::StoreWorkspaceMemory(Store store, Clock clock)
    : store_(std::move(store)), clock_(std::move(clock)) {}

asio::awaitable<std::optional<AssistNote>> StoreWorkspaceMemory::memory(std::string accountID) {
    // The id is moved into the level, so any step added below must use the level and not
    // accountID.
    WritingNoteLevel level = WritingNoteLevel::account(std::move(accountID));
    co_return co_await detail::readLevelMemory(store_, std::move(level), clock_);
}

asio::awaitable<void> StoreWorkspaceMemory::saveMemory(std::string text, std::string accountID) {
    WritingNoteLevel level = WritingNoteLevel::account(std::move(accountID));
    co_await detail::saveLevelMemory(store_, std::move(text), std::move(level), clock_);
}

asio::awaitable<void> StoreWorkspaceMemory::deleteMemory(std::string accountID) {
    WritingNoteLevel level = WritingNoteLevel::account(std::move(accountID));
    // Removes the whole row, tags and tone included, which is why no clock is needed.
    co_await detail::deleteLevelMemory(store_, std::move(level));
}

}  // namespace velmo

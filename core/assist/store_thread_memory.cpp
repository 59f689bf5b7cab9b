/*
 * Reads, saves and deletes one thread's memory by naming the thread as a writing-note level and
 * passing that level to the shared level-memory functions, which do the work on the store.
 */
#include "core/assist/store_thread_memory.hpp"

#include <utility>

#include "core/assist/detail/level_memory.hpp"

namespace velmo {

StoreThreadMemory::StoreThreadMemory(Store store, Clock clock) : store_(std::move(store)), clock_(std::move(clock)) {}

asio::awaitable<std::optional<AssistNote>> StoreThreadMemory::memory(std::string accountID, std::string threadID) {
    // The level needs both ids: thread "t1" of one account and "t1" of another are different
    // memories.
    WritingNoteLevel level = WritingNoteLevel::thread(std::move(accountID), std::move(threadID));
    co_return co_await detail::readLevelMemory(store_, std::move(level), clock_);
}

asio::awaitable<void> StoreThreadMemory::saveMemory(std::string text, std::string accountID, std::string threadID) {
    WritingNoteLevel level = WritingNoteLevel::thread(std::move(accountID), std::move(threadID));
    co_await detail::saveLevelMemory(store_, std::move(text), std::move(level), clock_);
}

asio::awaitable<void> StoreThreadMemory::deleteMemory(std::string accountID, std::string threadID) {
    WritingNoteLevel level = WritingNoteLevel::thread(std::move(accountID), std::move(threadID));
    // Takes no clock, since a delete leaves no row to stamp.
    co_await detail::deleteLevelMemory(store_, std::move(level));
}

}  // namespace velmo

/*
 * Keeps one stamped note per account in a map, with coroutine bodies that never suspend while they
 * hold the mutex. Reads, saves and deletes check the failure switch under that same lock before
 * they touch the map. A save replaces the account's note or, for blank text, erases it.
 */
#include "core/assist/in_memory_workspace_memory.hpp"

#include <utility>

#include "core/assist/assist_error.hpp"
#include "core/assist/assist_text.hpp"

namespace velmo {

InMemoryWorkspaceMemory::InMemoryWorkspaceMemory(std::map<std::string, std::string> texts, Clock clock)
    : clock_(std::move(clock)) {
    // With nothing to store the clock is not called; otherwise one reading stamps every initial
    // note alike.
    if (texts.empty()) return;
    const Timestamp now = Timestamp::fromDate(clock_());
    for (auto& [accountID, text] : texts) {
        if (holdsText(text)) notes_.emplace(accountID, AssistNote{.text = std::move(text), .updatedAt = now});
    }
}

void InMemoryWorkspaceMemory::checkWorking() const {
    if (fails_) throw AssistError(AssistError::Case::memoryUnavailable);
}

asio::awaitable<std::optional<AssistNote>> InMemoryWorkspaceMemory::memory(std::string accountID) {
    std::lock_guard lock(mutex_);
    checkWorking();
    const auto found = notes_.find(accountID);
    if (found == notes_.end()) co_return std::nullopt;
    co_return found->second;
}

asio::awaitable<void> InMemoryWorkspaceMemory::saveMemory(std::string text, std::string accountID) {
    // The clock is called before the lock, so its code never runs while the mutex is held.
    const Timestamp now = Timestamp::fromDate(clock_());
    std::lock_guard lock(mutex_);
    checkWorking();
    if (holdsText(text)) notes_.insert_or_assign(std::move(accountID), AssistNote{.text = std::move(text), .updatedAt = now});
    else notes_.erase(accountID);
    co_return;
}

asio::awaitable<void> InMemoryWorkspaceMemory::deleteMemory(std::string accountID) {
    std::lock_guard lock(mutex_);
    checkWorking();
    notes_.erase(accountID);
    co_return;
}

// Does not check the failure switch, so the notes can be inspected while the other operations
// throw.
std::map<std::string, std::string> InMemoryWorkspaceMemory::texts() const {
    std::lock_guard lock(mutex_);
    std::map<std::string, std::string> texts;
    for (const auto& [accountID, note] : notes_) texts.emplace(accountID, note.text);
    return texts;
}

void InMemoryWorkspaceMemory::setFails(bool fails) {
    std::lock_guard lock(mutex_);
    fails_ = fails;
}

}  // namespace velmo

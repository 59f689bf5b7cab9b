#include "core/assist/in_memory_workspace_memory.hpp"

#include <utility>

#include "core/assist/assist_error.hpp"

namespace velmo {

InMemoryWorkspaceMemory::InMemoryWorkspaceMemory(std::map<std::string, std::string> texts)
    : texts_(std::move(texts)) {}

void InMemoryWorkspaceMemory::checkWorking() const {
    if (fails_) throw AssistError(AssistError::Case::memoryUnavailable);
}

asio::awaitable<std::optional<std::string>> InMemoryWorkspaceMemory::memory(std::string accountID) {
    std::lock_guard lock(mutex_);
    checkWorking();
    const auto found = texts_.find(accountID);
    if (found == texts_.end()) co_return std::nullopt;
    co_return found->second;
}

asio::awaitable<void> InMemoryWorkspaceMemory::saveMemory(std::string text, std::string accountID) {
    std::lock_guard lock(mutex_);
    checkWorking();
    texts_[std::move(accountID)] = std::move(text);
    co_return;
}

asio::awaitable<void> InMemoryWorkspaceMemory::deleteMemory(std::string accountID) {
    std::lock_guard lock(mutex_);
    checkWorking();
    texts_.erase(accountID);
    co_return;
}

std::map<std::string, std::string> InMemoryWorkspaceMemory::texts() const {
    std::lock_guard lock(mutex_);
    return texts_;
}

void InMemoryWorkspaceMemory::setFails(bool fails) {
    std::lock_guard lock(mutex_);
    fails_ = fails;
}

}  // namespace velmo

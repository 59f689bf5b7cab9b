#pragma once
#include <map>
#include <mutex>
#include <string>

#include "core/assist/workspace_memory_store.hpp"
#include "platform/async/clock.hpp"

namespace velmo {

// The workspace memory in this object, for tests and scripted runs; usable from any thread. Like
// the store's, a blank text saved is no memory. While `fails` is set every operation throws
// AssistError memoryUnavailable and changes nothing. `clock` stamps each save.
class InMemoryWorkspaceMemory final : public WorkspaceMemoryStore {
public:
    explicit InMemoryWorkspaceMemory(std::map<std::string, std::string> texts = {}, Clock clock = systemClock());

    [[nodiscard]] asio::awaitable<std::optional<AssistNote>> memory(std::string accountID) override;
    [[nodiscard]] asio::awaitable<void> saveMemory(std::string text, std::string accountID) override;
    [[nodiscard]] asio::awaitable<void> deleteMemory(std::string accountID) override;

    [[nodiscard]] std::map<std::string, std::string> texts() const;
    void setFails(bool fails);

private:
    void checkWorking() const;  // under mutex_

    const Clock clock_;
    mutable std::mutex mutex_;
    std::map<std::string, AssistNote> notes_;  // guarded by mutex_
    bool fails_ = false;                       // guarded by mutex_
};

}  // namespace velmo

#pragma once
#include <map>
#include <mutex>
#include <string>

#include "core/assist/workspace_memory_store.hpp"

namespace velmo {

// The workspace memory in this object, for tests and scripted runs; usable from any thread. While
// `fails` is set every operation throws AssistError memoryUnavailable and changes nothing.
class InMemoryWorkspaceMemory final : public WorkspaceMemoryStore {
public:
    explicit InMemoryWorkspaceMemory(std::map<std::string, std::string> texts = {});

    [[nodiscard]] asio::awaitable<std::optional<std::string>> memory(std::string accountID) override;
    [[nodiscard]] asio::awaitable<void> saveMemory(std::string text, std::string accountID) override;
    [[nodiscard]] asio::awaitable<void> deleteMemory(std::string accountID) override;

    [[nodiscard]] std::map<std::string, std::string> texts() const;
    void setFails(bool fails);

private:
    void checkWorking() const;  // under mutex_

    mutable std::mutex mutex_;
    std::map<std::string, std::string> texts_;  // guarded by mutex_
    bool fails_ = false;                        // guarded by mutex_
};

}  // namespace velmo

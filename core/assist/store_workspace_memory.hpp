#pragma once
#include "core/assist/workspace_memory_store.hpp"
#include "core/store/store.hpp"
#include "platform/async/clock.hpp"

namespace velmo {

// The workspace memory as the brief of the account's writing note in assist_workspace_memory, so
// a brief saved as the account's note reads back here and the other way round; the row's tags and
// tone stay as they are. Stateless.
class StoreWorkspaceMemory final : public WorkspaceMemoryStore {
public:
    explicit StoreWorkspaceMemory(Store store, Clock clock = systemClock());

    // The text exactly as stored, never trimmed.
    [[nodiscard]] asio::awaitable<std::optional<AssistNote>> memory(std::string accountID) override;
    // A blank text empties the brief, and removes a row left with no tags and no tone.
    [[nodiscard]] asio::awaitable<void> saveMemory(std::string text, std::string accountID) override;
    [[nodiscard]] asio::awaitable<void> deleteMemory(std::string accountID) override;

    [[nodiscard]] const Store& store() const noexcept { return store_; }

private:
    Store store_;
    Clock clock_;
};

}  // namespace velmo

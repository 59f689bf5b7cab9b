#pragma once
#include "core/assist/thread_memory_store.hpp"
#include "core/store/store.hpp"
#include "platform/async/clock.hpp"

namespace velmo {

// The thread memory as the brief of the thread's writing-note row in assist_thread_memory: the
// row's tags and tone stay as they are, and a deleted memory takes them with the row. Stateless.
class StoreThreadMemory final : public ThreadMemoryStore {
public:
    explicit StoreThreadMemory(Store store, Clock clock = systemClock());

    // The text exactly as stored, never trimmed.
    [[nodiscard]] asio::awaitable<std::optional<AssistNote>> memory(std::string accountID,
                                                                   std::string threadID) override;
    // A blank text empties the brief, and removes a row left with no tags and no tone.
    [[nodiscard]] asio::awaitable<void> saveMemory(std::string text, std::string accountID,
                                                   std::string threadID) override;
    [[nodiscard]] asio::awaitable<void> deleteMemory(std::string accountID, std::string threadID) override;

    [[nodiscard]] const Store& store() const noexcept { return store_; }

private:
    Store store_;
    Clock clock_;
};

}  // namespace velmo

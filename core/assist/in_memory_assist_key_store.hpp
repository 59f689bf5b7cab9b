#pragma once
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/assist/assist_key_store.hpp"

namespace velmo {

// A key store in this object, for tests and scripted runs; usable from any thread, its one value
// touched only under its lock and no call holding the lock while calling out.
class InMemoryAssistKeyStore final : public AssistKeyStore {
public:
    // The initial value is kept as given, unchecked: only write() validates.
    explicit InMemoryAssistKeyStore(std::optional<std::string> stored = std::nullopt);

    [[nodiscard]] std::optional<std::string> read() override;
    void write(std::string_view key) override;
    void remove() override;

private:
    std::mutex mutex_;
    std::optional<std::string> stored_;
};

}  // namespace velmo

#pragma once
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/defaults/user_defaults.hpp"

namespace velmo {

// Defaults whose changes are kept by another `UserDefaults` on a thread of its own, so that a
// caller on the main thread never waits on a file (a settings file's rename took 448 ms once under
// load). Reads see every change at once; the changes reach the kept defaults in the order made,
// each key's latest change last, and all of them before the destructor returns.
class WriteBehindDefaults final : public UserDefaults {
public:
    explicit WriteBehindDefaults(std::shared_ptr<UserDefaults> kept);
    ~WriteBehindDefaults() override;
    WriteBehindDefaults(const WriteBehindDefaults&) = delete;
    WriteBehindDefaults& operator=(const WriteBehindDefaults&) = delete;

    [[nodiscard]] std::optional<nlohmann::json> value(const std::string& key) const override;
    bool setValue(const std::string& key, const nlohmann::ordered_json& value) override;
    void removeValue(const std::string& key) override;

private:
    struct Change;

    void queue(const std::string& key, std::optional<nlohmann::ordered_json> value);
    void keepChanges();

    std::shared_ptr<UserDefaults> kept_;
    mutable std::mutex mutex_;
    std::condition_variable queued_;
    // Each key's latest change not yet kept, numbered in the order made; the writer leaves a change
    // here until the kept defaults hold it, so a read meanwhile still sees it.
    std::map<std::string, std::unique_ptr<Change>> unkept_;
    std::uint64_t changesMade_ = 0;
    bool stopping_ = false;
    std::thread writer_;
};

}  // namespace velmo

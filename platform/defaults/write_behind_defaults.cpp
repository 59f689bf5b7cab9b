#include "platform/defaults/write_behind_defaults.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <exception>
#include <utility>
#include <vector>

#include "platform/log/logger.hpp"

namespace velmo {
namespace {

const Logger& writeBehindLogger() {
    static const Logger logger("velmo", "defaults");
    return logger;
}

}  // namespace

struct WriteBehindDefaults::Change {
    std::uint64_t number = 0;
    std::optional<nlohmann::ordered_json> value;  // none: removed
};

WriteBehindDefaults::WriteBehindDefaults(std::shared_ptr<UserDefaults> kept) : kept_(std::move(kept)) {
    // Made before this object, so that a static one still has it while its destructor drains.
    writeBehindLogger();
}

WriteBehindDefaults::~WriteBehindDefaults() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_one();
    if (writer_.joinable()) writer_.join();
}

std::optional<nlohmann::json> WriteBehindDefaults::value(const std::string& key) const {
    {
        std::lock_guard lock(mutex_);
        if (const auto found = unkept_.find(key); found != unkept_.end()) {
            if (!found->second->value) return std::nullopt;
            return nlohmann::json(*found->second->value);
        }
    }
    return kept_->value(key);
}

// Refused here, on the caller's thread, so that the caller learns of it and no read meanwhile
// sees a value that will never be kept.
bool WriteBehindDefaults::setValue(const std::string& key, const nlohmann::ordered_json& value) {
    if (!defaultsCanKeep(key, value)) return false;
    queue(key, value);
    return true;
}

void WriteBehindDefaults::removeValue(const std::string& key) { queue(key, std::nullopt); }

void WriteBehindDefaults::queue(const std::string& key, std::optional<nlohmann::ordered_json> value) {
    {
        std::lock_guard lock(mutex_);
        auto& change = unkept_[key];
        if (!change) change = std::make_unique<Change>();
        change->number = ++changesMade_;
        change->value = std::move(value);
        // Started with the first change: defaults only read need no thread.
        if (!writer_.joinable()) writer_ = std::thread([this] { keepChanges(); });
    }
    queued_.notify_one();
}

void WriteBehindDefaults::keepChanges() {
    std::unique_lock lock(mutex_);
    for (;;) {
        queued_.wait(lock, [this] { return stopping_ || !unkept_.empty(); });
        if (unkept_.empty()) return;  // stopping, with every change kept
        std::vector<std::pair<std::string, Change>> changes;
        for (const auto& [key, change] : unkept_) changes.emplace_back(key, *change);
        std::sort(changes.begin(), changes.end(),
                  [](const auto& a, const auto& b) { return a.second.number < b.second.number; });
        lock.unlock();
        // The kept defaults log their own failures to write; a change they refuse leaves the value
        // the key had before, as it would have in place. Defaults are a convenience: the rest go on.
        for (const auto& [key, change] : changes) {
            try {
                if (change.value) {
                    kept_->setValue(key, *change.value);
                } else {
                    kept_->removeValue(key);
                }
            } catch (const std::exception& error) {
                writeBehindLogger().error("The setting \"%{public}s\" was not kept: %{public}s", key, error.what());
            }
        }
        lock.lock();
        for (const auto& [key, change] : changes) {
            // A key changed again meanwhile keeps its newer change for the next round.
            const auto found = unkept_.find(key);
            if (found != unkept_.end() && found->second->number == change.number) unkept_.erase(found);
        }
    }
}

}  // namespace velmo

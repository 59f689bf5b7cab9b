#include "platform/defaults/write_behind_defaults.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/log/log_capture.hpp"

namespace velmo {
namespace {

// Kept defaults that record each change with the thread that made it, can hold a change until
// released, as a slow file would, and refuse the key "refused" as a value that cannot be written.
class HeldDefaults final : public UserDefaults {
public:
    struct Kept {
        std::string key;
        std::optional<nlohmann::json> value;
        std::thread::id thread;
        bool operator==(const Kept&) const = default;
    };

    [[nodiscard]] std::optional<nlohmann::json> value(const std::string& key) const override {
        return values_.value(key);
    }
    bool setValue(const std::string& key, const nlohmann::ordered_json& value) override {
        keep(key, value);
        return true;
    }
    void removeValue(const std::string& key) override { keep(key, std::nullopt); }

    void hold() {
        std::lock_guard lock(mutex_);
        held_ = true;
    }
    void release() {
        {
            std::lock_guard lock(mutex_);
            held_ = false;
        }
        changed_.notify_all();
    }
    // Waits until a change is held. A change made on the caller's thread is held there, so the
    // wait ends with a timeout instead of a hang.
    void waitUntilHolding() {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, kLongest, [this] { return holding_; });
    }
    [[nodiscard]] std::vector<Kept> kept() const {
        std::lock_guard lock(mutex_);
        return kept_;
    }

private:
    static constexpr auto kLongest = std::chrono::seconds(10);

    void keep(const std::string& key, std::optional<nlohmann::json> value) {
        {
            std::unique_lock lock(mutex_);
            holding_ = held_;
            changed_.notify_all();
            changed_.wait_for(lock, kLongest, [this] { return !held_; });
            holding_ = false;
            kept_.push_back({key, value, std::this_thread::get_id()});
        }
        if (key == "refused") throw std::invalid_argument("not writable");
        if (value) {
            values_.setValue(key, *value);
        } else {
            values_.removeValue(key);
        }
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    bool held_ = false;
    bool holding_ = false;
    std::vector<Kept> kept_;
    InMemoryUserDefaults values_;
};

TEST(WriteBehindDefaults, KeepsChangesInOrderOnAThreadOfItsOwnWhileReadsSeeThemAtOnce) {
    const auto kept = std::make_shared<HeldDefaults>();
    kept->setValue("gone", 1);
    const auto caller = std::this_thread::get_id();
    {
        WriteBehindDefaults defaults(kept);
        kept->hold();
        defaults.setValue("recents", {"a"});
        kept->waitUntilHolding();
        // The first change is being kept, slowly: the next ones neither wait for it nor are lost.
        defaults.setValue("recents", {"a", "b"});
        defaults.setValue("theme", "dark");
        defaults.removeValue("gone");
        EXPECT_EQ(defaults.value("recents"), (nlohmann::json{"a", "b"}));
        EXPECT_EQ(defaults.value("theme"), nlohmann::json("dark"));
        EXPECT_EQ(defaults.value("gone"), std::nullopt);
        EXPECT_EQ(kept->value("theme"), std::nullopt);
        kept->release();
    }
    // All kept by the destructor's end, in order, each key's latest change last.
    const auto changes = kept->kept();
    ASSERT_EQ(changes.size(), 5u);
    const std::thread::id writer = changes[1].thread;
    EXPECT_NE(writer, caller);
    EXPECT_THAT(changes, ::testing::ElementsAre(HeldDefaults::Kept{"gone", 1, caller},
                                                HeldDefaults::Kept{"recents", nlohmann::json{"a"}, writer},
                                                HeldDefaults::Kept{"recents", nlohmann::json{"a", "b"}, writer},
                                                HeldDefaults::Kept{"theme", "dark", writer},
                                                HeldDefaults::Kept{"gone", std::nullopt, writer}));
    EXPECT_EQ(kept->value("recents"), (nlohmann::json{"a", "b"}));
    EXPECT_EQ(kept->value("gone"), std::nullopt);
}

TEST(WriteBehindDefaults, AChangeTheKeptDefaultsRefuseIsLoggedAndTheRestAreKept) {
    LogCapture log;
    const auto kept = std::make_shared<HeldDefaults>();
    {
        WriteBehindDefaults defaults(kept);
        defaults.setValue("refused", 1);
        defaults.setValue("theme", "dark");
    }
    EXPECT_EQ(kept->value("theme"), nlohmann::json("dark"));
    EXPECT_EQ(kept->value("refused"), std::nullopt);
    EXPECT_THAT(log.messages(), ::testing::Contains("The setting \"refused\" was not kept: not writable"));
}

// Refused on the caller's thread: the caller learns of it, and no read meanwhile sees a value the
// file would never hold.
TEST(WriteBehindDefaults, AValueNoDefaultsCanKeepIsRefusedAtOnceAndNeverRead) {
    const auto kept = std::make_shared<HeldDefaults>();
    {
        WriteBehindDefaults defaults(kept);
        EXPECT_FALSE(defaults.setValue("settings.syncFolder", "/home/ann/caf\xa9"));
        EXPECT_EQ(defaults.value("settings.syncFolder"), std::nullopt);
        EXPECT_TRUE(defaults.setValue("theme", "dark"));
    }
    EXPECT_THAT(kept->kept(), ::testing::ElementsAre(::testing::Field(&HeldDefaults::Kept::key, "theme")));
}

}  // namespace
}  // namespace velmo

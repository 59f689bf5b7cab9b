#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/settingssync/cloud_key_value_change.hpp"
#include "platform/async/async_stream.hpp"

namespace velmo {

class InMemoryKeyValueStore;

// An in-process cloud that several devices' stores join: each device keeps its own copy of the
// values, and nothing written on one reaches the server or another device until deliver(). It
// plays the cloud in scripted runs and in tests of what two devices see. Every operation holds
// one mutex; notices are only buffered into their streams under it, which never calls back.
class InMemoryCloud : public std::enable_shared_from_this<InMemoryCloud> {
public:
    struct Upload {
        std::size_t device = 0;
        std::string key;
        // None: a removal.
        std::optional<std::string> data;
    };

    struct Delivery {
        std::size_t device = 0;
        CloudKeyValueChange change;
        bool operator==(const Delivery&) const = default;
    };

    [[nodiscard]] static std::shared_ptr<InMemoryCloud> make();
    // Ends every stream still listening, as the cloud is gone.
    ~InMemoryCloud();
    InMemoryCloud(const InMemoryCloud&) = delete;
    InMemoryCloud& operator=(const InMemoryCloud&) = delete;

    // Joins a new device whose values are a copy of the server's, with no notice for them.
    [[nodiscard]] std::shared_ptr<InMemoryKeyValueStore> makeStore();

    [[nodiscard]] std::map<std::string, std::string> server() const;
    [[nodiscard]] std::size_t pendingUploads() const;

    // Applies the uploads to the server in the order they were made (the last of one key wins),
    // then brings every device whose values differ from the server's in line with it and tells
    // its listeners the keys that changed, in ascending order. The devices told, in index order.
    std::vector<Delivery> deliver();

    // Replaces one device's values and tells its listeners of an account change listing the new
    // keys in ascending order, as when the user signs that device in to another cloud account.
    // The server and the uploads stay as they are.
    void replaceValues(std::size_t device, std::map<std::string, std::string> values);

private:
    friend class InMemoryKeyValueStore;

    struct DeviceState {
        std::map<std::string, std::string> values;
        std::map<std::uint64_t, AsyncStream<CloudKeyValueChange>::Continuation> observers;
    };

    InMemoryCloud() = default;

    // A new device with a copy of the server's values; its index.
    std::size_t join();

    [[nodiscard]] std::optional<std::string> read(std::size_t device, const std::string& key) const;
    void write(std::size_t device, const std::string& key, std::optional<std::string> data);
    [[nodiscard]] std::vector<std::string> keys(std::size_t device) const;
    [[nodiscard]] AsyncStream<CloudKeyValueChange> observe(std::size_t device);
    void notifyLocked(DeviceState& device, const CloudKeyValueChange& change);

    mutable std::mutex mutex_;
    std::map<std::string, std::string> server_;
    std::vector<Upload> uploads_;
    std::vector<DeviceState> devices_;
    std::uint64_t nextObserver_ = 0;
};

}  // namespace velmo

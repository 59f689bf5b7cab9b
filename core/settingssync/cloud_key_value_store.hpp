#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/settingssync/cloud_key_value_change.hpp"
#include "platform/async/async_stream.hpp"

namespace velmo {

// One device's own latest value of a key, where a store keeps each device's writes apart.
struct CloudDeviceValue {
    std::string device;
    // Milliseconds since 1970 of the write.
    std::int64_t writtenAt = 0;
    // None: the device removed the key.
    std::optional<std::string> data;

    bool operator==(const CloudDeviceValue&) const = default;
};

// A small store of keys and byte values that is kept in step across the user's devices and tells
// when values change from outside. Reads and writes act on this device's copy at once; the
// exchange with the other devices happens in the background. Any thread may call it.
class CloudKeyValueStore {
public:
    virtual ~CloudKeyValueStore() = default;

    // The bytes stored under the key on this device, or none.
    [[nodiscard]] virtual std::optional<std::string> data(const std::string& key) const = 0;
    // Stores the bytes under the key; none removes it.
    virtual void set(std::optional<std::string> data, const std::string& key) = 0;
    // Every key this device holds, in no particular order.
    [[nodiscard]] virtual std::vector<std::string> keys() const = 0;
    // Asks for an exchange with the other devices soon; whether the request was taken.
    virtual bool synchronize() = 0;
    // Each device's own latest value of the key, as far as this store knows them apart; a store
    // that holds only the merged value knows none, which is no error.
    [[nodiscard]] virtual std::vector<CloudDeviceValue> deviceValues(const std::string& key) const {
        static_cast<void>(key);
        return {};
    }
    // A new stream per call: one element per change notice from outside, until its consumer stops.
    [[nodiscard]] virtual AsyncStream<CloudKeyValueChange> changes() = 0;
};

}  // namespace velmo

#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/settingssync/cloud_key_value_change.hpp"
#include "platform/async/async_stream.hpp"

namespace velmo {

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
    // A new stream per call: one element per change notice from outside, until its consumer stops.
    [[nodiscard]] virtual AsyncStream<CloudKeyValueChange> changes() = 0;
};

}  // namespace velmo

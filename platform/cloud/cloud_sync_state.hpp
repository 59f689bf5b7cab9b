#pragma once
// What the cloud sync engine keeps between launches: how far it has fetched, which cloud that
// was, and the changes it still has to send.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cloud/cloud_database.hpp"

namespace velmo {

struct PendingRecordChange {
    enum class Kind { save, remove };
    Kind kind = Kind::save;
    std::string zone;
    std::string name;
    bool operator==(const PendingRecordChange&) const = default;
};

struct CloudSyncState {
    // The cloud's identity the token belongs to; empty before the first fetch.
    std::string identity;
    CloudChangeToken token;
    // Zones to save, in order.
    std::vector<std::string> zoneSaves;
    std::vector<PendingRecordChange> recordChanges;
    bool operator==(const CloudSyncState&) const = default;

    // Compact JSON.
    [[nodiscard]] std::string encoded() const;
    // None unless the bytes are such an object (nested at most 8 levels, every name safe).
    [[nodiscard]] static std::optional<CloudSyncState> decoded(std::string_view bytes);
};

}  // namespace velmo

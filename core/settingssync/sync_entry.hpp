#pragma once
#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "platform/hash/hash_fields.hpp"

namespace velmo {

// One time-stamped entry of a synced document, as every device writes and reads it.
struct SyncEntry {
    // Milliseconds since 1970 from the writer's clock (small values such as 1 occur too).
    std::int64_t stamp = 0;
    // The id of the device that wrote it.
    std::string device;
    // Absent: the entry marks a deletion.
    std::optional<std::string> value;

    bool operator==(const SyncEntry&) const = default;

    // Whether this entry is newer than the other in the order every device shares: the greater
    // stamp, then the greater device, then the greater value (absent counting as empty), both in
    // settings sync's string order. When all three are equal neither wins.
    [[nodiscard]] bool wins(const SyncEntry& over) const;
};

// Entry key to entry, in byte order of the keys.
using SyncEntries = std::map<std::string, SyncEntry>;

// An entry's JSON object, the same in the cloud form and the keyed form: "d" the device, "t" the
// stamp and "v" the value, left out when absent.
[[nodiscard]] nlohmann::json syncEntryJSON(const SyncEntry& entry);
// The entries object of either form: none unless every entry has "d" a string and "t" an integer
// within 64 bits, and "v" a string, null or missing (both absent). Other keys are ignored.
[[nodiscard]] std::optional<SyncEntries> syncEntriesFromJSON(const nlohmann::json& object);

}  // namespace velmo

template <>
struct std::hash<velmo::SyncEntry> {
    std::size_t operator()(const velmo::SyncEntry& entry) const noexcept {
        return velmo::hashFields(entry.stamp, entry.device, entry.value);
    }
};

#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "core/settingssync/sync_entry.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

// The size limits a document is trimmed to before it is written to the cloud.
struct SyncDocumentPolicy {
    std::int64_t maxEntries = 0;
    std::int64_t maxBytes = 0;

    static const SyncDocumentPolicy standard;
    static const SyncDocumentPolicy small;

    bool operator==(const SyncDocumentPolicy&) const = default;

    // The estimate of a document's encoded size: 16, plus each entry's share.
    [[nodiscard]] static std::int64_t estimatedBytes(const SyncEntries& entries) noexcept;
    // The byte counts of the key, the device and the value (0 when absent), plus 40.
    [[nodiscard]] static std::int64_t entryShare(std::string_view key, const SyncEntry& entry) noexcept;

    // The entries unchanged when within both limits; otherwise the newest that fit, taken newest
    // first until the first that does not fit, so the oldest entries (deletions too) go first.
    [[nodiscard]] SyncEntries trim(const SyncEntries& entries) const;
};

inline constexpr SyncDocumentPolicy SyncDocumentPolicy::standard{.maxEntries = 1000, .maxBytes = 98'304};
inline constexpr SyncDocumentPolicy SyncDocumentPolicy::small{.maxEntries = 400, .maxBytes = 32'768};

}  // namespace velmo

template <>
struct std::hash<velmo::SyncDocumentPolicy> {
    std::size_t operator()(const velmo::SyncDocumentPolicy& policy) const noexcept {
        return velmo::hashFields(policy.maxEntries, policy.maxBytes);
    }
};

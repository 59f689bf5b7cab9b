/*
 * Keeps a document within a number of entries and an estimated size by dropping the oldest
 * entries. A document within both limits is returned whole; otherwise entries are ranked newest
 * first and taken until one does not fit.
 */
#include "core/settingssync/sync_document_policy.hpp"

#include <algorithm>
#include <vector>

#include "core/settingssync/sync_string_order.hpp"

namespace velmo {
namespace {

constexpr std::int64_t kDocumentOverhead = 16;
constexpr std::int64_t kEntryOverhead = 40;

// Newest first: stamp, device and value descending (absent as empty), then the key ascending.
bool syncEntryIsNewer(const SyncEntries::value_type* a, const SyncEntries::value_type* b) {
    const SyncEntry& left = a->second;
    const SyncEntry& right = b->second;
    if (left.stamp != right.stamp) return left.stamp > right.stamp;
    if (const auto order = settingsSyncOrder(left.device, right.device); order != 0) return order > 0;
    if (const auto order = settingsSyncOrder(left.value.value_or(""), right.value.value_or("")); order != 0) {
        return order > 0;
    }
    // Keys are unique within the map, so this last step leaves no ties and the same entries are
    // always trimmed alike.
    return a->first < b->first;
}

}  // namespace

// For key "Work", a device name of 2 bytes and value "low" the share is 4 + 2 + 3 + 40 = 49; a
// deletion counts 0 for its value.
std::int64_t SyncDocumentPolicy::entryShare(std::string_view key, const SyncEntry& entry) noexcept {
    return static_cast<std::int64_t>(key.size() + entry.device.size() + (entry.value ? entry.value->size() : 0)) +
           kEntryOverhead;
}

std::int64_t SyncDocumentPolicy::estimatedBytes(const SyncEntries& entries) noexcept {
    std::int64_t size = kDocumentOverhead;
    for (const auto& [key, entry] : entries) size += entryShare(key, entry);
    return size;
}

SyncEntries SyncDocumentPolicy::trim(const SyncEntries& entries) const {
    if (static_cast<std::int64_t>(entries.size()) <= maxEntries && estimatedBytes(entries) <= maxBytes) {
        return entries;
    }
    std::vector<const SyncEntries::value_type*> order;
    order.reserve(entries.size());
    for (const auto& pair : entries) order.push_back(&pair);
    std::sort(order.begin(), order.end(), syncEntryIsNewer);
    SyncEntries kept;
    // Counts as `estimatedBytes` does. With a limit of 100 bytes and shares of 49, the first entry
    // brings 65 and the second would bring 114, so one is kept.
    std::int64_t size = kDocumentOverhead;
    for (const auto* pair : order) {
        const std::int64_t share = entryShare(pair->first, pair->second);
        // Stops at the first entry that does not fit, so no older entry outlives a newer one.
        if (static_cast<std::int64_t>(kept.size()) >= maxEntries || size + share > maxBytes) break;
        kept.insert(*pair);
        size += share;
    }
    return kept;
}

}  // namespace velmo

/*
 * Turns a sync document into its two stored forms and back, and merges two documents. The cloud
 * form carries a format number and is trimmed on the way out; the keyed form kept on the device
 * has neither. Input that cannot be read gives no document instead of an exception.
 */
#include "core/settingssync/sync_document.hpp"

#include <nlohmann/json.hpp>

#include <utility>

#include "core/settingssync/detail/sync_json.hpp"

namespace velmo {
namespace {

nlohmann::json syncEntriesJSON(const SyncEntries& entries) {
    // Starts as an explicit object so that a document without entries encodes as {} and not as
    // null.
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [key, entry] : entries) object[key] = syncEntryJSON(entry);
    return object;
}

}  // namespace

std::string SyncDocument::Wire::encoded() const {
    return detail::syncJSONEncoded(nlohmann::json{{"e", syncEntriesJSON(e)}, {"f", f}});
}

std::optional<SyncDocument::Wire> SyncDocument::Wire::decoded(std::string_view bytes) {
    // With exceptions turned off, broken JSON gives a discarded value, which the object test below
    // turns into none.
    const auto object = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!object.is_object()) return std::nullopt;
    const auto format = object.find("f");
    const auto entries = object.find("e");
    if (format == object.end() || entries == object.end()) return std::nullopt;
    // A format past 64 bits is no format this or any later reader writes.
    const auto number = detail::syncJSONInt64(*format);
    if (!number) return std::nullopt;
    auto decodedEntries = syncEntriesFromJSON(*entries);
    if (!decodedEntries) return std::nullopt;
    return Wire{.f = *number, .e = std::move(*decodedEntries)};
}

std::optional<SyncDocument> SyncDocument::fromCloudData(std::string_view bytes) {
    auto wire = Wire::decoded(bytes);
    // The wire decoder accepts any 64-bit format, so one with "f" 2 decodes there and is refused
    // only here.
    if (!wire || wire->f != Wire::kFormat) return std::nullopt;
    return SyncDocument{.entries = std::move(wire->e)};
}

std::string SyncDocument::cloudData(const SyncDocumentPolicy& policy) const {
    return Wire{.f = Wire::kFormat, .e = policy.trim(entries)}.encoded();
}

nlohmann::json SyncDocument::keyed() const { return nlohmann::json{{"entries", syncEntriesJSON(entries)}}; }

std::optional<SyncDocument> SyncDocument::fromKeyed(const nlohmann::json& keyed) {
    if (!keyed.is_object()) return std::nullopt;
    const auto entries = keyed.find("entries");
    if (entries == keyed.end()) return std::nullopt;
    auto decoded = syncEntriesFromJSON(*entries);
    if (!decoded) return std::nullopt;
    return SyncDocument{.entries = std::move(*decoded)};
}

SyncDocument SyncDocument::merging(const SyncDocument& other) const {
    SyncDocument merged = *this;
    for (const auto& [key, entry] : other.entries) {
        // An absent key is inserted at once. For a key both hold, the other's entry must win; on a
        // tie this document's entry stays.
        const auto [found, inserted] = merged.entries.try_emplace(key, entry);
        if (!inserted && entry.wins(found->second)) found->second = entry;
    }
    return merged;
}

}  // namespace velmo

/*
 * Turns entries to and from JSON and decides which of two entries is the newer. Reading is all or
 * nothing: a refusal by the reader of a single entry is passed on by syncEntriesFromJSON, so a
 * caller never gets just some of the entries.
 */
#include "core/settingssync/sync_entry.hpp"

#include <nlohmann/json.hpp>

#include "core/settingssync/detail/sync_json.hpp"
#include "core/settingssync/sync_string_order.hpp"

namespace velmo {
namespace {

std::optional<SyncEntry> syncEntryFromJSON(const nlohmann::json& object) {
    if (!object.is_object()) return std::nullopt;
    const auto device = object.find("d");
    const auto stamp = object.find("t");
    // The end tests come first because an end iterator must not be dereferenced.
    if (device == object.end() || !device->is_string() || stamp == object.end()) return std::nullopt;
    const auto time = detail::syncJSONInt64(*stamp);
    if (!time) return std::nullopt;
    SyncEntry entry{.stamp = *time, .device = device->get<std::string>(), .value = std::nullopt};
    if (const auto value = object.find("v"); value != object.end() && !value->is_null()) {
        // A number or a list refuses the entry; taking it as absent would turn it into a deletion.
        if (!value->is_string()) return std::nullopt;
        entry.value = value->get<std::string>();
    }
    return entry;
}

}  // namespace

bool SyncEntry::wins(const SyncEntry& over) const {
    if (stamp != over.stamp) return stamp > over.stamp;
    // Zero can also mean two spellings that the order treats as one, and then the value decides.
    if (const auto order = settingsSyncOrder(device, over.device); order != 0) return order > 0;
    return settingsSyncOrder(value.value_or(""), over.value.value_or("")) > 0;
}

nlohmann::json syncEntryJSON(const SyncEntry& entry) {
    nlohmann::json object = {{"d", entry.device}, {"t", entry.stamp}};
    if (entry.value) object["v"] = *entry.value;
    return object;
}

std::optional<SyncEntries> syncEntriesFromJSON(const nlohmann::json& object) {
    if (!object.is_object()) return std::nullopt;
    SyncEntries entries;
    for (const auto& [key, value] : object.items()) {
        auto entry = syncEntryFromJSON(value);
        if (!entry) return std::nullopt;
        entries.emplace(key, std::move(*entry));
    }
    return entries;
}

}  // namespace velmo

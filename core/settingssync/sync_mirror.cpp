/*
 * Writes a mirror as one JSON object and reads it back, leaving each document to SyncDocument's
 * keyed form. Reading checks the three keys and their types before it builds anything, then gives
 * up at the first document or key list that does not read, so a half-filled mirror is dropped and
 * never returned.
 */
#include "core/settingssync/sync_mirror.hpp"

#include <nlohmann/json.hpp>

#include <utility>

namespace velmo {

nlohmann::json SyncMirror::json() const {
    // Starts as an explicit object because a default json value is null, which fromJSON refuses; a
    // mirror without documents must still write {}.
    nlohmann::json documentsObject = nlohmann::json::object();
    for (const auto& [name, document] : documents) documentsObject[name] = document.keyed();
    nlohmann::json pendingObject = nlohmann::json::object();
    for (const auto& [name, keys] : pending) pendingObject[name] = nlohmann::json(keys);
    return nlohmann::json{
        {"documents", std::move(documentsObject)}, {"pending", std::move(pendingObject)}, {"isBootstrapped", isBootstrapped}};
}

std::optional<SyncMirror> SyncMirror::fromJSON(const nlohmann::json& object) {
    if (!object.is_object()) return std::nullopt;
    const auto documentsObject = object.find("documents");
    const auto pendingObject = object.find("pending");
    const auto bootstrapped = object.find("isBootstrapped");
    if (documentsObject == object.end() || pendingObject == object.end() || bootstrapped == object.end()) {
        return std::nullopt;
    }
    if (!documentsObject->is_object() || !pendingObject->is_object() || !bootstrapped->is_boolean()) return std::nullopt;
    SyncMirror mirror{.isBootstrapped = bootstrapped->get<bool>()};
    for (const auto& [name, keyed] : documentsObject->items()) {
        auto document = SyncDocument::fromKeyed(keyed);
        if (!document) return std::nullopt;
        mirror.documents.emplace(name, std::move(*document));
    }
    for (const auto& [name, keys] : pendingObject->items()) {
        if (!keys.is_array()) return std::nullopt;
        std::set<std::string> set;
        // Repeated keys collapse in the set: ["a","a"] reads as one pending key.
        for (const auto& key : keys) {
            if (!key.is_string()) return std::nullopt;
            set.insert(key.get<std::string>());
        }
        // An empty set is stored as no entry, so an empty array reads as the same mirror.
        if (!set.empty()) mirror.pending.emplace(name, std::move(set));
    }
    return mirror;
}

}  // namespace velmo

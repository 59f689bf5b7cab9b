#pragma once
#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "core/settingssync/sync_document.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

// This device's record of the last merged state of its synced documents.
struct SyncMirror {
    // By document name, the last merged entries, deletion markers included.
    std::map<std::string, SyncDocument> documents;
    // By document name, the entry keys whose mirror value has not yet reached the local state;
    // a document whose set would be empty is left out.
    std::map<std::string, std::set<std::string>> pending;
    // False until a first round has taken in the local state.
    bool isBootstrapped = false;

    bool operator==(const SyncMirror&) const = default;

    // {"documents": {name: keyed document}, "pending": {name: [keys]}, "isBootstrapped": bool}.
    [[nodiscard]] nlohmann::json json() const;
    // None unless all three keys are there and each reads; a stored mirror that does not read is
    // a fresh one for its owner, never half of one.
    [[nodiscard]] static std::optional<SyncMirror> fromJSON(const nlohmann::json& object);
};

}  // namespace velmo

template <>
struct std::hash<velmo::SyncMirror> {
    std::size_t operator()(const velmo::SyncMirror& mirror) const noexcept {
        return velmo::hashFields(mirror.documents, mirror.pending, mirror.isBootstrapped);
    }
};

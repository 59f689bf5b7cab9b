#pragma once
#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "core/settingssync/sync_document_policy.hpp"
#include "core/settingssync/sync_entry.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

// A named map of time-stamped entries: everything settings sync keeps in the cloud. Every device
// reads and writes the same forms, so each byte of them is a shared format.
struct SyncDocument {
    SyncEntries entries;

    // The cloud form: compact JSON {"e": entries, "f": format}, keys sorted and "/" unescaped, so
    // that one document always encodes to the same bytes.
    struct Wire {
        static constexpr std::int64_t kFormat = 1;

        std::int64_t f = kFormat;
        SyncEntries e;

        bool operator==(const Wire&) const = default;

        [[nodiscard]] std::string encoded() const;
        // None unless the bytes are one JSON object with "e" entries and "f" an integer.
        [[nodiscard]] static std::optional<Wire> decoded(std::string_view bytes);
    };

    bool operator==(const SyncDocument&) const = default;

    // The document stored under a cloud key; none when the bytes do not decode or carry another
    // format than 1. Neither is an error: such a value counts as no document.
    [[nodiscard]] static std::optional<SyncDocument> fromCloudData(std::string_view bytes);
    // The cloud form of the entries trimmed to the policy.
    [[nodiscard]] std::string cloudData(const SyncDocumentPolicy& policy) const;

    // The keyed form a whole document is kept in on this device: {"entries": entries}.
    [[nodiscard]] nlohmann::json keyed() const;
    [[nodiscard]] static std::optional<SyncDocument> fromKeyed(const nlohmann::json& keyed);

    // This document with each entry of the other taken where this has none of its key or the
    // other's wins over this one's.
    [[nodiscard]] SyncDocument merging(const SyncDocument& other) const;
};

}  // namespace velmo

template <>
struct std::hash<velmo::SyncDocument> {
    std::size_t operator()(const velmo::SyncDocument& document) const noexcept {
        return velmo::hashFields(document.entries);
    }
};

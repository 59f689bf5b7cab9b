#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace velmo {

// The cloud keys of synced documents, and the opaque entry keys that name accounts and addresses
// without putting them into the cloud.
struct SettingsSyncKey {
    SettingsSyncKey() = delete;

    static constexpr std::string_view kPrefix = "velmo.v1.";
    // The longest key, in UTF-8 bytes, that is written to the cloud.
    static constexpr std::size_t kMaxKeyBytes = 64;

    // The prefix followed by the document's name.
    [[nodiscard]] static std::string key(std::string_view documentName);
    // The rest of a key after the prefix, possibly empty; none for a key without it.
    [[nodiscard]] static std::optional<std::string> document(std::string_view key);
    // The first 10 bytes, as 20 lower-case hexadecimal digits, of SHA-256 over "velmo-settings:"
    // and the text trimmed of white space and line breaks and lower-cased.
    [[nodiscard]] static std::string entryKey(std::string_view text);
};

}  // namespace velmo

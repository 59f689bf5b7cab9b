#include "core/settingssync/settings_sync_key.hpp"

#include <span>

#include "platform/hash/sha256.hpp"
#include "platform/text/utf8_text.hpp"

namespace velmo {
namespace {

constexpr std::string_view kEntryKeyDomain = "velmo-settings:";
constexpr std::size_t kEntryKeyBytes = 10;

}  // namespace

std::string SettingsSyncKey::key(std::string_view documentName) {
    std::string key(kPrefix);
    key += documentName;
    return key;
}

std::optional<std::string> SettingsSyncKey::document(std::string_view key) {
    if (!key.starts_with(kPrefix)) return std::nullopt;
    return std::string(key.substr(kPrefix.size()));
}

std::string SettingsSyncKey::entryKey(std::string_view text) {
    // Category Z, tab, U+000A to U+000D and U+0085 are exactly the trimmed white space and line breaks.
    std::string hashed(kEntryKeyDomain);
    hashed += lowercased(trimWhitespaceAndNewlines(text));
    const auto digest = sha256(hashed);
    return lowercaseHex(std::span(digest).first(kEntryKeyBytes));
}

}  // namespace velmo

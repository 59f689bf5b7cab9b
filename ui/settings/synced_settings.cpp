/*
 * Converts the synced record to and from JSON, hashes it, and puts addresses into the form its map
 * keys use.
 */
#include "ui/settings/synced_settings.hpp"

#include <nlohmann/json.hpp>

#include "platform/hash/hash_fields.hpp"
#include "platform/text/utf8_text.hpp"
#include "ui/settings/detail/settings_field.hpp"

namespace velmo {

std::string normalizedAddress(std::string_view address) { return lowercased(trimWhitespaceAndNewlines(address)); }

void to_json(nlohmann::json& json, const SyncedSettings& settings) {
    // These keys must match those in from_json: one renamed on a single side would read back as
    // its default without an error.
    json = nlohmann::json{
        {"signatures", settings.signatures},
        {"accountNames", settings.accountNames},
        {"asksForReadReceipts", settings.asksForReadReceipts},
    };
}

void from_json(const nlohmann::json& json, SyncedSettings& settings) {
    constexpr std::string_view record = "synced";
    detail::requireSettingsObject(json, record);
    SyncedSettings read;
    detail::readSettingsField(json, record, "signatures", read.signatures);
    detail::readSettingsField(json, record, "accountNames", read.accountNames);
    detail::readSettingsField(json, record, "asksForReadReceipts", read.asksForReadReceipts);
    // Assigned last, so `settings` is untouched when the object check throws, and a missing key
    // gives the default and not the field's former value.
    settings = std::move(read);
}

}  // namespace velmo

std::size_t std::hash<velmo::SyncedSettings>::operator()(const velmo::SyncedSettings& settings) const noexcept {
    // Takes in the same three fields as the defaulted ==, so equal records hash alike.
    return velmo::hashFields(settings.signatures, settings.accountNames, settings.asksForReadReceipts);
}

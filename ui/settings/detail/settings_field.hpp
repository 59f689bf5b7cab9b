#pragma once
// Include only from .cpp files: it brings in the whole JSON library.
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velmo::detail {

// The key only, never the value: a stored value may be an address or a signature.
void logUnreadableSettingsField(std::string_view record, std::string_view key);

// An optional field is stored as its value, or not at all.
template <class T>
struct StoredSettingsForm {
    using type = T;
};
template <class T>
struct StoredSettingsForm<std::optional<T>> {
    using type = T;
};

// One field of a stored settings record. A missing key or JSON null keeps `field` as it is. A
// value that cannot be read (the wrong JSON kind, an enum text that names no case) keeps it too
// and is logged by its key: one bad field must not cost the user every other setting.
template <class T>
void readSettingsField(const nlohmann::json& record, std::string_view recordName, const char* key, T& field) {
    const auto found = record.find(key);
    if (found == record.end() || found->is_null()) return;
    try {
        field = found->template get<typename StoredSettingsForm<T>::type>();
    } catch (const nlohmann::json::exception&) {
        logUnreadableSettingsField(recordName, key);
    }
}

// A record is stored as a JSON object; anything else is no record at all.
void requireSettingsObject(const nlohmann::json& json, std::string_view recordName);

}  // namespace velmo::detail

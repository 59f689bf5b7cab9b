/*
 * Supports the field-by-field decoding of settings records with a log message for a field that
 * could not be read and a check that the record is an object.
 */
#include "ui/settings/detail/settings_field.hpp"

#include <string>

#include "platform/log/logger.hpp"

namespace velmo::detail {

void logUnreadableSettingsField(std::string_view record, std::string_view key) {
    static const Logger logger("Velmo", "Settings");
    logger.error("Stored %{public}s setting %{public}s could not be read; it keeps its default", record, key);
}

// Must run before the fields are read: find() on a non-object reports every key as missing, so a
// stored array would otherwise decode silently as all defaults.
void requireSettingsObject(const nlohmann::json& json, std::string_view recordName) {
    if (json.is_object()) return;
    throw nlohmann::json::type_error::create(
        302, std::string(recordName) + " settings must be an object, not " + json.type_name(), &json);
}

}  // namespace velmo::detail

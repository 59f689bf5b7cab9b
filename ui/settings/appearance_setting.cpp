/*
 * Gives the appearance choices their labels and their JSON form, which is the raw name and not the
 * label: system is stored as "system" but shown as "Automatic".
 */
#include "ui/settings/appearance_setting.hpp"

#include <nlohmann/json.hpp>

#include "platform/enums/raw_text_json.hpp"

namespace velmo {

std::string_view title(AppearanceSetting appearance) noexcept {
    switch (appearance) {
        case AppearanceSetting::light: return "Light";
        case AppearanceSetting::dark: return "Dark";
        case AppearanceSetting::system: return "Automatic";
    }
    // Reached only by a value outside the enumeration, which gets an empty label.
    return {};
}

std::optional<std::string_view> detailText(AppearanceSetting appearance) noexcept {
    if (appearance == AppearanceSetting::system) return "Follows the setting of this computer.";
    return std::nullopt;
}

void to_json(nlohmann::json& json, AppearanceSetting appearance) { writeRawText(json, appearance); }

void from_json(const nlohmann::json& json, AppearanceSetting& appearance) {
    appearance = readRawText<AppearanceSetting>(json, "appearance");
}

}  // namespace velmo

/*
 * Supplies each icon choice with its texts and image name from one switch, and turns the daily
 * choice into a concrete icon for a date. A caller resolves the choice first and then asks for the
 * image name, since daily has none of its own.
 */
#include "ui/settings/app_icon_setting.hpp"

#include <cstdint>

#include <nlohmann/json.hpp>

#include "platform/calendar/calendar.hpp"
#include "platform/enums/raw_text_json.hpp"

namespace velmo {
namespace {

// The views point at string literals, so they stay valid for the whole run.
struct IconTexts {
    std::string_view title;
    std::string_view accessibilityLabel;
    std::optional<std::string_view> assetName;
};

IconTexts iconTexts(AppIconSetting icon) noexcept {
    switch (icon) {
        case AppIconSetting::light: return {"Light", "Light envelope icon", "AppIconLight"};
        case AppIconSetting::dark: return {"Dark", "Dark envelope icon", "AppIconDark"};
        case AppIconSetting::system: return {"Automatic", "Automatic, follows the setting of this computer", std::nullopt};
        case AppIconSetting::stampBrown: return {"Brown", "Brown stamp icon", "AppIconStampBrown"};
        case AppIconSetting::stampBurgundy: return {"Burgundy", "Burgundy stamp icon", "AppIconStampBurgundy"};
        case AppIconSetting::stampWhite: return {"White", "White stamp icon", "AppIconStampWhite"};
        case AppIconSetting::stampBlack: return {"Black", "Black stamp icon", "AppIconStampBlack"};
        case AppIconSetting::daily: return {"Daily", "A different icon every day", std::nullopt};
    }
    // Reached only by a value outside the enumeration, which gets empty texts and no image.
    return {};
}

}  // namespace

std::string_view title(AppIconSetting icon) noexcept { return iconTexts(icon).title; }

std::string_view accessibilityLabel(AppIconSetting icon) noexcept { return iconTexts(icon).accessibilityLabel; }

std::optional<std::string_view> assetName(AppIconSetting icon) noexcept { return iconTexts(icon).assetName; }

AppIconSetting resolved(AppIconSetting icon, std::chrono::system_clock::time_point date, const Calendar& calendar) noexcept {
    if (icon != AppIconSetting::daily) return icon;
    // A calendar that cannot count the day gives 0, and so the first icon, light.
    const std::int64_t day = calendar.dayOfEra(date).value_or(0);
    // Signed like the day, so that the remainder of a negative day stays negative until the count
    // is added. Day 8 gives 2, stampBrown; day -1 gives -1 + 6 = 5, stampBlack.
    const auto count = static_cast<std::int64_t>(dailyIcons.size());
    // Days of the era are positive for every date a time_point holds; the sum keeps the index
    // in range all the same.
    return dailyIcons[static_cast<std::size_t>((day % count + count) % count)];
}

void to_json(nlohmann::json& json, AppIconSetting icon) { writeRawText(json, icon); }

void from_json(const nlohmann::json& json, AppIconSetting& icon) { icon = readRawText<AppIconSetting>(json, "app icon"); }

}  // namespace velmo

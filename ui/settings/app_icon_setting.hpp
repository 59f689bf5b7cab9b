#pragma once
#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "platform/enums/raw_value.hpp"

namespace velmo {

class Calendar;

// The application's icon, which becomes the icon of its window. `allCases` gives the choices in
// the order the settings window shows them.
enum class AppIconSetting { light, dark, system, stampBrown, stampBurgundy, stampWhite, stampBlack, daily };

template <>
struct RawNames<AppIconSetting> {
    static constexpr std::pair<AppIconSetting, std::string_view> table[] = {
        {AppIconSetting::light, "light"},
        {AppIconSetting::dark, "dark"},
        {AppIconSetting::system, "system"},
        {AppIconSetting::stampBrown, "stampBrown"},
        {AppIconSetting::stampBurgundy, "stampBurgundy"},
        {AppIconSetting::stampWhite, "stampWhite"},
        {AppIconSetting::stampBlack, "stampBlack"},
        {AppIconSetting::daily, "daily"},
    };
};

// The icons `daily` takes in turn, one a day, in this order.
inline constexpr std::array<AppIconSetting, 6> dailyIcons = {
    AppIconSetting::light,         AppIconSetting::dark,       AppIconSetting::stampBrown,
    AppIconSetting::stampBurgundy, AppIconSetting::stampWhite, AppIconSetting::stampBlack,
};

// The label of the choice.
[[nodiscard]] std::string_view title(AppIconSetting icon) noexcept;
// What assistive technology speaks for the choice's button.
[[nodiscard]] std::string_view accessibilityLabel(AppIconSetting icon) noexcept;
// The image that becomes the window icon. None for `system`, which shows the application's
// standard icon (it follows the desktop's setting), and for `daily`, which is resolved first.
[[nodiscard]] std::optional<std::string_view> assetName(AppIconSetting icon) noexcept;

// The icon to show on `date`: the choice itself, except that `daily` becomes one of `dailyIcons`,
// stepping on to the next at each of the calendar's midnights (the day's number within its era,
// modulo six; day 0 where the calendar cannot count it).
[[nodiscard]] AppIconSetting resolved(AppIconSetting icon, std::chrono::system_clock::time_point date,
                                      const Calendar& calendar) noexcept;

// The raw text; any other text, or a value that is not a string, fails with the JSON library's
// type_error.
void to_json(nlohmann::json& json, AppIconSetting icon);
void from_json(const nlohmann::json& json, AppIconSetting& icon);

}  // namespace velmo

template <>
struct std::hash<velmo::AppIconSetting> : velmo::RawValueHash<velmo::AppIconSetting> {};

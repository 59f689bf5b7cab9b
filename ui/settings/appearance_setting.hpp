#pragma once
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "platform/enums/raw_value.hpp"

namespace velmo {

// Light or dark windows, or following this computer's setting. `allCases` gives the choices in the
// order the settings window shows them.
enum class AppearanceSetting { light, dark, system };

template <>
struct RawNames<AppearanceSetting> {
    static constexpr std::pair<AppearanceSetting, std::string_view> table[] = {
        {AppearanceSetting::light, "light"},
        {AppearanceSetting::dark, "dark"},
        {AppearanceSetting::system, "system"},
    };
};

// The short label of the choice.
[[nodiscard]] std::string_view title(AppearanceSetting appearance) noexcept;
// A second line under the label, only for `system` (`detail`: the name is taken by the namespace
// of private helpers).
[[nodiscard]] std::optional<std::string_view> detailText(AppearanceSetting appearance) noexcept;

// The raw text; any other text, or a value that is not a string, fails with the JSON library's
// type_error.
void to_json(nlohmann::json& json, AppearanceSetting appearance);
void from_json(const nlohmann::json& json, AppearanceSetting& appearance);

}  // namespace velmo

template <>
struct std::hash<velmo::AppearanceSetting> : velmo::RawValueHash<velmo::AppearanceSetting> {};

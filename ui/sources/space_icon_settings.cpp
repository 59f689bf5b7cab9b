/*
 * Builds the pair of functions that keep a map of space id to icon as one JSON object in the user
 * defaults, or a pair that keeps nothing. Both closures share ownership of the defaults, so they
 * can outlive the caller.
 */
#include "ui/sources/space_icon_settings.hpp"

#include <nlohmann/json.hpp>

#include <utility>

#include "platform/defaults/user_defaults.hpp"

namespace velmo {

SpaceIconSettings SpaceIconSettings::defaults(std::shared_ptr<UserDefaults> defaults, std::string key) {
    SpaceIconSettings settings;
    settings.load = [defaults, key]() {
        Icons icons;
        const auto stored = defaults->value(key);
        if (!stored || !stored->is_object()) return icons;
        for (const auto& entry : stored->items()) {
            // One value that is not text empties the whole result: two icon names beside one
            // number load as no icons.
            if (!entry.value().is_string()) return Icons{};
        }
        for (const auto& entry : stored->items()) {
            if (const auto icon = fromRaw<Icon>(entry.value().get<std::string>())) icons.emplace(entry.key(), *icon);
        }
        return icons;
    };
    settings.save = [defaults, key](const Icons& icons) {
        auto stored = nlohmann::json::object();
        for (const auto& entry : icons) stored[entry.first] = std::string(rawValue(entry.second));
        defaults->setValue(key, stored);
    };
    return settings;
}

SpaceIconSettings SpaceIconSettings::none() {
    return {[] { return Icons{}; }, [](const Icons&) {}};
}

}  // namespace velmo

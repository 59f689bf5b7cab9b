#pragma once
// Where the icons the user chose for spaces are kept between launches until the database shows
// them: a map from space id to icon, loaded and saved whole.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "ui/design/icon.hpp"

namespace velmo {

class UserDefaults;

struct SpaceIconSettings {
    using Icons = std::map<std::string, Icon>;

    std::function<Icons()> load;             // any thread
    std::function<void(const Icons&)> save;  // any thread; replaces the whole kept map

    // The map as a dictionary of icon names under `key` ("VelmoSpaceIcons" in the application).
    // A stored value that is not a dictionary of texts loads as empty; entries naming no icon are
    // dropped, and leave the defaults at the next save.
    [[nodiscard]] static SpaceIconSettings defaults(std::shared_ptr<UserDefaults> defaults, std::string key);
    // Keeps nothing: loads the empty map, saves nothing.
    [[nodiscard]] static SpaceIconSettings none();
};

inline constexpr const char* kSpaceIconsDefaultsKey = "VelmoSpaceIcons";

}  // namespace velmo

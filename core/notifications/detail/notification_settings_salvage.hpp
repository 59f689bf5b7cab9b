#pragma once
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/notifications/notification_settings.hpp"

namespace velmo::detail {

// What can be kept of a stored settings object that does not read whole: each key that reads as
// from_json would read it keeps its value, every other key takes its default. `unreadableKeys`
// gets the keys that did not read, in field order; under "spaces" each entry is kept or dropped on
// its own, a dropped one named "spaces.<id>". A value that is no object keeps nothing.
[[nodiscard]] NotificationSettings salvagedNotificationSettings(const nlohmann::json& stored,
                                                                std::vector<std::string>& unreadableKeys);

}  // namespace velmo::detail

/*
 * Converts a NotificationSpace to and from JSON; reading builds a complete new value before
 * assigning it, so an error in either field leaves the target unchanged.
 */
#include "core/notifications/notification_space.hpp"

#include <nlohmann/json.hpp>

#include "core/store/json_fields.hpp"

namespace velmo {

void to_json(nlohmann::json& json, const NotificationSpace& space) {
    json = nlohmann::json{{"id", space.id}, {"name", space.name}};
}

void from_json(const nlohmann::json& json, NotificationSpace& space) {
    space = NotificationSpace{.id = JSONFields::string(JSONFields::member(json, "id")),
                              .name = JSONFields::string(JSONFields::member(json, "name"))};
}

}  // namespace velmo

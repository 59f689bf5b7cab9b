/*
 * Converts a NotificationState to and from JSON through the conversions of its two parts; reading
 * assigns only once both have decoded, so an error leaves the target unchanged.
 */
#include "core/notifications/notification_state.hpp"

#include <nlohmann/json.hpp>

#include "core/store/json_fields.hpp"

namespace velmo {

void to_json(nlohmann::json& json, const NotificationState& state) {
    json = nlohmann::json{{"ledger", state.ledger}, {"permission", state.permission}};
}

void from_json(const nlohmann::json& json, NotificationState& state) {
    state = NotificationState{.ledger = JSONFields::member(json, "ledger").get<NotificationLedger>(),
                              .permission = JSONFields::member(json, "permission").get<NotificationPermission>()};
}

}  // namespace velmo

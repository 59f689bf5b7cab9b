/*
 * Maps the permission record to and from JSON, with the answer passing through its raw text in
 * both directions.
 */
#include "core/notifications/notification_permission.hpp"

#include <nlohmann/json.hpp>

#include "core/store/json_fields.hpp"
#include "platform/enums/raw_text_json.hpp"

namespace velmo {

void to_json(nlohmann::json& json, const NotificationPermission& permission) {
    json = nlohmann::json{{"answer", rawValue(permission.answer)}, {"saidWhereToTurnOn", permission.saidWhereToTurnOn}};
}

void from_json(const nlohmann::json& json, NotificationPermission& permission) {
    // Both fields are read before the assignment, so a throw leaves the caller's permission as it
    // was.
    permission = NotificationPermission{
        .answer = readRawText<NotificationPermission::Answer>(JSONFields::member(json, "answer"), "permission answer"),
        .saidWhereToTurnOn = JSONFields::boolean(JSONFields::member(json, "saidWhereToTurnOn"))};
}

}  // namespace velmo

/*
 * Writes a scheduled send as JSON, reads it back and hashes it. The key names in the two
 * conversions must stay the same, or a stored send can no longer be read.
 */
#include "core/sending/scheduled_send.hpp"

#include <nlohmann/json.hpp>

#include "core/store/json_fields.hpp"
#include "platform/hash/hash_fields.hpp"

namespace velmo {

void to_json(nlohmann::json& json, const ScheduledSend& send) {
    // Starting from an empty object clears the caller's value, so an absent threadID leaves no old
    // key behind.
    json = nlohmann::json::object();
    json["id"] = send.id;
    json["accountEmail"] = send.accountEmail;
    JSONFields::putIfPresent(json, "threadID", send.threadID);
    json["scheduledFor"] = send.scheduledFor;
    json["payload"] = send.payload;
}

void from_json(const nlohmann::json& json, ScheduledSend& send) {
    using namespace JSONFields;
    // The value is built in full before the assignment, so a read that throws leaves `send` as it
    // was.
    send = ScheduledSend{
        .id = JSONFields::string(member(json, "id")),
        .accountEmail = JSONFields::string(member(json, "accountEmail")),
        .threadID = optionalValue(json, "threadID", JSONFields::string),
        .scheduledFor = member(json, "scheduledFor").get<Timestamp>(),
        .payload = member(json, "payload").get<SendPayload>(),
    };
}

}  // namespace velmo

// The payload has no hash of its own; its draft's id stands for it, which keeps equal values on
// equal hashes.
std::size_t std::hash<velmo::ScheduledSend>::operator()(const velmo::ScheduledSend& send) const noexcept {
    return velmo::hashFields(send.id, send.accountEmail, send.threadID, send.scheduledFor, send.payload.draft.id);
}

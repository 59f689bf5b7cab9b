/*
 * Converts a queued action's payload to and from the JSON text kept in its row. The writer and the
 * reader must agree on the key names and on which keys may be missing, because rows stored earlier
 * are read back later. The column functions wrap this pair, and `actionPayload` applies the
 * decoding one to a row.
 */
#include "core/actions/action_payload.hpp"

#include "core/store/json_column_coding.hpp"
#include "core/store/json_fields.hpp"
#include "core/store/pending_action.hpp"

namespace velmo {

void to_json(nlohmann::json& json, const ActionPayload& payload) {
    using JSONFields::putIfPresent;
    // Starting from an empty object drops whatever the caller's value held before.
    json = nlohmann::json::object();
    json["action"] = payload.action;
    putIfPresent(json, "labelIDs", payload.labelIDs);
    json["forward"] = payload.forward;
    json["inverse"] = payload.inverse;
    putIfPresent(json, "undo", payload.undo);
    json["group"] = payload.group;
    putIfPresent(json, "snoozeLabelID", payload.snoozeLabelID);
    putIfPresent(json, "inboxLabelIDs", payload.inboxLabelIDs);
    putIfPresent(json, "unsubscribe", payload.unsubscribe);
    putIfPresent(json, "sender", payload.sender);
    putIfPresent(json, "requestSent", payload.requestSent);
    putIfPresent(json, "failure", payload.failure);
}

void from_json(const nlohmann::json& json, ActionPayload& payload) {
    using namespace JSONFields;
    // The new payload is complete before it is assigned, so a member whose reader throws leaves
    // the caller's `payload` as it was.
    payload = ActionPayload{
        .action = JSONFields::value<MailAction>(member(json, "action")),
        .labelIDs = optionalValue(json, "labelIDs", strings),
        .forward = JSONFields::value<ThreadPatch>(member(json, "forward")),
        .inverse = JSONFields::value<ThreadPatch>(member(json, "inverse")),
        .undo = optionalValue(json, "undo", JSONFields::value<MailAction>),
        .group = JSONFields::string(member(json, "group")),
        .snoozeLabelID = optionalValue(json, "snoozeLabelID", JSONFields::string),
        .inboxLabelIDs = optionalValue(json, "inboxLabelIDs", strings),
        .unsubscribe = optionalValue(json, "unsubscribe", JSONFields::value<UnsubscribeMethod>),
        .sender = optionalValue(json, "sender", JSONFields::string),
        .requestSent = optionalValue(json, "requestSent", boolean),
        .failure = optionalValue(json, "failure", JSONFields::value<ActionFailureReason>),
    };
}

std::string encodeActionPayloadColumn(const ActionPayload& payload) noexcept { return encodeColumnValue(payload); }

// Text that does not decode comes back as nullopt and not as an exception, so a caller cannot tell
// it from a row with no payload.
std::optional<ActionPayload> decodeActionPayloadColumn(const std::optional<std::string>& text) noexcept {
    return decodePayloadColumn<ActionPayload>(text);
}

std::optional<ActionPayload> actionPayload(const PendingAction& action) { return decodeActionPayloadColumn(action.payload); }

}  // namespace velmo

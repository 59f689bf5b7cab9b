#include "core/sending/send_payload.hpp"

#include "core/store/json_column_coding.hpp"
#include "core/store/json_fields.hpp"

namespace velmo {

void to_json(nlohmann::json& json, const SendPayload& payload) {
    using JSONFields::putIfPresent;
    json = nlohmann::json::object();
    json["mail"] = payload.mail;
    json["draft"] = payload.draft;
    putIfPresent(json, "failure", payload.failure);
    putIfPresent(json, "scheduledFor", payload.scheduledFor);
    putIfPresent(json, "sentAt", payload.sentAt);
    putIfPresent(json, "notified", payload.notified);
    putIfPresent(json, "readReceiptFor", payload.readReceiptFor);
    putIfPresent(json, "adopted", payload.adopted);
}

void from_json(const nlohmann::json& json, SendPayload& payload) {
    using namespace JSONFields;
    payload = SendPayload{
        .mail = member(json, "mail").get<OutgoingMail>(),
        .draft = member(json, "draft").get<Draft>(),
        .failure = optionalValue(json, "failure", value<SendFailureReason>),
        .scheduledFor = optionalValue(json, "scheduledFor", value<Timestamp>),
        .sentAt = optionalValue(json, "sentAt", value<Timestamp>),
        .notified = optionalValue(json, "notified", boolean),
        .readReceiptFor = optionalValue(json, "readReceiptFor", JSONFields::string),
        .adopted = optionalValue(json, "adopted", boolean),
    };
}

std::string encodeSendPayloadColumn(const SendPayload& payload) noexcept { return encodeColumnValue(payload); }

std::optional<SendPayload> decodeSendPayloadColumn(const std::optional<std::string>& text) noexcept {
    return decodePayloadColumn<SendPayload>(text);
}

}  // namespace velmo

#pragma once
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/content/outgoing_mail.hpp"
#include "core/sending/send_failure_reason.hpp"
#include "core/store/draft.hpp"
#include "core/store/timestamp.hpp"

namespace velmo {

// The payload of a queued or scheduled send, kept in its pending_action row as a JSON object keyed
// by the field names. The draft travels in its embedded form, the failure as its raw text.
struct SendPayload {
    OutgoingMail mail{};
    Draft draft{};
    std::optional<SendFailureReason> failure{};  // set when the send failed for good
    std::optional<Timestamp> scheduledFor{};      // the user's chosen time; absent for an undo-delay send
    std::optional<Timestamp> sentAt{};
    std::optional<bool> notified{};               // the user has been told about this send
    std::optional<std::string> readReceiptFor{};  // a read receipt: the received message it answers
    std::optional<bool> adopted{};                // taken over from a list of scheduled sends

    bool operator==(const SendPayload&) const = default;
};

// Absent optionals are left out; unknown keys are ignored. Reading needs "mail" and "draft"; a
// draft without "id", "account_id" or "updated_at", a failure text that names no reason, or a
// value of the wrong JSON kind fails the whole payload.
void to_json(nlohmann::json& json, const SendPayload& payload);
void from_json(const nlohmann::json& json, SendPayload& payload);

// The payload's column text, and the payload a column text holds (json_column_coding.hpp).
[[nodiscard]] std::string encodeSendPayloadColumn(const SendPayload& payload) noexcept;
[[nodiscard]] std::optional<SendPayload> decodeSendPayloadColumn(const std::optional<std::string>& text) noexcept;

}  // namespace velmo

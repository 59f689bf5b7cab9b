#pragma once
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/actions/action_failure_reason.hpp"
#include "core/actions/mail_action.hpp"
#include "core/actions/thread_patch.hpp"
#include "core/actions/unsubscribe_method.hpp"

namespace velmo {

struct PendingAction;

// The payload of a queued thread action, kept in its pending_action row: everything the queue
// needs to carry the action to Gmail later, to undo it, or to roll it back when it fails for good.
struct ActionPayload {
    MailAction action{};
    // The labels the action names, then the inbox labels it does not already name; absent when none.
    std::optional<std::vector<std::string>> labelIDs{};
    ThreadPatch forward{};  // applied locally when the row was written
    ThreadPatch inverse{};  // what applying `forward` returned
    std::optional<MailAction> undo{};  // reverses the action on the server; never for unsubscribe
    std::string group{};               // the request's ID, shared by every row it wrote
    std::optional<std::string> snoozeLabelID{};               // for snooze and unsnooze only
    std::optional<std::vector<std::string>> inboxLabelIDs{};  // absent when only the system label
    std::optional<UnsubscribeMethod> unsubscribe{};           // for unsubscribe only
    std::optional<std::string> sender{};                      // the account's address, for unsubscribe
    std::optional<bool> requestSent{};  // true once the unsubscribe request went out, never sent twice
    std::optional<ActionFailureReason> failure{};  // why it was given up; absent until then

    bool operator==(const ActionPayload&) const = default;
};

// An object keyed by the field names, each in its own stored form; absent optionals are left out.
// Reading needs "action", "forward", "inverse" and "group"; a missing or null optional reads as
// absent; a value that is not of its form (an unknown failure reason among them) fails the whole
// payload.
void to_json(nlohmann::json& json, const ActionPayload& payload);
void from_json(const nlohmann::json& json, ActionPayload& payload);

// The payload's column text, and the payload a column text holds (json_column_coding.hpp).
[[nodiscard]] std::string encodeActionPayloadColumn(const ActionPayload& payload) noexcept;
[[nodiscard]] std::optional<ActionPayload> decodeActionPayloadColumn(const std::optional<std::string>& text) noexcept;

// The payload of a thread action when it is present and decodes; absent otherwise, which the
// queue treats as undecodable.
[[nodiscard]] std::optional<ActionPayload> actionPayload(const PendingAction& action);

}  // namespace velmo

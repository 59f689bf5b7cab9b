/*
 * Hands the JSON form of a failure reason to the shared raw-text helpers, naming the type on
 * reads.
 */
#include "core/actions/action_failure_reason.hpp"

#include "platform/enums/raw_text_json.hpp"

namespace velmo {

void to_json(nlohmann::json& json, ActionFailureReason reason) { writeRawText(json, reason); }

void from_json(const nlohmann::json& json, ActionFailureReason& reason) {
    reason = readRawText<ActionFailureReason>(json, "ActionFailureReason");
}

}  // namespace velmo

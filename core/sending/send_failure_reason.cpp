#include "core/sending/send_failure_reason.hpp"

#include "platform/enums/raw_text_json.hpp"

namespace velmo {

void to_json(nlohmann::json& json, SendFailureReason reason) { writeRawText(json, reason); }

void from_json(const nlohmann::json& json, SendFailureReason& reason) {
    reason = readRawText<SendFailureReason>(json, "SendFailureReason");
}

}  // namespace velmo

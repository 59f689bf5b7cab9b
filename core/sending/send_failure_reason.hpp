#pragma once
#include <cstdint>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "platform/enums/raw_value.hpp"

namespace velmo {

// Why a send was finally given up; kept in its send payload as the raw text.
enum class SendFailureReason : std::uint8_t {
    refused,            // the mail server rejected the send for good
    unreachable,        // the retry policy's attempts ran out
    attachmentMissing,  // the message could not be built: an attachment file could not be read
};

template <>
struct RawNames<SendFailureReason> {
    static constexpr std::pair<SendFailureReason, std::string_view> table[] = {
        {SendFailureReason::refused, "refused"},
        {SendFailureReason::unreachable, "unreachable"},
        {SendFailureReason::attachmentMissing, "attachmentMissing"},
    };
};

// A JSON string holding the raw text; a text that names no case fails the read.
void to_json(nlohmann::json& json, SendFailureReason reason);
void from_json(const nlohmann::json& json, SendFailureReason& reason);

}  // namespace velmo

#pragma once
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

#include "platform/enums/raw_value.hpp"

namespace velmo {

// Why a queued action was finally given up; kept in payloads as its raw text.
enum class ActionFailureReason {
    refused,            // the mail server refused the change for good
    unreachable,        // the attempts ran out before the change reached the server
    unsubscribeFailed,  // the unsubscribe request itself could not be made
};

template <>
struct RawNames<ActionFailureReason> {
    static constexpr std::pair<ActionFailureReason, std::string_view> table[] = {
        {ActionFailureReason::refused, "refused"},
        {ActionFailureReason::unreachable, "unreachable"},
        {ActionFailureReason::unsubscribeFailed, "unsubscribeFailed"},
    };
};

// A JSON string holding the raw text; a text that names no case fails the read.
void to_json(nlohmann::json& json, ActionFailureReason reason);
void from_json(const nlohmann::json& json, ActionFailureReason& reason);

}  // namespace velmo
